// The soft reset: who may start it, what it waits for, the fade and the
// restart it asks for.
#include <gtest/gtest.h>

#include <string>

#include "Quarto/QUtility/QUTGamePad.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/runtime/game_video.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/SystemFixture.h"

namespace {

using system_test::SystemTest;

// Drives the reset manager one update at a time, with its outside services replaced by hooks that
// read and write one global record. Tests set the busy flags there to hold a reset back, and read
// the counters and the log to see what the manager called. A request arrives through the static
// pad fields or through sys->requestReset; once accepted, the manager fades out in steps and then
// asks for the restart. The record, the pad fields and the restart record outlive a single test,
// so SetUp clears them before the hooks are installed.
struct Recorded {
  bool cardBusy = false;
  bool audioBusy = false;
  int stopAll = 0;
  int stopMovie = 0;
  int softReset = 0;
  bool toStartMenu = false;
  std::string log;
};
Recorded gRecorded;

class Reset : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gRecorded = {};
    qstl::restart_record() = {};
    QUTGamePad::mResetOccurred = 0;
    QUTGamePad::mResetPort = -1;
    ResetManager::Hooks& hooks = ResetManager::sHooks;
    hooks.driveFatal = [] { return false; };
    hooks.cardWriteBusy = [] { return gRecorded.cardBusy; };
    hooks.soundSystemExists = [] { return true; };
    hooks.audioIdle = [] { return !gRecorded.audioBusy; };
    hooks.stopAllSound = [] { ++gRecorded.stopAll; };
    hooks.stopMovie = [] { ++gRecorded.stopMovie; };
    hooks.shutdownPads = [] {};
    hooks.prepareDisplay = [] {};
    hooks.softReset = [](bool toStartMenu) {
      ++gRecorded.softReset;
      gRecorded.toStartMenu = toStartMenu;
    };
    hooks.log = [](const char* line) { gRecorded.log += line; };
  }
  void TearDown() override {
    QUTGamePad::mResetOccurred = 0;
    QUTGamePad::mResetPort = -1;
    qstl::restart_record() = {};
    SystemTest::TearDown();
  }
  ResetManager& reset() { return *sys->mResetManager; }
  // Frames until the manager asks for the restart (at most `limit`).
  int framesToRestart(int limit) {
    // The returned count includes the frame that made the request, and -1 means the limit ran out.
    // It relies on softReset still being 0 on entry.
    for (int frame = 1; frame <= limit; ++frame) {
      reset().update();
      if (gRecorded.softReset != 0) return frame;
    }
    return -1;
  }
};

TEST_F(Reset, HoldTimeIsGivenInConsoleTicks) {
  EXPECT_EQ(reset().holdTicks(), 20'250'000);
  EXPECT_EQ(reset().holdTicks(), QUTGamePad::kResetHoldTicks) << "what the pad code counts";
}

TEST_F(Reset, FadeStepClampsAtAQuarterSecond) {
  // Counts the calls that return false; the call that finishes the fade is left out, so 15 here
  // means 16 calls.
  int steps = 0;
  while (!reset().fadeStep()) ++steps;
  // 15 steps of 1/60 s reach exactly 0.25, the 16th passes it.
  EXPECT_EQ(steps, 15);
  // Sixteen steps of 1/60 s would be about 0.267, so equality with 0.25 shows the clamp.
  EXPECT_EQ(reset().mFade, 0.25f);
}

TEST_F(Reset, APadResetNeedsPermissionAndAPortOfTheFirstTwo) {
  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = 0;
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kIdle) << "before the boot section allows resets";
  EXPECT_EQ(QUTGamePad::mResetOccurred, 0) << "a refused request is dropped";

  sys->allowReset();
  // An update consumes the pad flag even when it refuses the request, so it is raised again before
  // the next attempt.
  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = 2;
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kIdle) << "port 2";
  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = -2;
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kIdle) << "port -2";

  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = 1;
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kFadingOut);
  EXPECT_EQ(gRecorded.stopAll, 1);
  EXPECT_TRUE(sys->isResetting());
  // Port -1, the console's reset button, starts it as well.
  reset().mState = ResetManager::kIdle;
  // The request from port 1 is cleared along with the state; left set, it could start the fade by
  // itself and hide whether port -1 was accepted.
  reset().mFlags &= ~ResetManager::kRequested;
  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = -1;
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kFadingOut) << "port -1";
  // While a disc message shows, even "Now loading." (message 0), a reset
  // needs no permission.
  reset().mState = ResetManager::kIdle;
  // Permission is withdrawn as well, so that the disc message alone can account for the start.
  reset().mFlags &= ~(ResetManager::kRequested | ResetManager::kPermitted);
  sys->mDvdStatus->mMessage = 0;
  QUTGamePad::mResetOccurred = 1;
  QUTGamePad::mResetPort = 0;
  reset().update();
  sys->mDvdStatus->mMessage = -1;
  EXPECT_EQ(reset().mState, ResetManager::kFadingOut) << "during a disc message";
}

TEST_F(Reset, ARequestFadesThenRestartsIntoTheTitleWithTheRenderMode) {
  System::sRenderMode = 1;
  sys->allowReset();
  sys->requestReset(false);
  // One frame starts it, 16 fade steps, one frame restarts.
  EXPECT_EQ(framesToRestart(100), 18);
  EXPECT_FALSE(gRecorded.toStartMenu);
  EXPECT_EQ(qstl::restart_record().marker, 0x76616C64u);
  EXPECT_EQ(qstl::restart_record().render_mode, 1);
  EXPECT_EQ(sys->mDvdThread, nullptr) << "the disc thread goes first";
}

TEST_F(Reset, AResetIntoTheStartMenuWritesNoMarker) {
  sys->allowReset();
  sys->requestReset(true);
  EXPECT_GT(framesToRestart(100), 0);
  EXPECT_TRUE(gRecorded.toStartMenu);
  EXPECT_EQ(qstl::restart_record().marker, 0u);
}

TEST_F(Reset, TheResetWaitsForCardWritesAudioAndPermission) {
  sys->allowReset();
  sys->requestReset(false);
  // The first update accepts the request while nothing is busy; the busy flags set afterwards then
  // hold back the fade itself.
  reset().update();
  gRecorded.cardBusy = true;
  gRecorded.audioBusy = true;
  // Four updates go one past the third audio wait, so a stopMovie count of 1 also shows that the
  // stop is not repeated.
  for (int i = 0; i < 4; ++i) reset().update();
  EXPECT_EQ(reset().mFade, 0.0f) << "no fade while waiting";
  EXPECT_EQ(gRecorded.stopMovie, 1) << "the movie stops on the third audio wait";
  EXPECT_NE(gRecorded.log.find("\tメモリーカード書き込み終了待ち\n"), std::string::npos);
  EXPECT_NE(gRecorded.log.find("\tオーディオ終了待ち\n"), std::string::npos);
  gRecorded.cardBusy = false;
  gRecorded.audioBusy = false;
  sys->setGPBusy();
  // With the log emptied, the exact comparison below proves that the card and audio waits have
  // ended and the GP is what still blocks.
  gRecorded.log.clear();
  reset().update();
  EXPECT_EQ(gRecorded.log, "\tGP処理終了待ち\n");
  sys->clearGPBusy();
  EXPECT_GT(framesToRestart(100), 0);
}

}  // namespace

namespace {

// The menu request is turned into a pad reset from port 0 by the installed hooks, so it passes
// through the same permission check in update; hence the allowReset call first.
TEST_F(Reset, TheMenuBarsResetGameReachesTheResetManager) {
  System::installPortHooks();
  sys->allowReset();
  qstl::request_game_reset();
  reset().update();
  EXPECT_EQ(reset().mState, ResetManager::kFadingOut) << "a pad reset from port 0";
  EXPECT_EQ(QUTGamePad::mResetPort, 0);
  EXPECT_EQ(qstl::frame::game_delta_time(), sys->mDeltaTime);
  // The bindings are shared by the whole process and are emptied so that they do not reach this
  // test's sys later.
  qstl::set_game_loop_bindings({});
}

}  // namespace
