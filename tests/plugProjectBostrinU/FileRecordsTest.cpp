// The file select's records from player headers, the plate colour mixed
// from the tufflet counts, the plate icons and the data window's values,
// as tables.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DPane.h"
#include "bos/bosScreenFileSelect.h"

namespace {

namespace FS = bos::Screen::FileSelect;

// Packs four characters into one word, first character in the top byte: "f_02" becomes 0x665F3032.
// The array reference of size 5 accepts a literal of exactly four characters and its terminator,
// so an id of another length does not compile.
constexpr std::uint32_t caveId(const char (&text)[5]) {
  return static_cast<std::uint32_t>(text[0]) << 24 | static_cast<std::uint32_t>(text[1]) << 16 |
         static_cast<std::uint32_t>(text[2]) << 8 | static_cast<std::uint32_t>(text[3]);
}

// Sets only the five counts, in the record's own colour order. The broken and new flags keep their
// defaults, so a caller who wants either state sets it afterwards.
FS::TFileRecord withData(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4) {
  FS::TFileRecord r;
  r.mColours[0] = c0;
  r.mColours[1] = c1;
  r.mColours[2] = c2;
  r.mColours[3] = c3;
  r.mColours[4] = c4;
  return r;
}

TEST(FileRecords, FileColoursFromTheCounts) {
  constexpr std::uint32_t kMax = 0xFFFFFFFFu;
  // The flagged records carry real counts on purpose: 5, 9, 2 would otherwise mix to a visible
  // colour, so black can only come from the flag.
  FS::TFileRecord broken = withData(5, 9, 2, 0, 0);
  broken.mBroken = 1;
  FS::TFileRecord fresh = withData(5, 9, 2, 0, 0);
  fresh.mNew = 1;
  // The expected values fit this rule: colours 1, 2 and 0 give red, green and blue as 190 * count
  // / the largest of the three, and when colour 4 outnumbers colour 3 each channel gains 60 *
  // count / (sum of counts + 1). For the mixture the gain is 60 / 9 = 6.67, so green is 47.5 +
  // 6.67, cut to 54 only after adding.
  const struct {
    const char* name;
    FS::TFileRecord record;
    int r, g, b;
  } cases[] = {
      {"colour 1 only", withData(0, 5, 0, 0, 0), 190, 0, 0},
      {"colour 2 the most", withData(2, 3, 6, 0, 0), 95, 190, 63},
      {"colour 4 as many as colour 3: no bias", withData(10, 0, 0, 7, 7), 0, 0, 190},
      {"colour 3 only", withData(0, 0, 0, 4, 0), 0, 0, 0},
      {"one colour 4", withData(0, 0, 0, 0, 1), 30, 30, 30},
      {"three colour 4", withData(0, 0, 0, 0, 3), 45, 45, 45},
      {"a mixture", withData(2, 4, 1, 0, 1), 196, 54, 101},
      // In 32-bit integers the sum would wrap to 0 and the bias blow up.
      {"counts near 2^32", withData(0, kMax, 0, 0, kMax), 220, 30, 30},
      {"broken is black", broken, 0, 0, 0},
      {"new is black", fresh, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const efx2d::Colour colour = FS::calcFileColor(c.record);
    EXPECT_EQ(colour.r, c.r);
    EXPECT_EQ(colour.g, c.g);
    EXPECT_EQ(colour.b, c.b);
    // Black plates are opaque too, so alpha is checked for each case.
    EXPECT_EQ(colour.a, 255);
  }
}

// Every header field lands in its record; the state bytes decide broken,
// new or data.
TEST(FileRecords, RecordsFromHeaders) {
  Game::MemoryCard::PlayerHeader headers[3];
  for (auto& h : headers) h.clear();
  headers[0].mSaveCounter = 3;
  headers[0].mDay = 17;
  // The five values differ, so a swapped pair shows up below: index 0 must land in colour 1 and
  // index 3 in colour 4.
  const std::uint32_t tuffs[5] = {11, 22, 33, 44, 55};  // colours 1, 0, 2, 4, 3
  for (int i = 0; i < 5; ++i) headers[0].mTuffs[i] = tuffs[i];
  headers[0].mMoney = 4321;
  headers[0].mTreasures = 12;
  headers[0].mCaveId = caveId("f_02");
  headers[0].mCaveIndexPlusOne = 4;
  // 125 minutes must split into 2 hours and 5 minutes.
  headers[0].mPlayMinutes = 125;
  headers[1].mBroken = 7;  // never saved but unreadable: broken, not new
  headers[2].mSaveCounter = 0;
  FS::TFileRecord records[3];
  FS::setPlayerHeaders(records, headers);
  const FS::TFileRecord& r = records[0];
  EXPECT_TRUE(r.hasData());
  EXPECT_EQ(r.mDay, 17u);
  EXPECT_EQ(r.mColours[0], 22u);
  EXPECT_EQ(r.mColours[1], 11u);
  EXPECT_EQ(r.mColours[2], 33u);
  EXPECT_EQ(r.mColours[3], 55u);
  EXPECT_EQ(r.mColours[4], 44u);
  EXPECT_EQ(r.mPokosPaid, 4321u);
  EXPECT_EQ(r.mTreasures, 12u);
  EXPECT_EQ(r.mCaveId, caveId("f_02"));
  EXPECT_EQ(r.mFloor, 4u);
  EXPECT_EQ(r.mPlayHours, 2u);
  EXPECT_EQ(r.mPlayMinutes, 5u);
  // The header's 7 becomes a plain 1 in the record.
  EXPECT_EQ(records[1].mBroken, 1);
  EXPECT_EQ(records[1].mNew, 0);
  EXPECT_FALSE(records[1].hasData());
  EXPECT_TRUE(records[2].isEmpty());
}

TEST(FileRecords, IconsOfBrokenNewAndDataFiles) {
  // The data record needs no setup: with neither flag set it counts as data, even with all its
  // counts untouched.
  FS::TFileRecord broken, fresh, data;
  broken.mBroken = 1;
  fresh.mNew = 1;
  const struct {
    const FS::TFileRecord* record;
    const char* texture;
    bool showsData;
  } cases[] = {{&broken, "break_new_icon.bti", false}, {&fresh, "new_icon.bti", false}, {&data, "dicon_icon.bti", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texture);
    const FS::TFileIcon icon = FS::fileIcon(*c.record);
    EXPECT_STREQ(icon.mTexture, c.texture);
    EXPECT_EQ(icon.mShowsData, c.showsData);
  }
}

// The data window: the slash and total from 10000 pokos, the cave name
// only for a known cave, the empty-file messages, and values beyond their
// digits held at all nines.
TEST(FileRecords, DataWindowValues) {
  auto record = [](std::uint32_t pokos, std::uint32_t cave) {
    FS::TFileRecord r;
    r.mPokosPaid = pokos;
    r.mTreasures = 201;
    r.mCaveId = cave;
    r.mFloor = 3;
    r.mPlayHours = 2;
    r.mPlayMinutes = 5;
    return r;
  };
  // Hiding the total goes with a group x of 50, showing it with 0. A cave name of 0 means no name,
  // both above ground and for an id that is not known.
  const struct {
    const char* name;
    FS::TFileRecord record;
    bool showsTotal;
    float groupX;
    std::uint64_t caveName;
  } cases[] = {
      {"9999 pokos", record(9999, caveId("t_02")), false, 50.0f, Q2DTag("8399_00") + 2},
      {"10000 pokos", record(10000, caveId("l_03")), true, 0.0f, Q2DTag("8414_00") + 2},
      {"above ground", record(10000, 0), true, 0.0f, 0},
      {"an unknown cave", record(10, caveId("zz_9")), false, 50.0f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FS::TDataWindow w;
    FS::fillDataWindow(c.record, &w);
    EXPECT_FALSE(w.mEmptyWindow);
    EXPECT_EQ(w.mShowsTotal, c.showsTotal);
    EXPECT_EQ(w.mTreasureGroupX, c.groupX);
    EXPECT_EQ(w.mCaveNameId, c.caveName);
    EXPECT_EQ(w.mPokosPaid, c.record.mPokosPaid);
    EXPECT_EQ(w.mTreasures, 201u);
    EXPECT_EQ(w.mTotal, 201u);
    EXPECT_EQ(w.mPlayHours, 2u);
    EXPECT_EQ(w.mPlayMinutes, 5u);
    EXPECT_EQ(w.mFloor, 3u);
  }

  // Each value except the pokos is past its digits: 1000 treasures against three digits, for
  // instance, must read 999.
  FS::TFileRecord huge = record(0xFFFFFFFFu, 0);
  huge.mDay = 1'000'000;
  huge.mTreasures = 1000;
  huge.mPlayHours = 100'000;
  huge.mFloor = 5000;
  FS::TDataWindow w;
  FS::fillDataWindow(huge, &w);
  EXPECT_EQ(w.mPokosPaid, 0xFFFFFFFFu) << "ten digits hold every value";
  EXPECT_EQ(w.mTreasures, 999u);
  EXPECT_EQ(w.mPlayHours, 99'999u);
  EXPECT_EQ(w.mFloor, 999u);
  // The day is held to six digits by its own function, apart from the window.
  EXPECT_EQ(FS::shownDay(huge), 999'999u);

  FS::TFileRecord broken, deleted;
  broken.mBroken = 1;
  deleted.mNew = 1;
  // The window still holds the data file's values here, so the fill must switch it to the empty
  // state, and the next one must replace the message.
  FS::fillDataWindow(broken, &w);
  EXPECT_TRUE(w.mEmptyWindow);
  EXPECT_EQ(w.mEmptyMessage, Q2DTag("5508_00"));
  FS::fillDataWindow(deleted, &w);
  EXPECT_TRUE(w.mEmptyWindow);
  EXPECT_EQ(w.mEmptyMessage, Q2DTag("5484_00"));
}

}  // namespace
