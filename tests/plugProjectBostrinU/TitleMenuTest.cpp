// The title screens' manager driven by a scripted pad on the test disc's
// title archives: the press-start prompt, the title menu's cursor, its
// choices, cancels and idle timer, the fade and the one-update closing
// flag, as traces of what changed frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "bos/TTitleMgr.h"
#include "bos/bosMainTitleMgr.h"
#include "qstl/bindings/game_config.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"

namespace {

using bos::title::TMainTitleMgr;
using bos::title::TTitleMgr;

using menu_test::gSounds;

// What the player does on a frame: buttons held, and the new presses.
struct Pad {
  std::uint32_t held = 0;
  std::uint32_t pressed = 0;
};

class TitleMenuTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    menu_test::startSystemSounds();
    qstl::rng::set_sim_state(12345);
    pad_ = new Controller(0);
    mgr_ = new TMainTitleMgr();
    mgr_->setSeason(2);
    mgr_->setController(pad_);
    mgr_->loadResource();
    ASSERT_EQ(panics_.only(), "");
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    qstl::game_config().unlock_challenge = false;
    delete mgr_;
    delete pad_;
    SystemTest::TearDown();
  }

  // One frame with the pad as given; a line for every change of the
  // manager's state, the screens' states, the cursor, the result, the
  // closing flag and each sound.
  void frame(const Pad& pad) {
    pad_->mButton.mButton = pad.held;
    pad_->mButton.mTrigger = pad.pressed;
    mgr_->update();
    std::ostringstream line;
    line << "mgr " << mgr_->mState << " press " << mgr_->mPressStart.mState << " menu " << mgr_->mTitleMenu.mState
         << " cursor " << mgr_->mTitleMenu.getCursor() << " result " << mgr_->getResult();
    if (line.str() != last_) trace_.push_back(std::to_string(frame_) + ": " + line.str());
    last_ = line.str();
    if (mgr_->isBgmFadeRequested()) trace_.push_back(std::to_string(frame_) + ": bgm fade");
    for (std::uint32_t id : gSounds) {
      char text[32];
      std::snprintf(text, sizeof text, "%d: sound %#x", frame_, id);
      trace_.push_back(text);
    }
    gSounds.clear();
    ++frame_;
  }
  // Frames until `done` holds (at most `limit`), with the pad from `script`.
  int runUntil(const std::function<bool()>& done, int limit, const std::function<Pad(int)>& script) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      frame(script(i));
    }
    return limit;
  }
  int runUntilMenuOpen() {
    return runUntil([&] { return mgr_->mTitleMenu.isOpen(); }, 400, [](int) { return Pad{0x1000, 0}; });
  }
  void tap(std::uint32_t button) {
    frame({button, button});
    frame({});
  }

  Controller* pad_ = nullptr;
  TMainTitleMgr* mgr_ = nullptr;
  std::vector<std::string> trace_;
  std::string last_;
  int frame_ = 0;
};

TEST_F(TitleMenuTest, PressStartWaitsForKeysThenTheMenuOpensInVariantZero) {
  mgr_->startAtPressStart();
  // Start held from the first frame: ignored until keys are taken.
  runUntilMenuOpen();
  const std::vector<std::string> expected = {
      "0: mgr 1 press 0 menu 0 cursor 0 result -1",
      // 2 s: 119 frames of 1/60 s in single precision.
      "119: mgr 2 press 2 menu 0 cursor 0 result -1",
      // 3.5 s = 209 frames: the held Start closes the prompt.
      "209: mgr 2 press 3 menu 0 cursor 0 result -1",
      "209: sound 0x1800",
      // Its fade of 0.2 s (12 frames), cut short when its body animation
      // ends.
      "219: mgr 2 press 0 menu 0 cursor 0 result -1",
      // The menu's opening animation: frames 0 to 100.
      "220: mgr 3 press 0 menu 1 cursor 0 result -1",
      "319: mgr 3 press 0 menu 2 cursor 0 result -1",
  };
  EXPECT_EQ(trace_, expected);
  EXPECT_EQ(mgr_->mTitleMenu.mVariant, 0);
  EXPECT_FALSE(mgr_->mTitleMenu.mItems[2]->isVisible()) << "Nchallen is hidden";
}

TEST_F(TitleMenuTest, VariantZeroSkipsTheChallengeEntryBothWays) {
  mgr_->startAtPressStart();
  runUntilMenuOpen();
  trace_.clear();
  const int start = frame_;
  tap(0x0004);  // Ngame -> Nvs
  tap(0x0004);  // Nvs -> Noption
  tap(0x0008);  // Noption -> Nvs
  tap(0x0008);  // Nvs -> Ngame
  tap(0x0008);  // at the top: nothing
  std::vector<std::string> moves;
  for (const std::string& line : trace_) moves.push_back(line.substr(line.find(':') + 2));
  EXPECT_EQ(moves, (std::vector<std::string>{
                       "mgr 3 press 0 menu 2 cursor 1 result -1", "sound 0x1802",
                       "mgr 3 press 0 menu 2 cursor 3 result -1", "sound 0x1802",
                       "mgr 3 press 0 menu 2 cursor 1 result -1", "sound 0x1802",
                       "mgr 3 press 0 menu 2 cursor 0 result -1", "sound 0x1802"}))
      << start;
}

TEST_F(TitleMenuTest, VariantOneReachesTheChallengeAndADecisionFadesOut) {
  sys->getCommonSaveData()->mChallengeFlags = 1;
  mgr_->startAtPressStart();
  runUntilMenuOpen();
  EXPECT_EQ(mgr_->mTitleMenu.mVariant, 1);
  EXPECT_TRUE(mgr_->mTitleMenu.mItems[2]->isVisible());
  tap(0x0004);
  tap(0x0004);
  ASSERT_EQ(mgr_->mTitleMenu.getCursor(), 2);
  trace_.clear();
  const int decided = frame_;
  // A and B in one frame: A decides.
  frame({0x0300, 0x0300});
  int fades = 0;
  const int frames = runUntil([&] { return mgr_->isFinished(); }, 200, [&](int) {
    return Pad{};
  });
  for (const std::string& line : trace_) fades += line.find("bgm fade") != std::string::npos;
  EXPECT_EQ(fades, 1) << "the closing flag is up for one update";
  EXPECT_EQ(trace_[0], std::to_string(decided) + ": mgr 3 press 0 menu 3 cursor 2 result -1");
  EXPECT_EQ(trace_[1], std::to_string(decided) + ": sound 0x1800");
  EXPECT_EQ(trace_[2], std::to_string(decided + 1) + ": mgr 3 press 0 menu 3 cursor 2 result 1");
  EXPECT_EQ(trace_[3], std::to_string(decided + 1) + ": bgm fade");
  EXPECT_EQ(mgr_->getResult(), 1);
  EXPECT_TRUE(mgr_->mTitleMenu.isDecided());
  EXPECT_FALSE(mgr_->mTitleMenu.isCancelled());
  // The menu's 1 s fade ends with the manager's 1 s fade to black.
  EXPECT_GE(frames, 58);
  EXPECT_LE(frames, 61);
  EXPECT_EQ(TTitleMgr::getInstance()->mSceneState, TTitleMgr::kNormal) << "the logo broke up";
}

TEST_F(TitleMenuTest, ThirtyIdleSecondsCancelBackToPressStartAndAMoveRestartsThem) {
  mgr_->startAtPressStart();
  runUntilMenuOpen();
  const int open = frame_;
  // A move after 20 s restarts the 30 s.
  runUntil([] { return false; }, 1200, [](int) { return Pad{}; });
  tap(0x0004);
  trace_.clear();
  const int moved = frame_ - 2;
  const int frames = runUntil([&] { return mgr_->mState == TMainTitleMgr::kPressStart; }, 2400,
                              [](int) { return Pad{}; });
  // 30 s = 1,799 frames in single precision after the move.
  ASSERT_GE(trace_.size(), 2u);
  EXPECT_EQ(trace_[0], std::to_string(moved + 1799) + ": mgr 3 press 0 menu 3 cursor 1 result -1") << open;
  EXPECT_EQ(trace_[1], std::to_string(moved + 1799) + ": sound 0x1801");
  EXPECT_TRUE(mgr_->mTitleMenu.isCancelled());
  // The prompt is back once the menu's 0.2 s fade is over; it opens at once.
  EXPECT_EQ(mgr_->mPressStart.mState, bos::Screen::TScreenBase::kOpen);
  EXPECT_EQ(frames, 1799 + 12);
}

TEST_F(TitleMenuTest, StartAtMenuOpensOnItsEntryAndKeepsTheResultAfterACancel) {
  mgr_->setSeason(4);
  EXPECT_EQ(TTitleMgr::getInstance()->mSeason, 2) << "a season above 3 changes nothing";
  mgr_->startAtMenu(4);
  EXPECT_EQ(mgr_->getResult(), 4);
  EXPECT_EQ(mgr_->mTitleMenu.getCursor(), 4);
  EXPECT_EQ(mgr_->mState, TMainTitleMgr::kMenu);
  EXPECT_EQ(mgr_->mFadeMode, 1);
  // Opened at once: the cursor's entry already plays and its icons run.
  EXPECT_TRUE(mgr_->mTitleMenu.mItemPlayers[0][4].mEnabled);
  EXPECT_EQ(mgr_->mTitleMenu.mIconStates[4][0], bos::Screen::TTitleMenu::kIconIntro);
  runUntil([&] { return mgr_->mTitleMenu.isOpen(); }, 400, [](int) { return Pad{}; });
  EXPECT_EQ(mgr_->mTitleMenu.mIconStates[4][0], bos::Screen::TTitleMenu::kIconIntro) << "onOpened ran again";
  tap(0x0200);
  EXPECT_TRUE(mgr_->mTitleMenu.isCancelled());
  runUntil([&] { return mgr_->mState == TMainTitleMgr::kPressStart; }, 100, [](int) { return Pad{}; });
  EXPECT_EQ(mgr_->mState, TMainTitleMgr::kPressStart);
  EXPECT_EQ(mgr_->getResult(), 4);
  mgr_->startAtMenu(6);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(mgr_->mTitleMenu.getCursor(), 0) << "an entry above 5 opens on the first";
}

TEST_F(TitleMenuTest, TheSceneSingletonIsOneAndGoesWithItsManager) {
  TTitleMgr* scene = TTitleMgr::getInstance();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(TTitleMgr::createInstance(), scene) << "a second creation keeps the scene there is";
  EXPECT_EQ(panics_.only(), "");
  delete mgr_;
  mgr_ = nullptr;
  EXPECT_EQ(TTitleMgr::getInstance(), nullptr);
}

}  // namespace
