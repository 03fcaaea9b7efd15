// The challenge result's save onto a card image on disk: the result takes
// the stage's table from the common save data as the result state does,
// ranks the total into it, and A at the end of the tally runs the save
// flow (its question answered yes) through the real card manager. Another
// process then reads the image's option block with the real loader and
// prints the stage's tables and flags, which equal what was ranked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Delvane/Scenes.h"
#include "Delvane/challengeResult2d.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "bos/bosSaveMgr.h"
#include "bos/bosScreenSaveMenu.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/card_screen_files.h"
#include "support/challenge_files.h"
#include "support/front_end_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using Delvane::TChallengeResult;
using R = Game::ChallengeResult;

constexpr std::uint32_t kA = 0x0100;
constexpr int kCourse = 5;

class ChallengeResultSave : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    for (auto& file : test_support::challenge_files()) extraFiles_.push_back(file);
    for (auto& file : test_support::card_screen_files()) extraFiles_.push_back(file);
    extraFiles_.push_back({"/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive()});
    withMessages_ = true;
    Game2DTest::SetUp();
    MemoryCardInterface::restoreDefaults();
    previousCard_ = sys->mCardMgr;
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    qstl::rng::srand(98);
  }
  void TearDown() override {
    screens_->getScreenMgr()->reset();
    QKRDelete(bos::Save::TMgr::sInstance);
    delete pad_;
    sys->mCardMgr = previousCard_;
    delete card_;
    vesper::card::reset_card_module();
    Game2DTest::TearDown();
  }
  // The card module started afresh over the image in `folder`.
  void startCard(const std::string& folder) {
    delete card_;
    vesper::card::reset_card_module();
    vesper::card::set_file_type(vesper::card::kFileTypeImage);
    CARDSetBasePath(folder.c_str(), -1);
    card_ = new Game::MemoryCard::Mgr();
    card_->init();
    sys->mCardMgr = card_;
  }
  // The card task's share of a frame.
  void drain() {
    for (int i = 0; i < 16 && card_->runQueuedCommand(); ++i) {
    }
  }
  void frame(std::uint32_t pressed = 0) {
    pad_->mButton.mButton = pressed;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    screens_->draw(graphics_);
    drain();
  }
  CommonSaveData& common() { return *sys->mCommonSaveData; }
  // The stage's tables and flags, one "name value" line each.
  std::string stored() {
    std::ostringstream out;
    for (int players = 0; players < 2; ++players) {
      const Game::Highscore& table = common().getCourseScore(kCourse, players);
      for (int k = 0; k < table.mCount; ++k) out << "score" << players << k << ' ' << table.mScores[k] << '\n';
    }
    out << "flags " << int(common().getCourse(kCourse).mFlags) << '\n';
    out << "next-open " << common().isCourseOpen(kCourse + 1) << '\n';
    return out.str();
  }

  Game::MemoryCard::Mgr* card_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
  Controller* pad_ = nullptr;
  Graphics graphics_;
};

TEST_F(ChallengeResultSave, ARankedTotalIsSavedAndReadBackFromTheCardInAnotherProcess) {
  test_support::ScratchDir storage("challenge-result-card");
  startCard(storage.path().string());
  ASSERT_TRUE(card_->checkCard());
  drain();
  ASSERT_TRUE(card_->requestCreateFile());
  drain();
  ASSERT_EQ(card_->getCardStatus(), 2);

  // Stored scores that tell the rows apart, the two-player table its own.
  Game::Highscore& one = common().getCourseScore(kCourse, 0);
  one.mScores[0] = 900;
  one.mScores[1] = 500;
  one.mScores[2] = 300;
  Game::Highscore& two = common().getCourseScore(kCourse, 1);
  two.mScores[0] = 70;
  two.mScores[1] = 60;
  two.mScores[2] = -1;
  // A first clear as the result state records it before the screen opens.
  common().openCourse(kCourse);
  const int opened = common().openNextCourse();
  common().clearCourse(kCourse);
  ASSERT_EQ(opened, kCourse + 1);

  R result;
  result.mCourseIndex = kCourse;
  result.mFlags = R::kOnePlayer | R::kCleared;
  result.mTimeScore = 321;
  result.mTreasureScore = 200;
  result.mTuffScore = 120;
  result.mTotalScore = 641;
  result.mNameNumber = kCourse + 1;
  result.mScores = &one;
  Delvane::DispMemberChallengeResult record;
  record.mResult = &result;
  ASSERT_TRUE(screens_->openChallengeResult(record));
  settle();
  auto* scene = dynamic_cast<Delvane::TChallengeResultScene*>(mgr()->getCurrentScene());
  ASSERT_NE(scene, nullptr);
  TChallengeResult* s = scene->mResult;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mRank, 1);
  for (int f = 0; f < 3000 && s->mTallyState != TChallengeResult::kDone; ++f) frame();
  ASSERT_EQ(s->mTallyState, TChallengeResult::kDone);
  frame(kA);
  ASSERT_TRUE(s->mSaving);
  bool answered = false;
  for (int f = 0; f < 900 && s->mRecord->mState == 0; ++f) {
    const bool ask = !answered && s->mSaveMgr->mMenu.mDialogState == bos::Screen::TSaveMenu::kShown;
    answered = answered || ask;
    frame(ask ? kA : 0);
  }
  ASSERT_TRUE(answered) << "the save question";
  ASSERT_TRUE(s->mSaveMgr->isFinish()) << "save state " << s->mSaveMgr->getStateId();
  EXPECT_EQ(s->mSaveMgr->mResult, bos::Save::TMgr::kSaved);
  for (int f = 0; f < 120 && !screens_->isChallengeResultDone(); ++f) frame();
  EXPECT_TRUE(screens_->isChallengeResultDone());
  const std::string saved = stored();
  EXPECT_NE(saved.find("score00 900\nscore01 641\nscore02 500\n"), std::string::npos) << saved;

  const test_support::ProcessResult child = test_support::run_process(
      {"/proc/self/exe", "--gtest_filter=ChallengeResultSave.PrintsTheStoredStage"},
      {{"QUISTAL_CHALLENGE_READBACK", storage.path().string()}});
  ASSERT_EQ(child.exit_code, 0) << child.err << child.out;
  const std::size_t begin = child.out.find("stored-stage\n");
  const std::size_t end = child.out.find("stored-stage-end\n");
  ASSERT_NE(begin, std::string::npos) << child.out;
  ASSERT_NE(end, std::string::npos) << child.out;
  EXPECT_EQ(child.out.substr(begin + 13, end - begin - 13), saved);
  EXPECT_EQ(panics_.only(), "");
}

// What another process reads of the card (only when asked for, by the test
// above): the common save data as it starts, then the image's.
TEST_F(ChallengeResultSave, PrintsTheStoredStage) {
  const char* folder = std::getenv("QUISTAL_CHALLENGE_READBACK");
  if (folder == nullptr) GTEST_SKIP() << "run by the save test";
  startCard(folder);
  ASSERT_TRUE(card_->checkCard());
  drain();
  ASSERT_EQ(common().getCourseScore(kCourse, 0).mScores[0], -1) << "a fresh process starts empty";
  ASSERT_TRUE(card_->requestReadOptions());
  drain();
  ASSERT_EQ(card_->getCardStatus(), 2);
  std::printf("stored-stage\n%sstored-stage-end\n", stored().c_str());
}

}  // namespace
