// The kit's font interface: colours, string drawing, and what the fonts
// share (draw states, the glyph quad, code-to-glyph lookup).
#include "Quarto/QUtility/QUTFont.h"

#include "QUTFontBlocks.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

namespace {

// Turns strings into glyph quads and supplies what the concrete fonts build on. drawString()
// splits bytes into character codes and hands each to the font's drawGlyph(), adding up the
// advances. For the fonts, mapGlyph() resolves a code through the MAP1 blocks, checkBlock() tests
// a block's counts against its size, and sendQuad() emits one textured quad with the font's corner
// colours. One of the two draw states has to be set before quads are sent, since they choose the
// vertex layout and the blending that sendQuad() relies on.
constexpr VXColor kWhite{255, 255, 255, 255};

// Console values of the TEV, channel and blend settings the fonts use.
constexpr std::uint32_t kCcCPrev = 0, kCcC0 = 2, kCcC1 = 4, kCcTexC = 8, kCcRasC = 10,
                        kCcZero = 15;
constexpr std::uint32_t kCaAPrev = 0, kCaA0 = 1, kCaA1 = 2, kCaTexA = 4, kCaRasA = 5,
                        kCaZero = 7;
constexpr std::uint32_t kTevAdd = 0, kTevBiasZero = 0, kTevScale1 = 0, kTevPrev = 0,
                        kTevReg0 = 1, kTevReg1 = 2;
constexpr std::uint32_t kTevModulate = 0;
constexpr std::uint32_t kSrcReg = 0, kSrcVtx = 1, kLightNull = 0, kDiffNone = 0,
                        kAttnNone = 2;
constexpr std::uint32_t kBlendSrcAlpha = 4, kBlendInvSrcAlpha = 5, kLogicClear = 0;
constexpr std::uint32_t kNull = 0xFF;

void commonState(bool floatPositions) {
  using namespace vesper::vx;
  set_chan_ctrl(VX_COLOR0A0, false, kSrcReg, kSrcVtx, kLightNull, kDiffNone, kAttnNone);
  set_blend_mode(VX_BM_BLEND, kBlendSrcAlpha, kBlendInvSrcAlpha, kLogicClear);
  set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, floatPositions ? VX_F32 : VX_S16, 0);
  set_vtx_attr_fmt(0, VX_VA_CLR0, VX_CLR_RGBA, VX_RGBA8, 0);
  // Texture coordinates carry 15 fraction bits, so 32768 is 1.0 and 16384 is the middle of the
  // sheet.
  set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U16, 15);
  // Clearing first drops attributes left enabled by earlier drawing; an extra one would make the
  // hardware expect more data per vertex than sendQuad() writes.
  clear_vtx_desc();
  set_vtx_desc(VX_VA_POS, VX_DIRECT);
  set_vtx_desc(VX_VA_CLR0, VX_DIRECT);
  set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
}

}  // namespace

QUTFont::QUTFont() : mColors{kWhite, kWhite, kWhite, kWhite} {}

QUTFont::~QUTFont() = default;

// The base version ignores both colours and falls back to the state without them.
void QUTFont::setupDrawState(VXColor, VXColor) { setupDrawState(); }

int QUTFont::getCellWidth() const { return getWidth(); }

int QUTFont::getCellHeight() const { return getHeight(); }

// The length counts bytes, not characters. Each glyph's advance moves the pen, and the result is
// the total advance, 0 for empty or null text. applyMarginToFirst affects just the first glyph;
// later ones have the margin applied.
float QUTFont::drawString(float x, float y, float width, float height, const char* text,
                          int length, bool applyMarginToFirst) {
  if (length <= 0 || text == nullptr) return 0.0f;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  float pen = x;
  bool applyMargin = applyMarginToFirst;
  while (length > 0) {
    int code = *p++;
    --length;
    // A two-byte code is built with the lead byte on top: 0x82 followed by 0xA0 becomes 0x82A0.
    if (isLeadByte(code)) {
      // A lead byte in the last counted place still takes its trail.
      code = code << 8 | *p++;
      if (length > 0) --length;
    }
    pen += drawGlyph(pen, y, width, height, code, applyMargin);
    applyMargin = true;
  }
  return pen - x;
}

void QUTFont::setColor(VXColor color) {
  for (VXColor& corner : mColors) corner = color;
}

void QUTFont::setGradient(VXColor top, VXColor bottom) {
  mColors[kTopLeft] = mColors[kTopRight] = top;
  mColors[kBottomLeft] = mColors[kBottomRight] = bottom;
}

// Colours return to white and fixed-width mode goes off. mValid is cleared too, so this belongs
// before a font is loaded, not after.
void QUTFont::resetState() {
  setColor(kWhite);
  mFixedWidth = 0;
  mFixed = false;
  mValid = false;
}

namespace qut_font {

bool neverLead(int) { return false; }
bool alwaysLead(int) { return true; }
// The gap from 0xA0 to 0xDF is left out because Shift-JIS uses it for single-byte half-width
// katakana.
bool shiftJisLead(int byte) {
  const int b = byte & 0xFF;
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

LeadByteTest leadByteTest(int fontType) {
  switch (fontType) {
    case 1: return alwaysLead;
    case 2: return shiftJisLead;
    default: return neverLead;
  }
}

// Each lead byte spans 188 trails, 0x40 to 0xFC without 0x7F, hence the extra 1 taken off from
// 0x80 up. The final 94 makes 0x889F, the first kanji, land on base: 95 - 1 + 0 - 94 = 0. 0x88FC
// gives base + 93 and 0x8940 continues with base + 94.
std::uint16_t shiftJisGlyph(int code, int base) {
  const int lead = code >> 8 & 0xFF;
  const int trail = code & 0xFF;
  return static_cast<std::uint16_t>(base + (trail - 0x40 - (trail >= 0x80 ? 1 : 0)) +
                                    (lead - 0x88) * 188 - 94);
}

namespace {

// The full-width Shift-JIS form of ASCII 0x20-0x7E.
int fullWidth(int code) {
  // Indexed by code - 0x20 with no bounds check, so callers must pass 0x20 to 0x7E. For example
  // '0' is entry 16, 0x824F.
  static constexpr std::uint16_t kPunctuation[] = {
      0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196,
      0x817B, 0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254,
      0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197};
  static constexpr std::uint16_t kBrackets[] = {0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x8165};
  static constexpr std::uint16_t kBraces[] = {0x816F, 0x8162, 0x8170, 0x8160};
  if (code <= 0x40) return kPunctuation[code - 0x20];
  if (code <= 0x5A) return 0x8260 + (code - 0x41);
  if (code <= 0x60) return kBrackets[code - 0x5B];
  if (code <= 0x7A) return 0x8281 + (code - 0x61);
  return kBraces[code - 0x7B];
}

}  // namespace

std::uint16_t mapGlyph(int code, int fontType, std::uint16_t defaultGlyph,
                       std::uint16_t smallestFirstCode, const std::uint8_t* const* maps,
                       std::uint32_t count) {
  // A Shift-JIS font whose lowest mapped code is 0x8000 or more has no single-byte glyphs, so
  // ASCII is looked up in its full-width form: 'A' becomes 0x8260.
  if (fontType == 2 && code >= 0x20 && code <= 0x7E && smallestFirstCode >= 0x8000) {
    code = fullWidth(code);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* map = maps[i];
    const std::uint32_t size = u32(map + 4);
    // A block shorter than its 16-byte header is passed over; size - 16 below would wrap around to
    // a huge entry count.
    if (size < 16) continue;
    const int first = u16(map + 10);
    const int last = u16(map + 12);
    // The first block whose range holds the code decides, even if its answer is the default glyph.
    // Overlapping ranges therefore depend on block order.
    if (code < first || code > last) continue;
    const std::uint32_t entries = (size - 16) / 2;
    const std::uint32_t entryCount = u16(map + 14);
    switch (u16(map + 8)) {
      case 0: return static_cast<std::uint16_t>(code - first);
      // The base glyph comes from the block when it stores exactly one entry, otherwise 796 is
      // used.
      case 1: return shiftJisGlyph(code, entryCount == 1 && entries >= 1 ? u16(map + 16) : 796);
      case 2:
        // The table may be shorter than the range claims, so the index is checked against what
        // fits in the block.
        if (static_cast<std::uint32_t>(code - first) >= entries) return defaultGlyph;
        return u16(map + 16 + 2 * (code - first));
      case 3: {
        // Each pair is a code and its glyph, 4 bytes together. The count is cut to what the block
        // can hold: a size of 32 leaves room for 4 pairs even if the header says 10. The search
        // needs the pairs in ascending code order.
        const std::uint32_t pairs = entryCount < entries / 2 ? entryCount : entries / 2;
        int low = 0;
        int high = static_cast<int>(pairs) - 1;
        while (low <= high) {
          const int middle = (low + high) / 2;
          const int at = u16(map + 16 + 4 * middle);
          if (code < at) {
            high = middle - 1;
          } else if (code > at) {
            low = middle + 1;
          } else {
            return u16(map + 18 + 4 * middle);
          }
        }
        return defaultGlyph;
      }
      default: return defaultGlyph;
    }
  }
  return defaultGlyph;
}

namespace {

// Both ends are inclusive, so 0 to 99 is 100 glyphs; a reversed range counts as none.
std::uint32_t glyphsIn(const std::uint8_t* gly) {
  const int first = u16(gly + 8);
  const int last = u16(gly + 10);
  return last >= first ? static_cast<std::uint32_t>(last - first + 1) : 0;
}

}  // namespace

// Checks a block's counts against its size, reporting the first limit broken.
bool checkBlock(const char* owner, std::uint32_t tag, const std::uint8_t* block,
                std::uint32_t size) {
  // Every known tag has its minimum size tested before its header fields are read. Tags not listed
  // pass unchecked.
  switch (tag) {
    case kTagInf1:
      if (size < 20) {
        QUTReport("%s: INF1 block of %u bytes is shorter than 20\n", owner, size);
        return false;
      }
      return true;
    case kTagWid1: {
      if (size < 12) {
        QUTReport("%s: WID1 block of %u bytes is shorter than 12\n", owner, size);
        return false;
      }
      const int first = u16(block + 8);
      const int last = u16(block + 10);
      // Two bytes per glyph follow a 12-byte header, so glyphs 0 to 99 need 212 bytes.
      const std::uint64_t need = 12 + 2 * std::uint64_t(last >= first ? last - first + 1 : 0);
      if (need > size) {
        QUTReport("%s: WID1 block for glyphs %d-%d needs %llu bytes, has %u\n", owner, first,
                  last, static_cast<unsigned long long>(need), size);
        return false;
      }
      return true;
    }
    case kTagMap1: {
      if (size < 16) {
        QUTReport("%s: MAP1 block of %u bytes is shorter than 16\n", owner, size);
        return false;
      }
      const int kind = u16(block + 8);
      const int first = u16(block + 10);
      const int last = u16(block + 12);
      const std::uint32_t count = u16(block + 14);
      // Entries are 16-bit words. Kind 2 stores one per code in the range, kind 3 a pair per
      // count, and kind 1 an optional base glyph; other kinds need none. A kind 3 block with 10
      // pairs needs 16 + 40 = 56 bytes.
      std::uint64_t entries = 0;
      if (kind == 1) entries = count == 1 ? 1 : 0;
      if (kind == 2) entries = last >= first ? std::uint64_t(last - first + 1) : 0;
      if (kind == 3) entries = 2 * std::uint64_t{count};
      if (16 + 2 * entries > size) {
        QUTReport("%s: MAP1 block of kind %d needs %llu entries, has room for %u\n", owner,
                  kind, static_cast<unsigned long long>(entries), (size - 16) / 2);
        return false;
      }
      return true;
    }
    case kTagGly1: {
      if (size < 32) {
        QUTReport("%s: GLY1 block of %u bytes is shorter than 32\n", owner, size);
        return false;
      }
      const std::uint32_t cellWidth = u16(block + 12);
      const std::uint32_t cellHeight = u16(block + 14);
      const std::uint32_t sheetSize = u32(block + 16);
      const std::uint32_t format = u16(block + 20);
      const std::uint32_t perRow = u16(block + 22);
      const std::uint32_t rows = u16(block + 24);
      const std::uint32_t width = u16(block + 26);
      const std::uint32_t height = u16(block + 28);
      // Rejecting zeros here also protects the division by perSheet further down.
      if (cellWidth == 0 || cellHeight == 0 || perRow == 0 || rows == 0 || width == 0 ||
          height == 0) {
        QUTReport("%s: GLY1 block has a zero dimension (cell %ux%u, %u x %u cells, "
                  "sheet %ux%u)\n", owner, cellWidth, cellHeight, perRow, rows, width, height);
        return false;
      }
      const std::uint32_t image =
          vesper::vx::get_tex_buffer_size(static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), format, false, 1);
      if (image > sheetSize) {
        QUTReport("%s: GLY1 sheet of %u bytes cannot hold a %ux%u image of format %u\n", owner,
                  sheetSize, width, height, format);
        return false;
      }
      const std::uint32_t perSheet = perRow * rows;
      // Rounds up so a partly filled last sheet counts: 100 glyphs at 32 per sheet need 4. The
      // sheet count is 64-bit so that multiplying by sheetSize cannot wrap and slip past the
      // comparison.
      const std::uint64_t sheets = (glyphsIn(block) + perSheet - 1) / perSheet;
      if (32 + sheets * sheetSize > size) {
        QUTReport("%s: GLY1 block needs %llu sheets of %u bytes, has %u bytes\n", owner,
                  static_cast<unsigned long long>(sheets), sheetSize, size - 32);
        return false;
      }
      return true;
    }
    default: return true;
  }
}

// One TEV stage multiplies the texel by the vertex colour, so glyphs take on the font's corner
// colours.
void plainDrawState(bool floatPositions) {
  using namespace vesper::vx;
  set_num_chans(1);
  set_num_tev_stages(1);
  set_num_tex_gens(1);
  set_tev_order(0, 0, 0, VX_COLOR0A0);
  set_tev_op(0, kTevModulate);
  commonState(floatPositions);
}

void twoColourDrawState(VXColor first, VXColor second) {
  using namespace vesper::vx;
  set_num_chans(1);
  set_num_tev_stages(2);
  set_num_tex_gens(1);
  // Both colours live in TEV registers, which stage 0 reads as its C0/C1 and A0/A1 inputs. They
  // stay fixed for every quad until this state is set again.
  set_tev_color(kTevReg0, first);
  set_tev_color(kTevReg1, second);
  // Stage 0: first + (second - first) x texel, colour and alpha alike.
  set_tev_order(0, 0, 0, kNull);
  // The inputs a, b, c, d combine as d + (1 - c) * a + c * b. A texel of 0 yields the first colour
  // and a full one the second.
  set_tev_color_in(0, kCcC0, kCcC1, kCcTexC, kCcZero);
  set_tev_alpha_in(0, kCaA0, kCaA1, kCaTexA, kCaZero);
  set_tev_color_op(0, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
  set_tev_alpha_op(0, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
  // Stage 1: that times the rasterised vertex colour.
  set_tev_order(1, kNull, kNull, VX_COLOR0A0);
  // With a and d zero the same formula shrinks to b * c, the previous stage times the vertex
  // colour.
  set_tev_color_in(1, kCcZero, kCcCPrev, kCcRasC, kCcZero);
  set_tev_alpha_in(1, kCaZero, kCaAPrev, kCaRasA, kCaZero);
  set_tev_color_op(1, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
  set_tev_alpha_op(1, kTevAdd, kTevBiasZero, kTevScale1, true, kTevPrev);
  commonState(false);
}

void sendQuad(const QUTFont& font, float x1, float y1, float x2, float y2, std::uint16_t s1,
              std::uint16_t t1, std::uint16_t s2, std::uint16_t t2, bool keepFloat) {
  using namespace vesper::vx;
  // Position, colour and texture coordinate must go out in this order, the one in which the
  // hardware reads direct attributes.
  auto corner = [&](float x, float y, QUTFont::Corner c, std::uint16_t s, std::uint16_t t) {
    const VXColor colour = font.getColor(c);
    position3f32(x, y, 0.0f);
    color4u8(colour.r, colour.g, colour.b, colour.a);
    tex_coord2u16(s, t);
  };
  // The position format is switched before VXBegin, because it may not change between begin and
  // end. Both draw states can leave it at s16, which would misread the floats sent here.
  set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_F32, 0);
  VXBegin(VX_QUADS, 0, 4);
  // The corners run around the box from the top left. Each must keep its own colour and coordinate
  // pair, or the gradient and the image would twist.
  corner(x1, y1, QUTFont::kTopLeft, s1, t1);
  corner(x2, y1, QUTFont::kTopRight, s2, t1);
  corner(x2, y2, QUTFont::kBottomRight, s2, t2);
  corner(x1, y2, QUTFont::kBottomLeft, s1, t2);
  VXEnd();
  if (!keepFloat) set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XYZ, VX_S16, 0);
}

}  // namespace qut_font
