// Tagged settings blocks: terminators, whole-key matching, duplicate keys,
// the eight-character entry and the missing terminator.
#include "sysCommonU/TagParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::TextReader;
using common_test::Writer;

// The entries take the block's address in their constructors, and members are built in declaration
// order, so mBlock has to stay first. Most entries carry a default, which lets a test tell a value
// that was read from one left alone.
struct ConfigParms {
  TagParameters mBlock{"GameConfig"};
  StringTagParm mLanguage{&mBlock, "language"};
  PrimTagParm<int> mFifo{&mBlock, "vsFifo", 64};
  PrimTagParm<std::uint16_t> mFlags{&mBlock, "flags", 0x1234};
  PrimTagParm<std::uint64_t> mCode{&mBlock, "code"};
  PrimTagParm<float> mSpeed{&mBlock, "speed", 0.5f};
  PrimTagParm<Vector3f> mOrigin{&mBlock, "origin", Vector3f(1.0f, 2.0f, 3.0f)};
  // Both entries share one key, and their different defaults show which of them was filled.
  PrimTagParm<int> mTwinA{&mBlock, "twin", -1};
  PrimTagParm<int> mTwinB{&mBlock, "twin", -2};
};

TEST(TagParameters, EntriesLinkAtTheHead) {
  ConfigParms parms;
  EXPECT_EQ(parms.mBlock.mHead, &parms.mTwinB);
  EXPECT_EQ(parms.mTwinB.mNext, &parms.mTwinA);
  EXPECT_STREQ(parms.mBlock.getName(), "GameConfig");
}

TEST(TagParameters, ReadsKeysInAnyOrderUntilATokenBeginningWithEnd) {
  for (const char* terminator : {"end", "endgame", "end_of_block"}) {
    SCOPED_TRACE(terminator);
    ConfigParms parms;
    PanicCapture panics;
    TextReader in(std::string("# settings\r\n"
                              "lang 77\r\n"             // not language: dropped, 77 too
                              "speed 2.5 # a comment\r\n"
                              "twin 5 6\r\n"            // one key, each entry reads a value in turn
                              "origin 4 5 6\r\n"
                              "language eng\r\n"
                              "flags 65535 code ab\r\n") +
                  terminator + "\r\nvsFifo 9\r\n");
    parms.mBlock.read(in.stream());
    EXPECT_TRUE(panics.messages().empty());
    ASSERT_NE(parms.mLanguage.mData, nullptr);
    EXPECT_STREQ(parms.mLanguage.mData, "eng");
    EXPECT_EQ(parms.mFifo(), 64);  // after the terminator: never read
    EXPECT_EQ(parms.mFlags(), 0xFFFF);
    EXPECT_EQ(parms.mSpeed(), 2.5f);
    EXPECT_EQ(parms.mOrigin(), Vector3f(4.0f, 5.0f, 6.0f));
    // The list runs from the last entry: B reads first.
    EXPECT_EQ(parms.mTwinB(), 5);
    EXPECT_EQ(parms.mTwinA(), 6);
    // A code shorter than eight characters is padded with zero bytes. Comparing bytes instead of a
    // number keeps the check independent of byte order.
    const unsigned char want[8] = {'a', 'b', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&parms.mCode.mData, want, 8), 0);
  }
}

TEST(TagParameters, AMistypedNumberReadsZeroAndAStringReadAgainReplacesTheOld) {
  ConfigParms parms;
  // "many" is no number, so vsFifo becomes 0 instead of keeping its default of 64. The ten-letter
  // code fills its eight bytes and the rest, "ij", is dropped.
  TextReader in("vsFifo many language eng language fra code abcdefghij end\n");
  parms.mBlock.read(in.stream());
  EXPECT_EQ(parms.mFifo(), 0);
  EXPECT_STREQ(parms.mLanguage.mData, "fra");  // the leak check sees "eng" freed
  EXPECT_EQ(std::memcmp(&parms.mCode.mData, "abcdefgh", 8), 0);
}

TEST(TagParameters, AMissingTerminatorStopsWithReachedEof) {
  ConfigParms parms;
  PanicCapture panics;
  // The value ahead of the end of input is still stored: the panic reports the missing terminator
  // but undoes nothing.
  TextReader in("vsFifo 3\n");
  parms.mBlock.read(in.stream());
  EXPECT_EQ(parms.mFifo(), 3);
  EXPECT_EQ(panics.only(), "Reached EOF\n");
}

TEST(TagParameters, EntriesWriteTheirValues) {
  ConfigParms parms;
  // All eight bytes are used, which leaves no room for a terminating null, so the write has to
  // stop by count.
  std::memcpy(&parms.mCode.mData, "abcdefgh", 8);
  Writer out(true);
  parms.mFifo.write(out.stream());
  parms.mFlags.write(out.stream());
  parms.mCode.write(out.stream());
  parms.mSpeed.write(out.stream());
  parms.mOrigin.write(out.stream());
  parms.mLanguage.write(out.stream());
  // 0x1234 prints as 4660. Each entry ends with a space, and the language, which was never read,
  // adds only its own: hence the two spaces at the end.
  EXPECT_EQ(out.str(), "64 4660 abcdefgh 0.500000 1.000000 2.000000 3.000000  ");
}

}  // namespace
