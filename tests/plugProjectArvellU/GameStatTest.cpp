// The tufflet counters, and the birth and death counters' cave, day and
// total sets.
#include "Game/GameStat.h"

#include <gtest/gtest.h>

#include "Game/BirthMgr.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/game/navi_rules.h"

namespace {

using tuff_test::TuffWorldTest;
namespace GameStat = Game::GameStat;

TEST_F(TuffWorldTest, TheMapCountsWalkingAndPlantedAndAllAddsTheNests) {
  const int colours[] = {0, 1, 1, 2, 2, 2, 3, 4, 0, 1, 2, 5};
  // The twelve births give colour 1 three tufflets. With the three sprouts added below the map
  // holds 15, and colour 1 has 3 + 2 = 5.
  for (int colour : colours) ASSERT_NE(born(colour), nullptr);
  GameStat::sproutTuffs.incColor(1);
  GameStat::sproutTuffs.incColor(1);
  GameStat::sproutTuffs.incColor(4);
  GameStat::wildTuffs.incColor(2);
  Game::PlayData play;
  // getCount() returns a reference, so the nest counts can be set directly. The nests add 30 + 7 =
  // 37, which makes 15 + 37 = 52 in all.
  play.mContainer.getCount(1, 2) = 30;
  play.mContainer.getCount(4, 0) = 7;
  Game::playData = &play;
  EXPECT_EQ(GameStat::getAliveTuffs(-1), 12);
  EXPECT_EQ(GameStat::getMapTuffs(-1), 15);
  EXPECT_EQ(GameStat::getMapTuffs(1), 3 + 2);
  EXPECT_EQ(GameStat::getAllTuffs(-1), 15 + 37);
  EXPECT_EQ(GameStat::getAllTuffs(1), 5 + 30);
  EXPECT_EQ(GameStat::getWildTuffs(-1), 1);
  // A red tufflet turned blue stays counted once, under its new colour.
  Game::Tuff* red = born(1);
  // The extra birth makes colour 1 four and the total 13. The change of shape must take one from
  // colour 1 and give one to colour 0, leaving the total alone.
  const int blue = GameStat::getAliveTuffs(0);
  red->changeShape(0);
  EXPECT_EQ(GameStat::getAliveTuffs(-1), 13);
  EXPECT_EQ(GameStat::getAliveTuffs(1), 3);
  EXPECT_EQ(GameStat::getAliveTuffs(0), blue + 1);
  GameStat::clear();
  // Starts at -1, which asks for the sum over the colours. The bucket check uses colour 0 in that
  // round.
  for (int colour = -1; colour < 7; ++colour) {
    EXPECT_EQ(GameStat::getAliveTuffs(colour), 0);
    EXPECT_EQ(GameStat::getMapTuffs(colour), 0);
    EXPECT_EQ(GameStat::getWildTuffs(colour), 0);
    EXPECT_EQ(GameStat::formationTuffs[2].get(colour < 0 ? 0 : colour), 0);
  }
  EXPECT_EQ(GameStat::getAllTuffs(-1), 37) << "the nests are the play data's";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TuffWorldTest, ATuffletWithoutACaptainCountsInTheBucketOfTheCaptainCount) {
  Game::Tuff* tuff = born(2);
  ASSERT_NE(tuff, nullptr);
  const struct {
    int captains;
    int bucket;
  } cases[] = {{2, 2}, {4, 6}};
  for (const auto& c : cases) {
    // A lambda without captures can still read a static variable, so the query can return the
    // case's value. The assignment is a separate statement because a static initialiser runs only
    // once.
    static int captains = 0;
    captains = c.captains;
    qstl::navi::set_game_query({[] { return captains; }, [] { return 1; }});
    GameStat::incCaptainBucket(GameStat::formationTuffs, tuff);
    EXPECT_EQ(GameStat::formationTuffs[c.bucket].get(2), 1) << c.captains;
    EXPECT_EQ(GameStat::formationTuffs[c.bucket].total(), 1) << c.captains;
    // The bucket is worked out again on the way down, so the captain count must be the same as at
    // the increment or another bucket would be reduced.
    GameStat::decCaptainBucket(GameStat::formationTuffs, tuff);
    EXPECT_EQ(GameStat::formationTuffs[c.bucket].total(), 0) << c.captains;
  }
  // Removes the query so that the lambdas do not go on answering after these cases.
  qstl::navi::set_game_query({});
  // A captain's tufflet counts in its captain's bucket.
  tuff->mNavi = captain(1, Vector3f(0.0f, 0.0f, 0.0f));
  // With captain 1 set, the tufflet goes to bucket 1 whatever the number of captains.
  GameStat::incCaptainBucket(GameStat::workTuffs, tuff);
  EXPECT_EQ(GameStat::workTuffs[1].get(2), 1);
  tuff->mNavi = nullptr;
  EXPECT_EQ(panics_.only(), "");
  GameStat::aliveTuffs.incColor(7);
  EXPECT_NE(panics_.only(), "") << "colour 7 is fatal";
}

// The counters are static and outlive a test, so they are cleared on both sides of it. The game
// system is needed because its mIsInCave decides which set a count goes to.
class CounterTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
  }
  void TearDown() override {
    Game::BirthMgr::clear();
    Game::DeathMgr::clear();
    WorldTest::TearDown();
  }
};

TEST_F(CounterTest, CountsGoToTheCaveSetUndergroundAndMergeIntoDayAndTotal) {
  // Index 5 is read as the sum of the colours and is not a colour itself, so counting into it is
  // ignored.
  Game::BirthMgr::inc(5);
  Game::BirthMgr::inc(-1);
  EXPECT_EQ(Game::BirthMgr::getDay(5), 0) << "colours past white and below blue change nothing";
  Game::gameSystem->mIsInCave = 1;
  Game::BirthMgr::inc(2);
  Game::BirthMgr::inc(2);
  Game::DeathMgr::inc(4);
  EXPECT_EQ(Game::BirthMgr::getCave(2), 2);
  EXPECT_EQ(Game::BirthMgr::getDay(2), 0);
  Game::gameSystem->mIsInCave = 0;
  // Above ground the dec goes to the day set and leaves colour 3 at -1. After the merge the day's
  // sum is 2 - 1 = 1.
  Game::BirthMgr::dec(3);
  Game::BirthMgr::mergeCaveIntoDay();
  Game::DeathMgr::mergeCaveIntoDay();
  EXPECT_EQ(Game::BirthMgr::getCave(5), 0);
  EXPECT_EQ(Game::BirthMgr::getDay(2), 2);
  EXPECT_EQ(Game::BirthMgr::getDay(5), 1) << "the sum with the dec";
  // Moves the negative count of colour 3 out of the day and into the total. The day shows 0 from
  // then on, and the total's sum still comes to 2 - 1 = 1 after the merge.
  Game::BirthMgr::settleNegative();
  EXPECT_EQ(Game::BirthMgr::getDay(3), 0);
  EXPECT_EQ(Game::BirthMgr::getTotal(3), -1);
  Game::BirthMgr::mergeDayIntoTotal();
  Game::DeathMgr::mergeDayIntoTotal();
  EXPECT_EQ(Game::BirthMgr::getTotal(2), 2);
  EXPECT_EQ(Game::BirthMgr::getTotal(5), 1);
  EXPECT_EQ(Game::DeathMgr::getTotal(4), 1);
  EXPECT_EQ(Game::DeathMgr::getDay(7), 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CounterTest, TheAllCauseOnlyReachesTheCountSinceResetAndTheDayEndFlagDropsMostCauses) {
  Game::DeathMgr::inc(0);
  Game::DeathMgr::inc(0);
  // Index 7 is the sum over the causes. Counting into it leaves the day's sum at 2 but still
  // raises the count since the reset to 3.
  Game::DeathMgr::inc(7);
  EXPECT_EQ(Game::DeathMgr::getDay(0), 2);
  EXPECT_EQ(Game::DeathMgr::getDay(7), 2);
  EXPECT_EQ(Game::DeathMgr::getDeathsSinceReset(), 3);
  // While this flag is set, cause 0 is dropped and cause 1 still counts.
  Game::gameSystem->setFlag(0x10);
  Game::DeathMgr::inc(0);
  Game::DeathMgr::inc(1);
  Game::gameSystem->resetFlag(0x10);
  EXPECT_EQ(Game::DeathMgr::getDay(0), 2) << "dropped";
  EXPECT_EQ(Game::DeathMgr::getDay(1), 1);
  EXPECT_EQ(panics_.only(), "");
  // Index 8 is past the sum. The call returns 0 and raises an assertion.
  EXPECT_EQ(Game::DeathMgr::getDay(8), 0);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

}  // namespace
