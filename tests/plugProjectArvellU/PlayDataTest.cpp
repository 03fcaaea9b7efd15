// The play data: a new game's state, nests and colours, courses and caves,
// pellet memories, debt payment, sprays, equipment and the kind counter.
#include "Game/PlayData.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/AIConstants.h"
#include "plugProjectArvellU/PlayDataFixture.h"
#include "qstl/bindings/game_config.h"

namespace {

using play_test::PlayDataTest;

TEST_F(PlayDataTest, ANewGameOpensOnlyTheFirstCourseAndStartsTheMailAndCaveRecord) {
  Game::PlayData& d = *data_;
  // Course, money, cave and mail are changed first, so that the checks show what reset restores
  // and not merely what construction left.
  d.openCourse(1);
  d.mMoney = 500;
  d.setCave(id("c0a1"), 2);
  d.mMail.mFirst[3] = 9;
  d.reset();
  EXPECT_EQ(d.mCourseFlags[0], 3) << "open and visited";
  EXPECT_EQ(d.mCourseFlags[1], 0);
  // A course counts as new while it is open but not yet visited, so course 0, with both bits set,
  // is not new.
  EXPECT_FALSE(d.isCourseNew(0));
  EXPECT_FALSE(d.isCourseOpen(1));
  for (std::uint8_t b : d.mMail.mFirst) EXPECT_EQ(b, 0);
  for (std::uint8_t b : d.mMail.mSecond) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(d.mMoney, 0);
  EXPECT_FALSE(d.isInCave());
  // Without a current course the index is -1 and the course info is null, so callers have to test
  // for null before using it.
  EXPECT_EQ(d.getCurrentCourse(), -1);
  EXPECT_EQ(d.getCurrentCourseInfo(), nullptr);
  EXPECT_TRUE(d.mCaveSaveData.mCurrentCave.match(id("none")));
  EXPECT_EQ(d.mCaveSaveData.mBlackmanAlive, 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PlayDataTest, TheRepayLevelFollowsTheShareOfTheDebtPaid) {
  // The play data takes the debt and the berry price from this object although it is never handed
  // over, so it must live as long as the checks below.
  Game::AIConstants constants;  // debt 10000
  const struct {
    int money;
    int level;
  } cases[] = {{-50, -1}, {0, -1}, {999, -1}, {1000, 0}, {1999, 0}, {2000, 1}, {5500, 4},
               {8999, 7}, {9000, 8}, {9999, 8}, {10000, 9}, {25000, 9}};
  for (const auto& c : cases) {
    data_->mMoney = c.money;
    EXPECT_EQ(data_->getRepayLevel(), c.level) << c.money;
  }
  for (int level = -1; level <= 9; ++level) {
    // The percentage is that of the tenth reached, so level 4 gives 50, and -1 is passed through
    // unchanged.
    EXPECT_EQ(Game::PlayData::getRepayPercent(level), level < 0 ? level : 10 * (level + 1)) << level;
  }
  // Levels are shown once: marking up to a level hides it and those below.
  data_->mMoney = 3000;
  EXPECT_TRUE(data_->isNewRepayLevel());
  data_->markRepayLevels(-1);
  EXPECT_EQ(data_->mRepayFlags, 0);
  data_->markRepayLevels(2);
  EXPECT_FALSE(data_->isNewRepayLevel());
  data_->markRepayLevels(9);
  EXPECT_EQ(data_->mRepayFlags, 0x3FF) << "bits 0 to 9";
  // A debt of nothing is repaid rather than divided by.
  constants.mParms.mDebt() = 0;
  data_->mMoney = 0;
  EXPECT_EQ(data_->getRepayLevel(), 9);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PlayDataTest, BerriesMakeSpraysAndUsingOneNeverGoesBelowNoneOrCountsWithInfiniteSprays) {
  Game::AIConstants constants;  // dopecount 2
  int made = 0;
  // At two berries a spray, the second and the fourth berry each complete one and the fifth is
  // left over: two sprays and one berry.
  for (int berry = 1; berry <= 5; ++berry) {
    const bool spray = data_->incDopeBerries(1);
    EXPECT_EQ(spray, berry % 2 == 0) << berry;
    made += spray ? 1 : 0;
  }
  EXPECT_EQ(data_->getDope(1), 2);
  EXPECT_EQ(data_->getDopeBerries(1), 1);
  EXPECT_EQ(data_->getDope(0), 0) << "the other kind keeps its own";
  data_->useDope(1);
  data_->useDope(1);
  // The third use finds none left and must leave the count at 0.
  data_->useDope(1);
  EXPECT_EQ(data_->getDope(1), 0);
  data_->setDope(0, 3);
  qstl::game_config().infinite_sprays = true;
  data_->useDope(0);
  // The setting is global, so it is switched off before the checks, and the next use counts down
  // from 3 to 2 again.
  qstl::game_config().infinite_sprays = false;
  EXPECT_EQ(data_->getDope(0), 3);
  data_->useDope(0);
  EXPECT_EQ(data_->getDope(0), 2);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(data_->getDope(2), 0);
  EXPECT_NE(panics_.only(), "") << "a third kind is fatal";
}

TEST_F(PlayDataTest, EquipmentBitsLiveHighByteFirstAndTwoOfThemOpenCourses) {
  Game::PlayData& d = *data_;
  // An item's bit sits in byte 1 - item / 8 at position item % 8: item 3 is bit 3 of byte 1, item
  // 9 is bit 1 of byte 0.
  d.setNaviItem(1, 3);
  d.setNaviItem(1, 9);
  EXPECT_EQ(d.mNaviItemFlags[1][1], 1u << 3) << "bit 3 in byte 1";
  EXPECT_EQ(d.mNaviItemFlags[1][0], 1u << 1) << "bit 9 in byte 0";
  EXPECT_TRUE(d.hasNaviItem(1, 9));
  EXPECT_FALSE(d.hasNaviItem(0, 9));
  EXPECT_FALSE(d.isCourseOpen(1));
  // Item 10 opens course 1 without visiting it, which makes the course new until the first
  // visitCourse.
  d.setNaviItem(0, 10);
  EXPECT_TRUE(d.isCourseOpen(1));
  EXPECT_TRUE(d.isCourseNew(1));
  EXPECT_TRUE(d.visitCourse(1));
  EXPECT_FALSE(d.visitCourse(1)) << "visited once";
  // Item 11 would open course 2, which this list does not have.
  d.setNaviItem(0, 11);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_FALSE(Game::BraskData::hasItem(d.mNaviItemFlags[0], 12));
  EXPECT_NE(panics_.only(), "") << "equipment 12 is fatal";
}

TEST_F(PlayDataTest, CaveRecordsCountTreasuresAndFinishesAndRefuseAnUnlistedCave) {
  Game::PlayData& d = *data_;
  EXPECT_TRUE(d.isCaveUnfinished(0, id("c0a1")));
  // The state byte counts how often a cave was finished, and a cave is unfinished while it is 0.
  // The cave "c0a1" stands second in course 0, hence index 1.
  d.markCaveFinished(0, id("c0a1"));
  EXPECT_FALSE(d.isCaveUnfinished(0, id("c0a1")));
  EXPECT_EQ(d.mCaveRecords[0].mState[1], 1);
  d.markCaveFinished(0, id("c0a1"));
  EXPECT_EQ(d.mCaveRecords[0].mState[1], 2) << "finished again";
  EXPECT_EQ(d.mCaveRecords[0].mState[0], 0);
  d.incCaveOtakara(1, id("c1a0"));
  d.incCaveOtakara(1, id("c1a0"));
  EXPECT_EQ(d.getCaveOtakaraNum(1, id("c1a0")), 2);
  // The treasure count answers -1 quietly when the course does not list the cave; the question
  // about finishing, at the end, panics in the same situation.
  EXPECT_EQ(d.getCaveOtakaraNum(1, id("c0a0")), -1) << "listed by the other course";
  EXPECT_EQ(d.getCaveOtakaraMax(0, id("c0a0")), 5);
  EXPECT_EQ(d.getCaveOtakaraMax(-1, id("c0a0")), -1);
  EXPECT_EQ(d.getCourseOtakaraMax(1), 40);
  // The world map keeps what it showed until told to take the new state.
  d.mMoney = 70;
  d.incCourseOtakara(1);
  // The world map reads its own copy, which keepWorldMapState refreshes for caves, money and
  // courses together, so the two treasures counted above do not show yet.
  EXPECT_EQ(d.getWorldMapCaveOtakaraNum(1, id("c1a0")), 0);
  d.keepWorldMapState();
  EXPECT_EQ(d.getWorldMapCaveOtakaraNum(1, id("c1a0")), 2);
  EXPECT_FALSE(d.isWorldMapCaveUnfinished(0, id("c0a1")));
  EXPECT_EQ(d.getWorldMapMoney(), 70);
  EXPECT_EQ(d.getWorldMapCourseOtakara(1), 1);
  EXPECT_EQ(panics_.only(), "");
  // A cave that cannot be found is answered as not unfinished, and the panic names the course and
  // the cave.
  EXPECT_FALSE(d.isCaveUnfinished(1, id("c0a0")));
  EXPECT_EQ(panics_.only(), "no cave info : course(1):[c0a0]\n");
}

TEST_F(PlayDataTest, NestsAndColoursKeepTheirBitsWithTheFixedAnswers) {
  Game::PlayData& d = *data_;
  d.setBootContainer(2);
  d.setMeetTuff(4);
  d.setContainer(3);
  EXPECT_TRUE(d.hasBootContainer(2));
  EXPECT_FALSE(d.hasBootContainer(1));
  // Asking about colours 3 and 4 is allowed and answers no; waking a nest for colour 3 is fatal,
  // as the last step shows.
  EXPECT_FALSE(d.hasBootContainer(3)) << "purple and white have no nest to wake";
  EXPECT_FALSE(d.hasBootContainer(4));
  EXPECT_TRUE(d.isTuffColorMet(4));
  EXPECT_FALSE(d.isTuffColorMet(1));
  EXPECT_TRUE(d.isTuffColorMet(5)) << "always met";
  EXPECT_TRUE(d.hasContainer(3));
  EXPECT_EQ(panics_.only(), "");
  d.setBootContainer(3);
  EXPECT_NE(panics_.only(), "");
}

TEST_F(PlayDataTest, PelletMemoriesMarkCollectedAndSeenAndACompleteCollectionNeedsTheDebtRepaid) {
  Game::PlayData& d = *data_;
  Game::Pellet treasure;
  // List kind 3 is the treasures and index 2 the last of the fixture's three, so the marks are
  // looked up at that index.
  treasure.mListKind = 3;
  treasure.mConfigIndex = 2;
  Game::Pellet fruit;
  fruit.mListKind = 2;
  fruit.mConfigIndex = 0;
  EXPECT_TRUE(d.firstCarry(&treasure));
  EXPECT_FALSE(d.firstCarry(&treasure)) << "only the first time";
  EXPECT_FALSE(d.firstCarry(&fruit));
  EXPECT_EQ(d.countCollected(), 1);
  EXPECT_TRUE(d.hasUnseenPellet());
  d.markPelletsSeen();
  EXPECT_FALSE(d.hasUnseenPellet());
  // Bit 1 (value 2) marks the pellet as collected and bit 2 (value 4) as seen, which makes 6 for a
  // treasure that is both.
  EXPECT_EQ(d.mFirstMemory.mOtakara.at(2), 2 | 4);
  // Forgetting a seen treasure leaves its seen bit, which still counts.
  d.forget(3, 2);
  EXPECT_EQ(d.mFirstMemory.mOtakara.at(2), 4);
  for (int i = 0; i < play_test::kTreasures; ++i) d.remember(3, i);
  for (int i = 0; i < play_test::kItems; ++i) d.remember(4, i);
  // The loop above collected it again, so only the seen bit remains after this. The byte is still
  // not zero, which is enough for completeness.
  d.forget(3, 2);
  EXPECT_FALSE(d.isAllTreasureComplete()) << "the debt is not repaid";
  d.mClearFlags = 1;
  EXPECT_TRUE(d.isAllTreasureComplete());
  // Completeness wants bit 0 of the clear flags set and bit 1 clear, so 1 passes and 3 does not.
  d.mClearFlags = 3;
  EXPECT_FALSE(d.isAllTreasureComplete()) << "bit 1 set as well";
  // Delivered pellets count by kind; fruit is none of the three.
  d.addTodayCrop(&treasure);
  d.addTodayCrop(&fruit);
  d.addCaveCrop(&treasure);
  d.addCaveCrop(&treasure);
  EXPECT_EQ(d.mTodayCrop.mOtakara.at(2), 1);
  EXPECT_EQ(d.mCaveCrop.mOtakara.at(2), 2);
  EXPECT_EQ(panics_.only(), "");
  // Only list kinds 3 and 4 have a memory that can be set this way; kind 1 panics.
  d.remember(1, 0);
  EXPECT_EQ(panics_.only(), "otakara or item !");
}

TEST_F(PlayDataTest, AKindCounterAllocatesOnceAndChecksItsIndex) {
  Game::KindCounter counter;
  counter.alloc(4);
  counter.at(3) = 2;
  counter.at(1) = 7;
  // Both 2 (binary 010) and 7 (binary 111) have bit 1 set, while the two remaining bytes are still
  // 0 and fail the next check.
  EXPECT_EQ(counter.countMarked(), 2) << "bytes with bit 1";
  EXPECT_FALSE(counter.allNonZero());
  EXPECT_EQ(panics_.only(), "");
  counter.alloc(4);
  EXPECT_NE(panics_.only(), "") << "a second alloc";
  EXPECT_EQ(counter.mCount, 4);
  // The panic from the second alloc has to be removed, or the check below would pass on it.
  panics_.messages().clear();
  counter.at(4) = 1;
  EXPECT_NE(panics_.only(), "") << "index 4 of 4";
  Game::KindCounter empty;
  // With no bytes to test there is no zero among them, so a counter that was never allocated
  // answers true.
  EXPECT_TRUE(empty.allNonZero());
}

TEST_F(PlayDataTest, AllOpenForVersusSetsEverythingButTheStoryDemoFlagsUnlessKept) {
  Game::PlayData& d = *data_;
  d.setAllOpen(true, false);
  EXPECT_TRUE(d.isCourseOpen(1));
  EXPECT_FALSE(d.isCourseNew(1));
  EXPECT_EQ(d.mSaveFlag, 1);
  EXPECT_TRUE(d.hasBootContainer(0) && d.hasBootContainer(1) && d.hasBootContainer(2));
  EXPECT_TRUE(d.hasNaviItem(0, 10));
  for (int n = 0; n < Game::PlayData::kDemoFlagCount; ++n) {
    // These five flags belong to the story and stay clear when the second argument is false; with
    // true they are set like the others.
    const bool cleared = n == 50 || n == 27 || n == 28 || n == 29 || n == 30;
    EXPECT_EQ(d.isDemoFlag(n), !cleared) << n;
  }
  d.setAllOpen(true, true);
  EXPECT_TRUE(d.isDemoFlag(50));
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
