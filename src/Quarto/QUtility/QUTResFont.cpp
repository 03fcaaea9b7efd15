// The resource font: FONT blocks read in place, one texture object over
// the sheet of the last glyph drawn.
#include "Quarto/QUtility/QUTResFont.h"

#include "QUTFontBlocks.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/convert/font.h"

using qut_font::u16;
using qut_font::u32;

namespace {

// Draws text from a FONT resource whose blocks stay where they are in memory. Initiation walks the
// blocks twice, first to check and count them, then to fill pointer tables for widths, glyphs and
// code maps. Drawing a character maps its code to a glyph, finds the glyph's margin and width,
// binds the sheet that holds it and sends one textured quad. The current sheet and cell position
// are shared state, so the glyph must be loaded before its texture coordinates are worked out.
constexpr std::uint32_t kClamp = 0;
constexpr std::uint32_t kLinear = 1;

// Walks the blocks of a converted FONT resource: false (reported) for a
// block that does not fit the resource, whose size cannot hold its head,
// or for a block count the resource cannot hold.
template <typename Visit>
bool walkFontBlocks(const std::uint8_t* font, std::uint32_t size, Visit visit) {
  if (size < 32) {
    QUTReport("QUTResFont: FONT resource of %u bytes is shorter than its 32-byte header\n", size);
    return false;
  }
  const std::uint32_t count = u32(font + 12);
  std::uint32_t at = 32;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Earlier blocks were checked to fit, so the position never passes the size and this
    // subtraction cannot wrap.
    if (size - at < 8) {
      QUTReport("QUTResFont: font block %u of %u starts at %u, past the resource's %u bytes\n",
                i, count, at, size);
      return false;
    }
    const std::uint32_t blockSize = u32(font + at + 4);
    // The minimum of 8 covers the tag and size fields and makes sure the walk moves on. At
    // position 32 of a 100-byte resource, sizes from 8 to 68 are accepted.
    if (blockSize < 8 || blockSize > size - at) {
      QUTReport("QUTResFont: font block %u at %u has size %u (8-%u)\n", i, at, blockSize,
                size - at);
      return false;
    }
    if (!visit(u32(font + at), font + at, blockSize)) return false;
    at += blockSize;
  }
  return true;
}

}  // namespace

QUTResFont::QUTResFont() = default;

QUTResFont::QUTResFont(void* resource, std::uint32_t size, QKRHeap* heap) {
  // A failed initiation can leave part of the tables behind, so they are dropped and the font
  // starts out empty.
  if (!initiate(resource, size, heap)) {
    freeTables();
    resetState();
  }
}

QUTResFont::~QUTResFont() {
  if (mValid) freeTables();
}

void QUTResFont::freeTables() {
  // The three tables are slices of this one allocation, so a single free covers them. The resource
  // itself is not freed here.
  if (mBlockTable != nullptr) QKRHeap::freeFromAnyHeap(mBlockTable);
  mBlockTable = nullptr;
  mWidths = mGlyphs = mMaps = nullptr;
  mWidthCount = mGlyphCount = mMapCount = 0;
  mInfo = nullptr;
  mResource = nullptr;
  mResourceSize = 0;
  mCurrentSheet = -1;
  mCurrentBlock = -1;
  mSmallestFirstCode = 0xFFFF;
  mLeadByte = nullptr;
  mGlyphX = mGlyphY = 0;
}

bool QUTResFont::initiate(void* resource, std::uint32_t size, QKRHeap* heap) {
  freeTables();
  resetState();
  if (resource == nullptr) return false;
  const std::uint8_t* font = qstl::byteswap::convert_font(static_cast<std::uint8_t*>(resource), size);
  if (font == nullptr) {
    QUTReport("QUTResFont: FONT resource refused\n");
    return false;
  }
  // The resident font comes back as its own host-order copy.
  if (font != resource) size = static_cast<std::uint32_t>(qstl::byteswap::resident_font().size());
  mResource = const_cast<std::uint8_t*>(font);
  mResourceSize = size;
  // Set before the tables are allocated, since the destructor frees them just for a valid font.
  mValid = true;
  if (!countBlocks()) return false;
  // One table holds all block pointers: widths, then glyphs, then maps. With 1, 2 and 3 blocks it
  // has 6 entries, the glyphs start at entry 1 and the maps at entry 3.
  const std::uint32_t tables = std::uint32_t{mWidthCount} + mGlyphCount + mMapCount;
  if (tables != 0) {
    mBlockTable = static_cast<const std::uint8_t**>(
        QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(void*)) * tables, 0, heap));
    if (mBlockTable == nullptr) return false;
    const std::uint8_t** next = mBlockTable;
    if (mWidthCount != 0) mWidths = next, next += mWidthCount;
    if (mGlyphCount != 0) mGlyphs = next, next += mGlyphCount;
    if (mMapCount != 0) mMaps = next;
  }
  return setBlocks();
}

bool QUTResFont::countBlocks() {
  std::uint32_t widths = 0, glyphs = 0, maps = 0;
  const bool ok = walkFontBlocks(mResource, mResourceSize, [&](std::uint32_t tag,
                                                               const std::uint8_t* block,
                                                               std::uint32_t size) {
    // Every block is checked in this first pass, so setBlocks can read the fields without checking
    // them again.
    if (!qut_font::checkBlock("QUTResFont", tag, block, size)) return false;
    switch (tag) {
      case qut_font::kTagInf1: break;
      case qut_font::kTagWid1: ++widths; break;
      case qut_font::kTagGly1: ++glyphs; break;
      case qut_font::kTagMap1: ++maps; break;
      // An unknown block is reported and passed over; it does not refuse the font.
      default: QUTReport("QUTResFont: Unknown data block\n"); break;
    }
    return true;
  });
  if (!ok) return false;
  // The counts are 16-bit fields; a resource with more blocks is refused.
  if (widths > 0xFFFF || glyphs > 0xFFFF || maps > 0xFFFF) {
    QUTReport("QUTResFont: FONT resource has more than 65535 blocks of one kind\n");
    return false;
  }
  mWidthCount = static_cast<std::uint16_t>(widths);
  mGlyphCount = static_cast<std::uint16_t>(glyphs);
  mMapCount = static_cast<std::uint16_t>(maps);
  return true;
}

// The second pass visits the same blocks in the same order, so the indexes stay within the counts
// the tables were sized for.
bool QUTResFont::setBlocks() {
  std::uint32_t widths = 0, glyphs = 0, maps = 0;
  mSmallestFirstCode = 0xFFFF;
  const bool ok = walkFontBlocks(mResource, mResourceSize, [&](std::uint32_t tag,
                                                               const std::uint8_t* block,
                                                               std::uint32_t) {
    switch (tag) {
      case qut_font::kTagInf1:
        mInfo = block;
        // The lead-byte test depends on the font type, the same field that getFontType returns.
        mLeadByte = qut_font::leadByteTest(u16(block + 8));
        break;
      case qut_font::kTagWid1: mWidths[widths++] = block; break;
      case qut_font::kTagGly1: mGlyphs[glyphs++] = block; break;
      case qut_font::kTagMap1:
        // The lowest first code over all maps is kept for mapGlyph, together with the maps
        // themselves.
        if (u16(block + 10) < mSmallestFirstCode) mSmallestFirstCode = u16(block + 10);
        mMaps[maps++] = block;
        break;
      default: QUTReport("Unknown data block\n"); break;
    }
    return true;
  });
  if (!ok) return false;
  // The metrics come from this block, so a font without it is refused.
  if (mInfo == nullptr) {
    QUTReport("QUTResFont: FONT resource has no INF1 block\n");
    return false;
  }
  return true;
}

// This and the other metrics return 0 while no font is loaded, so callers that divide by them must
// test first.
int QUTResFont::getLeading() const { return mInfo != nullptr ? u16(mInfo + 16) : 0; }
int QUTResFont::getAscent() const { return mInfo != nullptr ? u16(mInfo + 10) : 0; }
int QUTResFont::getDescent() const { return mInfo != nullptr ? u16(mInfo + 12) : 0; }
int QUTResFont::getHeight() const { return getAscent() + getDescent(); }
int QUTResFont::getWidth() const { return mInfo != nullptr ? u16(mInfo + 14) : 0; }
int QUTResFont::getFontType() const { return mInfo != nullptr ? u16(mInfo + 8) : 0; }
const void* QUTResFont::getResource() const { return mResource; }

int QUTResFont::getCellWidth() const {
  // The first glyph block speaks for the whole font; without one the nominal font width stands in.
  return mGlyphCount != 0 ? u16(mGlyphs[0] + 12) : getWidth();
}

int QUTResFont::getCellHeight() const {
  return mGlyphCount != 0 ? u16(mGlyphs[0] + 14) : getHeight();
}

bool QUTResFont::isLeadByte(int byte) const {
  return mLeadByte != nullptr && mLeadByte(byte);
}

std::uint16_t QUTResFont::convertShiftJis(int code, int base) {
  return qut_font::shiftJisGlyph(code, base);
}

std::uint16_t QUTResFont::glyphIndex(int code) const {
  // This glyph is passed on as the default for codes the maps do not cover.
  const std::uint16_t defaultGlyph = mInfo != nullptr ? u16(mInfo + 18) : 0;
  return qut_font::mapGlyph(code, getFontType(), defaultGlyph, mSmallestFirstCode, mMaps,
                            mMapCount);
}

void QUTResFont::getGlyphWidth(int code, GlyphWidth* out) const {
  const int glyph = glyphIndex(code);
  *out = {0, static_cast<std::uint8_t>(getWidth())};
  for (std::uint32_t i = 0; i < mWidthCount; ++i) {
    const std::uint8_t* wid = mWidths[i];
    const int first = u16(wid + 8);
    const int last = u16(wid + 10);
    if (glyph < first || glyph > last) continue;
    // Entries are two bytes, margin then width, after a 12-byte head. In a block starting at glyph
    // 32, glyph 40 is found at byte 28.
    const std::uint8_t* entry = wid + 12 + 2 * (glyph - first);
    *out = {entry[0], entry[1]};
    return;
  }
}

void QUTResFont::loadSheet(int glyph, int texMap) {
  for (std::uint32_t i = 0; i < mGlyphCount; ++i) {
    std::uint8_t* gly = const_cast<std::uint8_t*>(mGlyphs[i]);
    const int first = u16(gly + 8);
    const int last = u16(gly + 10);
    if (glyph < first || glyph > last) continue;
    const std::uint32_t perRow = u16(gly + 22);
    // A sheet is a grid of cells. With 8 cells per row and 4 rows, glyph 45 of the block is cell
    // 13 of sheet 1, in column 5 and row 1; cells of 24 by 24 put it at (120, 24).
    const std::uint32_t perSheet = perRow * u16(gly + 24);
    const auto g = static_cast<std::uint32_t>(glyph - first);
    const std::uint32_t cell = g % perSheet;
    mGlyphX = static_cast<std::int32_t>((cell % perRow) * u16(gly + 12));
    mGlyphY = static_cast<std::int32_t>((cell / perRow) * u16(gly + 14));
    const int sheet = static_cast<int>(g / perSheet);
    // Sheet numbers start at 0 in each block, so both numbers must match before the texture object
    // can be kept.
    if (sheet != mCurrentSheet || static_cast<int>(i) != mCurrentBlock) {
      // Sheet images follow the 32-byte head, and the offset is multiplied in 64 bits so that
      // large sheets cannot wrap it.
      void* image = gly + 32 + std::uint64_t{u32(gly + 16)} * static_cast<std::uint32_t>(sheet);
      vesper::vx::init_tex_obj(&mTexObj, image, u16(gly + 26), u16(gly + 28), u16(gly + 20),
                               kClamp, kClamp, false);
      vesper::vx::init_tex_obj_lod(&mTexObj, kLinear, kLinear, 0.0f, 0.0f, 0.0f, false, false,
                                   0);
      mCurrentSheet = sheet;
      mCurrentBlock = static_cast<int>(i);
    }
    // Loaded even when the object is unchanged, because the texture map can differ from the last
    // call.
    vesper::vx::load_tex_obj(&mTexObj, static_cast<std::uint32_t>(texMap));
    return;
  }
}

void QUTResFont::loadGlyph(int code, int texMap, GlyphWidth* widthOut) {
  // The width can be left out by passing null; the sheet is loaded either way.
  if (widthOut != nullptr) getGlyphWidth(code, widthOut);
  loadSheet(glyphIndex(code), texMap);
}

void QUTResFont::setupDrawState(VXColor first, VXColor second) {
  // Transparent black with opaque white is the pair that changes nothing, so it takes the simpler
  // one-colour setup.
  const bool plain = first.r == 0 && first.g == 0 && first.b == 0 && first.a == 0 &&
                     second.r == 255 && second.g == 255 && second.b == 255 && second.a == 255;
  if (plain) {
    setupDrawState();
  } else {
    qut_font::twoColourDrawState(first, second);
  }
}

void QUTResFont::setupDrawState() { qut_font::plainDrawState(false); }

float QUTResFont::drawGlyph(float x, float y, float width, float height, int code,
                            bool applyMargin) {
  GlyphWidth entry{0, 0};
  // Loading comes first, as it fills in the width entry and sets the block and cell position used
  // further down.
  loadGlyph(code, 0, &entry);
  // A font without cells or height draws at scale 0 rather than dividing by 0.
  const int cellWidth = getCellWidth();
  const int fontHeight = getHeight();
  const float scale = cellWidth != 0 ? width / static_cast<float>(cellWidth) : 0.0f;
  // Shifting left by the margin puts the visible part at x. With a cell width of 24 drawn 12 wide,
  // the scale is 0.5, and a margin of 4 moves the quad 2 to the left.
  if (applyMargin && !mFixed) x -= static_cast<float>(entry.mMargin) * scale;
  float advance;
  // A fixed pitch wins over the glyph's own width. Otherwise a width of 16 at scale 0.5 advances
  // 8, or 10 when a margin of 4 is left in.
  if (mFixed) {
    advance = static_cast<float>(mFixedWidth) * scale;
  } else if (applyMargin) {
    advance = static_cast<float>(entry.mWidth) * scale;
  } else {
    advance = static_cast<float>(entry.mMargin + entry.mWidth) * scale;
  }
  const float x2 = x + width;
  const float perPixel = fontHeight != 0 ? height / static_cast<float>(fontHeight) : 0.0f;
  // The given y is the baseline. With ascent 18, descent 6 and a drawn height of 12, the quad runs
  // from y - 9 to y + 3.
  const float y1 = y - perPixel * static_cast<float>(getAscent());
  const float y2 = y + perPixel * static_cast<float>(getDescent());
  std::uint16_t s1 = 0, t1 = 0, s2 = 0, t2 = 0;
  // Before any sheet has been loaded the block is -1, and the coordinates stay 0.
  if (mCurrentBlock >= 0 && mCurrentBlock < mGlyphCount) {
    const std::uint8_t* gly = mGlyphs[mCurrentBlock];
    const std::uint64_t sheetWidth = u16(gly + 26);
    const std::uint64_t sheetHeight = u16(gly + 28);
    const std::uint64_t gx = static_cast<std::uint32_t>(mGlyphX);
    const std::uint64_t gy = static_cast<std::uint32_t>(mGlyphY);
    // Coordinates are fixed point, with 32768 for the full sheet. In a sheet 256 wide, a 24-wide
    // cell at 120 runs from 15360 to 18432; the 64-bit operands leave room for the shift.
    s1 = static_cast<std::uint16_t>((gx << 15) / sheetWidth);
    t1 = static_cast<std::uint16_t>((gy << 15) / sheetHeight);
    s2 = static_cast<std::uint16_t>(((gx + u16(gly + 12)) << 15) / sheetWidth);
    t2 = static_cast<std::uint16_t>(((gy + u16(gly + 14)) << 15) / sheetHeight);
  }
  qut_font::sendQuad(*this, x, y1, x2, y2, s1, t1, s2, t2, false);
  return advance;
}
