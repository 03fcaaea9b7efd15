// The system font: one shared header buffer for every QUTRomFont, glyphs
// fetched through the OS font services.
#include "Quarto/QUtility/QUTRomFont.h"

#include <cstring>

#include "QUTFontBlocks.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/math/QMathTrunc.h"
#include "qstl/sdk/sdk.h"
#include "vesper/vx/texture_object.h"

namespace {

struct Encoding {
  int mFontType;
  std::uint32_t mBufferSize;
  qut_font::LeadByteTest mLeadByte;
};

// By OS font encoding: 0 ANSI, 1 Shift-JIS.
constexpr Encoding kEncodings[] = {
    {0, 0x20120, qut_font::neverLead},
    {2, 0x120F00, qut_font::shiftJisLead},
};


const Encoding* encoding() {
  return QUTRomFont::sEncoding >= 0 ? &kEncodings[QUTRomFont::sEncoding] : nullptr;
}

// Header fields from offset 8: ascent, descent, width, leading, cell
// width, cell height.
int headerField(int index) {
  const std::uint8_t* header = QUTRomFont::sHeader;
  return header != nullptr ? qut_font::u16(header + 8 + 2 * index) : 0;
}

// The one- or two-byte string of a code, high byte first.
void codeText(int code, char text[3]) {
  if (code < 256) {
    text[0] = static_cast<char>(code);
    text[1] = 0;
  } else {
    text[0] = static_cast<char>(code >> 8);
    text[1] = static_cast<char>(code);
    text[2] = 0;
  }
}

}  // namespace

int QUTRomFont::sEncoding = -1;
std::uint8_t* QUTRomFont::sHeader = nullptr;
int QUTRomFont::sUsers = 0;

QUTRomFont::QUTRomFont() = default;

QUTRomFont::QUTRomFont(QKRHeap* heap) {
  mValid = false;
  resetState();
  loadSystemFont(heap);
  mValid = true;
}

QUTRomFont::~QUTRomFont() {
  if (mLoaded && --sUsers == 0) {
    if (sHeader != nullptr) QKRHeap::freeFromAnyHeap(sHeader);
    sHeader = nullptr;
    sEncoding = -1;
  }
  mValid = false;
}

void QUTRomFont::loadSystemFont(QKRHeap* heap) {
  if (sHeader == nullptr) {
    if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
    const std::uint32_t encode = qstl::sdk::get_font_encode();
    QUTReport("Font Encode Type %d\n", static_cast<int>(encode));
    sEncoding = encode == 1 ? 1 : 0;
    QUTReport("IPLROM fontdata size : %u\n", encoding()->mBufferSize);
    sHeader = static_cast<std::uint8_t*>(QKRHeap::allocFrom(encoding()->mBufferSize, 32, heap));
    if (sHeader != nullptr) {
      // The services may leave the buffer as it is: start from zero.
      std::memset(sHeader, 0, 32);
      qstl::sdk::load_rom_font(sHeader);
      mFixedWidth = headerField(2);
    }
  }
  mLoaded = true;
  ++sUsers;
}

const void* QUTRomFont::getSharedHeader() { return sHeader; }
int QUTRomFont::getUserCount() { return sUsers; }

void QUTRomFont::setupDrawState() { qut_font::plainDrawState(true); }

int QUTRomFont::getAscent() const { return headerField(0); }
int QUTRomFont::getDescent() const { return headerField(1); }
int QUTRomFont::getWidth() const { return headerField(2); }
int QUTRomFont::getLeading() const { return headerField(3); }
int QUTRomFont::getCellWidth() const { return headerField(4); }
int QUTRomFont::getCellHeight() const { return headerField(5); }
int QUTRomFont::getHeight() const { return getAscent() + getDescent(); }
int QUTRomFont::getFontType() const { return encoding() != nullptr ? encoding()->mFontType : 0; }
const void* QUTRomFont::getResource() const { return nullptr; }

bool QUTRomFont::isLeadByte(int byte) const {
  return encoding() != nullptr && encoding()->mLeadByte(byte);
}

void QUTRomFont::getGlyphWidth(int code, GlyphWidth* out) const {
  char text[3];
  codeText(code, text);
  std::int32_t width = 0;
  qstl::sdk::get_font_width(text, &width);
  *out = {0, static_cast<std::uint8_t>(width)};
}

float QUTRomFont::drawGlyph(float x, float y, float width, float height, int code, bool) {
  if (code == 0) return 0.0f;
  const int cellWidth = getCellWidth();
  const int cellHeight = getCellHeight();
  // Without a font the cell is 0 x 0: nothing to scale, nothing drawn.
  if (cellWidth == 0 || cellHeight == 0) return 0.0f;
  const float scaleX = width / static_cast<float>(cellWidth);
  const float scaleY = height / static_cast<float>(cellHeight);
  char text[3];
  codeText(code, text);
  void* image = nullptr;
  std::int32_t texelX = 0, texelY = 0, glyphWidth = 0;
  qstl::sdk::get_font_glyph(text, &image, &texelX, &texelY, &glyphWidth);
  if (image == nullptr) return 0.0f;
  VXTexObj texture{};
  vesper::vx::init_tex_obj(&texture, image, 512, 512, 0, 0, 0, false);
  vesper::vx::init_tex_obj_lod(&texture, 1, 1, 0.0f, 0.0f, 0.0f, false, false, 0);
  vesper::vx::load_tex_obj(&texture, 0);
  const int offset = mFixed ? mFixedWidth - glyphWidth : 0;
  x += static_cast<float>(offset) * scaleX * 0.5f;
  // Truncated to a whole 16-bit value; out-of-range positions wrap as the
  // 16-bit store would, without overflowing a wider conversion first: past
  // the int range they hold at its ends (the largest float below 2^31 at
  // the top).
  auto whole = [](float v) {
    constexpr QMath::TruncLimits kLimits{INT32_MIN, 2147483520, 2147483648.0};
    return static_cast<float>(static_cast<std::int16_t>(QMath::truncInt32(v, kLimits)));
  };
  const float x1 = whole(x);
  const float x2 = whole(x + static_cast<float>(glyphWidth) * scaleX);
  const float y1 = whole(y - static_cast<float>(getAscent()) * scaleY);
  const float y2 = whole(y + static_cast<float>(getDescent()) * scaleY);
  const auto s1 = static_cast<std::uint16_t>(texelX << 6);
  const auto t1 = static_cast<std::uint16_t>(texelY << 6);
  const auto s2 = static_cast<std::uint16_t>((texelX + glyphWidth) << 6);
  const auto t2 = static_cast<std::uint16_t>((texelY + getHeight()) << 6);
  qut_font::sendQuad(*this, x1, y1, x2, y2, s1, t1, s2, t2, true);
  return static_cast<float>(offset + glyphWidth) * scaleX;
}
