// File: tests/Quarto/Q2D/Q2DFakeFont.h
//
// A font with fixed metrics that records what it is asked to draw: every
// glyph advances 16, cells are 16 x 16, ascent 12, descent 4, leading 18.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/QUtility/QUTFont.h"

namespace q2d_test {

// drawGlyph appends to mGlyphs and mColorsAtGlyph together, so the same index in both describes
// one glyph.
class FakeFont : public QUTFont {
 public:
  struct Glyph {
    float x, y, w, h;
    int code;
  };
  // The counter is borrowed and must outlive the font, since the destructor writes through it. A
  // null pointer turns the counting off.
  explicit FakeFont(int* deletions = nullptr) : mDeletions(deletions) { mValid = true; }
  ~FakeFont() override {
    if (mDeletions != nullptr) ++*mDeletions;
  }

  void setupDrawState() override {}
  // Logs the pair but leaves mColors alone, so the colour recorded for a glyph does not come from
  // this call.
  void setupDrawState(VXColor first, VXColor second) override { mSetup.push_back({first, second}); }
  // The colour is copied at draw time, so a later change to mColors[0] cannot alter what was
  // recorded.
  float drawGlyph(float x, float y, float w, float h, int code, bool) override {
    mGlyphs.push_back({x, y, w, h, code});
    mColorsAtGlyph.push_back(mColors[0]);
    return 16.0f;
  }
  int getLeading() const override { return 18; }
  int getAscent() const override { return 12; }
  int getDescent() const override { return 4; }
  int getHeight() const override { return 16; }
  int getWidth() const override { return 16; }
  void getGlyphWidth(int, GlyphWidth* out) const override { *out = GlyphWidth{0, 16}; }
  int getCellWidth() const override { return 16; }
  int getCellHeight() const override { return 16; }
  int getFontType() const override { return 0; }
  const void* getResource() const override { return nullptr; }
  bool isLeadByte(int) const override { return false; }

  std::vector<Glyph> mGlyphs;
  std::vector<VXColor> mColorsAtGlyph;
  std::vector<std::pair<VXColor, VXColor>> mSetup;
  int* mDeletions;
};

// Red ends up in the top byte: {0x11, 0x22, 0x33, 0x44} gives 0x11223344. Widening first keeps the
// shift by 24 in unsigned arithmetic.
inline std::uint32_t rgba(VXColor c) {
  return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
         static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

}  // namespace q2d_test
