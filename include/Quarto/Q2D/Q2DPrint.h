// File: Quarto/Q2D/Q2DPrint.h
//
// The text printer: lays out and draws text with a kit font at a position
// or inside a box (wrapping, per-line alignment), with control characters
// and escape sequences (27 and two characters, some with a bracketed
// argument) that move the cursor and change colours, spacing, glyph size
// and tab width for the rest of one print. It draws with the matrix and
// render state the caller set; it only sets the font's colours and draw
// state. Without a font nothing is drawn. Printers are cheap and built per
// drawing pass; all of them share one formatting buffer. Game thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

class QUTFont;

class Q2DPrint {
 public:
  static constexpr std::uint32_t kBufferSize = 1024;
  static constexpr int kMaxLines = 256;

  Q2DPrint(QUTFont* font, float spacing);
  Q2DPrint(QUTFont* font, std::uint32_t colour, std::uint32_t gradient);
  Q2DPrint(QUTFont* font, float spacing, float lineSpacing, std::uint32_t colour,
           std::uint32_t gradient, std::uint32_t black, std::uint32_t white);
  virtual ~Q2DPrint();

  void setupFont();
  QUTFont* changeFont(QUTFont* font);
  void setCursor(float x, float y);
  // Formats into the shared buffer (cut to its size - 1) and prints at
  // (x, y); returns the laid-out width, 0 when formatting fails.
  float print(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  float printAlpha(float x, float y, std::uint8_t alpha, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  float printVa(float x, float y, const char* format, va_list args);
  float printVaAlpha(float x, float y, std::uint8_t alpha, const char* format, va_list args);
  float measure(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Prints `text` inside the box whose top-left is the cursor: horizontal
  // 0 centre, 1 right, 2 left; vertical 0 centre, 1 bottom, else top.
  void printBox(const char* text, float width, float height, int hAlign, int vAlign, float xOffset,
                float yOffset, std::uint8_t alpha);
  // The layout: draws (or only measures) `length` bytes within width `maxWidth`,
  // filling `lineTable` with line widths when given. Returns the lowest
  // descender line below the start.
  float parse(const char* text, std::int32_t length, std::int32_t maxWidth, std::int16_t* lineTable,
              float* outWidth, float* outHeight, std::uint8_t alpha, bool draw);

  void setGlyphSize(float width, float height) {
    mInitial.glyphWidth = width, mInitial.glyphHeight = height;
    mCurrent.glyphWidth = width, mCurrent.glyphHeight = height;
  }
  void setTabWidth(std::int16_t width) { mInitial.tabWidth = mCurrent.tabWidth = width; }
  void setSpacing(float spacing) { mInitial.spacing = mCurrent.spacing = spacing; }
  float getCursorX() const { return mCursorX; }
  float getCursorY() const { return mCursorY; }
  std::uint32_t getColor() const { return mCurrent.colour; }
  std::uint32_t getGradient() const { return mCurrent.gradient; }
  bool getGradientFlag() const { return mCurrent.gradientOn; }
  float getLineSpacing() const { return mCurrent.lineSpacing; }
  std::int16_t getTabWidth() const { return mCurrent.tabWidth; }
  float getGlyphWidth() const { return mCurrent.glyphWidth; }

  // Replaces the shared buffer; false when memory runs out.
  static bool allocBuffer(std::uint32_t size);
  static std::uint32_t bufferSize() { return sBufferSize; }

 private:
  friend class QKRTestHooks;

  struct Settings {
    std::uint32_t colour, gradient;
    float spacing, lineSpacing, glyphWidth, glyphHeight;
    std::int16_t tabWidth;
    bool gradientOn;
  };

  void init(QUTFont* font, float spacing, float lineSpacing, bool lineGiven, std::uint32_t colour,
            std::uint32_t gradient, std::uint32_t black, std::uint32_t white);
  void resetSettings() { mCurrent = mInitial; }
  void updateColors(std::uint8_t alpha);
  // 0: no sequence; 1: a sequence; 2: home.
  int doEscape(const std::uint8_t** cursor, const std::uint8_t* end, std::uint8_t alpha);
  void doControl(int c);
  static bool ensureBuffer();

  QUTFont* mFont;
  Settings mCurrent;
  float mOriginX = 0, mOriginY = 0, mCursorX = 0, mCursorY = 0, mLastAdvance = 0;
  std::uint32_t mBlack, mWhite;
  Settings mInitial;

  static char* sBuffer;
  static std::uint32_t sBufferSize;
};
