// The frame-time bar's records and scales, the graphics FIFO, and the two
// frame overlays (the overlay printer and the assertion display).
#include "Quarto/QUtility/QUTFrameTimeBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/FontCapture.h"
#include "Quarto/QUtility/QUTGraphFifo.h"
#include "Quarto/QUtility/QUTOverlayPrint.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/convert/font.h"

namespace {

// Checks bar placement, timing arithmetic, scale control, FIFO ownership and the two overlays
// through their visible state. The bar, the current FIFO, the overlay printer and the assertion
// countdown are all reached through static functions, so a test has to create or start an object
// before it reads that state. The heap checks compare free sizes around an object's life. The
// overlay test captures the drawing commands and looks for a quad in them.
class QUTFrameTimeBarTest : public kit_test::KitHeapTest {};

TEST_F(QUTFrameTimeBarTest, CreationPlacesTheBarForTheScreenHeight) {
  QUTFrameTimeBar* bar = QUTFrameTimeBar::create();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(QUTFrameTimeBar::create(), bar);
  // No video object: 480 lines, above 400.
  EXPECT_EQ(bar->mBarUnitHeight, 2u);
  EXPECT_EQ(bar->mY, 440u);
  EXPECT_EQ(bar->mUserBarY, 410u);
  EXPECT_EQ(bar->mX, 39u);
  EXPECT_EQ(bar->mWidth, 562u);
  EXPECT_TRUE(bar->mVisible);
  EXPECT_TRUE(bar->mMemoryBarVisible);
  // A value other than the default, so the check below proves that clear() itself puts 8.0 back.
  QUTFrameTimeBar::sFrameScale = 3.0f;
  bar->clear();
  EXPECT_EQ(QUTFrameTimeBar::sFrameScale, 8.0f);
  EXPECT_EQ(bar->mRecords[QUTFrameTimeBar::kFrameWait].mColor[1], 129);
  QUTFrameTimeBar::destroy();
  EXPECT_EQ(QUTFrameTimeBar::get(), nullptr);
}

TEST_F(QUTFrameTimeBarTest, CostsAreMicrosecondsWithATinyDifferenceCountingOne) {
  struct Row { std::uint32_t start, end, micros; };
  // At 40.5 ticks a microsecond, 40 ticks fall short of one and still count as 1, in either order.
  // In the last row 256 ticks lead up to the wrap and 40,244 follow it: 40,500 ticks, or 1,000 us.
  const Row rows[] = {{1000, 1000, 1}, {1000, 1040, 1}, {1040, 1000, 1},
                      {0, 40'500, 1000},  // 1 ms of 40.5 MHz ticks
                      {0xFFFFFF00u, 40'244, 1000}};  // across the 32-bit wrap
  for (const Row& row : rows) {
    EXPECT_EQ(QUTFrameTimeBar::ticksToMicros(row.start, row.end), row.micros) << row.start;
  }
}

TEST_F(QUTFrameTimeBarTest, ScalesShrinkAtOnceAndGrowAfterThirtyFrames) {
  // A frame of 16,666 us at scale 8 is 160 pixels: within 562 - 30.
  float scale = 8.0f;
  std::uint32_t counter = 0;
  // The counter belongs to the caller and must persist between calls; 29 fitting frames leave the
  // scale alone.
  for (int frame = 0; frame < 29; ++frame) QUTFrameTimeBar::adjustScale(&scale, &counter, 16'666, 562);
  EXPECT_FLOAT_EQ(scale, 8.0f);
  QUTFrameTimeBar::adjustScale(&scale, &counter, 16'666, 562);
  EXPECT_NEAR(scale, 8.2f, 1e-5);  // the 30th frame grows it
  // Four frame times no longer fit: the scale drops until they do.
  QUTFrameTimeBar::adjustScale(&scale, &counter, 4 * 16'666, 562);
  // One frame takes 20 pixels per unit of scale, so four need scale x 80 <= 532, at most 6.65. The
  // next check adds one step of 0.1 back and must overflow, which shows that the drop stopped at
  // the first scale that fits.
  EXPECT_LE(scale * 4 * 20.0f, 532.0f);
  EXPECT_GT((scale + 0.1f) * 4 * 20.0f, 532.0f);
  // Above 9.8 the scale settles at 10, where the counter restarts.
  scale = 9.85f;
  QUTFrameTimeBar::adjustScale(&scale, &counter, 100, 562);
  EXPECT_EQ(scale, 10.0f);
  QUTFrameTimeBar::adjustScale(&scale, &counter, 100, 562);
  EXPECT_EQ(counter, 0u);
  // Never below 1.
  scale = 1.05f;
  QUTFrameTimeBar::adjustScale(&scale, &counter, 1'000'000, 562);
  EXPECT_LE(scale, 1.0f);
  EXPECT_GT(scale, 0.9f);
}

TEST_F(QUTFrameTimeBarTest, TheFirstFifoInitialisesTheGraphicsLayer) {
  const std::uint32_t before = heap_->getTotalFreeSize();
  {
    QUTGraphFifo fifo(1000);
    EXPECT_EQ(fifo.getSize(), 1024u);  // rounded up to 32
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fifo.getMemory()) % 32, 0u);
    EXPECT_NE(fifo.getFifo(), nullptr);
    EXPECT_EQ(QUTGraphFifo::getCurrent(), &fifo);
    QUTGraphFifo second(64);
    EXPECT_EQ(static_cast<char*>(second.getMemory()) - reinterpret_cast<char*>(second.getFifo()), 128);
    // Constructing a second FIFO does not replace the current one.
    EXPECT_EQ(QUTGraphFifo::getCurrent(), &fifo);
  }
  EXPECT_EQ(QUTGraphFifo::getCurrent(), nullptr);
  EXPECT_EQ(heap_->getTotalFreeSize(), before);
}

TEST_F(QUTFrameTimeBarTest, OverlayEntriesAreDrawnForTheirFramesThenFreed) {
  QUTResFont font(const_cast<std::uint32_t*>(qstl::byteswap::resident_font_words().data()), 16736,
                  nullptr);
  ASSERT_TRUE(font.isValid());
  QUTOverlayPrint* printer = QUTOverlayPrint::start(nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(QUTOverlayPrint::start(&font, nullptr), printer);  // once
  // The null result is the previous font: the second start() returned the running printer without
  // taking its font argument.
  EXPECT_EQ(QUTOverlayPrint::changeFont(&font), nullptr);
  EXPECT_EQ(QUTOverlayPrint::changeFont(nullptr), &font);  // null keeps the font
  ASSERT_TRUE(printer->add(10, 20, 2, "hi"));
  // Measured after add(), so freeing the entry later has to show as more free space.
  const std::uint32_t withEntry = heap_->getTotalFreeSize();
  font_test::Capture dl;
  printer->flush();
  EXPECT_FALSE(font_test::lastQuad(dl.take()).empty());
  ASSERT_NE(printer->mFirst, nullptr);
  printer->flush();
  EXPECT_FALSE(font_test::lastQuad(dl.take()).empty());
  EXPECT_EQ(printer->mFirst, nullptr);  // two frames drawn, then freed
  EXPECT_GT(heap_->getTotalFreeSize(), withEntry);
  printer->flush();
  EXPECT_TRUE(font_test::lastQuad(dl.take()).empty());
}

TEST_F(QUTFrameTimeBarTest, TheAssertionCountdownNeverGoesNegative) {
  QUTAssertDisplay::setMessageCount(-3);
  EXPECT_EQ(QUTAssertDisplay::getMessageCount(), 0u);
  QUTAssertDisplay::flushDirect();
  EXPECT_EQ(QUTAssertDisplay::getMessageCount(), 0u);
  // Each flush, direct or overlay, takes one off: 6 becomes 4.
  QUTAssertDisplay::setMessageCount(6);
  QUTAssertDisplay::flushDirect();
  QUTAssertDisplay::flushOverlay();
  EXPECT_EQ(QUTAssertDisplay::getMessageCount(), 4u);
}

}  // namespace
