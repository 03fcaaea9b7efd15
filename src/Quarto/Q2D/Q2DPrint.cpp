// The text printer: formatting, layout with control characters and escape
// sequences, and printing in a box.
#include "Quarto/Q2D/Q2DPrint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Q2D/Q2DTexUtil.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFont.h"

// Formats text into one buffer shared by all printers and walks it with parse, which serves both
// for measuring and for drawing. Escape codes change mCurrent, and an empty argument mostly brings
// back the value in mInitial, so each print or measurement starts with resetSettings. printBox
// calls parse twice: the first pass records the width of each line, these are turned into x
// offsets, and the second pass draws with them. Both passes must start from the same settings and
// text, or the line numbers would no longer match the table.
char* Q2DPrint::sBuffer = nullptr;
std::uint32_t Q2DPrint::sBufferSize = 0;

namespace {

// Scales the colour's own alpha, held in the low byte, instead of replacing it: 0x80 with alpha
// 128 gives 64, and alpha 255 changes nothing.
std::uint32_t withAlpha(std::uint32_t c, std::uint8_t alpha) {
  return (c & 0xFFFFFF00u) | ((c & 0xFF) * alpha / 255);
}

int hexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A bracketed argument after a code. 0: none ("[" absent, or "[]");
// 1: parsed; -1: malformed (nothing consumed).
int decimalArgument(const std::uint8_t** cursor, const std::uint8_t* end, int* value) {
  const std::uint8_t* p = *cursor;
  if (p >= end || *p != '[') return 0;
  ++p;
  if (p < end && *p == ']') {
    *cursor = p + 1;
    return 0;
  }
  // Nine digits at most keep the value within 32 bits. A tenth digit is then found where the
  // closing bracket belongs, which makes the argument malformed.
  bool negative = false;
  if (p < end && *p == '-') negative = true, ++p;
  long v = 0;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9' && digits < 9) v = v * 10 + (*p++ - '0'), ++digits;
  if (digits == 0 || p >= end || *p != ']') return -1;
  *cursor = p + 1;
  *value = static_cast<int>(negative ? -v : v);
  return 1;
}

// Same results as decimalArgument. Six digits are a colour without alpha and get full alpha, so
// FF8000 becomes 0xFF8000FF; eight are taken as they stand, and other lengths are malformed.
int colourArgument(const std::uint8_t** cursor, const std::uint8_t* end, std::uint32_t* value) {
  const std::uint8_t* p = *cursor;
  if (p >= end || *p != '[') return 0;
  ++p;
  if (p < end && *p == ']') {
    *cursor = p + 1;
    return 0;
  }
  std::uint32_t v = 0;
  int digits = 0;
  while (p < end && hexDigit(*p) >= 0 && digits < 8) v = v << 4 | static_cast<std::uint32_t>(hexDigit(*p++)), ++digits;
  if (p >= end || *p != ']' || (digits != 6 && digits != 8)) return -1;
  *cursor = p + 1;
  *value = digits == 6 ? v << 8 | 0xFF : v;
  return 1;
}

}  // namespace

// The new buffer is obtained before the old one is freed, so a failed allocation leaves the
// printer with its old buffer and size. A size of 0 still allocates a byte, so the pointer is not
// null, but is recorded as 0.
bool Q2DPrint::allocBuffer(std::uint32_t size) {
  char* buffer = static_cast<char*>(QKRHeap::alloc(size == 0 ? 1 : size, 0, QKRHeap::getSystemHeap()));
  if (buffer == nullptr) return false;
  QKRHeap::freeFromAnyHeap(sBuffer);
  sBuffer = buffer;
  sBufferSize = size;
  return true;
}

bool Q2DPrint::ensureBuffer() { return sBuffer != nullptr || allocBuffer(kBufferSize); }

// With no line spacing given, init takes it from the font's leading; the 0 passed for it is not
// used.
Q2DPrint::Q2DPrint(QUTFont* font, float spacing) : mFont(font) {
  init(font, spacing, 0.0f, false, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF);
}

Q2DPrint::Q2DPrint(QUTFont* font, std::uint32_t colour, std::uint32_t gradient) : mFont(font) {
  init(font, 0.0f, 0.0f, false, colour, gradient, 0x00000000, 0xFFFFFFFF);
}

Q2DPrint::Q2DPrint(QUTFont* font, float spacing, float lineSpacing, std::uint32_t colour,
                   std::uint32_t gradient, std::uint32_t black, std::uint32_t white)
    : mFont(font) {
  init(font, spacing, lineSpacing, true, colour, gradient, black, white);
}

Q2DPrint::~Q2DPrint() = default;

void Q2DPrint::init(QUTFont* font, float spacing, float lineSpacing, bool lineGiven,
                    std::uint32_t colour, std::uint32_t gradient, std::uint32_t black,
                    std::uint32_t white) {
  ensureBuffer();
  mBlack = black;
  mWhite = white;
  // These values hold when there is no font; the branches below replace the ones that depend on
  // it. They must be in place before resetSettings at the end.
  mInitial = Settings{colour, gradient, spacing, lineSpacing, 0.0f, 0.0f, 80, true};
  if (font != nullptr) {
    if (!lineGiven) mInitial.lineSpacing = static_cast<float>(font->getLeading());
    // Tab stops are four font widths apart, so a font 12 wide gets stops every 48.
    mInitial.tabWidth = static_cast<std::int16_t>(4 * font->getWidth());
    mInitial.glyphWidth = static_cast<float>(font->getCellWidth());
    mInitial.glyphHeight = static_cast<float>(font->getCellHeight());
    font->setupDrawState(q2d::toVX(black), q2d::toVX(white));
  } else {
    if (!lineGiven) mInitial.lineSpacing = 32.0f;
    mInitial.tabWidth = 80;
  }
  resetSettings();
}

// Gives the font this printer's black and white again. Neither changeFont nor the print methods do
// so, so a font set later gets these colours through this call.
void Q2DPrint::setupFont() {
  if (mFont != nullptr) mFont->setupDrawState(q2d::toVX(mBlack), q2d::toVX(mWhite));
}

// Returns the font used before; passing null changes nothing and just asks for it. The glyph size
// is taken from the new font only when there was none, so a later font is scaled to the size
// already in use.
QUTFont* Q2DPrint::changeFont(QUTFont* font) {
  QUTFont* previous = mFont;
  if (font == nullptr) return previous;
  mFont = font;
  if (previous == nullptr) {
    mInitial.glyphWidth = static_cast<float>(font->getCellWidth());
    mInitial.glyphHeight = static_cast<float>(font->getCellHeight());
  }
  return previous;
}

// The origin is where new lines and wrapped lines return to. Clearing the last advance keeps a
// backspace at the start of the text from moving the cursor.
void Q2DPrint::setCursor(float x, float y) {
  mOriginX = mCursorX = x;
  mOriginY = mCursorY = y;
  mLastAdvance = 0.0f;
}

// Works from the unscaled colours in mCurrent each time, so repeated calls do not fade the text
// further. With the gradient off, both ends get the same colour.
void Q2DPrint::updateColors(std::uint8_t alpha) {
  if (mFont == nullptr) return;
  const std::uint32_t top = withAlpha(mCurrent.colour, alpha);
  const std::uint32_t bottom = mCurrent.gradientOn ? withAlpha(mCurrent.gradient, alpha) : top;
  mFont->setGradient(q2d::toVX(top), q2d::toVX(bottom));
}

float Q2DPrint::print(float x, float y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const float width = printVa(x, y, format, args);
  va_end(args);
  return width;
}

float Q2DPrint::printAlpha(float x, float y, std::uint8_t alpha, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const float width = printVaAlpha(x, y, alpha, format, args);
  va_end(args);
  return width;
}

float Q2DPrint::printVa(float x, float y, const char* format, va_list args) {
  return printVaAlpha(x, y, 255, format, args);
}

// Returns the width of the text, or 0 if nothing could be formatted. Drawing leaves the cursor
// where the text ended, and a later printBox starts from there.
float Q2DPrint::printVaAlpha(float x, float y, std::uint8_t alpha, const char* format, va_list args) {
  setCursor(x, y);
  resetSettings();
  if (!ensureBuffer() || format == nullptr) return 0.0f;
  const int n = std::vsnprintf(sBuffer, sBufferSize, format, args);
  if (n < 0) return 0.0f;
  // vsnprintf returns the length the full text would have had, not what fitted. With a buffer of
  // 100 bytes and a result of 250 characters, 99 are parsed.
  const std::int32_t length = std::min<std::int32_t>(n, static_cast<std::int32_t>(sBufferSize) - 1);
  float w = 0.0f, h = 0.0f;
  parse(sBuffer, length, 0x7FFFFFFF, nullptr, &w, &h, alpha, true);
  return w;
}

float Q2DPrint::measure(const char* format, ...) {
  resetSettings();
  if (!ensureBuffer() || format == nullptr) return 0.0f;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(sBuffer, sBufferSize, format, args);
  va_end(args);
  const std::int32_t size = static_cast<std::int32_t>(sBufferSize);
  const std::int32_t length = n < 0 ? size : std::min<std::int32_t>(n, size);
  float w = 0.0f, h = 0.0f;
  // Measures from the current cursor without wrapping or drawing, and parse puts the cursor back
  // afterwards.
  parse(sBuffer, std::min(length, size - 1), 0x7FFFFFFF, nullptr, &w, &h, 255, false);
  return w;
}

// Handles the two-letter code after an escape character. Returns 0 if it is not a known code,
// leaving the cursor in place so that the letters print as text; 1 if it was carried out; 2 if
// parse must go back to the start. A malformed argument changes no setting, and its bracket prints
// as text.
int Q2DPrint::doEscape(const std::uint8_t** cursor, const std::uint8_t* end, std::uint8_t alpha) {
  const std::uint8_t* p = *cursor;
  int code[2];
  for (int& c : code) {
    if (p >= end) return 0;
    int ch = *p++;
    // A double-byte character is read whole so that its second byte is not mistaken for a letter
    // of the code; the range test below then rejects it.
    if (mFont != nullptr && mFont->isLeadByte(ch) && p < end) ch = ch << 8 | *p++;
    if (ch < 32 || ch > 127) return 0;
    c = ch;
  }
  const std::uint16_t pair = static_cast<std::uint16_t>(code[0] << 8 | code[1]);
  auto is = [pair](const char (&s)[3]) { return pair == (s[0] << 8 | s[1]); };
  int value = 0;
  std::uint32_t colour = 0;
  if (is("CC") || is("GC")) {
    const bool character = is("CC");
    const int r = colourArgument(&p, end, &colour);
    std::uint32_t& target = character ? mCurrent.colour : mCurrent.gradient;
    if (r == 1) target = colour;
    if (r == 0) target = character ? mInitial.colour : mInitial.gradient;
    // The font holds the colours, so they have to be passed on at once for the next glyph to show
    // the change.
    updateColors(alpha);
  } else if (is("GM")) {
    const int r = decimalArgument(&p, end, &value);
    if (r == 1) mCurrent.gradientOn = value != 0;
    // Without an argument the gradient is switched to the opposite state, not back to its initial
    // one.
    if (r == 0) mCurrent.gradientOn = !mCurrent.gradientOn;
    updateColors(alpha);
  } else if (is("CU") || is("CD") || is("CL") || is("CR")) {
    const int r = decimalArgument(&p, end, &value);
    // No argument means one unit and a malformed one means no movement. Negative values reverse
    // the direction, so CU[-3] moves down by 3.
    const float d = r == 1 ? static_cast<float>(value) : (r == 0 ? 1.0f : 0.0f);
    if (is("CU")) mCursorY -= d;
    if (is("CD")) mCursorY += d;
    if (is("CL")) mCursorX -= d;
    if (is("CR")) mCursorX += d;
  } else if (is("FX") || is("FY")) {
    const int r = decimalArgument(&p, end, &value);
    float& target = is("FX") ? mCurrent.glyphWidth : mCurrent.glyphHeight;
    // Negative glyph sizes are ignored, whereas the spacings below may be negative to pull glyphs
    // or lines together.
    if (r == 1 && value >= 0) target = static_cast<float>(value);
    if (r == 0) target = is("FX") ? mInitial.glyphWidth : mInitial.glyphHeight;
  } else if (is("SH") || is("SV")) {
    const int r = decimalArgument(&p, end, &value);
    float& target = is("SH") ? mCurrent.spacing : mCurrent.lineSpacing;
    if (r == 1) target = static_cast<float>(value);
    if (r == 0) target = is("SH") ? mInitial.spacing : mInitial.lineSpacing;
  } else if (is("ST")) {
    const int r = decimalArgument(&p, end, &value);
    // Only positive widths are accepted, since doControl divides by this value. An empty argument
    // does not restore the initial width.
    if (r == 1 && value > 0) mCurrent.tabWidth = static_cast<std::int16_t>(value);
  } else if (is("LU")) {
    mCursorY -= mCurrent.lineSpacing;
  } else if (is("LD")) {
    mCursorY += mCurrent.lineSpacing;
  } else if (is("HM")) {
    *cursor = p;
    // The start position is known only to parse, so the move itself is left to it.
    return 2;
  } else {
    return 0;
  }
  *cursor = p;
  return 1;
}

void Q2DPrint::doControl(int c) {
  switch (c) {
    case 8:
      // Steps back over the last glyph or tab. The advance is then cleared, so a second backspace
      // in a row does nothing.
      mCursorX -= mLastAdvance;
      mLastAdvance = 0.0f;
      break;
    case 9: {
      const int t = mCurrent.tabWidth;
      if (t >= 1) {
        const int i = static_cast<int>(mCursorX);
        // Floor remainder, so a cursor left of 0 also moves to the next stop.
        int rem = i % t;
        if (rem < 0) rem += t;
        // Stops are multiples of the tab width counted from x = 0, not from the start of the line.
        // With a width of 48, a cursor at 50 goes to 96, one at 48 also to 96, and one at -10 to
        // 0.
        const float next = static_cast<float>(t + i - rem);
        mLastAdvance = next - mCursorX;
        mCursorX = next;
      }
      break;
    }
    case 10:
      mLastAdvance = 0.0f;
      mCursorX = mOriginX;
      mCursorY += mCurrent.lineSpacing;
      break;
    // Returns to the line's start without moving down. parse does not count this as a new line, so
    // text printed over it shares the same alignment offset.
    case 13:
      mLastAdvance = 0.0f;
      mCursorX = mOriginX;
      break;
    case 28:
      mCursorX += 1.0f;
      break;
    case 29:
      mCursorX -= 1.0f;
      break;
    case 30:
      mCursorY -= 1.0f;
      break;
    case 31:
      mCursorY += 1.0f;
      break;
    default:
      break;
  }
}

// Walks the text once, moving the cursor and, if asked, drawing. When measuring, lineTable
// receives the rounded line widths and an end marker; when drawing, it is read as the x offset of
// each line. It needs kMaxLines + 2 entries, because the last width and the marker are written
// after the loop. Returns how far the lowest descender reaches below the starting y.
float Q2DPrint::parse(const char* text, std::int32_t length, std::int32_t maxWidth,
                      std::int16_t* lineTable, float* outWidth, float* outHeight, std::uint8_t alpha,
                      bool draw) {
  const float sx = mCursorX, sy = mCursorY;
  float minX = sx, minY = sy, maxX = sx, maxY = sy;
  float descender = sy;
  int line = 0;
  float lineWidth = 0.0f;
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text);
  // A negative length, which a buffer size of 0 leads to, is treated as empty text.
  const std::uint8_t* end = begin + (length > 0 ? length : 0);
  const std::uint8_t* p = begin;
  if (mFont != nullptr) updateColors(alpha);
  auto endLine = [&] {
    if (lineTable != nullptr && !draw) {
      lineTable[line] = static_cast<std::int16_t>(static_cast<std::int32_t>(lineWidth + 0.5f));
    }
    ++line;
    lineWidth = 0.0f;
  };
  auto afterAdvance = [&](float before) {
    minX = std::min({minX, before, mCursorX});
    maxX = std::max(maxX, mCursorX);
    maxY = std::max(maxY, mCursorY);
    minY = std::min(minY, mCursorY);
  };
  while (text != nullptr && p < end && line < kMaxLines) {
    const std::uint8_t* charStart = p;
    int c = *p++;
    if (c == 0) break;
    if (mFont != nullptr && mFont->isLeadByte(c)) {
      // A lead byte at the very end has lost its second half, so the text stops there instead of
      // reading past it.
      if (p >= end) break;
      c = c << 8 | *p++;
    }
    if (c == 27) {
      const int r = doEscape(&p, end, alpha);
      if (r == 2) {
        // Text after the jump home is aligned on its own, so it gets a new entry in the line table
        // although it may lie over the first line.
        endLine();
        mCursorX = sx, mCursorY = sy;
      } else if (r == 0) {
        const float before = mCursorX;
        // An unknown code takes up the spacing of a character without width. It is added to the
        // last advance, so a backspace takes it back together with the glyph before.
        mCursorX += mCurrent.spacing;
        mLastAdvance += mCurrent.spacing;
        lineWidth = std::max(lineWidth, mCursorX - sx);
        afterAdvance(before);
      }
      continue;
    }
    if (c < 32) {
      doControl(c);
      if (c == 10) endLine();
      continue;
    }
    if (mFont == nullptr) continue;
    float g;
    if (mFont->isFixed()) {
      g = static_cast<float>(mFont->getFixedWidth());
    } else {
      QUTFont::GlyphWidth gw{0, 0};
      mFont->getGlyphWidth(c, &gw);
      g = gw.mWidth;
    }
    const float cellWidth = static_cast<float>(std::max(1, mFont->getCellWidth()));
    // Scales the glyph's own width by the chosen size: a size of 24 in a font with cells 12 wide
    // turns a width of 9 into 18.
    const float w = mCurrent.glyphWidth / cellWidth * g;
    // Cut to four decimals so that rounding noise, such as 100.00003 in a box 100 wide, does not
    // wrap text that just fits.
    const float needed = std::trunc((w + mCursorX - mOriginX) * 10000.0f) / 10000.0f;
    // A glyph at the start of a line is placed even if it is too wide. Otherwise it would wrap
    // again and again until the lines ran out.
    if (static_cast<float>(maxWidth) < needed && mCursorX > sx) {
      p = charStart;  // read again on the next line
      mCursorY += mCurrent.lineSpacing;
      endLine();
      mCursorX = mOriginX;
      continue;
    }
    if (draw) {
      const float offset = lineTable != nullptr ? static_cast<float>(lineTable[line]) : 0.0f;
      mFont->drawGlyph(mCursorX + offset, mCursorY, mCurrent.glyphWidth,
                       std::trunc(mCurrent.glyphHeight), c, true);
    }
    const float before = mCursorX;
    // Leaves out the spacing after the last glyph so that it does not shift aligned lines. The
    // total width returned through outWidth does include it.
    lineWidth = std::max(lineWidth, mCursorX + w - sx);
    mCursorX += w + mCurrent.spacing;
    mLastAdvance = w + mCurrent.spacing;
    const float height = static_cast<float>(std::max(1, mFont->getHeight()));
    descender = std::max(descender, mCursorY + mCurrent.glyphHeight / height * static_cast<float>(mFont->getDescent()));
    afterAdvance(before);
  }
  if (lineTable != nullptr && !draw) {
    lineTable[line] = static_cast<std::int16_t>(static_cast<std::int32_t>(lineWidth + 0.5f));
    lineTable[line + 1] = static_cast<std::int16_t>(0xFFFF);
  }
  *outWidth = maxX - minX;
  *outHeight = maxY - minY + (mFont != nullptr ? static_cast<float>(mFont->getLeading()) : 0.0f);
  // A measuring pass puts the cursor back, which lets printBox draw from the same place
  // afterwards.
  if (!draw) mCursorX = sx, mCursorY = sy;
  return descender - sy;
}

// Starts at the current cursor, the top left corner of the box. An hAlign of 0 centres and 1
// aligns right; a vAlign of 0 centres and 1 aligns to the bottom; other values mean left and top.
void Q2DPrint::printBox(const char* text, float width, float height, int hAlign, int vAlign,
                        float xOffset, float yOffset, std::uint8_t alpha) {
  if (mFont == nullptr || text == nullptr || !ensureBuffer()) return;
  resetSettings();
  mOriginX = mCursorX, mOriginY = mCursorY;
  std::int32_t n = static_cast<std::int32_t>(std::strlen(text));
  // The text is not copied into the buffer, but it is cut to the same length as formatted text.
  if (n >= static_cast<std::int32_t>(sBufferSize)) n = static_cast<std::int32_t>(sBufferSize) - 1;
  std::int16_t lines[kMaxLines + 4];
  std::fill(std::begin(lines), std::end(lines), std::int16_t{0});
  float w = 0.0f, h = 0.0f;
  const std::int32_t maxWidth = static_cast<std::int32_t>(width);
  const float descent = parse(text, n, maxWidth, lines, &w, &h, alpha, false);
  const float cellHeight = static_cast<float>(std::max(1, mFont->getCellHeight()));
  // Distance from the top of the box to the first baseline, scaled to the initial glyph height.
  // Glyphs are drawn from the baseline, so it is added to y below.
  const float a = mInitial.glyphHeight / cellHeight * static_cast<float>(mFont->getAscent());
  // Height left over once the text is placed. A box 100 high with a descent of 44 and an ascent of
  // 20 leaves 35.5, which moves the text down by 17 when centred and 35 at the bottom. Text that
  // is too tall gives a negative value and moves up when aligned so.
  const float free = height - (descent + a) - 0.5f;
  if (vAlign == 0) yOffset += static_cast<float>(static_cast<std::int32_t>(free) / 2);
  if (vAlign == 1) yOffset += std::trunc(free);
  // Line widths become the lines' x offsets, up to the end marker.
  for (int i = 0; i < kMaxLines + 1 && lines[i] != static_cast<std::int16_t>(0xFFFF); ++i) {
    // Read back as unsigned, so widths above 32767 survive the 16-bit table. In a box 200 wide, a
    // line of 150 gets an offset of 50 at the right or 25 in the centre.
    const float lw = static_cast<float>(static_cast<std::uint16_t>(lines[i]));
    float offset = 0.0f;
    if (hAlign == 1) offset = std::trunc(width - lw);
    if (hAlign == 0) offset = std::trunc((width - lw) * 0.5f);
    lines[i] = static_cast<std::int16_t>(offset);
  }
  // Escape codes met while measuring have changed mCurrent, so it is reset for the drawing pass to
  // begin as the first one did.
  resetSettings();
  // Origin and cursor move together so that later lines return to the shifted left edge and
  // wrapping is still measured from it.
  mOriginX = mCursorX = mCursorX + xOffset;
  mOriginY = mCursorY = mCursorY + a + yOffset;
  parse(text, n, maxWidth, lines, &w, &h, alpha, true);
}
