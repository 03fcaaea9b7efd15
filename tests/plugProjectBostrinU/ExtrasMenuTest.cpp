// The extras menu and its manager over the test disc's extras archive,
// with a scripted pad: the locks by the common flags, the cursor skipping
// locked entries and never landing on one, the fade to the movie state
// and back on the same entry, and B closing.
#include <gtest/gtest.h>

#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "bos/bosScreenOmake.h"
#include "support/game_boot_files.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"

namespace {

using bos::TOmakeMgr;
using bos::Screen::TOmake;

using menu_test::gSounds;

constexpr std::uint32_t kDown = 0x0004, kUp = 0x0008, kA = 0x0100, kB = 0x0200;

class ExtrasMenuTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    menu_test::startSystemSounds();
    pad_ = new Controller(0);
    mgr_ = new TOmakeMgr();
    mgr_->setup();
    mgr_->loadResource();
    mgr_->setController(pad_);
    ASSERT_EQ(panics_.only(), "");
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    delete mgr_;
    delete pad_;
    SystemTest::TearDown();
  }
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    mgr_->update();
  }
  void tap(std::uint32_t button) {
    frame(button, button);
    frame();
  }
  void settle() {
    for (int i = 0; i < 20 && mgr_->mMenu.mCursorMove.mFramesLeft != 0; ++i) frame();
  }
  // Started with these common flags and run until the menu takes input.
  void open(std::uint8_t flags) {
    sys->getCommonSaveData()->mCompletionFlags = flags;
    mgr_->start();
    for (int i = 0; i < 200 && !mgr_->mMenu.isOpen(); ++i) frame();
    ASSERT_TRUE(mgr_->mMenu.isOpen());
  }
  std::vector<int> reachableGoingDown() {
    std::vector<int> entries = {mgr_->mMenu.getCursor()};
    for (int i = 0; i < 8; ++i) {
      tap(kDown);
      settle();
      if (mgr_->mMenu.getCursor() != entries.back()) entries.push_back(mgr_->mMenu.getCursor());
    }
    return entries;
  }

  Controller* pad_ = nullptr;
  TOmakeMgr* mgr_ = nullptr;
};

// Which entries the cursor reaches by the common flags (bit 0 entries 1 to
// 3, bit 1 entry 4, bit 2 every course flagged: entry 5); slot 6 never,
// and a skip never ends on a locked entry.
TEST_F(ExtrasMenuTest, LocksFollowTheCommonFlagsAndTheCursorSkipsThem) {
  const struct {
    std::uint8_t flags;
    std::vector<int> reached;
  } cases[] = {
      {0, {0}},
      {2, {0, 4}},
      {1, {0, 1, 2, 3}},
      {4, {0, 5}},
      {7, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.flags));
    open(c.flags);
    EXPECT_EQ(reachableGoingDown(), c.reached);
    for (int i = 0; i < 7; ++i) {
      const bool open = std::find(c.reached.begin(), c.reached.end(), i) != c.reached.end();
      EXPECT_EQ(mgr_->mMenu.isLocked(i), !open) << i;
      EXPECT_EQ(mgr_->mMenu.mTexts[i]->getUserInfo(), open ? mgr_->mMenu.mTextIds[i] : Q2DTag("4844_00")) << i;
      EXPECT_EQ(mgr_->mMenu.mShadows[i]->getUserInfo(), mgr_->mMenu.mTexts[i]->getUserInfo()) << i;
    }
    EXPECT_FALSE(mgr_->mMenu.mGroups[6]->isVisible());
    // Back up to the top: the same entries in reverse.
    for (int i = 0; i < 8; ++i) {
      tap(kUp);
      settle();
    }
    EXPECT_EQ(mgr_->mMenu.getCursor(), 0);
    mgr_->mMenu.finish();
    mgr_->mMachine->transit(mgr_, TOmakeMgr::kStandby, nullptr);
  }
  EXPECT_EQ(mgr_->mMenu.mTextIds[1], Q2DTag("omk01_00")) << "the ids as loaded";
}

// A fades to black over 0.5 s, then the manager parks in the movie state
// on the chosen entry; after the movie the menu fades in on that entry and
// takes input again; B closes with 0x1801 and the manager finishes.
TEST_F(ExtrasMenuTest, ChoosingFadesToTheMovieAndComesBackOnTheSameEntry) {
  open(3);
  tap(kDown);
  settle();
  tap(kDown);
  settle();
  ASSERT_EQ(mgr_->mMenu.getCursor(), 2);
  EXPECT_TRUE(mgr_->mMenu.mBlinkers[2].mEnabled);
  EXPECT_TRUE(mgr_->mMenu.mBlinkers[1].mBlink.mHoldAtZero) << "the previous entry's blink dies out";
  gSounds.clear();
  frame(kA, kA);
  EXPECT_EQ(gSounds, (std::vector<std::uint32_t>{0x1800}));
  EXPECT_EQ(mgr_->mMenu.getMode(), TOmake::kFadingOut);
  int frames = 1;
  while (!mgr_->isMovieRequested() && frames < 100) {
    frame();
    ++frames;
  }
  // 30 frames of fade, a frame for the mode and one for the manager.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(mgr_->getMovieEntry(), 2);
  EXPECT_EQ(mgr_->mMenu.mFadeMode, 2);
  frame(kA, kA);
  EXPECT_TRUE(mgr_->isMovieRequested()) << "no input while the movie plays";
  mgr_->movieDone();
  EXPECT_EQ(mgr_->mMenu.getMode(), TOmake::kFadingIn);
  EXPECT_EQ(mgr_->mMenu.mFadeMode, 1);
  for (int i = 0; i < 31; ++i) frame();
  EXPECT_EQ(mgr_->mMenu.getMode(), TOmake::kMenu);
  EXPECT_EQ(mgr_->getMovieEntry(), 2);
  gSounds.clear();
  frame(kB, kB);
  EXPECT_EQ(gSounds, (std::vector<std::uint32_t>{0x1801}));
  EXPECT_TRUE(mgr_->isClosing()) << "the title fades the music";
  frame();
  EXPECT_FALSE(mgr_->isClosing()) << "one update only";
  for (int i = 0; i < 40 && !mgr_->isFinished(); ++i) frame();
  EXPECT_TRUE(mgr_->isFinished());
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
