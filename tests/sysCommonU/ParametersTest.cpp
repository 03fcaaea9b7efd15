// Parameter blocks: the text and binary forms, reading in any order,
// skipping unknown entries, duplicate keys and four-character keys.
#include "sysCommonU/Parameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::TextReader;
using common_test::Writer;
using Bytes = std::vector<unsigned char>;

// Checks how a parameter block is written, read back and searched, and how its four-character keys
// behave. Most block tests start from a CellParms, whose entries attach themselves to its
// mParameters. The block is then written through a Writer or read from a TextReader or RamStream,
// and the entries' values are compared. Where input is cut short or too long, a PanicCapture must
// be alive before the read so that the report is collected and the read can go on.
const char* kChoices[] = {"off", "on", "auto"};

// A cell-manager-like block holding one entry of every kind.
struct CellParms {
  // Must stay the first member: members are built in declaration order, and each entry below is
  // handed this block's address. The order of the entries is also the order in which they are
  // written.
  Parameters mParameters{nullptr, "CellMgr"};
  Parm<bool> mUseBuffer{&mParameters, makeFourCharId("p000"), "バッファを使う", false, false, true};
  Parm<int> mCount{&mParameters, makeFourCharId("p001"), "count", 12, 0, 100};
  Parm<float> mScale{&mParameters, makeFourCharId("p002"), "scale", 1.5f, 0.0f, 2.0f};
  Parm<std::uint8_t> mLevel{&mParameters, makeFourCharId("p003"), "level", 7, 0, 9};
  // The capacity of 16 counts characters without the closing zero.
  ParmString mFile{&mParameters, "units.txt", 16, makeFourCharId("p004"), "file"};
  // Starts at index 2 of 3 choices. The index is what gets stored, so the text form shows 2 and
  // not "auto".
  ParmEnum mMode{&mParameters, kChoices, makeFourCharId("p005"), 2, 3, "mode"};
};

// Each entry is a key, a size in bytes, the value and a comment. A string has size -1 because its
// length is not stored, and the _eof key closes the list without size or value.
const char kCellText[] =
    "# CellMgr\r\n{\r\n"
    "\t{p000} 1 0 \t# バッファを使う\r\n"
    "\t{p001} 4 12 \t# count\r\n"
    "\t{p002} 4 1.500000 \t# scale\r\n"
    "\t{p003} 1 7 \t# level\r\n"
    "\t{p004} -1 units.txt \t# file\r\n"
    "\t{p005} 4 2 \t# mode\r\n"
    "\t{_eof} \r\n}\r\n";

TEST(Parameters, TextFormGolden) {
  CellParms parms;
  Writer out(true);
  parms.mParameters.write(out.stream());
  EXPECT_EQ(out.str(), kCellText);
}

TEST(Parameters, BinaryFormPutsKeysLeastSignificantByteFirst) {
  CellParms parms;
  Writer out(false);
  parms.mParameters.write(out.stream());
  // Only the keys are reversed: p000 is 0x70303030 and starts with its low byte 0x30, while sizes
  // and numbers keep the high byte first, as in 0, 0, 0, 12.
  const Bytes want = {
      0x30, 0x30, 0x30, 0x70, 0, 0, 0, 1, 0,                         // p000 bool
      0x31, 0x30, 0x30, 0x70, 0, 0, 0, 4, 0, 0, 0, 12,               // p001 int
      0x32, 0x30, 0x30, 0x70, 0, 0, 0, 4, 0x3F, 0xC0, 0, 0,          // p002 float
      0x33, 0x30, 0x30, 0x70, 0, 0, 0, 1, 7,                         // p003 byte
      0x34, 0x30, 0x30, 0x70, 0xFF, 0xFF, 0xFF, 0xFF,                // p004 string
      'u', 'n', 'i', 't', 's', '.', 't', 'x', 't', 0,
      0x35, 0x30, 0x30, 0x70, 0, 0, 0, 4, 0, 0, 0, 2,                // p005 enum
      0x66, 0x6F, 0x65, 0x5F,                                        // _eof
  };
  EXPECT_EQ(out.bytes(), want);

  // And it reads back into a block with other values.
  CellParms back;
  // Values unlike the written ones, so that a skipped entry would show up below.
  back.mUseBuffer.mValue = true;
  back.mCount.mValue = 0;
  back.mScale.mValue = 0.0f;
  back.mLevel.mValue = 0;
  back.mMode.mValue = 0;
  RamStream in = out.reader();
  back.mParameters.read(in);
  EXPECT_FALSE(back.mUseBuffer());
  EXPECT_EQ(back.mCount(), 12);
  EXPECT_EQ(back.mScale(), 1.5f);
  EXPECT_EQ(back.mLevel(), 7);
  EXPECT_STREQ(back.mFile.mValue, "units.txt");
  EXPECT_EQ(back.mMode.mValue, 2);
  // Reading ends right after the end key, with all 76 bytes used.
  EXPECT_EQ(in.mPosition, static_cast<int>(want.size()));
}

TEST(Parameters, TextEntriesInReverseOrderWithAnUnknownOneAndAMissingOne) {
  CellParms parms;
  TextReader in(
      "# CellMgr\r\n{\r\n"
      "\t{p005} 4 1 \t# mode\r\n"
      "\t{p004} -1 light.ini \t# file\r\n"
      "\t{zz99} 4 77 \t# unknown, {p001} 4 99 in its comment\r\n"
      "\t{p003} 1 300 \t# level, out of its bounds\r\n"
      "\t{p002} 4 0.25 \t# scale\r\n"
      "\t{p000} 1 5 \t# バッファを使う\r\n"
      "\t{_eof} \r\n}\r\n");
  // The {p001} inside the zz99 comment must not be taken for an entry, which is why mCount still
  // holds 12 afterwards. The level 300 is cut to its low byte, 44, although the entry's upper
  // bound is 9.
  parms.mParameters.read(in.stream());
  EXPECT_TRUE(parms.mUseBuffer());     // any non-zero byte
  EXPECT_EQ(parms.mCount(), 12);       // absent: keeps its value
  EXPECT_EQ(parms.mScale(), 0.25f);
  EXPECT_EQ(parms.mLevel(), 300 & 0xFF);  // bounds are not applied
  EXPECT_STREQ(parms.mFile.mValue, "light.ini");
  EXPECT_EQ(parms.mMode.mValue, 1);
  EXPECT_FALSE(in.stream().hasFailed());
}

TEST(Parameters, BinaryUnknownEntriesAreSkippedBySize) {
  CellParms parms;
  // Size -1 skips through the string's zero byte, and size 4 skips four bytes. The known p001
  // ignores its stored size of 2 and takes the four bytes of an int; trusting the 2 would give 0
  // and lose the place of the end key.
  const Bytes bytes = {
      'a', 'b', 'c', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y', 0,  // unknown string
      'e', 'f', 'g', 'h', 0, 0, 0, 4, 1, 2, 3, 4,                // unknown 4 bytes
      0x31, 0x30, 0x30, 0x70, 0, 0, 0, 2, 0, 0, 0, 42,           // p001, a wrong size
      0x66, 0x6F, 0x65, 0x5F,
  };
  RamStream in(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  parms.mParameters.read(in);
  EXPECT_EQ(parms.mCount(), 42);  // a known entry reads by its own kind
  EXPECT_EQ(in.mPosition, static_cast<int>(bytes.size()));
}

TEST(Parameters, OnlyTheFirstOfTwoEntriesWithOneKeyTakesTheValue) {
  Parameters block(nullptr, "Dup");
  Parm<int> first(&block, makeFourCharId("d000"), "first", 1, 0, 9);
  Parm<int> second(&block, makeFourCharId("d000"), "second", 2, 0, 9);
  EXPECT_EQ(block.findParm(makeFourCharId("d000")), &first);
  EXPECT_EQ(block.findParm(makeFourCharId("d001")), nullptr);
  // The name line and the outer braces are left out: entries and the end key are enough for a
  // read.
  TextReader in("{d000} 4 8 \t# x\r\n{_eof} \r\n");
  block.read(in.stream());
  EXPECT_EQ(first(), 8);
  EXPECT_EQ(second(), 2);
}

TEST(Parameters, AMissingEndKeyStopsWithReachedEof) {
  CellParms parms;
  PanicCapture panics;
  TextReader in("{p001} 4 5 \t# count\r\n");
  parms.mParameters.read(in.stream());
  EXPECT_EQ(parms.mCount(), 5);
  // Has to be checked before the next capture is made, since all captures share one list and a new
  // one empties it.
  EXPECT_EQ(panics.only(), "Reached EOF\n");

  PanicCapture binaryPanics;
  const Bytes bytes = {0x31, 0x30, 0x30, 0x70, 0, 0, 0, 4, 0, 0, 0, 6};
  RamStream binary(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  parms.mParameters.read(binary);
  EXPECT_EQ(parms.mCount(), 6);
  // The entry fills all 12 bytes, so the refused transfer is the search for the next key at
  // position 12.
  EXPECT_EQ(binaryPanics.only(), "RamStream::read out of bounds (pos=12,bound=12)\n");
}

TEST(Parameters, AStringLongerThanItsEntryIsRefused) {
  CellParms parms;
  PanicCapture panics;
  // The word has 22 characters for 16 places. After the report the read still goes on to the end
  // key, so nothing else is reported.
  TextReader in("{p004} -1 a_name_of_twenty_chars \r\n{_eof} \r\n");
  parms.mParameters.read(in.stream());
  EXPECT_EQ(panics.only(), "T2Assert");
  EXPECT_EQ(std::string(parms.mFile.mValue), "a_name_of_twenty");  // cut at the capacity
}

TEST(FourCharId, TextAndValueStayInStep) {
  FourCharId id;
  EXPECT_STREQ(id.mStr, "none");
  EXPECT_EQ(id.mId, makeFourCharId("none"));
  // The highest byte is the first character: 0x70 is 'p', then 0x30, 0x31 and 0x32 give "012".
  id.setID(0x70303132);
  EXPECT_STREQ(id.mStr, "p012");
  id.setText("f017");
  EXPECT_EQ(id.mId, makeFourCharId("f017"));
  // The places after the zero are filled with zeros, so nothing of the earlier "f017" remains.
  id.setText("ab");  // stops at the zero
  EXPECT_EQ(id.mId, 0x61620000u);
  id.setText("f017");
  // Four characters and the closing zero.
  char out[5];
  id.toString(out);
  EXPECT_STREQ(out, "f017");
  EXPECT_TRUE(id.match(makeFourCharId("f017")));
  EXPECT_TRUE(id.notMatch(makeFourCharId("f018")));
}

TEST(FourCharId, MatchWildcard) {
  struct Case {
    const char* pattern;
    bool match;
  };
  // A '*' stands for exactly one character at its own place, and the other places must be equal,
  // including upper and lower case.
  const Case cases[] = {
      {"p*12", true}, {"p012", true}, {"****", true}, {"*012", true},
      {"p*13", false}, {"q*12", false}, {"p01*", true}, {"P012", false},
  };
  FourCharId key(makeFourCharId("p012"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // makeFourCharId wants an array of five characters, so each pattern above must have exactly
    // four and its zero.
    const std::uint32_t pattern = makeFourCharId(*reinterpret_cast<const char(*)[5]>(c.pattern));
    EXPECT_EQ(key.matchWildcard(pattern, '*'), c.match);
  }
}

TEST(FourCharId, ShortTextKeysTakeTheirZeroAndTheTokenBuffersNextByte) {
  TextReader in("ab p000 ab\n");
  FourCharId id;
  id.read(in.stream());  // fresh token buffer: a, b, 0, 0
  EXPECT_EQ(id.mId, 0x61620000u);
  id.read(in.stream());
  EXPECT_STREQ(id.mStr, "p000");
  id.read(in.stream());  // the fourth byte is still p000's last '0'
  // Writing "ab" and its zero replaces only the first three bytes of "p000", so the id ends in
  // 0x30. The text still reads "ab", yet the two ids differ.
  EXPECT_EQ(id.mId, 0x61620030u);
  EXPECT_STREQ(id.mStr, "ab");
}

}  // namespace
