// The frame manager: the frame wait under manual retraces, the draw-done
// hang diagnosis, the double-buffer steps and the retrace ratio.
#include "Quarto/framework/QFWDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "Quarto/framework/QFWSystem.h"
#include "Quarto/harness/KitHarness.h"
#include "port/os/os_test_support.h"
#include "qstl/os/retrace.h"
#include "qstl/runtime/frame.h"
#include "vesper/vx/display_list.h"

namespace {

class QFWDisplayTest : public kit_test::KitHeapTest {
 protected:
  QFWDisplayTest() : KitHeapTest(8u << 20) {}
  void SetUp() override {
    KitHeapTest::SetUp();
    // Without a mode the video object does not wait for retraces.
    ASSERT_NE(QUTVideo::createManager(nullptr), nullptr);
    display_ = QFWDisplay::createManager(nullptr, nullptr, 2, 0);
    ASSERT_NE(display_, nullptr);
  }
  QFWDisplay* display_ = nullptr;
};

TEST_F(QFWDisplayTest, AFrameRateOfTwoWaitsForEveryOtherRetrace) {
  std::vector<std::uint32_t> returned;
  qstl::os::test::EmuThread waiter;
  waiter.create(8, [&] {
    for (int i = 0; i < 3; ++i) {
      display_->waitForTick(0, 2);
      returned.push_back(qstl::os::get_retrace_count());
    }
  });
  qstl::os::resume_thread(&waiter.thread);  // takes its first target and waits
  for (int retrace = 1; retrace <= 6; ++retrace) {
    kit_test::KitHarness::countRetrace();
    qstl::os::yield_thread();  // delivers; the woken waiter runs
  }
  // Retrace 1 meets the first target (0); then every target is the last
  // count + 2, and the counts in between are skipped.
  EXPECT_EQ(returned, (std::vector<std::uint32_t>{1, 3, 5}));
  EXPECT_EQ(QFWDisplay::sTargetRetrace, 7u);
}

TEST_F(QFWDisplayTest, TheKitWaitsNoFurtherWhenThePortsFrameWaitAnswers) {
  qstl::frame::reset_pacing_state();
  QUTVideo::postRetraceCallback(0);
  display_->waitForTick(0, 2);  // the port declines: the kit takes retrace 0
  EXPECT_EQ(QFWDisplay::sTargetRetrace, 2u);
  // The port takes retrace 9 ahead of the wait and then answers it: the
  // kit's own receive would block on the empty queue.
  QUTVideo::postRetraceCallback(9);
  EXPECT_TRUE(qstl::frame::tick_arrived());
  display_->waitForTick(0, 2);
  EXPECT_EQ(QFWDisplay::sTargetRetrace, 11u);
  qstl::frame::reset_pacing_state();
}

TEST_F(QFWDisplayTest, AChangeOfTvModeKeepsTheScreenBlackForFourRetraces) {
  static const vesper::vi::VideoMode kPal = {1, 640, 480, 480, 0, 0, 640, 480, 0, 0, 0, {}, {}};
  QUTVideo* video = QUTVideo::getManager();
  {
    kit_test::KitHarness::RetraceClock retraces;
    video->setRenderMode(&QFWSystem::kDefaultRenderMode);  // black at start: waits two retraces
  }
  video->mSetBlack = 0;
  video->mBlackCount = 0;
  const std::uint32_t start = qstl::os::get_retrace_count();
  {
    kit_test::KitHarness::RetraceClock retraces;
    video->setRenderMode(&kPal);  // another TV mode: black again, waiting two retraces
  }
  // Each retrace delivered since counted one of the four down.
  const std::uint32_t passed = qstl::os::get_retrace_count() - start;
  ASSERT_GE(passed, 2u);
  const int left = passed >= 4 ? 0 : 4 - static_cast<int>(passed);
  EXPECT_EQ(video->mBlackCount, left);
  for (int i = 0; i < left; ++i) {
    EXPECT_EQ(video->mSetBlack, 1) << i;
    QUTVideo::preRetraceCallback(static_cast<std::uint32_t>(i));
    EXPECT_TRUE(QUTVideo::sScreenBlack);
  }
  EXPECT_EQ(video->mSetBlack, 0);
  EXPECT_EQ(video->getRenderMode(), &kPal);
}

TEST_F(QFWDisplayTest, AStuckDrawDoneIsDiagnosedAfterHalfASecond) {
  static kit_test::KitHarness* harness;
  harness = &kit();
  std::vector<std::uint8_t> list(4096);
  QFWDisplay::sDrawDoneWait = [] {
    // 20,250,000 ticks are 500 ms of console time.
    harness->clock().advance(499'999'000);
    kit_test::KitHarness::countRetrace();
    qstl::os::get_retrace_count();  // a safe point: nothing due yet
    EXPECT_EQ(QFWDisplay::sAlarmList.getFirst() != nullptr, true);
    harness->clock().advance(2'000);
    kit_test::KitHarness::countRetrace();
    qstl::os::get_retrace_count();  // the hang alarm runs here
  };
  testing::internal::CaptureStdout();
  vesper::vx::begin_display_list(list.data(), static_cast<std::uint32_t>(list.size()));
  display_->waitDrawDoneGuarded();
  const std::uint32_t size = vesper::vx::end_display_list();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GP status 101100 --> GP is in unknown state.\n");
  const std::vector<std::uint8_t> bytes(list.begin(), list.begin() + size);
  const std::vector<std::uint8_t> written = {0x61, 0x58, 0x00, 0x00, 0x0F};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), written.begin(), written.end()), bytes.end());
  EXPECT_EQ(QFWDisplay::sAlarmList.getFirst(), nullptr);

  // A wait that returns in time prints nothing and leaves no alarm.
  QFWDisplay::sDrawDoneWait = [] {};
  testing::internal::CaptureStdout();
  display_->waitDrawDoneGuarded();
  harness->clock().advance(1'000'000'000);
  kit_test::KitHarness::countRetrace();
  qstl::os::get_retrace_count();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(QFWDisplay::sAlarmList.getFirst(), nullptr);
}

TEST_F(QFWDisplayTest, DoubleBufferingSwapsAndAnUnshownFrameIsDrawnOver) {
  QFWDisplay::sDrawDoneWait = [] {};
  QUTFrameBuffers* buffers = QUTFrameBuffers::getManager();
  ASSERT_NE(buffers, nullptr);
  EXPECT_EQ(buffers->mBufferCount, 2u);
  EXPECT_NE(buffers->mBuffer[1], nullptr);
  // The frames' commands go into a list, not to the graphics processor.
  std::vector<std::uint8_t> list(1 << 16);
  vesper::vx::begin_display_list(list.data(), static_cast<std::uint32_t>(list.size()));
  // Each frame's wait finds its retrace already queued.
  std::uint32_t retrace = 0;
  auto frame = [&] {
    QUTVideo::postRetraceCallback(retrace++);
    display_->beginFrameDraw();
  };
  buffers->mDrawing = -1;
  buffers->mDrawn = buffers->mDisplaying = -1;
  frame();  // nothing drawn yet: drawing starts at 0
  EXPECT_EQ(buffers->mDrawing, 0);
  EXPECT_EQ(buffers->mDrawn, -1);
  frame();  // buffer 0 is copied: drawn 0, drawing 1
  EXPECT_EQ(buffers->mDrawn, 0);
  EXPECT_EQ(buffers->mDrawing, 1);
  // Buffer 0 is not on screen yet (displaying -1): drawn over, both kept.
  frame();
  EXPECT_EQ(buffers->mDrawn, 0);
  EXPECT_EQ(buffers->mDrawing, 1);
  // The pre-retrace callback shows it; the next frame copies buffer 1.
  QUTVideo::getManager()->mSetBlack = 0;
  QUTVideo::preRetraceCallback(retrace);
  EXPECT_EQ(buffers->mDisplaying, 0);
  EXPECT_FALSE(QUTVideo::sScreenBlack);
  frame();
  EXPECT_EQ(buffers->mDrawn, 1);
  EXPECT_EQ(buffers->mDrawing, 0);
  vesper::vx::end_display_list();
}

TEST_F(QFWDisplayTest, RetraceRatioTakesTheSlackBeforeTheNextRetrace) {
  QUTVideo::sRetracePeriod = 675'000;
  display_->mFrameDuration = 675'000;
  display_->mSinceRetrace = 100'000;
  // S = 1,350,000 (2 x D); c = S - 2D - 100,000 + P = 575,000.
  EXPECT_FLOAT_EQ(display_->computeRetraceRatio(), 575'000.0f / 675'000.0f);
  display_->mFrameDuration = 300'000;
  display_->mSinceRetrace = 0;
  // S = 675,000 >= 600,000; c = 75,000; ratio 0.25.
  EXPECT_FLOAT_EQ(display_->computeRetraceRatio(), 0.25f);
  display_->mFrameDuration = 10'000;
  display_->computeRetraceRatio();
  EXPECT_FLOAT_EQ(display_->mRetraceRatio, 1.0f);  // kept at most 1
}

TEST_F(QFWDisplayTest, ASecondCreateReturnsTheFirstDisplayUnchanged) {
  EXPECT_EQ(QFWDisplay::createManager(nullptr, nullptr, 3, 1), display_);
  EXPECT_EQ(display_->mAlphaMode, 0);
  EXPECT_EQ(display_->mClearZ, 0xFFFFFFu);
  EXPECT_EQ(display_->mFrameRate, 1);
}

TEST_F(QFWDisplayTest, ShutdownCancelsTheAlarmsAndEndsVideoAndDisplay) {
  QFWDisplay::Alarm pending;
  qstl::os::init_alarm(&pending.mAlarm);
  QFWDisplay::sAlarmList.append(&pending.mLink);
  qstl::os::set_alarm(&pending.mAlarm, 1'000'000'000, [](qstl::os::Alarm*, qstl::os::Context*) {
    ADD_FAILURE() << "a cancelled alarm fired";
  });
  {
    kit_test::KitHarness::RetraceClock retraces;  // the shutdown waits one retrace
    QFWDisplay::shutdownAll();
  }
  EXPECT_EQ(QFWDisplay::getManager(), nullptr);
  EXPECT_EQ(QUTVideo::getManager(), nullptr);
  EXPECT_EQ(QUTFrameBuffers::getManager(), nullptr);
  EXPECT_EQ(QFWDisplay::sAlarmList.getFirst(), nullptr);
  EXPECT_TRUE(QUTVideo::sScreenBlack);
  EXPECT_EQ(pending.mAlarm.handler, nullptr);
}

}  // namespace
