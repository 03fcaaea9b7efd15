// File: Quarto/QUtility/QUTFrameBufferPrint.h
//
// Text drawn straight into a YUV 4:2:2 video frame buffer (one 16-bit word
// a pixel: luma high, chroma low, Cb on even and Cr on odd columns) with a
// built-in 6 x 7 glyph set, for the exception screen and the direct
// console. Coordinates address a 320 x 240 grid, doubled on larger
// buffers. Nothing is drawn outside the buffer. One process-wide object;
// the thread that shows the screen (the game is stopped then).
#pragma once

#include <cstdint>

class QUTFrameBufferPrint {
 public:
  // Creates the object (white, no frame buffer) once; later calls return it.
  static QUTFrameBufferPrint* start();
  static QUTFrameBufferPrint* get() { return sInstance; }

  // Binds a buffer of width x height pixels (null: none, nothing is drawn).
  void changeFrameBuffer(void* buffer, std::uint16_t width, std::uint16_t height);
  // Fills the rectangle with black (the word 0x1080).
  void erase(int x, int y, int width, int height);
  void setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // r from the lowest byte, g from the next, b from the third.
  void setColor(std::uint32_t rgb);
  // Draws the text from (x, y); newline returns to x seven lines lower, tab
  // moves to the next stop x + 1 + 48k. With `eraseBox` a black box of
  // (length x 6 + 12) x 13 is cleared first, from 6 left and 3 above.
  void drawString(int x, int y, bool eraseBox, const char* text);
  void drawStringf(int x, int y, bool eraseBox, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  void* getBuffer() const { return mBuffer; }
  std::uint16_t getWidth() const { return mWidth; }
  std::uint16_t getHeight() const { return mHeight; }
  std::uint16_t getStride() const { return mStride; }
  std::uint32_t getColor() const { return mColor; }
  std::uint16_t getLuma() const { return mLuma; }
  std::uint16_t getCb() const { return mCb; }
  std::uint16_t getCr() const { return mCr; }
  // The glyph of a character (0-150), or 253 tab, 254 newline, 255 blank.
  static int glyphCode(int character);

  static QUTFrameBufferPrint* sInstance;

 private:
  QUTFrameBufferPrint();
  void drawGlyph(int x, int y, int glyph);
  void put(int x, int y, std::uint16_t word);

  void* mFrameBuffer = nullptr;
  std::uint16_t mWidth = 0;
  std::uint16_t mHeight = 0;
  std::uint16_t mStride = 0;
  std::uint32_t mBufferSize = 0;
  std::uint16_t* mBuffer = nullptr;
  std::uint32_t mColor = 0;  // r, g, b, a in memory order
  std::uint16_t mLuma = 0;   // Y << 8
  std::uint16_t mCb = 0, mCbHalf = 0, mCbQuarter = 0;
  std::uint16_t mCr = 0, mCrHalf = 0, mCrQuarter = 0;
};
