// The story's result states as the section's machine runs them, with the
// result screens answering from a script: the day's result (the rows of
// today's crop, the result cut scene, A opening the pages before its
// 199th frame, the pages' answers leading to the world map or the file
// select, the state heap with the mail icons' archive given back) and the
// cave's result (the cave's crop moved into today's with its losses, the
// record, the load above ground with the cave's reason).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/Farm.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StoryResultStates.h"
#include "Game/TimeMgr.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "vesper/vi/vi.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/VtxModelDouble.h"
#include "support/archive_copy.h"
#include "support/rarc_writer.h"
#include "sysVTU/Controller.h"

namespace {

using Game::SingleGame::CaveResultArg;
using Game::SingleGame::CaveResultState;
using Game::SingleGame::MainResultState;
using story_test::CounterBytes;

// The rows of a result list as "count/lost" in list order.
std::vector<std::string> rows(const Game::Result::TNode* holder) {
  std::vector<std::string> out;
  for (const Game::DNode* n = holder != nullptr ? holder->mChild : nullptr; n != nullptr; n = n->mNext) {
    const auto* row = static_cast<const Game::Result::TNode*>(n);
    out.push_back(std::to_string(row->mCount) + "/" + std::to_string(row->mExtra) + (row->mUnit < 0 ? "c" : ""));
  }
  return out;
}

class StoryResults : public story_test::StoryTest {
 protected:
  // The captains' idle voices ask the sound layer for the day's scene.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with(test_support::sound_scene_files());
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
    makeStory();
    loadDay();
    section_->runMovies = true;
  }
  template <typename S>
  S* enter(int id, Game::StateArg* arg) {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, id, arg);
    testing::internal::GetCapturedStdout();
    return static_cast<S*>(section_->mCurrentState);
  }
  void exec(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      testing::internal::CaptureStdout();
      section_->mCurrentState->exec(*section_);
      section_->playPendingMovies();
      testing::internal::GetCapturedStdout();
    }
  }
  // A play data over one course, the section on it (made outside the
  // section's heaps, which the cave result tears down).
  Game::PlayData& oneCourse() {
    list_.mCourseCount = 1;
    list_.add(&course_);
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    made_ = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    Game::playData = made_;
    section_->mCourseInfo = &course_;
    return *made_;
  }
  void TearDown() override {
    if (made_ != nullptr) {
      if (section_ != nullptr) section_->mCourseInfo = nullptr;
      Game::playData = &play_;
      delete made_;
    }
    while (list_.getChild() != nullptr) list_.getChild()->remove();
    Game::stageList = nullptr;
    sound_.reset();
    StoryTest::TearDown();
  }

  Game::CourseInfo course_;
  Game::StageList list_;
  Game::PlayData* made_ = nullptr;
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
};

TEST_F(StoryResults, TheDaysResultListsTodaysCropOpensThePagesAndLeavesByTheirAnswer) {
  // Items 0 and 2, treasure 1, two kinds of corpses: items come first,
  // the corpses share the last row.
  CounterBytes items(play_.mTodayCrop.mItem, {4, 0, 1});
  CounterBytes treasures(play_.mTodayCrop.mOtakara, {0, 7});
  CounterBytes corpses(play_.mTodayCrop.mCarcass, {2, 3});
  CounterBytes firstItems(play_.mFirstMemory.mItem, {0, 0, 0});
  CounterBytes firstTreasures(play_.mFirstMemory.mOtakara, {0, 0});
  play_.mPelletsDelivered = 10;
  play_.mMoney = 4200;
  Game::gameSystem->mTimeMgr->mDayCount = 6;
  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  EXPECT_TRUE(Game::gameSystem->isFlag(Game::GameSystem::kNoCollision));
  // The result's wipe: the wipe-in held black for 999 s, so the result's
  // cut scene starts on a covered screen.
  EXPECT_EQ(section_->mCurrentFader, &section_->mWipeInFader);
  EXPECT_FLOAT_EQ(section_->mWipeInFader.mDuration, 999.0f);
  EXPECT_TRUE(section_->isFaderDark());
  // The fixture's disc thread ran the load at once.
  EXPECT_EQ(rows(state->mResults), (std::vector<std::string>{"4/0", "1/0", "7/0", "5/0c"}));
  EXPECT_EQ(play_.mPelletsDelivered, 10 + 4 + 1 + 7 + 5);
  EXPECT_EQ(play_.mFirstMemory.mOtakara.mData[1] & 2, 2) << "collected for good";
  EXPECT_EQ(play_.mTodayCrop.mItem.mData[0], 0) << "today's crop is cleared";
  EXPECT_EQ(play_.mMoney, 4200) << "the money stays";
  exec();
  ASSERT_EQ(state->mStage, MainResultState::kMovie);
  ASSERT_FALSE(section_->movies.empty());
  EXPECT_EQ(section_->movies.back().name, "s02_dayend_result");

  // Without A the pages open on the 199th frame of the cut scene.
  exec(MainResultState::kMovieFrames - 1);
  EXPECT_EQ(state->mStage, MainResultState::kMovie);
  exec();
  ASSERT_EQ(state->mStage, MainResultState::kScreens);
  ASSERT_NE(section_->dayEndRecord, nullptr);
  const hd::Screen::DispDayEndResult& record = *section_->dayEndRecord;
  EXPECT_EQ(record.mItem.mRowCount, 4);
  EXPECT_EQ(record.mItem.mPelletCount, 27);
  EXPECT_EQ(record.mItem.mPokoTotal, 4200);
  EXPECT_EQ(record.mMail.mMailKind, 50) << "money below 5000";
  EXPECT_EQ(record.mMail.mDay, 6);
  EXPECT_EQ(record.mMail.mHeap, Game::generalEnemyMgr->mHeap) << "the mail's icons go in the enemies' heap";
  EXPECT_EQ(record.mIncP.mCounts, &state->mIncrease);
  EXPECT_EQ(play_.mSaveFlag, 1) << "resumes at the world map";

  // The pages answer -1, 0, then 1: the cut scene plays to its end, which
  // leaves for the world map.
  exec(3);
  EXPECT_EQ(state->mStage, MainResultState::kLeaving);
  exec();
  EXPECT_EQ(current(), Game::SingleGame::kSelectState);
  EXPECT_FALSE(Game::gameSystem->isFlag(Game::GameSystem::kNoCollision));
  EXPECT_EQ(state->mHeap, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// The day is over for the world behind the pages: the enemies' heap is
// emptied for the mail's icons, the farms forget the plants and rocks
// whose managers go, the shadows of what went are dropped, and no
// captain answers the pad that turns the pages.
TEST_F(StoryResults, TheDaysResultEmptiesTheEnemiesHeapAndLeavesNothingPointingAtWhatWent) {
  ASSERT_NE(Game::generalEnemyMgr, nullptr);
  QKRHeap* enemies = Game::generalEnemyMgr->mHeap;
  ASSERT_NE(enemies, nullptr);
  void* used = QKRHeap::alloc(4096, 4, enemies);
  ASSERT_NE(used, nullptr);
  const std::uint32_t freeBefore = enemies->getFreeSize();
  vtx_test::ModelDouble ground;
  ground.positions = {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}};
  ground.colours = {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42};
  Game::Farm::FarmMgr* farms = new Game::Farm::FarmMgr(2);
  farms->createFarm(&ground);
  Game::Farm::farmMgr = farms;
  world_test::TestCreature plant, rock;
  plant.mPos = Vector3f(20.0f, 0.0f, 10.0f);
  rock.mPos = Vector3f(60.0f, 0.0f, 30.0f);
  ASSERT_NE(farms->addPlant(&plant), nullptr);
  ASSERT_NE(farms->addObstacle(&rock, 180.0f, 1.0f), nullptr);
  ASSERT_NE(Game::shadowMgr, nullptr);
  Game::shadowMgr->addShadow(&plant);
  Game::Navi* captain = Game::naviMgr != nullptr ? Game::naviMgr->getAt(0) : nullptr;
  ASSERT_NE(captain, nullptr);
  captain->mController = section_->mControllers[0];
  ASSERT_NE(captain->mController, nullptr);

  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  EXPECT_EQ(state->mMailHeap, enemies);
  EXPECT_GT(enemies->getFreeSize(), freeBefore) << "the enemies' heap was emptied";
  EXPECT_EQ(farms->getFarm(0)->mPlantNode.getChild(), nullptr);
  EXPECT_EQ(farms->getFarm(0)->mObstacleNode.getChild(), nullptr);
  EXPECT_EQ(Game::shadowMgr->mIdle.getChild(), nullptr);
  EXPECT_EQ(Game::shadowMgr->mActive.getChild(), nullptr);
  EXPECT_EQ(captain->mController, nullptr);
  Game::Farm::farmMgr = nullptr;
  delete farms;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryResults, ABeforeTheLastCutSceneFrameOpensThePagesAndStoppingGoesToTheFileSelect) {
  section_->dayEndAnswer = 2;
  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  exec(4);
  ASSERT_EQ(state->mStage, MainResultState::kMovie);
  state->mPad->mButton.mTrigger = 0x100;
  exec();
  state->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(state->mStage, MainResultState::kScreens);
  EXPECT_EQ(state->mFrameCount, 4);
  EXPECT_EQ(section_->titles.back(), "day-end result 0");
  // Not saved and stopped: the file select offers the save again.
  exec(3);
  EXPECT_EQ(current(), Game::SingleGame::kFileState);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryResults, WithoutItsCutSceneTheDaysResultStillLeavesOnceThePagesAreDone) {
  // No cut scene plays: nothing would end it.
  section_->runMovies = false;
  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  exec();
  state->mPad->mButton.mTrigger = 0x100;
  exec();
  state->mPad->mButton.mTrigger = 0;
  ASSERT_EQ(state->mStage, MainResultState::kScreens);
  exec(2);
  EXPECT_EQ(state->mStage, MainResultState::kScreens) << "the pages answer -1, then 0";
  exec();
  EXPECT_EQ(state->mStage, MainResultState::kLeaving);
  exec();
  EXPECT_EQ(current(), Game::SingleGame::kSelectState);
  EXPECT_EQ(panics_.only(), "");
}

// A result cut scene that ends as it starts (the disc lacks it): the
// pages still open on the 199th frame and only their answer leaves.
TEST_F(StoryResults, ACutSceneEndingAtOnceLeavesTheEndToThePages) {
  section_->heldMovie.clear();
  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  exec();
  ASSERT_FALSE(section_->movies.empty());
  EXPECT_EQ(section_->movies.back().name, "s02_dayend_result");
  EXPECT_EQ(state->mStage, MainResultState::kMovie);
  exec(MainResultState::kMovieFrames);
  ASSERT_EQ(state->mStage, MainResultState::kScreens);
  EXPECT_EQ(section_->titles.back(), "day-end result 0");
  exec(2);
  EXPECT_EQ(state->mStage, MainResultState::kScreens) << "the pages answer -1, then 0";
  exec();
  EXPECT_EQ(state->mStage, MainResultState::kLeaving);
  exec();
  EXPECT_EQ(current(), Game::SingleGame::kSelectState);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryResults, TheMailIconsHeapGoesWithItsArchiveWhenTheResultEnds) {
  auto* state = enter<MainResultState>(Game::SingleGame::kMainResultState, nullptr);
  ASSERT_NE(state->mHeap, nullptr);
  // What the mail page does: a sub-heap of the record's heap with the
  // icons' archive mounted in it.
  QKRHeap* was = QKRHeap::getCurrentHeap();
  ASSERT_NE(state->mMailHeap, nullptr);
  QKRSolidHeap* icons = QKRSolidHeap::create(64 * 1024, state->mMailHeap, false);
  QKRHeap::makeCurrent(was);
  ASSERT_NE(icons, nullptr);
  test_support::RarcWriter w("arc");
  w.add("timg/icon.bti", std::vector<std::uint8_t>(64, 7));
  QKRArchive* archive = test_support::mount_archive_copy(w.build(), icons);
  ASSERT_NE(archive, nullptr);
  auto mounted = [archive] {
    for (QSUPtrLink* l = QKRFileLoader::getVolumeList().getFirst(); l != nullptr; l = l->getNext()) {
      if (l->getObject() == archive) return true;
    }
    return false;
  };
  ASSERT_TRUE(mounted());
  enter<Game::SingleGame::State>(Game::SingleGame::kSelectState, nullptr);
  EXPECT_FALSE(mounted()) << "unmounted when its heap went";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryResults, TheCavesResultMovesItsCropIntoTodaysListsItsLossesAndLoadsAboveGround) {
  Game::PlayData& play_ = oneCourse();
  CounterBytes caveItems(play_.mCaveCrop.mItem, {0, 2});
  CounterBytes caveTreasures(play_.mCaveCrop.mOtakara, {0, 0, 1});
  CounterBytes caveCorpses(play_.mCaveCrop.mCarcass, {3});
  CounterBytes todayItems(play_.mTodayCrop.mItem, {0, 5});
  CounterBytes todayTreasures(play_.mTodayCrop.mOtakara, {0, 0, 0});
  CounterBytes todayCorpses(play_.mTodayCrop.mCarcass, {0});
  CounterBytes firstItems(play_.mFirstMemory.mItem, {0, 0});
  CounterBytes firstTreasures(play_.mFirstMemory.mOtakara, {0, 0, 0});
  // The captains fell: a treasure left behind counts as lost with none
  // collected, and the corpses carried are lost.
  QKRHeap* was = QKRHeap::makeCurrent(previous_);
  Game::PelletCropMemory lost(3, 2, 1);
  QKRHeap::makeCurrent(was);
  lost.mOtakara.mData[0] = 4;
  section_->mCaveLost = &lost;
  section_->mTreasuresLost = true;
  play_.mCaveMoney = 300;
  CaveResultArg arg(3);
  auto* state = enter<CaveResultState>(Game::SingleGame::kCaveResultState, &arg);
  EXPECT_EQ(play_.mCaveMoney, 0);
  EXPECT_EQ(state->mReason, 3);
  // Every kind carried out is marked collected.
  EXPECT_EQ(play_.mFirstMemory.mItem.mData[1] & 2, 2);
  EXPECT_EQ(play_.mFirstMemory.mOtakara.mData[2] & 2, 2);
  EXPECT_EQ(play_.mFirstMemory.mOtakara.mData[0], 0) << "a lost one is not";
  exec();
  EXPECT_EQ(state->mStage, CaveResultState::kLoading);
  // The lost treasure's row shows count 0; the corpse row carries the
  // lost flag.
  EXPECT_EQ(rows(state->mResults), (std::vector<std::string>{"2/0", "0/4", "1/0", "3/1c"}));
  EXPECT_TRUE(state->mAnyEntry);
  EXPECT_EQ(play_.mTodayCrop.mItem.mData[1], 7);
  EXPECT_EQ(play_.mTodayCrop.mOtakara.mData[2], 1);
  EXPECT_EQ(play_.mCaveCrop.mItem.mData[1], 0) << "the cave's crop is cleared";
  EXPECT_EQ(lost.mOtakara.mData[0], 0) << "the losses are cleared";
  // The section's 2D pass captures the screen into a texture of its size.
  ASSERT_NE(section_->mExtraCaptureTexture, nullptr);
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(section_->mExtraCaptureTexture->getWidth(), mode->fb_width);
  EXPECT_EQ(section_->mExtraCaptureTexture->getHeight(), mode->efb_height);
  exec();
  ASSERT_EQ(state->mStage, CaveResultState::kOpening);
  ASSERT_NE(section_->caveRecord, nullptr);
  EXPECT_EQ(section_->caveRecord->mRowCount, 4);
  EXPECT_EQ(section_->caveRecord->mLostSum, 5);
  EXPECT_EQ(section_->caveRecord->mHeap, state->mHeap);
  EXPECT_EQ(play_.mSaveFlag, 2);
  // A second of black over the opening (the black fader as made: covered),
  // then the screen; its answer 1 loads above ground with the cave's reason.
  EXPECT_EQ(section_->mCurrentFader, &section_->mBlackFader);
  EXPECT_FLOAT_EQ(section_->mBlackFader.mDuration, 1.0f);
  EXPECT_TRUE(section_->mBlackFader.mCovered);
  exec(61);
  EXPECT_EQ(state->mStage, CaveResultState::kScreen);
  exec();
  EXPECT_EQ(current(), Game::SingleGame::kLoadState);
  EXPECT_EQ(static_cast<Game::SingleGame::LoadState*>(section_->mCurrentState)->mValue, 3);
  EXPECT_EQ(section_->mExtraCaptureTexture, nullptr) << "cleared as the state leaves";
  section_->mCaveLost = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryResults, ACaveResultThatCannotOpenStops) {
  oneCourse();
  section_->caveOpens = false;
  CaveResultArg arg(1);
  enter<CaveResultState>(Game::SingleGame::kCaveResultState, &arg);
  exec(2);
  EXPECT_NE(panics_.only().find("cannot open caveresult"), std::string::npos) << panics_.only();
}

}  // namespace
