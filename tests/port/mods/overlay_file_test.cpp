// Read cursors over mod files in memory, as the disc reads overlays.
#include "qstl/mods/overlay_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Each byte is 10 plus its index, so a value read back tells the position it came from: 16 was at
// index 6.
uint8_t kBytes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
const qstl::mods::FileBuffer kBuffer{kBytes, sizeof kBytes};

// A cursor is opened from the address of the FileBuffer, not of its bytes, carried as an integer.
// The buffer must outlive the cursors; this one lasts for the whole program.
uint64_t user_value() {
  return reinterpret_cast<uint64_t>(&kBuffer);
}

TEST(OverlayFile, OpenGivesIndependentCursorsAndRefusesANullValue) {
  EXPECT_EQ(qstl::mods::overlay_open(0, 10), nullptr);
  void* a = qstl::mods::overlay_open(user_value(), 0);  // the length is ignored
  void* b = qstl::mods::overlay_open(user_value(), 10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  uint8_t out[4];
  EXPECT_EQ(qstl::mods::overlay_read(a, out, 4), 4);
  EXPECT_EQ(qstl::mods::overlay_read(b, out, 1), 1);
  // Had the two cursors shared a position, b would have read 14, the byte after the four that a
  // took.
  EXPECT_EQ(out[0], 10);  // b starts at 0 whatever a did
  qstl::mods::overlay_close(a);
  qstl::mods::overlay_close(b);
  qstl::mods::overlay_close(nullptr);
}

TEST(OverlayFile, ReadsCopyWhatIsLeftAndStopAtTheEnd) {
  void* c = qstl::mods::overlay_open(user_value(), 10);
  uint8_t out[16] = {};
  EXPECT_EQ(qstl::mods::overlay_read(c, out, 6), 6);
  EXPECT_EQ(out[5], 15);
  EXPECT_EQ(qstl::mods::overlay_read(c, out, 16), 4);  // only what is left
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[3], 19);
  EXPECT_EQ(qstl::mods::overlay_read(c, out, 16), 0);
  // The cursor is already at the end, where a valid destination gives 0, so -1 keeps a wrong call
  // apart from the end of the data.
  EXPECT_EQ(qstl::mods::overlay_read(c, nullptr, 1), -1);
  EXPECT_EQ(qstl::mods::overlay_read(nullptr, out, 1), -1);
  qstl::mods::overlay_close(c);
}

struct SeekCase {
  const char* why;
  int64_t offset;
  int32_t whence;
  int64_t result;  // from position 4
};

TEST(OverlayFile, SeeksStayInsideTheBuffer) {
  const SeekCase cases[] = {
      {"from the start", 7, 0, 7},
      {"from the position", -2, 1, 2},
      {"from the size", -3, 2, 7},
      {"to the very end", 0, 2, 10},
      {"past the end", 1, 2, -1},
      {"before the start", -5, 1, -1},
      {"overflowing", std::numeric_limits<int64_t>::max(), 1, -1},
      {"unknown whence", 0, 3, -1},
      {"negative whence", 0, -1, -1},
  };
  for (const SeekCase& s : cases) {
    SCOPED_TRACE(s.why);
    void* c = qstl::mods::overlay_open(user_value(), 10);
    // Position 4 decides the relative cases: 4 - 2 = 2 is allowed, 4 - 5 falls before the start,
    // and 4 plus the largest int64_t does not fit in the type.
    ASSERT_EQ(qstl::mods::overlay_seek(c, 4, 0), 4);
    EXPECT_EQ(qstl::mods::overlay_seek(c, s.offset, s.whence), s.result);
    uint8_t out = 0;
    const int64_t position = s.result >= 0 ? s.result : 4;  // a refused seek keeps the position
    // Position 10 can be sought to but holds no byte, so the read there gives 0.
    EXPECT_EQ(qstl::mods::overlay_read(c, &out, 1), position < 10 ? 1 : 0);
    if (position < 10) {
      EXPECT_EQ(out, kBytes[position]);
    }
    qstl::mods::overlay_close(c);
  }
  EXPECT_EQ(qstl::mods::overlay_seek(nullptr, 0, 0), -1);
}

TEST(OverlayFile, BuffersAreAlignedWithAZeroTail) {
  const struct {
    uint64_t size;
    // The size rounded up to a multiple of 32, plus 32 more zero bytes: 33 becomes 64 + 32 = 96.
    uint64_t block;
  } cases[] = {{0, 32}, {1, 64}, {32, 64}, {33, 96}, {100, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    qstl::mods::FileBuffer buffer;
    uint8_t* data = qstl::mods::alloc_file_buffer(c.size, buffer);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(buffer.data, data);
    EXPECT_EQ(buffer.size, c.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 32, 0u);
    for (uint64_t i = c.size; i < c.block; ++i) ASSERT_EQ(data[i], 0) << i;  // ASan: the block is this long
    std::free(data);
  }
  // The limit applies to the block and not to the size asked for: 80 is below 100, but its block
  // is 96 + 32 = 128. A refusal must leave the caller's buffer as it was.
  qstl::mods::set_file_buffer_limit_for_testing(100);
  qstl::mods::FileBuffer untouched{kBytes, 3};
  EXPECT_EQ(qstl::mods::alloc_file_buffer(80, untouched), nullptr);  // a 128-byte block
  EXPECT_EQ(untouched.data, kBytes);
  EXPECT_EQ(untouched.size, 3u);
  // The limit outlasts this test, so it goes back to the largest value.
  qstl::mods::set_file_buffer_limit_for_testing(~uint64_t{0});
}

TEST(OverlayFile, AReadPastTheEndGivesWhatIsLeftThenNothing) {
  void* c = qstl::mods::overlay_open(user_value(), 10);
  ASSERT_EQ(qstl::mods::overlay_seek(c, 4, 0), 4);
  uint8_t out[100] = {};
  EXPECT_EQ(qstl::mods::overlay_read(c, out, 100), 6);
  EXPECT_EQ(out[0], 14);
  // Moving by 0 reports the position. It is 4 + 6 = 10: the short read advanced by what it copied,
  // not by the 100 bytes requested.
  EXPECT_EQ(qstl::mods::overlay_seek(c, 0, 1), 10);
  EXPECT_EQ(qstl::mods::overlay_read(c, out, 100), 0);
  qstl::mods::overlay_close(c);
}

}  // namespace
