// File: Quarto/QUtility/QUTFont.h
//
// The kit's font abstraction: one character is one textured quad written
// into the VX command stream, a string is drawn character by character and
// every draw returns the horizontal advance. Fonts never set a matrix or a
// viewport: the caller sets up an orthographic projection, calls
// `setupDrawState` once, then `drawGlyph` or `drawString` any number of
// times; the TEV, blend, vertex format 0 and texture map 0 belong to the
// font until the caller changes them. Concrete fonts: QUTResFont (a FONT
// resource in main memory, also the resident font), QUTCacheFont (sheets
// paged from ARAM) and QUTRomFont (the console's system font).
// Game thread only; no locks.
#pragma once

#include <cstdint>

#include "vesper/vx/copy.h"  // VXColor

class QUTFont {
 public:
  // One advance-table entry: left bearing and advance, in pixels.
  struct GlyphWidth {
    std::uint8_t mMargin;
    std::uint8_t mWidth;
  };

  // Corners of the colour table, in the order the quad uses them.
  enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

  // All four corners white, fixed pitch off, fixed width 0, not valid.
  QUTFont();
  virtual ~QUTFont();
  QUTFont(const QUTFont&) = delete;
  QUTFont& operator=(const QUTFont&) = delete;

  // Draw state with two colours: texel intensity blends from `first` to
  // `second`, then the vertex colour multiplies. The base ignores the colours
  // and sets the plain state.
  virtual void setupDrawState(VXColor first, VXColor second);
  // The plain draw state: texture times vertex colour, alpha blending.
  virtual void setupDrawState() = 0;
  // Draws `code` with its baseline-left corner at (x, y), the cell scaled to
  // width x height, and returns the advance. `applyMargin` shifts the glyph
  // left by its margin (unless fixed pitch is on). A glyph the font does not
  // hold is drawn with the previous texture binding.
  virtual float drawGlyph(float x, float y, float width, float height, int code,
                          bool applyMargin) = 0;
  virtual int getLeading() const = 0;
  virtual int getAscent() const = 0;
  virtual int getDescent() const = 0;
  virtual int getHeight() const = 0;
  virtual int getWidth() const = 0;
  virtual void getGlyphWidth(int code, GlyphWidth* out) const = 0;
  // The base answers the nominal width and height.
  virtual int getCellWidth() const;
  virtual int getCellHeight() const;
  virtual int getFontType() const = 0;
  // The FONT resource drawn from, or null.
  virtual const void* getResource() const = 0;
  // True when `byte` starts a two-byte character.
  virtual bool isLeadByte(int byte) const = 0;

  // Draws `length` bytes of `text` from the pen at (x, y): a lead byte takes
  // the next byte as its trail, even past `length` (which ends the string).
  // The first character applies its margin only when `applyMarginToFirst`.
  // Returns the total advance; 0 for length 0.
  float drawString(float x, float y, float width, float height, const char* text, int length,
                   bool applyMarginToFirst);

  void setColor(VXColor color);
  // Top corners take `top`, bottom corners `bottom`.
  void setGradient(VXColor top, VXColor bottom);
  // White corners, fixed width 0, fixed pitch off and not valid.
  void resetState();

  bool isValid() const { return mValid; }
  bool isFixed() const { return mFixed; }
  int getFixedWidth() const { return mFixedWidth; }
  // Set by the font's users: every glyph then advances by `width`.
  void setFixedWidth(bool fixed, int width) {
    mFixed = fixed;
    mFixedWidth = width;
  }
  VXColor getColor(Corner corner) const { return mColors[corner]; }

 protected:
  bool mValid = false;
  bool mFixed = false;
  std::int32_t mFixedWidth = 0;
  VXColor mColors[4];
};
