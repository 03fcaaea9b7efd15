// The resource font on fixtures from the test font writer and on the
// resident font: code-to-glyph mapping, advances and margins, the quads and
// texture coordinates it writes, the draw states, and refused resources.
#include "Quarto/QUtility/QUTResFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/FontCapture.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/convert/font.h"
#include "support/font_writer.h"
#include "support/resource_builders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::FontWriter;
using test_support::GlyphBlock;
using font_test::Capture;
using font_test::Vertex;
using font_test::lastQuad;

class QUTResFontTest : public kit_test::KitHeapTest {
 protected:
  // The resource on the kit heap, 32-byte aligned like a loaded file.
  std::uint8_t* resource(const Bytes& font) {
    auto* p = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(font.size()), 32, heap_));
    std::memcpy(p, font.data(), font.size());
    size_ = static_cast<std::uint32_t>(font.size());
    return p;
  }
  // The resident font as the program carries it.
  static void* residentWords() {
    return const_cast<std::uint32_t*>(qstl::byteswap::resident_font_words().data());
  }
  std::uint32_t size_ = 0;
};

// A one-byte font: 8 x 8 cells, 4 a row and 2 rows a 32 x 16 sheet, glyphs
// 0-15 on two sheets; codes 0x20-0x2F linear; glyph 1 has margin 2.
Bytes smallFont() {
  FontWriter f;
  f.inf(0, 6, 2, 8, 10, 3);
  f.wid(0, {{0, 8}, {2, 6}, {1, 7}});
  f.map(0, 0x20, 0x2F, 0, {});
  f.gly({.first = 0, .last = 15, .per_row = 4, .rows = 2, .sheet_width = 32, .sheet_height = 16,
         .sheets = 2});
  return f.file();
}

TEST_F(QUTResFontTest, ResidentFontMapsPrintableAsciiAndDrawsGoldenQuads) {
  QUTResFont font(residentWords(), 16736, nullptr);
  ASSERT_TRUE(font.isValid());
  EXPECT_EQ(font.getAscent(), 12);
  EXPECT_EQ(font.getDescent(), 0);
  EXPECT_EQ(font.getHeight(), 12);
  EXPECT_EQ(font.getLeading(), 12);
  EXPECT_EQ(font.getCellWidth(), 12);
  EXPECT_EQ(font.getCellHeight(), 12);
  EXPECT_EQ(font.getFontType(), 0);
  EXPECT_FALSE(font.isLeadByte(0x82));
  for (int code = 0x20; code <= 0x7F; ++code) {
    EXPECT_EQ(font.glyphIndex(code), code - 0x20) << code;
  }
  // Outside the map: the default glyph with the nominal width.
  EXPECT_EQ(font.glyphIndex(0x1F), 0);
  EXPECT_EQ(font.glyphIndex(0x80), 0);
  QUTFont::GlyphWidth w{};
  font.getGlyphWidth(0x80, &w);
  EXPECT_EQ(w.mMargin, 0);
  EXPECT_EQ(w.mWidth, 12);

  Capture dl;
  font.setupDrawState();
  font.setGradient({255, 0, 0, 255}, {0, 0, 255, 128});
  // 'A' is glyph 33: column 33 of row 0, texels (396, 0)-(408, 12) of 512 x 64.
  EXPECT_FLOAT_EQ(font.drawGlyph(10.0f, 20.0f, 24.0f, 24.0f, 'A', true), 24.0f);
  std::vector<Vertex> q = lastQuad(dl.take());
  ASSERT_EQ(q.size(), 4u);
  struct Expected { float x, y; std::uint16_t s, t; std::uint8_t r, a; };
  const Expected expected[] = {
      {10, -4, 25344, 0, 255, 255},    // top-left
      {34, -4, 26112, 0, 255, 255},    // top-right
      {34, 20, 26112, 6144, 0, 128},   // bottom-right
      {10, 20, 25344, 6144, 0, 128},   // bottom-left
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(q[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(q[i].y, expected[i].y);
    EXPECT_EQ(q[i].s, expected[i].s);
    EXPECT_EQ(q[i].t, expected[i].t);
    EXPECT_EQ(q[i].r, expected[i].r);
    EXPECT_EQ(q[i].a, expected[i].a);
  }
  // Every advance of the fixed-pitch face is 12 x scale.
  EXPECT_FLOAT_EQ(font.drawString(0.0f, 0.0f, 6.0f, 6.0f, "Hi, you!", 8, true), 8 * 6.0f);
}

TEST_F(QUTResFontTest, MapKindsAndTheirSearchOrder) {
  FontWriter f;
  f.inf(0, 8, 0, 8, 8, 9);
  f.map(3, 0x100, 0x1FF, 2, {0x120, 4, 0x150, 7});  // sorted pairs
  f.map(0, 0x100, 0x2FF, 0, {});                    // never reached for 0x100-0x1FF
  f.map(2, 0x300, 0x302, 3, {11, 12, 13});          // table, one entry a code
  f.map(1, 0x8800, 0x9FFF, 1, {1000});              // kanji from base 1000
  f.map(1, 0xE000, 0xEAFF, 0, {});                  // kanji from 796
  f.map(7, 0x20, 0x7E, 0, {});                      // an unknown kind keeps the default
  f.gly({.last = 0});
  std::uint8_t* res = resource(f.file());
  QUTResFont font(res, size_, nullptr);
  ASSERT_TRUE(font.isValid());
  struct Row { int code; int glyph; const char* why; };
  const Row rows[] = {
      {0x150, 7, "pair found"},
      {0x120, 4, "first pair"},
      {0x160, 9, "absent from the pairs: default, the later linear block is not tried"},
      {0x250, 0x150, "linear block covers it alone"},
      {0x301, 12, "table entry"},
      {0x889F, 1000 + 0x5E - 94, "the first kanji: trail 0x9F skips one"},
      {0x8940, 1000 + 188 - 94, "next lead byte, trail 0x40"},
      {0x8980, 1000 + 0x3F + 188 - 94, "kanji, trail 0x80 skips one"},
      {0xE040, (796 + (0xE0 - 0x88) * 188 - 94) & 0xFFFF, "kanji from the default base"},
      {0x41, 9, "unknown kind"},
      {0x10, 9, "no block"},
  };
  for (const Row& row : rows) EXPECT_EQ(font.glyphIndex(row.code), row.glyph) << row.why;
  EXPECT_EQ(QUTResFont::convertShiftJis(0x889F), 796);
  EXPECT_EQ(QUTResFont::convertShiftJis(0x8140, 0), (0 - 94 - 7 * 188) & 0xFFFF);
}

TEST_F(QUTResFontTest, ShiftJisFontsReadAsciiAsFullWidthOnlyWithoutOneByteCodes) {
  auto build = [&](bool oneByteBlock) {
    FontWriter f;
    f.inf(2, 8, 0, 8, 8, 1);
    f.map(3, 0x8140, 0x82FF, 3, {0x8149, 20, 0x824F, 21, 0x8260, 22});
    if (oneByteBlock) f.map(0, 0x7E, 0x7E, 0, {});
    f.gly({.last = 0});
    return f.file();
  };
  std::uint8_t* res = resource(build(false));
  QUTResFont wide(res, size_, nullptr);
  ASSERT_TRUE(wide.isValid());
  EXPECT_TRUE(wide.isLeadByte(0x81));
  EXPECT_TRUE(wide.isLeadByte(0xFC));
  EXPECT_FALSE(wide.isLeadByte(0xA0));
  EXPECT_EQ(wide.glyphIndex(0x41), 22);  // 'A' as 0x8260
  EXPECT_EQ(wide.glyphIndex(0x30), 21);  // '0' as 0x824F
  EXPECT_EQ(wide.glyphIndex(0x21), 20);  // '!' as 0x8149
  EXPECT_EQ(wide.glyphIndex(0x7F), 1);   // outside 0x20-0x7E: not substituted
  res = resource(build(true));
  QUTResFont narrow(res, size_, nullptr);
  EXPECT_EQ(narrow.glyphIndex(0x41), 1);  // a block below 0x8000: no substitution
}

TEST_F(QUTResFontTest, MarginsApplyFromTheSecondGlyphUnlessAskedForTheFirst) {
  std::uint8_t* res = resource(smallFont());
  QUTResFont font(res, size_, nullptr);
  ASSERT_TRUE(font.isValid());
  Capture dl;
  font.setupDrawState();
  // Code 0x21 is glyph 1: margin 2, width 6. Unapplied: drawn at the pen,
  // advancing margin + width.
  EXPECT_FLOAT_EQ(font.drawGlyph(100.0f, 50.0f, 8.0f, 8.0f, 0x21, false), 8.0f);
  EXPECT_FLOAT_EQ(lastQuad(dl.take()).at(0).x, 100.0f);
  EXPECT_FLOAT_EQ(font.drawGlyph(100.0f, 50.0f, 16.0f, 8.0f, 0x21, true), 12.0f);
  const std::vector<Vertex> scaled = lastQuad(dl.take());
  ASSERT_EQ(scaled.size(), 4u);
  EXPECT_FLOAT_EQ(scaled[0].x, 96.0f);   // margin x scale 2
  EXPECT_FLOAT_EQ(scaled[1].x, 112.0f);  // the quad spans the whole drawn cell
  // A string: "!!" = (2 + 6) + 6 without the first margin, 6 + 6 with it.
  EXPECT_FLOAT_EQ(font.drawString(0.0f, 0.0f, 8.0f, 8.0f, "!!", 2, false), 14.0f);
  EXPECT_FLOAT_EQ(lastQuad(dl.take()).at(0).x, 8.0f - 2.0f);
  EXPECT_FLOAT_EQ(font.drawString(0.0f, 0.0f, 8.0f, 8.0f, "!!", 2, true), 12.0f);
  EXPECT_FLOAT_EQ(font.drawString(0.0f, 0.0f, 8.0f, 8.0f, "!!", 0, true), 0.0f);
  // Fixed pitch: no margin, every advance the fixed width.
  font.setFixedWidth(true, 10);
  EXPECT_FLOAT_EQ(font.drawGlyph(100.0f, 50.0f, 8.0f, 8.0f, 0x21, true), 10.0f);
  EXPECT_FLOAT_EQ(lastQuad(dl.take()).at(0).x, 100.0f);
  // A glyph beyond every WID1 block: margin 0 and the nominal width.
  QUTFont::GlyphWidth w{};
  font.getGlyphWidth(0x2F, &w);
  EXPECT_EQ(w.mMargin, 0);
  EXPECT_EQ(w.mWidth, 8);
}

TEST_F(QUTResFontTest, SheetsRebindOnlyOnChangeAndUnheldGlyphsKeepTheLastCell) {
  std::uint8_t* res = resource(smallFont());
  QUTResFont font(res, size_, nullptr);
  ASSERT_TRUE(font.isValid());
  Capture dl;
  font.loadSheet(5, 0);  // sheet 0, cell 5: column 1, row 1
  EXPECT_EQ(font.getCurrentSheet(), 0);
  EXPECT_EQ(font.getGlyphX(), 8);
  EXPECT_EQ(font.getGlyphY(), 8);
  const std::uint32_t firstId = font.getTexObj().id;
  font.loadSheet(6, 0);
  EXPECT_EQ(font.getTexObj().id, firstId);  // same sheet: the object is reused
  font.loadSheet(9, 0);  // sheet 1, cell 1
  EXPECT_EQ(font.getCurrentSheet(), 1);
  EXPECT_NE(font.getTexObj().id, firstId);
  EXPECT_EQ(font.getGlyphX(), 8);
  EXPECT_EQ(font.getGlyphY(), 0);
  EXPECT_EQ(static_cast<std::uint8_t*>(font.getTexObj().image)[0], 0x11);  // sheet 1's fill
  font.loadSheet(40, 0);  // in no GLY1 block: nothing changes
  EXPECT_EQ(font.getCurrentSheet(), 1);
  EXPECT_EQ(font.getGlyphX(), 8);
  // The quad is still drawn, with the last cell's coordinates: (8, 0) of 32 x 16.
  font.drawGlyph(0.0f, 0.0f, 8.0f, 8.0f, 0x3F, true);  // beyond the map: default glyph 3
  std::vector<Vertex> q = lastQuad(dl.take());
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].s, (24u << 15) / 32);  // glyph 3: column 3 of sheet 0
  EXPECT_EQ(q[2].t, (8u << 15) / 16);
}

TEST_F(QUTResFontTest, BlackToWhiteIsThePlainStateAndOtherPairsAreNot) {
  std::uint8_t* res = resource(smallFont());
  QUTResFont font(res, size_, nullptr);
  Capture dl;
  dl.take();
  font.setupDrawState();
  const Bytes plain = dl.take();
  font.setupDrawState({0, 0, 0, 0}, {255, 255, 255, 255});
  EXPECT_EQ(dl.take(), plain);
  font.setupDrawState({0, 0, 0, 255}, {255, 255, 255, 255});  // opaque black: two colours
  const Bytes twoColour = dl.take();
  EXPECT_NE(twoColour, plain);
  EXPECT_GT(twoColour.size(), plain.size());
}

TEST_F(QUTResFontTest, UnknownBlocksAreReportedTwiceAndSkipped) {
  FontWriter f;
  f.inf(0, 8, 0, 8, 8, 0);
  const std::uint8_t body[8] = {};
  f.raw("ZZZ1", body);
  f.gly({.last = 0});
  std::uint8_t* res = resource(f.file());
  kit().captureReports();
  QUTResFont font(res, size_, nullptr);
  EXPECT_TRUE(font.isValid());
  EXPECT_EQ(kit().reports(), "QUTResFont: Unknown data block\nUnknown data block\n");
  EXPECT_EQ(font.getResource(), res);
}

TEST_F(QUTResFontTest, MalformedResourcesAreRefusedWithTheLimitTheyBroke) {
  struct Case {
    const char* why;
    Bytes file;
    const char* report;  // the start of the report line
  };
  auto withGly = [](GlyphBlock g) {
    FontWriter f;
    f.inf(0, 8, 0, 8, 8, 0);
    f.gly(g);
    return f.file();
  };
  // Converted in advance, the way the resident font or a reloaded file
  // comes: the font's own checks are all that stand between it and the data.
  auto convertedWith = [](Bytes file, std::size_t at, std::uint32_t value) {
    EXPECT_TRUE(qstl::byteswap::convert_font(std::span<std::uint8_t>(file)).ok());
    test_support::put_host32(file, at, value);
    return file;
  };
  Bytes shortWid = [] {
    FontWriter f;
    f.inf(0, 8, 0, 8, 8, 0);
    f.wid(0, {{0, 8}});
    return f.file();
  }();
  shortWid[32 + 32 + 8 + 3] = 9;  // last glyph 9: ten entries in room for one
  const std::uint8_t shortInf[4] = {};
  const Bytes base = smallFont();
  const std::vector<Case> cases = {
      {"zero cell width", withGly({.cell_width = 0}), "QUTResFont: GLY1 block has a zero dimension"},
      {"zero glyphs a row", withGly({.per_row = 0}), "QUTResFont: GLY1 block has a zero dimension"},
      {"zero sheet height", withGly({.sheet_size = 32, .sheet_height = 0}),
       "QUTResFont: GLY1 block has a zero dimension"},
      {"sheet smaller than its image", withGly({.sheet_size = 16, .sheets = 1}),
       "QUTResFont: GLY1 sheet of 16 bytes cannot hold"},
      {"unknown texture format", withGly({.format = 0x3F}), "QUTResFont: GLY1 sheet of 32 bytes"},
      {"glyphs on sheets the block lacks", withGly({.last = 1, .sheets = 1}),
       "QUTResFont: GLY1 block needs 2 sheets"},
      {"advances past the block", shortWid, "QUTResFont: WID1 block for glyphs 0-9"},
      {"no INF1", FontWriter().gly({}).file(), "QUTResFont: FONT resource has no INF1 block"},
      {"more blocks counted than held", convertedWith(base, 12, 9),
       "QUTResFont: font block 4 of 9"},
      {"a block size past the end", convertedWith(base, 36, 0x10000),
       "QUTResFont: font block 0 at 32 has size 65536"},
      {"a block size below its head", convertedWith(base, 36, 4),
       "QUTResFont: font block 0 at 32 has size 4"},
      // Caught by the conversion before the font looks.
      {"INF1 without its fields", FontWriter().raw("INF1", shortInf).file(),
       "QUTResFont: FONT resource refused"},
      {"raw block size past the end", [&] {
         Bytes file = base;
         file[36 + 1] = 1;  // 65,536 + the real size
         return file;
       }(), "QUTResFont: FONT resource refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::uint8_t* res = resource(c.file);
    kit().captureReports();
    kit().clearReports();
    QUTResFont font(res, size_, nullptr);
    EXPECT_FALSE(font.isValid());
    EXPECT_EQ(kit().reports().rfind(c.report, 0), 0u) << kit().reports();
  }
  QUTResFont none(nullptr, 0, nullptr);
  EXPECT_FALSE(none.isValid());
  EXPECT_FALSE(none.initiate(nullptr, 0, nullptr));
}

TEST_F(QUTResFontTest, TablesComeFromTheGivenHeapAndGoBackWithTheFont) {
  std::uint8_t* res = resource(smallFont());
  const std::uint32_t before = heap_->getTotalFreeSize();
  {
    QUTResFont font(res, size_, heap_);
    ASSERT_TRUE(font.isValid());
    EXPECT_LT(heap_->getTotalFreeSize(), before);
    // Rebuilding frees the old tables first.
    ASSERT_TRUE(font.initiate(res, size_, heap_));
  }
  EXPECT_EQ(heap_->getTotalFreeSize(), before);
}

}  // namespace
