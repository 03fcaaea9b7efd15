// Text straight into a YUV frame buffer: colours, glyph pixels and chroma,
// the doubled grid, tabs and newlines, and clipping at the buffer's edges.
#include "Quarto/QUtility/QUTFrameBufferPrint.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

class QUTFrameBufferPrintTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    print_ = QUTFrameBufferPrint::start();
    ASSERT_NE(print_, nullptr);
  }
  // A buffer with a guard word past its end.
  void bind(std::uint16_t width, std::uint16_t height) {
    const std::size_t stride = (width + 15u) & ~15u;
    frame_.assign(stride * height + 1, 0xAAAA);
    print_->changeFrameBuffer(frame_.data(), width, height);
  }
  std::uint16_t at(int x, int y) const { return frame_[static_cast<std::size_t>(y) * print_->getStride() + x]; }
  // The leftmost lit column of row y, or -1.
  int firstLit(int y) const {
    for (int x = 0; x < print_->getWidth(); ++x) {
      if ((at(x, y) >> 8) != 0 && at(x, y) != 0xAAAA) return x;
    }
    return -1;
  }
  QUTFrameBufferPrint* print_ = nullptr;
  std::vector<std::uint16_t> frame_;
};

TEST_F(QUTFrameBufferPrintTest, ColoursConvertToYuvWithHalvesAndQuarters) {
  EXPECT_EQ(QUTFrameBufferPrint::start(), print_);
  EXPECT_EQ(print_->getColor(), 0xFFFFFFFFu);  // white at start
  print_->setColor(255, 0, 0);
  EXPECT_EQ(print_->getLuma(), 81 << 8);  // 0.257 x 255 + 16
  EXPECT_EQ(print_->getCb(), 90);         // -0.148 x 255 + 128
  EXPECT_EQ(print_->getCr(), 239);        // 0.439 x 255 + 128
  print_->setColor(0x00FF00u);            // green from the second byte
  EXPECT_EQ(print_->getColor(), 0xFF00FF00u);
  EXPECT_EQ(print_->getLuma(), 144 << 8);
}

TEST_F(QUTFrameBufferPrintTest, CharactersMapToGlyphsAndControls) {
  struct Row { int character; int code; };
  const Row rows[] = {{'0', 0},   {'9', 9},    {'A', 10},  {'Z', 35},  {'a', 125}, {'z', 150},
                      {':', 36},  {'!', 41},   {'(', 37},  {'-', 39},  {'.', 44},  {'~', 121},
                      {'\t', 253}, {'\n', 254}, {' ', 255}, {'`', 255}, {0x01, 122}, {0x7F, 122},
                      {0xC1, 10}};  // the top bit is ignored
  for (const Row& row : rows) EXPECT_EQ(QUTFrameBufferPrint::glyphCode(row.character), row.code) << row.character;
}

TEST_F(QUTFrameBufferPrintTest, GlyphPixelsCarryLumaAndFilteredChroma) {
  bind(320, 240);
  print_->drawString(10, 10, false, "|");  // glyph 119: the middle column lit
  // Row 0 of '|' lights column 2 of the cell only (bit 3 of the 6).
  EXPECT_EQ(at(12, 10) >> 8, 235);        // white's luma
  EXPECT_EQ(at(11, 10) >> 8, 0);
  EXPECT_EQ(at(11, 10) & 0xFF, 32 + 64 + print_->getCb() / 4);  // right neighbour lit
  EXPECT_EQ(at(15, 10), 0x0080);          // clear, with clear neighbours: chroma 128
  EXPECT_EQ(at(16, 10), 0xAAAA);          // outside the 6 x 7 cell
  EXPECT_EQ(at(12, 17), 0xAAAA);
  print_->erase(0, 0, 4, 2);
  EXPECT_EQ(at(3, 1), 0x1080);
  EXPECT_EQ(at(4, 1), 0xAAAA);
}

TEST_F(QUTFrameBufferPrintTest, LargeBuffersDoubleTheGrid) {
  bind(640, 480);
  print_->drawString(10, 10, false, "|");
  EXPECT_EQ(firstLit(20), 24);  // column 2 of the cell, doubled
  EXPECT_EQ(firstLit(21), 24);  // each row written to two lines
  EXPECT_EQ(at(25, 20) >> 8, 235);
  EXPECT_EQ(at(26, 20) >> 8, 0);
  print_->erase(1, 1, 2, 2);  // 2 x 2 grid cells: 4 x 4 pixels from (2, 2)
  EXPECT_EQ(at(5, 5), 0x1080);
  EXPECT_EQ(at(6, 5), 0xAAAA);
}

TEST_F(QUTFrameBufferPrintTest, TabsAndNewlinesMoveThePen) {
  bind(320, 240);
  // A tab at the start moves one pixel; after one character to start + 49.
  print_->drawString(20, 10, false, "\t|");
  EXPECT_EQ(firstLit(10), 21 + 2);
  print_->drawString(20, 30, false, " \t|");
  EXPECT_EQ(firstLit(30), 20 + 49 + 2);
  print_->drawString(20, 50, false, "  \n|");
  EXPECT_EQ(firstLit(57), 22);  // back to the start, seven lines down
}

TEST_F(QUTFrameBufferPrintTest, NothingIsWrittenOutsideTheBuffer) {
  bind(20, 10);
  print_->drawString(16, 6, true, "WWWW");
  print_->drawString(-8, -4, false, "W");
  print_->erase(-5, -5, 100, 100);
  EXPECT_EQ(frame_.back(), 0xAAAA);
  print_->changeFrameBuffer(nullptr, 0, 0);
  print_->drawString(0, 0, true, "no buffer");  // draws nothing
}

}  // namespace
