// Streams: binary byte order, text writes and layout, the tokeniser, the
// memory stream's bound and the refusals of overlong tokens and texts.
#include "sysCommonU/Stream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::TextReader;
using common_test::Writer;
using Bytes = std::vector<unsigned char>;

// Checks typed reads and writes, text layout, tokens, bounds and overlong input on streams over
// memory. Writer collects output for comparison and can hand it to a reader, while TextReader
// supplies text input. Tests that expect a report, or expect none, keep a PanicCapture alive
// around the calls; each new capture empties the shared list, so cases do not see each other's
// reports. The death test does without one on purpose, because a capture would keep the panic from
// ending the process.
TEST(Stream, BinaryValuesAreBigEndianWithTheSwapFlagAndHostOrderWithout) {
  struct Case {
    int swap;
    Bytes want;
  };
  // 1.5f is 0x3FC00000. The second row is the same values with the bytes of each turned round,
  // which is host order on a little-endian machine.
  const Case cases[] = {
      {1, {0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x3F, 0xC0, 0x00, 0x00, 0xFE}},
      {0, {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x00, 0x00, 0xC0, 0x3F, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.swap);
    Writer out(false);
    EXPECT_EQ(out.stream().mIsBigEndian, 1);  // the constructed default
    out.stream().mIsBigEndian = c.swap;
    out.stream().writeShort(0x1234);
    out.stream().writeInt(static_cast<std::int32_t>(0x89ABCDEF));
    out.stream().writeFloat(1.5f);
    out.stream().writeByte(0xFE);
    EXPECT_EQ(out.bytes(), c.want);
    RamStream in = out.reader();
    // The reader is a new stream with the default flag of 1, so it needs the writer's setting or
    // the second case would read swapped values.
    in.mIsBigEndian = c.swap;
    EXPECT_EQ(in.readShort(), 0x1234);
    EXPECT_EQ(in.readInt(), static_cast<std::int32_t>(0x89ABCDEF));
    EXPECT_EQ(in.readFloat(), 1.5f);
    EXPECT_EQ(in.readByte(), 0xFE);
    // 2 + 4 + 4 + 1 bytes.
    EXPECT_EQ(in.mPosition, 11);
  }
}

TEST(Stream, TypedWritesInBothModes) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*write)(Stream&);
    std::string text;
    std::string binary;
  };
  // In text mode a value is followed by one space, which separates it from the next token. Binary
  // strings with zero bytes inside need their length given, as a plain literal would end at the
  // first zero.
  const Case cases[] = {
      {"byte 200", [](Stream& s) { s.writeByte(200); }, "200 ", "\xC8"},
      {"short -1", [](Stream& s) { s.writeShort(-1); }, "-1 ", "\xFF\xFF"},
      {"int -70000", [](Stream& s) { s.writeInt(-70000); }, "-70000 ", std::string("\xFF\xFE\xEE\x90", 4)},
      {"float 1.5", [](Stream& s) { s.writeFloat(1.5f); }, "1.500000 ", std::string("\x3F\xC0\x00\x00", 4)},
      {"string abc", [](Stream& s) { s.writeString("abc"); }, "abc ", std::string("abc\0", 4)},
      {"vector", [](Stream& s) { Vector3f(1.0f, -2.0f, 0.25f).write(s); },
       "1.000000 -2.000000 0.250000 ",
       std::string("\x3F\x80\x00\x00\xC0\x00\x00\x00\x3E\x80\x00\x00", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Writer text(true);
    c.write(text.stream());
    EXPECT_EQ(text.str(), c.text);
    Writer binary(false);
    c.write(binary.stream());
    EXPECT_EQ(binary.str(), c.binary);
  }
}

TEST(Stream, TextGroupsIndentAndBinaryModeWritesNoLayout) {
  Writer text(true);
  Stream& s = text.stream();
  s.beginTextGroup("Outer");
  s.beginTextGroup("Inner");
  // Values do not indent themselves; the caller asks for it. Two open groups make mTabCount 2,
  // hence the two tabs before the 7.
  s.writeIndent(s.mTabCount);
  s.writeInt(7);
  s.printf("# %d\r\n", 1);
  s.endTextGroup();
  s.endTextGroup();
  EXPECT_EQ(text.str(), "# Outer\r\n{\r\n\t# Inner\r\n\t{\r\n\t\t7 # 1\r\n\t}\r\n}\r\n");
  EXPECT_EQ(s.mTabCount, 0);

  // Even an explicit indent or printf leaves a binary stream empty, so the same writing code can
  // serve both modes.
  Writer binary(false);
  binary.stream().beginTextGroup("Outer");
  binary.stream().writeIndent(3);
  binary.stream().printf("text");
  binary.stream().endTextGroup();
  EXPECT_EQ(binary.str(), "");
}

TEST(Stream, TokensSplitAtWhiteSpaceBracesAndComments) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  // Each text ends in a line break because a last token without a separator counts as incomplete.
  // In "5#x 6" the 6 belongs to the comment and is dropped.
  const Case cases[] = {
      {"a{b}c\n", {"a", "b", "c"}},
      {"{p000} 4 1.5\r\n", {"p000", "4", "1.5"}},
      // A value right before '#' ends there, and the rest of its line goes.
      {"5#x 6\n7\n", {"5", "7"}},
      {"# a comment line {x}\r\n\t{k} 3 \t# tail 9\r\n8\n", {"k", "3", "8"}},
      {"\t\t\r\n  tab\tsep\r\nend\n", {"tab", "sep", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PanicCapture panics;
    TextReader in(c.text);
    // Asks for just the listed tokens; one more request would run into the end and be reported.
    for (const std::string& want : c.tokens) EXPECT_EQ(in.stream().getNextToken(), want);
    EXPECT_TRUE(panics.messages().empty());
  }
}

TEST(Stream, TextNumbersScanAndAWordReadsZero) {
  TextReader in("{p000} 4 1.5 300 -2 word 2.5x abc\n");
  Stream& s = in.stream();
  char key[8];
  // The length of 7 leaves the eighth byte of key for the closing zero.
  EXPECT_STREQ(s.readString(key, 7), "p000");
  EXPECT_EQ(s.readInt(), 4);
  EXPECT_EQ(s.readFloat(), 1.5f);
  EXPECT_EQ(s.readByte(), 300 & 0xFF);    // low 8 bits
  // The result is not sign-extended: -2 comes back as 65534.
  EXPECT_EQ(s.readShort(), 0xFFFE);       // low 16 bits
  // The word is used up although it gives 0, so the next read starts at "2.5x".
  EXPECT_EQ(s.readInt(), 0);              // does not scan
  EXPECT_EQ(s.readFloat(), 2.5f);         // scans its number part
  EXPECT_EQ(s.readFloat(), 0.0f);
}

TEST(Stream, TheEndOfTheTextBeforeACompleteTokenReportsReachedEof) {
  struct Case {
    const char* text;
    int goodReads;
  };
  const Case cases[] = {
      {"5", 0},           // last token without a separator after it
      {"5 6\n", 2},       // no token left
      {"# only\n", 0},    // a comment is no token
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PanicCapture panics;
    TextReader in(c.text);
    // The good values count up from 5, which fits "5 6".
    for (int i = 0; i < c.goodReads; ++i) EXPECT_EQ(in.stream().readInt(), 5 + i);
    EXPECT_TRUE(panics.messages().empty());
    EXPECT_EQ(in.stream().readInt(), 0);
    EXPECT_EQ(panics.only(), "Reached EOF\n");
    EXPECT_TRUE(in.stream().hasFailed());
    // A failed stream gives nothing more and reports nothing more.
    EXPECT_STREQ(in.stream().getNextToken(), "");
    EXPECT_EQ(panics.messages().size(), 1u);
  }
}

TEST(StreamDeathTest, WithoutAHookThePanicStopsTheGame) {
  // The block runs in a child process whose standard error is matched against the text. That is
  // why standard output is sent there first.
  EXPECT_EXIT(
      {
        // The kit's report printer writes to standard output.
        dup2(2, 1);
        TextReader in("5");
        in.stream().readInt();
      },
      testing::KilledBySignal(SIGABRT), "PANIC: Reached EOF\n in \"src/sysCommonU/stream\"");
}

TEST(RamStream, ATransferAtOrAcrossTheBoundIsRefused) {
  struct Case {
    const char* name;
    int bound;
    int startRead;  // bytes read before the failing transfer
    bool write;
    int len;
    std::string message;
  };
  // Positions in the messages are those before the transfer. A transfer that only partly fits is
  // refused whole: from 5, four bytes would reach 9, past the bound of 8.
  const Case cases[] = {
      {"read at the bound", 8, 8, false, 1, "RamStream::read out of bounds (pos=8,bound=8)\n"},
      {"read across the bound", 8, 6, false, 4, "RamStream::read out of bounds (pos=6,bound=8)\n"},
      {"write at the bound", 8, 8, true, 1, "RamStream::write out of bounds (pos=8,bound=8)\n"},
      {"write across the bound", 8, 5, true, 4, "RamStream::write out of bounds (pos=5,bound=8)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanicCapture panics;
    // Twice as large as the bound, so the upper eight bytes can show a stray write.
    unsigned char block[16];
    for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(0xA0 + i);
    RamStream s(block, c.bound);
    unsigned char scratch[16];
    // Moves the stream to the start position; reading exactly up to the bound is still allowed.
    s.readData(scratch, c.startRead);
    EXPECT_TRUE(panics.messages().empty());
    unsigned char data[4] = {1, 2, 3, 4};
    if (c.write) {
      s.writeData(data, c.len);
    } else {
      s.readData(data, c.len);
      // data[0] was 1, so the zero shows that a refused read clears the caller's buffer instead of
      // leaving it.
      EXPECT_EQ(data[0], 0);  // refused reads give zeros
    }
    EXPECT_EQ(panics.only(), c.message);
    EXPECT_EQ(s.mPosition, c.startRead);
    // Nothing past the bound was touched.
    for (int i = 8; i < 16; ++i) EXPECT_EQ(block[i], 0xA0 + i);
  }
}

TEST(RamStream, UnboundedNeverEnds) {
  unsigned char block[64] = {};
  RamStream s(block, -1);
  // Stops at 64 because the stream would not: with bound -1 nothing keeps it inside the block.
  for (int i = 0; i < 64; ++i) s.readByte();
  EXPECT_FALSE(s.isEOF());
  // Here -1 means "no bound" and is not a count, so callers must not do sums with it.
  EXPECT_EQ(s.getRemaining(), -1);
  RamStream bounded(block, 8);
  EXPECT_EQ(bounded.getRemaining(), 8);
  bounded.readInt();
  EXPECT_EQ(bounded.getRemaining(), 4);
  EXPECT_FALSE(bounded.isEOF());
  bounded.readInt();
  EXPECT_TRUE(bounded.isEOF());
}

TEST(Stream, ReadStringAllocatesOrRefusesAShortBuffer) {
  {
    TextReader in("language eng\n");
    // With no buffer given, readString allocates one that the caller owns and gives back through
    // QKRHeap.
    char* owned = in.stream().readString(nullptr, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_STREQ(owned, "language");
    QKRHeap::freeFromAnyHeap(owned);
    PanicCapture panics;
    char small[3] = {'x', 'x', 'x'};
    in.stream().readString(small, 2);  // "eng" needs 3
    EXPECT_EQ(panics.only(), "T2Assert");
    // Cut to the two characters that fit, with the third byte used for the zero.
    EXPECT_STREQ(small, "en");
  }
  {
    const char bytes[] = {'a', 'b', 'c', '\0', 'd', 'e'};
    RamStream s(const_cast<char*>(bytes), sizeof bytes);
    char out[8];
    EXPECT_STREQ(s.readString(out, 7), "abc");
    EXPECT_EQ(s.mPosition, 4);  // through the zero byte
    // A binary string may end at the bound without its zero, unlike a text token, which needs a
    // separator after it.
    EXPECT_STREQ(s.readString(out, 7), "de");  // to the end, without a report
    EXPECT_FALSE(s.hasFailed());
  }
}

TEST(Stream, OverlongTokensStringsAndTextsEndInThePanic) {
  const std::string longWord(1100, 'a');
  {
    PanicCapture panics;
    TextReader in(longWord + " 5\n");
    EXPECT_STREQ(in.stream().getNextToken(), "");
    EXPECT_EQ(panics.only(), "Stream: token longer than 1023 characters\n");
    EXPECT_TRUE(in.stream().hasFailed());
  }
  {
    // 1,023 characters still fit.
    PanicCapture panics;
    // The line break is needed here too; without it the token would be reported as cut off by the
    // end.
    TextReader in(std::string(1023, 'b') + "\n");
    EXPECT_EQ(std::strlen(in.stream().getNextToken()), 1023u);
    EXPECT_TRUE(panics.messages().empty());
  }
  {
    PanicCapture panics;
    std::string bytes = longWord;
    bytes.push_back('\0');
    RamStream s(bytes.data(), static_cast<int>(bytes.size()));
    char out[8];
    s.readString(out, 7);
    // Looks at the first report only, as the string is also far too long for the seven places in
    // out.
    EXPECT_EQ(panics.messages().at(0), "Stream: string longer than 1023 characters\n");
  }
  {
    PanicCapture panics;
    Writer out(true);
    // The overlong text is dropped whole, and the stream stays usable: the next printf, at the
    // limit of 1,023, is written in full.
    out.stream().printf("%s", longWord.c_str());
    out.stream().printf("%s", std::string(1023, 'c').c_str());
    EXPECT_EQ(panics.only(), "Stream::printf: text of 1100 characters, at most 1023 fit\n");
    EXPECT_EQ(out.str(), std::string(1023, 'c'));
  }
}

TEST(Stream, SkippingDropsTheLineInTextAndCountedBytesInBinary) {
  TextReader text("1 2 3 # x\n4 5\r6\n");
  text.stream().readInt();
  // In text mode the count has no effect: the rest of the line goes, "2 3 # x", and not 100
  // characters.
  text.stream().skipReading(100);
  EXPECT_EQ(text.stream().readInt(), 4);
  // Drops the 5 and stops at the carriage return, which ends a line by itself.
  text.stream().skipReadingText();
  EXPECT_EQ(text.stream().readInt(), 6);

  const unsigned char bytes[] = {1, 2, 3, 'x', 'y', 0, 9, 7};
  RamStream binary(const_cast<unsigned char*>(bytes), sizeof bytes);
  binary.skipReading(3);
  EXPECT_EQ(binary.mPosition, 3);
  // Skips 'x', 'y' and the zero byte, leaving the position at 6, where the 9 is.
  binary.skipReadingText();
  EXPECT_EQ(binary.readByte(), 9);
  PanicCapture panics;
  // One byte is left here. Skipping past the bound just ends at it, while a read across the bound
  // is refused and reported.
  binary.skipReading(1000);  // stops at the end
  EXPECT_TRUE(binary.isEOF());
  EXPECT_TRUE(panics.messages().empty());
}

}  // namespace
