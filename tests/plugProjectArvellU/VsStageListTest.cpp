// The challenge and versus stage lists: the fields each version reaches,
// their defaults, the index check and a file that does not open.
#include "Game/VsStageList.h"

#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/Stream.h"

namespace {

class VsStageListTest : public world_test::WorldTest {
 protected:
  template <typename List>
  void read(List& list, std::string text) {
    text_ = std::move(text);
    RamStream stream(text_.data(), static_cast<int>(text_.size()));
    stream.setTextMode();
    list.read(stream);
  }
  std::string text_;
};

// 21 counts colour-major with the leaf count of colour 1 at 7.
const std::string kTufflets = "0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";

TEST_F(VsStageListTest, AVersusEntryReadsWhatItsVersionReaches) {
  Game::VsGame::StageList list;
  read(list, "3\r\n"
             "1 vs_a.txt " + kTufflets + "150.5 2 3\r\n"
             "3 vs_b.txt " + kTufflets + "90 0 1 12 layout_b\r\n"
             "4 vs_c.txt " + kTufflets + "60 4 5 13 random 0\r\n");
  ASSERT_EQ(list.getStageCount(), 3);
  const Game::VsGame::StageData* a = list.getStageData(0);
  EXPECT_STREQ(a->mCaveInfoName, "vs_a.txt");
  EXPECT_EQ(const_cast<Game::VsGame::StageData*>(a)->mTuffContainer.getCount(1, 0), 7);
  EXPECT_FLOAT_EQ(a->mTimeLimit, 150.5f);
  EXPECT_EQ(a->mDopeCount1, 2);
  EXPECT_EQ(a->mDopeCount0, 3);
  EXPECT_EQ(a->mNameNumber, 0);
  EXPECT_STREQ(a->mLayoutName, "random") << "version 1 keeps the layout";
  EXPECT_EQ(a->mYellowMarbleCount, 7);
  const Game::VsGame::StageData* b = list.getStageData(1);
  EXPECT_EQ(b->mNameNumber, 12);
  EXPECT_STREQ(b->mLayoutName, "layout_b");
  EXPECT_EQ(b->mYellowMarbleCount, 7);
  EXPECT_EQ(list.getStageData(2)->mYellowMarbleCount, 0);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(list.getStageData(3), nullptr);
  EXPECT_EQ(panics_.only(), "illegal stage index 3\n");
}

TEST_F(VsStageListTest, AChallengeEntryGetsItsFloorTimesFromVersionFourOn) {
  Game::ChallengeGame::StageList list;
  read(list, "3\r\n"
             "0 ch_a.txt " + kTufflets +
             "3 ch_b.txt " + kTufflets + "300 1 2 5 9 21\r\n"
             "4 ch_c.txt " + kTufflets + "250 0 0 2 0 22 40.5 60\r\n");
  ASSERT_EQ(list.getStageCount(), 3);
  Game::ChallengeGame::StageData* a = list.getStageData(0);
  EXPECT_FLOAT_EQ(a->mTimeLimit, 200.0f);
  EXPECT_EQ(a->mFloorCount, 1);
  EXPECT_FLOAT_EQ(a->mFloorTimes[0], 100.0f);
  Game::ChallengeGame::StageData* b = list.getStageData(1);
  EXPECT_FLOAT_EQ(b->mTimeLimit, 300.0f);
  EXPECT_EQ(b->mDopeCount1, 1);
  EXPECT_EQ(b->mDopeCount0, 2);
  EXPECT_EQ(b->mExtraValue, 9);
  EXPECT_EQ(b->mNameNumber, 21);
  ASSERT_EQ(b->mFloorCount, 5);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(b->mFloorTimes[i], 100.0f) << i;
  Game::ChallengeGame::StageData* c = list.getStageData(2);
  ASSERT_EQ(c->mFloorCount, 2);
  EXPECT_FLOAT_EQ(c->mFloorTimes[0], 40.5f);
  EXPECT_FLOAT_EQ(c->mFloorTimes[1], 60.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsStageListTest, AFileThatDoesNotOpenLeavesTheListEmpty) {
  Game::VsGame::StageList list;
  EXPECT_FALSE(list.load());
  EXPECT_EQ(list.getStageCount(), 0);
  kit().insertDisc({{"/user/tresh/vs/stages.txt", [] {
                       const std::string text = "1\r\n4 vs_a.txt " + kTufflets + "60 4 5 13 random 3\r\n";
                       return std::vector<std::uint8_t>(text.begin(), text.end());
                     }()}});
  EXPECT_TRUE(list.load());
  ASSERT_EQ(list.getStageCount(), 1);
  EXPECT_EQ(list.getStageData(0)->mYellowMarbleCount, 3);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
