// Text straight into the video frame buffer.
#include "Quarto/QUtility/QUTFrameBufferPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "vesper/os/cache.h"

// Draws small text by writing 16-bit luma and chroma words directly into a frame buffer in memory,
// with no graphics pipeline involved. changeFrameBuffer() must supply the buffer first; until then
// erase() and drawString() do nothing. setColor() converts RGB once into ready-made luma and
// chroma parts, which drawGlyph() combines per pixel, and put() clips every write. drawString()
// ends by flushing the data cache.
QUTFrameBufferPrint* QUTFrameBufferPrint::sInstance = nullptr;

namespace {

constexpr std::uint8_t kGlyphs[151][7] = {
#include "QUTFrameBufferGlyphs.inc"
};

// Luma 16 sits in the high byte and neutral chroma 128 in the low one.
constexpr std::uint16_t kBlack = 0x1080;

}  // namespace

// Results up to 150 index kGlyphs; 253 is a tab, 254 a newline and 255 a blank that only advances.
// The top bit is dropped, so 0xC1 draws the same glyph as 'A', number 10.
int QUTFrameBufferPrint::glyphCode(int character) {
  static constexpr std::uint8_t kMap[128] = {
      // 0x00-0x0F: control characters, tab and newline
      122, 122, 122, 122, 122, 122, 122, 122, 122, 253, 254, 122, 122, 122, 122, 122,
      // 0x10-0x1F
      255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
      // 0x20-0x2F: blank ! " # $ % & ' ( ) * + , - . /
      255, 41, 100, 101, 102, 43, 103, 104, 37, 38, 105, 42, 106, 39, 44, 107,
      // 0x30-0x3F: digits : ; < = > ?
      0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 36, 108, 109, 110, 111, 40,
      // 0x40-0x4F: @ A-O
      112, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
      // 0x50-0x5F: P-Z [ \ ] ^ _
      25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 113, 114, 115, 116, 117,
      // 0x60-0x6F: ` a-o
      255, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
      // 0x70-0x7F: p-z { | } ~ delete
      140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 118, 119, 120, 121, 122,
  };
  return kMap[character & 0x7F];
}

QUTFrameBufferPrint::QUTFrameBufferPrint() { setColor(255, 255, 255); }

QUTFrameBufferPrint* QUTFrameBufferPrint::start() {
  if (sInstance == nullptr) {
    // If the allocation fails the instance stays null, callers get null, and a later call tries
    // again.
    if (void* block = QKRHeap::alloc(sizeof(QUTFrameBufferPrint), 0, nullptr)) {
      sInstance = new (block) QUTFrameBufferPrint();
    }
  }
  return sInstance;
}

void QUTFrameBufferPrint::changeFrameBuffer(void* buffer, std::uint16_t width,
                                            std::uint16_t height) {
  mFrameBuffer = buffer;
  mBuffer = static_cast<std::uint16_t*>(buffer);
  mWidth = width;
  mHeight = height;
  // Rows are padded to a multiple of 16 pixels: a width of 600 gives a stride of 608, while 640 is
  // unchanged.
  mStride = static_cast<std::uint16_t>((width + 15) & ~15);
  mBufferSize = std::uint32_t{mStride} * height * 2;
}

void QUTFrameBufferPrint::setColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  mColor = std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | 0xFFu << 24;
  // RGB goes to video-range YCbCr, where black has luma 16 and white 235.
  const auto y = static_cast<std::uint32_t>(0.257f * r + 0.504f * g + 0.098f * b + 16.0f);
  const auto cb = static_cast<std::uint32_t>(-0.148f * r - 0.291f * g + 0.439f * b + 128.0f);
  const auto cr = static_cast<std::uint32_t>(0.439f * r - 0.368f * g - 0.071f * b + 128.0f);
  mLuma = static_cast<std::uint16_t>(y << 8);
  mCb = static_cast<std::uint16_t>(cb);
  // Halves and quarters are stored ahead for the 1/4, 1/2, 1/4 chroma filter in drawGlyph().
  mCbHalf = static_cast<std::uint16_t>(cb / 2);
  mCbQuarter = static_cast<std::uint16_t>(cb / 4);
  mCr = static_cast<std::uint16_t>(cr);
  mCrHalf = static_cast<std::uint16_t>(cr / 2);
  mCrQuarter = static_cast<std::uint16_t>(cr / 4);
}

void QUTFrameBufferPrint::setColor(std::uint32_t rgb) {
  setColor(static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
           static_cast<std::uint8_t>(rgb >> 16));
}

void QUTFrameBufferPrint::put(int x, int y, std::uint16_t word) {
  // Clipping uses the visible width rather than the stride, so text running off the right edge
  // does not reach the padding or the next row.
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  mBuffer[static_cast<std::size_t>(y) * mStride + static_cast<std::size_t>(x)] = word;
}

void QUTFrameBufferPrint::erase(int x, int y, int width, int height) {
  if (mBuffer == nullptr) return;
  // Callers give low-resolution coordinates. On a 640 by 480 buffer, x 10 becomes 20 and a height
  // of 13 becomes 26.
  if (mWidth > 400) {
    x *= 2;
    width *= 2;
  }
  if (mHeight > 300) {
    y *= 2;
    height *= 2;
  }
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) put(column, row, kBlack);
  }
}

void QUTFrameBufferPrint::drawGlyph(int x, int y, int glyph) {
  const bool wide = mWidth >= 400;
  const bool tall = mHeight >= 300;
  const int columns = wide ? 12 : 6;
  if (wide) x *= 2;
  if (tall) y *= 2;
  for (int row = 0; row < 7; ++row) {
    std::uint32_t bits = kGlyphs[glyph][row];
    if (wide) {
      // Every bit repeated: 12 pixels from the 6.
      std::uint32_t widened = 0;
      // The row 100001 widens to 110000000011.
      for (int b = 5; b >= 0; --b) widened = widened << 2 | ((bits >> b & 1) != 0 ? 3u : 0u);
      bits = widened;
    }
    // Columns outside the cell count as unset, so the filter can look past both edges without a
    // bad shift.
    auto set = [&](int column) {
      return column >= 0 && column < columns && (bits >> (columns - 1 - column) & 1) != 0;
    };
    for (int column = 0; column < columns; ++column) {
      const int px = x + column;
      // Chroma alternates along a row, Cb on even pixels and Cr on odd. The parity must come from
      // the buffer position, not the glyph column, or the colours would swap at odd x.
      const bool cb = (px & 1) == 0;
      const std::uint16_t half = cb ? mCbHalf : mCrHalf;
      const std::uint16_t quarter = cb ? mCbQuarter : mCrQuarter;
      // 1/4, 1/2, 1/4 of the left neighbour, the pixel and the right one.
      const std::uint32_t chroma = (set(column - 1) ? quarter : 32u) +
                                   (set(column) ? half : 64u) +
                                   (set(column + 1) ? quarter : 32u);
      // Unset pixels are written as well, with luma 0 and chroma 32 + 64 + 32 = 128, so a glyph
      // replaces its whole cell.
      const std::uint16_t luma = set(column) ? mLuma : 0;
      const auto word = static_cast<std::uint16_t>(luma | (chroma & 0xFF));
      const int py = y + (tall ? 2 * row : row);
      put(px, py, word);
      if (tall) put(px, py + 1, word);
    }
  }
}

void QUTFrameBufferPrint::drawString(int x, int y, bool eraseBox, const char* text) {
  if (mBuffer == nullptr || text == nullptr) return;
  // The box allows 6 units per byte of text plus 6 on each side, and 3 above and below one 7-unit
  // line. Further lines are not covered.
  if (eraseBox) erase(x - 6, y - 3, static_cast<int>(std::strlen(text)) * 6 + 12, 13);
  int pen = x;
  for (const char* p = text; *p != 0; ++p) {
    const int code = glyphCode(static_cast<unsigned char>(*p));
    if (code == 254) {
      pen = x;
      y += 7;
    } else if (code == 253) {
      // Tab stops lie at x + 1 and every 48 units after it; a pen at x + 6 moves to x + 49.
      int stop = x + 1;
      while (stop <= pen) stop += 48;
      pen = stop;
    } else {
      if (code != 255) drawGlyph(pen, y, code);
      pen += 6;
    }
  }
  // The video hardware reads memory, not the CPU cache, so without this store the new pixels might
  // not show.
  vesper::os::dcache_store_range(mBuffer, mBufferSize);
}

void QUTFrameBufferPrint::drawStringf(int x, int y, bool eraseBox, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Output is cut at 255 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  drawString(x, y, eraseBox, text);
}
