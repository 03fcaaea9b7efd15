// The cache font: sheets moved to ARAM and paged back into a cache of
// sheet-sized pages, with eviction by paging mode, locks, and glyph lookup.
#include "Quarto/QUtility/QUTCacheFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/FontCapture.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/harness/KitHarness.h"
#include "support/resource_builders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::BeWriter;

// 8 x 8 cells, 4 per row and 2 rows: 8 glyphs a sheet; sheet k's image is
// 256 bytes of the value k + 1.
constexpr std::uint32_t kSheet = 256;

Bytes block(const char* tag, BeWriter body) {
  Bytes bytes = body.data();
  BeWriter b;
  b.text(tag).u32(static_cast<std::uint32_t>(bytes.size() + 8)).bytes(bytes);
  return b.data();
}

struct FontSpec {
  std::uint16_t type = 0;
  std::uint16_t glyphs = 48;  // six sheets
  std::vector<Bytes> maps;
  bool unknownBlock = false;
};

Bytes makeFont(const FontSpec& spec) {
  std::vector<Bytes> blocks;
  blocks.push_back(block("INF1", BeWriter().u16(spec.type).u16(8).u16(0).u16(8).u16(8).u16(0).zeros(12)));
  blocks.push_back(block("WID1", BeWriter().u16(0).u16(1).u8(0).u8(8).u8(0).u8(8).zeros(4)));
  for (const Bytes& m : spec.maps) blocks.push_back(m);
  if (spec.maps.empty()) {
    blocks.push_back(block("MAP1", BeWriter().u16(0).u16(0x20).u16(0x20 + spec.glyphs - 1).u16(0).zeros(8)));
  }
  BeWriter gly;
  gly.u16(0).u16(spec.glyphs - 1).u16(8).u16(8).u32(kSheet).u16(0).u16(4).u16(2).u16(32).u16(16).u16(0);
  for (int sheet = 0; sheet < (spec.glyphs + 7) / 8; ++sheet) {
    for (std::uint32_t i = 0; i < kSheet; ++i) gly.u8(static_cast<std::uint8_t>(sheet + 1));
  }
  blocks.push_back(block("GLY1", gly));
  if (spec.unknownBlock) blocks.push_back(block("ZZZ1", BeWriter().zeros(8)));
  std::size_t total = 32;
  for (const Bytes& b : blocks) total += b.size();
  BeWriter file;
  file.text("FONTbfn1").u32(static_cast<std::uint32_t>(total)).u32(static_cast<std::uint32_t>(blocks.size())).zeros(16);
  for (const Bytes& b : blocks) file.bytes(b);
  return file.data();
}

class QUTCacheFontTest : public kit_test::KitHeapTest {
 protected:
  void SetUp() override {
    KitHeapTest::SetUp();
    ASSERT_NE(QKRAram::create(0x100000, 0x100000, 8, 7, 6), nullptr);
  }
  // The resource on the kit heap, 32-byte aligned like a loaded file; its
  // size goes to size_.
  std::uint8_t* resource(const Bytes& font) {
    auto* p = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(font.size()), 32, heap_));
    std::memcpy(p, font.data(), font.size());
    size_ = static_cast<std::uint32_t>(font.size());
    return p;
  }
  std::uint32_t pages(std::uint32_t n) { return n * (kSheet + sizeof(QUTCacheFont::GlyphPage)); }
  // The sheet number held by the page a code was bound to.
  int boundSheet(QUTCacheFont& font, int code) {
    font.loadSheet(font.glyphIndex(code), 0);
    return font.getBoundPage() != nullptr ? font.getBoundPage()->getImage()[0] - 1 : -1;
  }
  std::uint32_t size_ = 0;
};

TEST_F(QUTCacheFontTest, ACacheBelowOnePageFailsAndOnePageEvictsOnEverySheetChange) {
  std::uint8_t* tooSmallResource = resource(makeFont({}));
  QUTCacheFont tooSmall(tooSmallResource, size_, pages(1) - 1, heap_);
  EXPECT_FALSE(tooSmall.isValid());
  std::uint8_t* fontResource = resource(makeFont({}));
  QUTCacheFont font(fontResource, size_, pages(1), heap_);
  ASSERT_TRUE(font.isValid());
  EXPECT_EQ(font.getPageCount(), 1u);
  EXPECT_EQ(boundSheet(font, 0x20), 0);
  EXPECT_EQ(boundSheet(font, 0x21), 0);  // same sheet: no transfer
  EXPECT_EQ(font.getEvictions(), 0u);
  EXPECT_EQ(boundSheet(font, 0x20 + 9), 1);
  EXPECT_EQ(font.getGlyphX(), 8);  // glyph 1 of its sheet: column 1
  EXPECT_EQ(font.getGlyphY(), 0);
  EXPECT_EQ(boundSheet(font, 0x20 + 8 * 5 + 7), 5);
  EXPECT_EQ(font.getGlyphY(), 8);
  EXPECT_EQ(font.getEvictions(), 2u);
}

TEST_F(QUTCacheFontTest, PagingModesChooseWhichPageIsEvicted) {
  for (std::uint32_t mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    std::uint8_t* fontResource = resource(makeFont({}));
  QUTCacheFont font(fontResource, size_, pages(2), heap_);
    ASSERT_TRUE(font.isValid());
    font.mPagingMode = mode;
    boundSheet(font, 0x20);       // sheet 0
    boundSheet(font, 0x20 + 8);   // sheet 1
    boundSheet(font, 0x20 + 1);   // sheet 0 again
    boundSheet(font, 0x20 + 16);  // sheet 2 needs a page
    // Mode 1 evicts the page used longest ago (sheet 1), mode 0 the page
    // loaded longest ago (sheet 0).
    EXPECT_EQ(font.getUsedHead()->getImage()[0] - 1, 2);
    EXPECT_EQ(font.getUsedHead()->mNext->getImage()[0] - 1, mode == 1 ? 0 : 1);
  }
}

TEST_F(QUTCacheFontTest, LockedPagesStayAndAFullyLockedCacheBindsNothing) {
  std::uint8_t* fontResource = resource(makeFont({}));
  QUTCacheFont font(fontResource, size_, pages(2), heap_);
  ASSERT_TRUE(font.isValid());
  const char text[] = {0x20, 0x20 + 8, 0};
  EXPECT_TRUE(font.preloadString(text, true));
  EXPECT_EQ(font.getFreeHead(), nullptr);
  const char other[] = {0x20 + 16, 0};
  EXPECT_FALSE(font.preloadString(other, false));
  QUTCacheFont::GlyphPage* before = font.getBoundPage();
  font.loadSheet(font.glyphIndex(0x20 + 16), 0);
  EXPECT_EQ(font.getBoundPage(), before);  // nothing bound
  EXPECT_EQ(boundSheet(font, 0x20 + 9), 1);  // a locked page still serves its own sheet
}

TEST_F(QUTCacheFontTest, CodesMapThroughTheFirstCoveringBlock) {
  FontSpec spec;
  spec.type = 2;
  // Kind 3 pairs for 0x8260-0x8262, then a linear block that also covers
  // 0x8261 but is never asked.
  spec.maps.push_back(block("MAP1", BeWriter().u16(3).u16(0x8260).u16(0x8262).u16(2)
                                        .u16(0x8260).u16(5).u16(0x8262).u16(7)));
  spec.maps.push_back(block("MAP1", BeWriter().u16(0).u16(0x8200).u16(0x82FF).u16(0).zeros(8)));
  spec.unknownBlock = true;
  kit().captureReports();
  std::uint8_t* fontResource = resource(makeFont(spec));
  QUTCacheFont font(fontResource, size_, pages(2), heap_);
  ASSERT_TRUE(font.isValid());
  EXPECT_EQ(kit().reports(), "QUTCacheFont: Unknown data block\nUnknown data block\n");
  EXPECT_EQ(font.glyphIndex(0x8260), 5);
  EXPECT_EQ(font.glyphIndex(0x8261), 0);     // missing pair: the default glyph
  EXPECT_EQ(font.glyphIndex('A'), 5);        // full-width form of 'A' is 0x8260
  EXPECT_EQ(font.glyphIndex(0x8210), 0x10);  // the second block
  EXPECT_TRUE(font.isLeadByte(0x82));
  EXPECT_FALSE(font.isLeadByte('A'));
}

TEST_F(QUTCacheFontTest, RefusedResourcesBuildNothing) {
  Bytes cut = makeFont({});
  cut.resize(100);  // the glyph sheets would run past the resource
  std::uint8_t* fontResource = resource(cut);
  QUTCacheFont font(fontResource, size_, pages(2), heap_);
  EXPECT_FALSE(font.isValid());
  QUTCacheFont none(nullptr, 0, pages(2), heap_);
  EXPECT_FALSE(none.isValid());
}

TEST_F(QUTCacheFontTest, DrawsWhatTheResourceFontDrawsFromItsPages) {
  const Bytes file = makeFont({});
  std::uint8_t* cacheResource = resource(file);
  QUTCacheFont cached(cacheResource, size_, pages(2), heap_);
  std::uint8_t* plainResource = resource(file);
  QUTResFont plain(plainResource, size_, heap_);
  ASSERT_TRUE(cached.isValid());
  ASSERT_TRUE(plain.isValid());
  EXPECT_EQ(cached.getCellWidth(), plain.getCellWidth());
  EXPECT_EQ(cached.getHeight(), plain.getHeight());
  font_test::Capture dl;
  // Glyph 1 (margin 0, width 8) and glyph 13 (sheet 1, beyond WID1).
  for (int code : {0x21, 0x20 + 13}) {
    SCOPED_TRACE(code);
    for (bool applyMargin : {false, true}) {
      const float cachedAdvance = cached.drawGlyph(5.0f, 30.0f, 16.0f, 16.0f, code, applyMargin);
      const auto cachedQuad = font_test::lastQuad(dl.take());
      EXPECT_FLOAT_EQ(cachedAdvance, plain.drawGlyph(5.0f, 30.0f, 16.0f, 16.0f, code, applyMargin));
      const auto plainQuad = font_test::lastQuad(dl.take());
      ASSERT_EQ(cachedQuad.size(), 4u);
      ASSERT_EQ(plainQuad.size(), 4u);
      for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(cachedQuad[i].x, plainQuad[i].x);
        EXPECT_FLOAT_EQ(cachedQuad[i].y, plainQuad[i].y);
        EXPECT_EQ(cachedQuad[i].s, plainQuad[i].s);
        EXPECT_EQ(cachedQuad[i].t, plainQuad[i].t);
      }
    }
  }
  // The page's texture is the sheet brought back from ARAM.
  EXPECT_EQ(static_cast<std::uint8_t*>(cached.getBoundPage()->mTexture.image)[0], 2);
  EXPECT_EQ(cached.getBoundPage()->mTexture.width, 32u);
}

}  // namespace
