// The fader's status machine and alphas, and the frame buffers' sizes.
#include "Quarto/QUtility/QUTFader.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/framework/QFWSystem.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Steps a fader one control() call at a time and compares the alphas it draws, then checks the
// size, ownership and release of the frame buffers. The fader tests swap the static fill hook for
// a recorder that appends to this list, so its length counts fills and its values show their
// order. Setup empties the list and installs the hook; teardown removes it, since a static hook
// would outlive the test.
std::vector<int> gDrawn;

void recordFill(const float*, QUTFader::Color color) { gDrawn.push_back(color.a); }

class QUTFaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDrawn.clear();
    QUTFader::sFillBox = &recordFill;
  }
  void TearDown() override { QUTFader::sFillBox = nullptr; }
};

TEST_F(QUTFaderTest, ThirtyFrameFadeInThenOut) {
  QUTFader fader(0, 0, 640, 480, {0, 0, 0, 255});
  EXPECT_FALSE(fader.startFadeOut(30));  // covered: only a fade-in starts
  ASSERT_TRUE(fader.startFadeIn(30));
  for (int frame = 0; frame < 32; ++frame) fader.control();
  // 247, 238, ... 9, then 0 on frame 30, which draws nothing; clear after.
  std::vector<int> expected;
  // Multiplying before dividing keeps the integer steps fine: at counter 29, 29 * 255 / 30 is 246
  // and the alpha 9. Dividing first would give 0 for every counter in the loop.
  for (int counter = 1; counter < 30; ++counter) expected.push_back(255 - counter * 255 / 30);
  EXPECT_EQ(gDrawn, expected);
  EXPECT_EQ(gDrawn.front(), 247);
  EXPECT_EQ(gDrawn[1], 238);
  EXPECT_EQ(fader.mStatus, QUTFader::kClear);
  EXPECT_EQ(fader.mColor.a, 0);

  EXPECT_FALSE(fader.startFadeIn(30));
  gDrawn.clear();
  ASSERT_TRUE(fader.startFadeOut(30));
  // Thirty frames climb from 8 to 255, and the 31st call draws too, because a covered screen keeps
  // being filled.
  for (int frame = 0; frame < 31; ++frame) fader.control();
  EXPECT_EQ(gDrawn.size(), 31u);
  EXPECT_EQ(gDrawn.front(), 8);
  EXPECT_EQ(gDrawn[29], 255);
  EXPECT_EQ(fader.mStatus, QUTFader::kCovered);
}

TEST_F(QUTFaderTest, DelayedStatusChangeAndZeroDuration) {
  QUTFader fader(0, 0, 10, 10, {255, 255, 255, 255});
  fader.mDelay = 3;
  fader.mPendingStatus = QUTFader::kClear;
  for (int call = 1; call <= 3; ++call) {
    fader.control();
    EXPECT_EQ(fader.mStatus, QUTFader::kCovered) << call;
  }
  // The fourth call finds the delay used up and turns clear without drawing, which leaves three
  // recorded fills.
  fader.control();
  EXPECT_EQ(fader.mStatus, QUTFader::kClear);
  EXPECT_EQ(gDrawn.size(), 3u);
  // A fade of no length is accepted, and a single control() call completes it.
  ASSERT_TRUE(fader.startFadeOut(0));
  fader.control();
  EXPECT_EQ(fader.mColor.a, 0);
  EXPECT_EQ(fader.mStatus, QUTFader::kCovered);
  EXPECT_FLOAT_EQ(fader.mBox[2], 10.0f);
}

class QUTFrameBuffersTest : public kit_test::KitTest {};

TEST_F(QUTFrameBuffersTest, BuffersSizedForTheRenderMode) {
  QKRExpHeap* root = kit().createRoot();
  QKRExpHeap* heap = QKRExpHeap::create(8u << 20, root, false);
  ASSERT_NE(heap, nullptr);
  vesper::vi::VideoMode mode = QFWSystem::kDefaultRenderMode;
  mode.fb_width = 640;
  mode.efb_height = 448;
  mode.xfb_height = 448;
  // The configuration keeps a pointer to this local mode, so the later edits to it change
  // bufferSize() without another assignment.
  QFWSystem::sConfig.mRenderMode = &mode;
  // 640 x 448 pixels at two bytes each; 640 is already a multiple of 16.
  EXPECT_EQ(QUTFrameBuffers::bufferSize(), 573'440u);
  const std::uint32_t before = heap->getFreeSize();
  QUTFrameBuffers* buffers = QUTFrameBuffers::createManager(heap, 3);
  ASSERT_NE(buffers, nullptr);
  // While a manager exists, the requested count is ignored and the same object returned, so
  // destroyManager() must come before a manager of another size.
  EXPECT_EQ(QUTFrameBuffers::createManager(heap, 1), buffers);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(buffers->mBuffer[i], nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffers->mBuffer[i]) % 32, 0u);
    EXPECT_EQ(buffers->mOwned[i], 1);
  }
  // At least, not exactly: the manager itself and the heap's own bookkeeping may take space as
  // well.
  EXPECT_GE(before - heap->getFreeSize(), 3u * 573'440u);
  EXPECT_EQ(buffers->mDrawing, -1);
  EXPECT_EQ(buffers->mSingleState, 99u);
  QUTFrameBuffers::destroyManager();
  EXPECT_EQ(QUTFrameBuffers::getManager(), nullptr);
  EXPECT_EQ(heap->getFreeSize(), before);

  // Odd widths round up to 16 pixels; two buffers leave the third null.
  mode.fb_width = 600;
  mode.efb_height = 480;
  mode.xfb_height = 480;
  // 600 rounds up to 38 x 16 = 608, which gives 583,680 bytes.
  EXPECT_EQ(QUTFrameBuffers::bufferSize(), 480u * 608u * 2u);
  QUTFrameBuffers* two = QUTFrameBuffers::createManager(heap, 2);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(two->mBuffer[1], nullptr);
  EXPECT_EQ(two->mBuffer[2], nullptr);
  EXPECT_EQ(two->mOwned[2], 0);
  QUTFrameBuffers::destroyManager();
}

}  // namespace
