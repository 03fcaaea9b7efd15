// System: its managers in order, the render-mode table, frame time, the
// heap switch, the time base, the disc-request queries and the crash
// screen's unlock sequence.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/framework/QFWDisplay.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/os/time.h"
#include "vesper/vi/vi.h"

namespace {

using system_test::SystemTest;

// Checks one freshly built System per test, reading its state through `sys`, `system_` and the
// static members. SetUp empties the trace, installs the trace hook and makes a root heap current
// before it constructs the System, so the bodies start with construction already traced. A panic
// is recorded in `panics_` and the call returns, which lets a test go on to check what the refused
// call left behind. TearDown puts back statics such as `sRenderMode`, so a body may leave them
// changed.
class SystemCore : public SystemTest {};

TEST_F(SystemCore, InitialiseBuildsTheManagersInOrder) {
  // The constructor's steps are all that is traced here: the frame hooks are replaced only after
  // it has run, and no frame runs in this test.
  EXPECT_EQ(joined(),
            "seed\nDvdThread\nSysTimers\nResetManager\nMemoryCardMgr\nCardTask\nARAM::Mgr\n"
            "Tufflet2ARAM::Mgr\nResource::Mgr2D\nCommonSaveData\nDvdStatus\nLoadResource::Mgr\n"
            "GameFlow\n");
  EXPECT_EQ(sys, system_);
  ASSERT_NE(sys->mSystemHeap, nullptr);
  EXPECT_EQ(sys->mSystemHeap->getHeapType(), 0x45585048u);
  EXPECT_EQ(sys->mSystemHeap->getParent(), QKRHeap::getRootHeap());
  EXPECT_EQ(QKRHeap::getCurrentHeap(), QKRHeap::getRootHeap()) << "the root heap is current again";
  // The bits of 1/60 as a float, compared exactly so that a rounding change in the frame time
  // shows.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(sys->mDeltaTime), 0x3C888889u);
  EXPECT_EQ(sys->mFrameRate, 1.0f);
  EXPECT_EQ(GameFlow::mActiveSectionFlag, SectionFlag::kBoot);
}

// In each row the origin centres the picture: 27 + 666 + 27 and 25 + 670 + 25 both make 720
// across. The seven filter weights add up to 64 in both patterns, so an edit to one weight needs
// another to balance it.
TEST_F(SystemCore, RenderModeTableHoldsTheFourConsoleModes) {
  const struct {
    std::uint32_t tv, xfbLines, x, y, width, height, xfbMode;
    std::uint8_t filter[7];
  } rows[4] = {
      {0, 448, 27, 16, 666, 448, 1, {7, 7, 12, 12, 12, 7, 7}},
      {2, 448, 27, 16, 666, 448, 0, {0, 0, 21, 22, 21, 0, 0}},
      {4, 538, 25, 18, 670, 538, 1, {7, 7, 12, 12, 12, 7, 7}},
      {20, 448, 27, 16, 666, 448, 1, {7, 7, 12, 12, 12, 7, 7}},
  };
  for (int i = 0; i < 4; ++i) {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj(i);
    // Stops the test on a null mode, since the lines below read through the pointer.
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->tv_mode, rows[i].tv) << i;
    EXPECT_EQ(mode->fb_width, 608) << i;
    EXPECT_EQ(mode->efb_height, 448) << i;
    EXPECT_EQ(mode->xfb_height, rows[i].xfbLines) << i;
    EXPECT_EQ(mode->vi_x_origin, rows[i].x) << i;
    EXPECT_EQ(mode->vi_y_origin, rows[i].y) << i;
    EXPECT_EQ(mode->vi_width, rows[i].width) << i;
    EXPECT_EQ(mode->vi_height, rows[i].height) << i;
    EXPECT_EQ(mode->xfb_mode, rows[i].xfbMode) << i;
    EXPECT_EQ(mode->field_rendering, 0) << i;
    EXPECT_EQ(mode->anti_aliasing, 0) << i;
    EXPECT_EQ(std::memcmp(mode->v_filter, rows[i].filter, 7), 0) << i;
  }
  EXPECT_EQ(System::getRenderModeObj(4), nullptr);
  EXPECT_EQ(System::getRenderModeObj(-1), nullptr) << "below the first as past the last";
}

TEST_F(SystemCore, AnUnknownRenderModeStopsBeforeAnythingChanges) {
  // Starts from a mode other than the default 0, so that a refused call falling back to 0 would be
  // noticed too.
  System::sRenderMode = 2;
  System::setRenderMode(4);
  EXPECT_EQ(panics_.only(), "unknown renderMode:4 \n");
  EXPECT_EQ(System::getRenderModeIndex(), 2);
  System::setRenderMode(-1);
  // The first panic is still held, so the newest message is read.
  EXPECT_EQ(panics_.messages().back(), "unknown renderMode:-1 \n");
  EXPECT_EQ(System::getRenderModeIndex(), 2);
}

TEST_F(SystemCore, FrameRateNeedsADisplayAndSetsTheFrameTime) {
  sys->setFrameRate(2);
  EXPECT_EQ(panics_.only(), "no display");
  EXPECT_EQ(std::bit_cast<std::uint32_t>(sys->mDeltaTime), 0x3C888889u) << "unchanged";

  QFWDisplay* display = QFWDisplay::createManager(nullptr, QKRHeap::getCurrentHeap(), 1, 0);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(sys->setDisplay(display), nullptr);
  sys->setFrameRate(2);
  EXPECT_EQ(sys->mDeltaTime, 2.0f / 60.0f);
  EXPECT_EQ(display->mFrameRate, 2);
  sys->setFrameRate(1);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(sys->mDeltaTime), 0x3C888889u);
  // A null argument does not match the current display, so it must leave that display in place.
  sys->clearDisplay(nullptr);
  EXPECT_EQ(sys->getDisplay(), display) << "only the current display is cleared";
  sys->clearDisplay(display);
  EXPECT_EQ(sys->getDisplay(), nullptr);
  QFWDisplay::destroyManager();
}

// The low word wraps after 2^32 / 40,500, about 106,048 ms or 106 seconds. Results therefore stay
// small enough for a float to hold each whole millisecond exactly.
TEST_F(SystemCore, TimeIsTheLowTickWordInMilliseconds) {
  // 40,500 console ticks to the millisecond, from the low 32 bits only.
  const auto before = static_cast<std::uint32_t>(vesper::os::get_tick());
  const float now = System::getTime();
  const auto after = static_cast<std::uint32_t>(vesper::os::get_tick());
  // If the low word wrapped between the two readings, `before` is the larger one and the bounds
  // mean nothing, so they are skipped.
  if (after >= before) {
    EXPECT_GE(now, static_cast<float>(before / 40'500u));
    EXPECT_LE(now, static_cast<float>(after / 40'500u));
  }
  // The division drops the remainder: 100,000 ticks give 2, not 2.47.
  EXPECT_EQ(now, static_cast<float>(static_cast<std::uint32_t>(now)));
}

TEST_F(SystemCore, ASecondHeapSwitchStops) {
  QKRHeap* root = QKRHeap::getCurrentHeap();
  sys->startChangeCurrentHeap(sys->mSystemHeap);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), sys->mSystemHeap);
  // Asks for the root while the system heap is current. Had this refused call saved the current
  // heap over the first one, the end call below would bring back the system heap and the last
  // check would fail.
  sys->startChangeCurrentHeap(root);
  EXPECT_EQ(panics_.only(), "T2Assert");
  sys->endChangeCurrentHeap();
  EXPECT_EQ(QKRHeap::getCurrentHeap(), root);
}

TEST_F(SystemCore, DiscRequestQueriesFollowTheErrorScreenAndTheThread) {
  DvdThreadRequest never;
  EXPECT_FALSE(sys->isDvdRequestDone(&never)) << "never sent";
  EXPECT_EQ(sys->countPendingDvdRequests(), 0);
  // A non-null `mFader` is what marks the error screen as showing; static storage keeps the fader
  // alive beyond this body.
  static QUTFader held(0, 0, 1, 1, QUTFader::Color{0, 0, 0, 0});
  sys->mDvdStatus->mFader = &held;
  EXPECT_EQ(sys->countPendingDvdRequests(), -1) << "while a disc error shows";
  EXPECT_FALSE(sys->isDvdRequestDone(&never));
  // Ends the error state first, so that the answers below come from the missing thread alone.
  sys->mDvdStatus->mFader = nullptr;
  sys->destroyDvdThread();
  EXPECT_TRUE(sys->isDvdRequestDone(&never)) << "no thread left to wait for";
  EXPECT_EQ(sys->countPendingDvdRequests(), 0);
  sys->runOnDvdThread(&never, nullptr);
  EXPECT_EQ(never.mMode, DvdThreadRequest::kMountArchive) << "nothing queued without a thread";
}

// `unlockStep` takes the count of right presses so far and returns the new count, so the caller
// must carry it from poll to poll. After nine right presses the count is 9, which is also the
// index of the press expected next.
TEST_F(SystemCore, UnlockSequenceStartsOverOnAWrongPress) {
  int progress = 0;
  for (int i = 0; i < 9; ++i) progress = System::unlockStep(progress, System::kUnlockSequence[i]);
  EXPECT_EQ(progress, 9);
  EXPECT_EQ(System::unlockStep(progress, 0), 9) << "a poll without a press";
  // The result is not stored, so `progress` is still 9 here and has to be cleared before the full
  // run.
  EXPECT_EQ(System::unlockStep(progress, 0x8000), 0) << "a wrong tenth press";
  progress = 0;
  for (std::uint16_t mask : System::kUnlockSequence) progress = System::unlockStep(progress, mask);
  EXPECT_EQ(progress, 10);
}

}  // namespace
