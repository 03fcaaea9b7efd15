// Packed flag arrays: sizes, bit places, the stream form and refused
// indices.
#include "sysCommonU/BitFlags.h"

#include <gtest/gtest.h>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::Writer;

// Division rounds down before the extra byte is added: 15 flags give 1 + 1 = 2 bytes, and 16 give
// 2 + 1 = 3, so a multiple of eight gets a whole spare byte.
TEST(BitFlags, CreateGivesFlagsOverEightPlusOneClearedBytes) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t bytes;
  };
  for (const Case& c : {Case{16, 3}, Case{15, 2}, Case{0, 1}, Case{8, 2}}) {
    SCOPED_TRACE(c.flags);
    BitFlags flags;
    flags.create(c.flags, nullptr);
    EXPECT_EQ(flags.mFlagCount, c.flags);
    EXPECT_EQ(flags.mByteCount, c.bytes);
    for (int i = 0; i < c.bytes; ++i) EXPECT_EQ(flags.mData[i], 0);
    // A null buffer makes create allocate, which leaves the bytes for the test to release.
    QKRHeap::freeFromAnyHeap(flags.mData);
  }
  // A caller's buffer is used as it is.
  std::uint8_t buffer[3] = {0x81, 0, 0};
  BitFlags given;
  given.create(16, buffer);
  EXPECT_EQ(given.mData, buffer);
  // 0x81 has bits 0 and 7 set, so both flags show that create did not clear the given bytes.
  EXPECT_TRUE(given.isFlag(0));
  EXPECT_TRUE(given.isFlag(7));
}

TEST(BitFlags, FlagsLiveInByteIOverEightBitIAndSeven) {
  std::uint8_t buffer[3] = {};
  BitFlags flags;
  flags.create(16, buffer);
  flags.setFlag(9);
  EXPECT_EQ(buffer[1], 0x02);
  EXPECT_TRUE(flags.isFlag(9));
  EXPECT_FALSE(flags.isFlag(8));
  flags.setFlag(16);  // the spare byte
  EXPECT_EQ(buffer[2], 0x01);
  flags.resetFlag(9);
  EXPECT_EQ(buffer[1], 0);
  flags.setAll();
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(flags.isFlag(static_cast<std::uint16_t>(i))) << i;
  for (std::uint8_t b : buffer) EXPECT_EQ(b, 255);
  flags.resetAll();
  for (std::uint8_t b : buffer) EXPECT_EQ(b, 0);
}

TEST(BitFlags, StreamFormIsTheRawBytes) {
  std::uint8_t buffer[3] = {};
  BitFlags flags;
  flags.create(16, buffer);
  flags.setAll();
  Writer text(true);
  flags.write(text.stream());
  // Text form is one decimal number per byte, each followed by a space, the last one too.
  EXPECT_EQ(text.str(), "255 255 255 ");

  flags.resetAll();
  flags.setFlag(3);
  flags.setFlag(10);
  Writer binary(false);
  flags.write(binary.stream());
  // Flag 3 is bit 3 of byte 0 (0x08) and flag 10 is bit 2 of byte 1 (0x04); no count goes ahead of
  // the bytes.
  EXPECT_EQ(binary.bytes(), (std::vector<unsigned char>{0x08, 0x04, 0x00}));
  // Starting from all ones makes a read that merged bits instead of replacing them fail on flag
  // 11.
  std::uint8_t back[3] = {0xFF, 0xFF, 0xFF};
  BitFlags read;
  read.create(16, back);
  RamStream in = binary.reader();
  read.read(in);
  EXPECT_TRUE(read.isFlag(3));
  EXPECT_TRUE(read.isFlag(10));
  EXPECT_FALSE(read.isFlag(11));
}

TEST(BitFlags, AnIndexPastTheBytesIsRefusedAndTouchesNothing) {
  // The fourth byte is a guard: 16 flags own three bytes, and flag 24 would land in byte 24 / 8 =
  // 3.
  std::uint8_t buffer[4] = {0, 0, 0, 0x5A};
  BitFlags flags;
  flags.create(16, buffer);
  PanicCapture panics;
  flags.setFlag(24);
  EXPECT_FALSE(flags.isFlag(30));
  flags.resetFlag(65535);
  EXPECT_EQ(panics.messages().size(), 3u);
  EXPECT_EQ(panics.messages()[0], "T2Assert");
  EXPECT_EQ(buffer[3], 0x5A);
  BitFlags none;  // never created: no bytes at all
  EXPECT_FALSE(none.isFlag(0));
}

}  // namespace
