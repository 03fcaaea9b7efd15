// The text printer with a fake font: escapes, control characters,
// wrapping, the line limit, the formatting buffer and box alignment.
#include "Quarto/Q2D/Q2DPrint.h"

#include <gtest/gtest.h>

#include <string>

#include "Quarto/Q2D/Q2DFakeFont.h"

namespace {

using q2d_test::FakeFont;
using q2d_test::rgba;

std::string drawn(const FakeFont& f) {
  std::string s;
  for (const auto& g : f.mGlyphs) s += static_cast<char>(g.code);
  return s;
}

TEST(Q2DPrint, ColourEscapes) {
  struct Row {
    const char* text;
    std::uint32_t colour;  // of the glyph "x"
    const char* glyphs;
  } rows[] = {
      {"\x1b" "CC[FF000080]x", 0xFF000080, "x"},
      {"\x1b" "CC[FF0000]x", 0xFF0000FF, "x"},
      {"\x1b" "CC[FF0000]\x1b" "CCx", 0x336699FF, "x"},   // no argument: the initial colour
      {"\x1b" "CC[FF00x", 0x336699FF, "[FF00x"},           // malformed: printed
      {"\x1b" "CC[]x", 0x336699FF, "x"},
  };
  for (const Row& r : rows) {
    FakeFont font;
    Q2DPrint print(&font, 0.0f, 18.0f, 0x336699FF, 0x336699FF, 0, 0xFFFFFFFF);
    print.print(0, 0, "%s", r.text);
    EXPECT_EQ(drawn(font), r.glyphs) << r.text;
    ASSERT_FALSE(font.mColorsAtGlyph.empty());
    EXPECT_EQ(rgba(font.mColorsAtGlyph.back()), r.colour) << r.text;
  }
}

TEST(Q2DPrint, UnknownEscapeAdvancesBySpacingThenPrints) {
  FakeFont font;
  Q2DPrint print(&font, 3.0f);
  print.print(0, 0, "\x1bZZ");
  ASSERT_EQ(drawn(font), "ZZ");
  EXPECT_FLOAT_EQ(font.mGlyphs[0].x, 3.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].x, 3.0f + 16.0f + 3.0f);
}

TEST(Q2DPrint, TabsAndCursorControls) {
  FakeFont font;
  Q2DPrint print(&font, 0.0f);
  // ST[0] keeps the tab width; with 20, a tab at x = 20.5 moves to 40.
  print.print(20.5f, 0, "\x1bST[0]\x1bST[20]\tA");
  ASSERT_EQ(font.mGlyphs.size(), 1u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].x, 40.0f);
  // A cursor left of 0 still moves to the next stop to its right.
  font.mGlyphs.clear();
  print.print(-5.0f, 0, "\x1bST[20]\tA");
  EXPECT_FLOAT_EQ(font.mGlyphs[0].x, 0.0f);
  // Line feed, carriage return, backspace and the one-unit moves.
  font.mGlyphs.clear();
  print.print(0, 0, "A\nB\x08" "C\x1c\x1f" "D");
  ASSERT_EQ(font.mGlyphs.size(), 4u);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].y, 18.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[2].x, 0.0f);  // backspace undid B's advance
  EXPECT_FLOAT_EQ(font.mGlyphs[3].x, 17.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[3].y, 19.0f);
}

TEST(Q2DPrint, FormattedTextIsCutToTheBuffer) {
  FakeFont font;
  Q2DPrint print(&font, 0.0f);
  const std::string longText(2000, 'a');
  print.print(0, 0, "%s", longText.c_str());
  EXPECT_EQ(font.mGlyphs.size(), Q2DPrint::bufferSize() - 1);
}

TEST(Q2DPrint, BoxWrapsLimitsLinesAndAligns) {
  FakeFont font;
  Q2DPrint print(&font, 0.0f);
  // A word wider than the box at the start of a line is drawn anyway.
  print.setCursor(0, 0);
  print.printBox("ABCDE", 20.0f, 100.0f, 2, 2, 0, 0, 255);
  ASSERT_EQ(drawn(font), "ABCDE");
  EXPECT_FLOAT_EQ(font.mGlyphs[1].x, 0.0f);  // wrapped after the first glyph
  EXPECT_FLOAT_EQ(font.mGlyphs[1].y, 12.0f + 18.0f);

  // Text exactly the width stays on one line.
  font.mGlyphs.clear();
  print.setCursor(0, 0);
  print.printBox("ABCD", 64.0001f, 100.0f, 2, 2, 0, 0, 255);
  EXPECT_FLOAT_EQ(font.mGlyphs[3].y, font.mGlyphs[0].y);

  // The 257th line stops the layout.
  font.mGlyphs.clear();
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "x\n";
  print.print(0, 0, "%s", lines.c_str());
  EXPECT_EQ(font.mGlyphs.size(), 256u);

  // Right and centre alignment from the measured line widths: a 100-wide
  // box, lines of 32 and 16 units.
  struct Row {
    int h;
    float first, second;
  } rows[] = {{1, 68.0f, 84.0f}, {0, 34.0f, 42.0f}, {2, 0.0f, 0.0f}};
  for (const Row& r : rows) {
    font.mGlyphs.clear();
    print.setCursor(10, 0);
    print.printBox("ab\nc", 100.0f, 200.0f, r.h, 2, 0, 0, 255);
    ASSERT_EQ(font.mGlyphs.size(), 3u);
    EXPECT_FLOAT_EQ(font.mGlyphs[0].x, 10.0f + r.first) << r.h;
    EXPECT_FLOAT_EQ(font.mGlyphs[2].x, 10.0f + r.second) << r.h;
  }
  // Vertical centring: free = 200 - (h + a) - 0.5 with h = 18 + 4 (two
  // lines' descender) and a = 12: trunc(165.5) / 2 = 82.
  font.mGlyphs.clear();
  print.setCursor(0, 0);
  print.printBox("ab\nc", 100.0f, 200.0f, 2, 0, 0, 0, 255);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].y, 12.0f + 82.0f);
}

TEST(Q2DPrint, WithoutAFontNothingIsDrawn) {
  Q2DPrint print(nullptr, 0.0f);
  EXPECT_FLOAT_EQ(print.getLineSpacing(), 32.0f);
  EXPECT_EQ(print.getTabWidth(), 80);
  print.print(0, 0, "text");
  print.setCursor(0, 0);
  print.printBox("text", 100, 100, 0, 0, 0, 0, 255);
}

TEST(Q2DPrint, FontMetricsSetTheInitialSettings) {
  FakeFont font;
  Q2DPrint print(&font, 0xFF0000FF, 0x0000FFFF);
  EXPECT_FLOAT_EQ(print.getLineSpacing(), 18.0f);
  EXPECT_EQ(print.getTabWidth(), 64);
  EXPECT_FLOAT_EQ(print.getGlyphWidth(), 16.0f);
  ASSERT_EQ(font.mSetup.size(), 1u);
  EXPECT_EQ(rgba(font.mSetup[0].second), 0xFFFFFFFFu);
  // Escape changes last for one print only.
  print.print(0, 0, "\x1bSV[40]a");
  EXPECT_FLOAT_EQ(print.getLineSpacing(), 40.0f);
  print.print(0, 0, "a");
  EXPECT_FLOAT_EQ(print.getLineSpacing(), 18.0f);
}

}  // namespace
