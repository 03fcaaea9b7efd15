// The system font: one shared header for all users, and what it draws
// when the OS font services supply no font (nothing, advance 0).
#include "Quarto/QUtility/QUTRomFont.h"

#include <gtest/gtest.h>

#include "Quarto/Q3D/Q3DTestDL.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Checks that live font objects share one header block, kept until the last user goes, and that a
// font without glyph data measures and draws as nothing. The first test walks one life of that
// header: load, share, delete in creation order, free. The second runs the measuring and drawing
// calls on a single font while a display list is captured, and that list must stay empty.
class QUTRomFontTest : public kit_test::KitHeapTest {};

TEST_F(QUTRomFontTest, UsersShareOneHeaderThatTheLastOneFrees) {
  kit().captureReports();
  const std::uint32_t before = heap_->getTotalFreeSize();
  auto* first = new QUTRomFont(nullptr);
  EXPECT_TRUE(first->isValid());
  EXPECT_EQ(kit().reports(), "Font Encode Type 0\nIPLROM fontdata size : 131360\n");
  const void* header = QUTRomFont::getSharedHeader();
  ASSERT_NE(header, nullptr);
  EXPECT_LE(heap_->getTotalFreeSize(), before - 131360);  // from the current heap
  kit().clearReports();
  auto* second = new QUTRomFont(heap_);
  EXPECT_EQ(kit().reports(), "");  // shared: loaded once
  EXPECT_EQ(QUTRomFont::getSharedHeader(), header);
  EXPECT_EQ(QUTRomFont::getUserCount(), 2);
  EXPECT_EQ(second->getFixedWidth(), 0);
  // The font that loaded the header goes first, so the checks after it show that the header
  // outlives its loader while another user remains.
  delete first;
  EXPECT_EQ(QUTRomFont::getSharedHeader(), header);
  EXPECT_EQ(second->getFontType(), 0);
  delete second;
  EXPECT_EQ(QUTRomFont::getSharedHeader(), nullptr);
  EXPECT_EQ(QUTRomFont::getUserCount(), 0);
  EXPECT_EQ(heap_->getTotalFreeSize(), before);
  QUTRomFont unloaded;
  EXPECT_FALSE(unloaded.isValid());
}

TEST_F(QUTRomFontTest, AnEmptySystemFontDrawsNothingAndAdvancesZero) {
  QUTRomFont font(nullptr);
  EXPECT_EQ(font.getCellWidth(), 0);
  EXPECT_EQ(font.getHeight(), 0);
  EXPECT_EQ(font.getResource(), nullptr);
  EXPECT_FALSE(font.isLeadByte(0x82));
  q3d_test::CaptureDL dl;
  EXPECT_FLOAT_EQ(font.drawGlyph(0.0f, 0.0f, 12.0f, 12.0f, 'A', true), 0.0f);
  EXPECT_FLOAT_EQ(font.drawString(0.0f, 0.0f, 12.0f, 12.0f, "abc", 3, true), 0.0f);
  EXPECT_EQ(dl.size(), 0u);
  // Starts at 1, so the zeros below prove that the call wrote both fields.
  QUTFont::GlyphWidth w{1, 1};
  font.getGlyphWidth('A', &w);
  EXPECT_EQ(w.mMargin, 0);
  EXPECT_EQ(w.mWidth, 0);
}

}  // namespace
