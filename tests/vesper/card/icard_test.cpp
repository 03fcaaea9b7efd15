/*
 * Checks four parts of the card code on their own: offsets worked out from a directory entry, the
 * 64-byte disk form of that entry, comparison of stored names, and conversion of Unix time to card
 * time. The offset tests build an entry in memory and pass it to status_from_entry, so no card or
 * file is involved. The time tests change the process-wide TZ variable, which is why they run
 * under a fixture that puts it back.
 */
#include "vesper/card/icard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace vesper::card {
namespace {

// The remaining fields stay zero. The fixed count of 2 blocks is what gives the length of 16384 (2
// x 8192) expected below.
DirEntry entry_with(uint32_t icon_address, uint8_t banner, uint16_t icons, uint32_t comment) {
  DirEntry e{};
  e.icon_address = icon_address;
  e.banner_format = banner;
  e.icon_formats = icons;
  e.comment_address = comment;
  e.block_count = 2;
  return e;
}

TEST(CardStatus, NoIconsPutsDataAfterTheComment) {
  const FileStatus s = status_from_entry(entry_with(kNoAddress, 1, 0x5555, 100));
  // Without icons the data offset is the comment address plus 64, here 100 + 64.
  EXPECT_EQ(s.offset_data, 164u);
  EXPECT_EQ(s.offset_banner, kNoAddress);
  EXPECT_EQ(s.offset_banner_tlut, kNoAddress);
  for (uint32_t o : s.offset_icon) EXPECT_EQ(o, kNoAddress);
  EXPECT_EQ(s.offset_icon_tlut, kNoAddress);
  EXPECT_EQ(s.length, 16384u);
}

struct OffsetCase {
  const char* why;
  uint32_t icon_address;
  uint8_t banner;
  uint16_t icons;
  uint32_t banner_tlut, icon0, icon1, icon2, icon_tlut, data;
};

class CardStatusOffsets : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CardStatusOffsets, FollowBannerIconsAndPalettes) {
  const OffsetCase& c = GetParam();
  // The comment address is 0, so a data offset taken from the comment would be 64. The table
  // expects the end of the graphics instead.
  const FileStatus s = status_from_entry(entry_with(c.icon_address, c.banner, c.icons, 0));
  EXPECT_EQ(s.offset_banner, c.icon_address) << c.why;
  EXPECT_EQ(s.offset_banner_tlut, c.banner_tlut) << c.why;
  EXPECT_EQ(s.offset_icon[0], c.icon0) << c.why;
  EXPECT_EQ(s.offset_icon[1], c.icon1) << c.why;
  EXPECT_EQ(s.offset_icon[2], c.icon2) << c.why;
  // Icon 7 must equal icon 2 because the rows give no format to icons 2 to 7. An icon without a
  // format takes no space, so the offset stops moving.
  EXPECT_EQ(s.offset_icon[7], c.icon2) << c.why;
  EXPECT_EQ(s.offset_icon_tlut, c.icon_tlut) << c.why;
  EXPECT_EQ(s.offset_data, c.data) << c.why;
}

// Icon formats take two bits each, lowest first: 5 is 0101, so icons 0 and 1 have format 1. First
// row: 0 + 3072 banner = 3072, + 512 palette = 3584, + 1024 per icon = 4608 and 5632, + 512 shared
// palette = 6144. A direct-colour banner takes 6144 bytes and a direct-colour icon 2048, with no
// palette after them.
INSTANTIATE_TEST_SUITE_P(
    Table, CardStatusOffsets,
    ::testing::Values(
        // Banner format 5 is format 1 with a stray high bit; icons 0 and 1
        // of one byte per pixel share a palette.
        OffsetCase{"paletted banner and icons", 0, 5, 5, 3072, 3584, 4608, 5632, 5632, 6144},
        OffsetCase{"direct-colour banner only", 100, 2, 0, 6244, 6244, 6244, 6244, kNoAddress,
                   6244},
        OffsetCase{"direct-colour icon 0 only", 64, 0, 2, 64, 64, 2112, 2112, kNoAddress, 2112}));

TEST(CardEntry, DiskFormIsBigEndianAndRoundTrips) {
  uint8_t disk[64];
  // Each byte holds its own offset, so an expected value also shows where its field lies:
  // 0x28292A2B is read from offset 0x28, high byte first.
  for (int i = 0; i < 64; ++i) disk[i] = static_cast<uint8_t>(i);
  const DirEntry e = entry_from_disk(disk);
  // The length 4 is needed on both sides, since the first byte is zero and would end a C string at
  // once.
  EXPECT_EQ(std::string(e.game_code, 4), std::string("\x00\x01\x02\x03", 4));
  EXPECT_EQ(e.time, 0x28292A2Bu);
  EXPECT_EQ(e.icon_formats, 0x3031);
  EXPECT_EQ(e.first_block, 0x3637);
  EXPECT_EQ(e.block_count, 0x3839);
  EXPECT_EQ(e.comment_address, 0x3C3D3E3Fu);
  uint8_t back[64];
  entry_to_disk(e, back);
  EXPECT_EQ(std::memcmp(disk, back, 64), 0);
}

TEST(CardEntry, NamesCompareLikeABoundedStringCompare) {
  char stored[kNameSize] = {};
  std::memcpy(stored, "save", 4);
  EXPECT_TRUE(name_matches(stored, "save"));
  EXPECT_FALSE(name_matches(stored, "sav"));
  EXPECT_FALSE(name_matches(stored, "saves"));
  char full[kNameSize];
  std::memset(full, 'x', kNameSize);  // 32 bytes, no terminator
  EXPECT_TRUE(name_matches(full, std::string(32, 'x')));
  EXPECT_FALSE(name_matches(full, std::string(33, 'x')));
}

class CardTimestamp : public ::testing::Test {
 protected:
  // The old value is copied into a string because the pointer from getenv may go stale once setenv
  // runs.
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) old_tz_ = tz;
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", old_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library must reread TZ, or later tests would keep the zone of this one.
    tzset();
  }
  static void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  bool had_tz_ = false;
  std::string old_tz_;
};

TEST_F(CardTimestamp, CountsLocalSecondsSince2000) {
  use_zone("UTC0");
  EXPECT_EQ(timestamp_from_unix(946684810), 10);
  // One hour east of UTC, no daylight saving: local midnight is 23:00 UTC.
  use_zone("XST-1");
  EXPECT_EQ(timestamp_from_unix(946684810 - 3600), 10);
  // In daylight saving time (July) the hour is added again.
  use_zone("XST-1XDT,M3.5.0,M10.5.0");
  const int64_t july_noon_utc = 962366400;  // 2000-06-30 12:00:00 UTC
  // The zone is two hours ahead in summer, hence 7200.
  EXPECT_EQ(timestamp_from_unix(july_noon_utc), july_noon_utc + 7200 - 946684800);
}

}  // namespace
}  // namespace vesper::card
