// File: Quarto/QUtility/QUTFontBlocks.h (private to the fonts)
//
// What the resource, cache and system fonts share: the block tags and
// host-order field reads of a converted FONT resource, the code-to-glyph
// lookup over MAP1 blocks, the lead-byte tests, the two draw states and the
// one-quad glyph writer.
#pragma once

#include <cstdint>
#include <cstring>

#include "vesper/vx/copy.h"

class QUTFont;

namespace qut_font {

constexpr std::uint32_t kTagInf1 = 0x494E4631;  // "INF1"
constexpr std::uint32_t kTagWid1 = 0x57494431;  // "WID1"
constexpr std::uint32_t kTagGly1 = 0x474C5931;  // "GLY1"
constexpr std::uint32_t kTagMap1 = 0x4D415031;  // "MAP1"

inline std::uint32_t u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline std::uint16_t u16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Lead-byte tests by font type (0 one-byte, 1 two-byte, 2 Shift-JIS).
bool neverLead(int byte);
bool alwaysLead(int byte);
bool shiftJisLead(int byte);
using LeadByteTest = bool (*)(int);
LeadByteTest leadByteTest(int fontType);

// The glyph for `code` over `count` MAP1 blocks (each a whole block whose
// size word bounds its entries); `defaultGlyph` when none decides.
std::uint16_t mapGlyph(int code, int fontType, std::uint16_t defaultGlyph,
                       std::uint16_t smallestFirstCode, const std::uint8_t* const* maps,
                       std::uint32_t count);
std::uint16_t shiftJisGlyph(int code, int base);

// Checks a block's counts, sizes and dimensions against its size; false,
// reported under `owner`'s name with the limit broken, when they do not fit.
bool checkBlock(const char* owner, std::uint32_t tag, const std::uint8_t* block,
                std::uint32_t size);

// The plain state, with s16 or f32 positions in vertex format 0.
void plainDrawState(bool floatPositions);
// Blends texel intensity from `first` to `second`, times the vertex colour.
void twoColourDrawState(VXColor first, VXColor second);

// One quad in vertex format 0 with f32 positions (switched back to s16
// afterwards unless `keepFloat`), corner colours from the font, texture
// coordinates in 1.15 fixed point.
void sendQuad(const QUTFont& font, float x1, float y1, float x2, float y2, std::uint16_t s1,
              std::uint16_t t1, std::uint16_t s2, std::uint16_t t2, bool keepFloat);

}  // namespace qut_font
