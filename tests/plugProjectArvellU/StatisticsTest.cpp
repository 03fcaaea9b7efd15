// The statistics block of the play data: the enemy statistics and the
// birth and death counters written and read back in both stream forms,
// the counters' text groups, a stored enemy count other than the kind
// count, and the story-mode gate of the enemy statistics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/GameSystem.h"
#include "Game/TekiStat.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

using Game::TekiStat::Mgr;

// Counts in all three sets that tell the sets, colours and causes apart:
// the cave set underground, the day set above, the total through a merge.
void countDistinct() {
  // Clearing first makes the result the same however often this is called; the round trip below
  // calls it once per stream form.
  Game::BirthMgr::clear();
  Game::DeathMgr::clear();
  for (int colour : {0, 1, 1, 4}) Game::BirthMgr::inc(colour);
  for (int cause : {2, 5, 5, 6}) Game::DeathMgr::inc(cause);
  // Merged before the next counts, so the total set holds only the first four births and deaths
  // and differs from the day set.
  Game::BirthMgr::mergeDayIntoTotal();
  Game::DeathMgr::mergeDayIntoTotal();
  Game::BirthMgr::inc(3);
  // Colour 2 has no birth in the day set, so this takes it to -1 and a negative value goes through
  // both stream forms too.
  Game::BirthMgr::dec(2);
  Game::DeathMgr::inc(0);
  // The flag alone decides which set `inc` counts into. It is put back below so that later counts
  // go to the day set again.
  Game::gameSystem->mIsInCave = 1;
  Game::BirthMgr::inc(2);
  Game::DeathMgr::inc(4);
  Game::DeathMgr::inc(4);
  Game::gameSystem->mIsInCave = 0;
}

// All counters as one flat list; the defaulted comparison then checks every set at once.
struct Snapshot {
  std::vector<int> values;
  bool operator==(const Snapshot&) const = default;
};

// Cave, day and total are taken in a fixed order for each index, so equal positions in two
// snapshots mean the same counter and swapped sets show up as a difference.
Snapshot snapshot() {
  Snapshot s;
  for (int i = 0; i < Game::BirthMgr::kCount; ++i) {
    s.values.push_back(Game::BirthMgr::getCave(i));
    s.values.push_back(Game::BirthMgr::getDay(i));
    s.values.push_back(Game::BirthMgr::getTotal(i));
  }
  for (int i = 0; i < Game::DeathMgr::kCount; ++i) {
    s.values.push_back(Game::DeathMgr::getCave(i));
    s.values.push_back(Game::DeathMgr::getDay(i));
    s.values.push_back(Game::DeathMgr::getTotal(i));
  }
  return s;
}

// The stream has no marks that would let a reader find a part, so reading must follow this same
// order: enemies, births, deaths.
void writeBlock(Mgr& teki, Stream& out) {
  teki.write(out);
  Game::BirthMgr::write(out);
  Game::DeathMgr::write(out);
}

class StatisticsTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    system_ = makeGameSystem();
    // Enemy statistics count only in story mode; without this the defeats added in the tests would
    // be dropped.
    system_->mMode = Game::kModeStory;
  }
  void TearDown() override {
    // The counters are static and outlive the fixture, so they are emptied here to keep one test's
    // counts out of the next.
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
    WorldTest::TearDown();
  }
  Game::GameSystem* system_ = nullptr;
};

TEST_F(StatisticsTest, TheBlockReadsBackInBothFormsWithTheCountersAsTextGroups) {
  Mgr teki;
  teki.getTekiInfo(0)->addDefeat();
  // Kind 37 kills two tufflets but is never defeated, which leaves it unmet: its kill count is
  // stored while its flags stay 0.
  teki.getTekiInfo(37)->addTuffKill();
  teki.getTekiInfo(37)->addTuffKill();
  teki.getTekiInfo(101)->addDefeat();
  // The defeat already set the met flag, so the flags become 3. Kind 101 is the last of the 102
  // and tests the end of the table.
  teki.getTekiInfo(101)->mFlags |= Game::TekiStat::TekiInfo::kAnnounced;
  countDistinct();
  const Snapshot counted = snapshot();
  ASSERT_EQ(Game::BirthMgr::getCave(2), 1);
  ASSERT_EQ(Game::BirthMgr::getDay(2), -1);
  ASSERT_EQ(Game::DeathMgr::getTotal(5), 2);

  for (bool text : {false, true}) {
    std::vector<std::uint8_t> bytes(8192, 0);
    // The stream is given one byte less than the buffer, so the last byte stays zero whatever is
    // written.
    RamStream out(bytes.data(), static_cast<int>(bytes.size()) - 1);
    if (text) out.setTextMode();
    writeBlock(teki, out);
    ASSERT_FALSE(out.hasFailed());
    const int size = out.mPosition;
    // An enemy entry is two ints and one byte, 9 bytes, so the binary block is 4 + 918 + 168 =
    // 1090 bytes.
    if (!text) {
      // The count, 102 entries of 9 bytes, then 3 sets of 6 and 3 of 8 ints.
      EXPECT_EQ(size, 4 + 102 * 9 + (18 + 24) * 4);
    } else {
      const std::string written(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(size));
      // The heading must match the written text letter for letter. The cave set comes first, one
      // value to a line, so the third value, 1, is the birth of colour 2.
      EXPECT_NE(written.find("# BirthCoutner\r\n{\r\n\t0 \r\n\t0 \r\n\t1 \r\n"), std::string::npos)
          << "the cave set: colour 2 underground";
      EXPECT_NE(written.find("}\r\n# DeathCoutner\r\n{\r\n\t0 \r\n"), std::string::npos);
    }

    // Without clearing, the comparison below would pass even if the read did nothing.
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
    Mgr read;
    // The input ends exactly where the writing did, so a reader that wants more than was written
    // runs out of data.
    RamStream in(bytes.data(), size);
    if (text) in.setTextMode();
    ASSERT_TRUE(read.read(in)) << text;
    Game::BirthMgr::read(in);
    Game::DeathMgr::read(in);
    EXPECT_FALSE(in.hasFailed()) << text;
    EXPECT_EQ(snapshot(), counted) << text;
    EXPECT_EQ(read.getTekiInfo(37)->mTuffKillCount, 2) << text;
    EXPECT_EQ(read.getTekiInfo(0)->mDefeatCount, 1) << text;
    EXPECT_EQ(read.getTekiInfo(101)->mFlags, 3) << text;
    // Kind 0 is met but not announced. Kind 101 is already announced and 37 was never met, so
    // after marking there is nothing left to find.
    EXPECT_EQ(read.findNewlyMet(), 0) << text;
    read.markAllAnnounced();
    EXPECT_EQ(read.findNewlyMet(), -1) << text;
    EXPECT_EQ(read.getTekiInfo(37)->mFlags, 0) << "a kind never met is not announced";
    // Back to the counts before the next form.
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
    countDistinct();
  }
}

TEST_F(StatisticsTest, AStoredEnemyCountOtherThanTheKindCountStopsTheGame) {
  // 101 and 103 are one to either side of the right count, 102; zero and a negative count must
  // fail in the same way.
  for (std::int32_t stored : {101, 103, 0, -1}) {
    common_test::PanicCapture panics;
    // Room for 103 full entries, so a stored 103 is refused for the count itself and not because
    // the data runs out.
    std::vector<std::uint8_t> bytes(4 + 103 * 9, 0);
    RamStream out(bytes.data(), static_cast<int>(bytes.size()));
    out.writeInt(stored);
    for (int i = 0; i < 103; ++i) {
      out.writeInt(7);
      out.writeInt(8);
      out.writeByte(1);
    }
    Mgr teki;
    // Set directly, as a value that the 7 and 8 in the stream would visibly overwrite.
    teki.getTekiInfo(4)->mDefeatCount = 3;
    RamStream in(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_FALSE(teki.read(in)) << stored;
    EXPECT_EQ(panics.only(), "T2Assert") << stored;
    EXPECT_EQ(in.mPosition, 4) << "nothing after the count is read: " << stored;
    EXPECT_EQ(teki.getTekiInfo(4)->mDefeatCount, 3) << stored;
  }
}

TEST_F(StatisticsTest, EnemyStatisticsCountOnlyInTheStoryAndKindsOutsideTheTableStop) {
  Mgr teki;
  system_->mMode = Game::kModeVersus;
  // The call is accepted in versus mode but counts nothing and does not mark the kind as met.
  teki.getTekiInfo(5)->addDefeat();
  teki.getTekiInfo(5)->addTuffKill();
  EXPECT_EQ(teki.getTekiInfo(5)->mDefeatCount, 0);
  EXPECT_EQ(teki.getTekiInfo(5)->mTuffKillCount, 0);
  EXPECT_FALSE(teki.getTekiInfo(5)->isMet());
  system_->mMode = Game::kModeStory;
  teki.getTekiInfo(5)->addDefeat();
  EXPECT_TRUE(teki.getTekiInfo(5)->isMet());

  common_test::PanicCapture panics;
  // Valid kinds are 0 to 101. Each of the two lookups gives null and a message of its own, hence
  // two below.
  EXPECT_EQ(teki.getTekiInfo(102), nullptr);
  EXPECT_EQ(teki.getTekiInfo(-1), nullptr);
  EXPECT_EQ(panics.messages().size(), 2u);
}

}  // namespace
