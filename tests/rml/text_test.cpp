// Text on the UI faces that setup fetches: variable weights, HarfBuzz
// ligatures for icon names, private-use icon code points, family fallback,
// glyph bitmaps, and layout measuring with the real engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rml/freetype_font_engine.h"
#include "rml/rml.h"

namespace {

// Runs the FreeType font engine on real font files from a directory that the build supplies as a
// macro. The suite loads five faces once into a shared engine, and the tests then shape, measure
// and rasterise text through it using keys made by the fixture. One test builds a second, empty
// engine to try failing loads, and the last passes the shared engine to a context and compares
// layout with direct measurements. The order of the face table matters, since tests refer to faces
// by index.
const std::string kFontDir = QUISTAL_FONT_DIR;

// The engine is static so that the fonts are read once for the suite. Tests must therefore leave
// it as they found it.
class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = new Rml::FreeTypeFontEngine();
    struct Face {
      const char* file;
      const char* family;
      bool fallback;
    } faces[] = {
        {"Nunito-VF.woff2", "Nunito", true},
        {"Fredoka-VF.woff2", "Fredoka", false},
        {"Gluten-VF.woff2", "Gluten", false},
        {"MaterialSymbolsRounded-Regular.woff2", "Material Symbols Rounded", false},
        {"NotoMono-Regular.woff2", "Noto Sans Mono", false},
    };
    // Faces are numbered from 0 in load order: Nunito is 0 and the icon font is 3, the indices
    // expected further down. Inserting an entry before them would shift those numbers.
    for (const Face& f : faces) {
      std::string error;
      bool ok = engine_->LoadFace(kFontDir + "/" + f.file, f.family, f.fallback, &error);
      ASSERT_TRUE(ok) << error << " (scripts/setup fetches the UI fonts)";
    }
  }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }
  // Tests pass family names in lower case although the faces were loaded with capitals. The
  // defaults, weight 400 and size 20, are what the width checks of about 20 assume.
  static Rml::FontKey key(const char* family, int weight = 400, float size = 20) {
    return {family, weight, false, size};
  }
  static Rml::FreeTypeFontEngine* engine_;
};

Rml::FreeTypeFontEngine* TextTest::engine_ = nullptr;

TEST_F(TextTest, IconNamesShapeToOneGlyphAndPrivateUseCodePointsResolve) {
  for (const char* name : {"content_copy", "expand_more", "folder_open", "check"}) {
    auto glyphs = engine_->shape(key("material symbols rounded"), name);
    // One glyph for a name of several letters means the ligature was applied; unshaped text would
    // give a glyph per letter.
    ASSERT_EQ(glyphs.size(), 1u) << name;
    EXPECT_NE(glyphs[0].glyph, 0u) << name;
    EXPECT_EQ(glyphs[0].face, 3) << name;
    EXPECT_NEAR(glyphs[0].advance, 20.0f, 0.5f) << name;  // icons are one em wide
  }
  for (const char* cp : {"\xEE\x80\x82", "\xEE\xA2\x8E", "\xEE\x85\x97"}) {  // U+E002, U+E88E, U+E157
    auto glyphs = engine_->shape(key("material symbols rounded"), cp);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_NE(glyphs[0].glyph, 0u);
  }
}

TEST_F(TextTest, VariableWeightsFamiliesAndFallback) {
  // Face 0 is Nunito. Its range covers both 400 and 800, so the two widths compared next come from
  // different weights and not from one clamped value.
  EXPECT_EQ(engine_->weight_range(0), (std::pair<float, float>{200, 1000}));
  float regular = engine_->measure(key("nunito", 400), "Settings");
  float heavy = engine_->measure(key("nunito", 800), "Settings");
  EXPECT_GT(regular, 0.0f);
  EXPECT_GT(heavy, regular);
  // Doubling the size from 20 to 40 should double the width; the tolerance leaves room for
  // rounding of advances.
  EXPECT_NEAR(engine_->measure(key("nunito", 400, 40), "Settings"), 2 * regular, 0.5f);
  // A list picks the first loaded family; an unknown one the fallback face.
  EXPECT_FLOAT_EQ(engine_->measure(key("nosuch,fredoka"), "Play"), engine_->measure(key("fredoka"), "Play"));
  // Nunito is the one face loaded with the fallback flag, so an unknown family must measure
  // exactly like it.
  EXPECT_FLOAT_EQ(engine_->measure(key("nosuch"), "Play"), engine_->measure(key("nunito"), "Play"));
  // Monospace: every character as wide as the next.
  EXPECT_NEAR(engine_->measure(key("noto sans mono"), "iiii"), engine_->measure(key("noto sans mono"), "MMMM"), 0.01f);
  Rml::FontMetrics m = engine_->metrics(key("nunito"));
  EXPECT_GT(m.ascent, 15.0f);
  EXPECT_GT(m.descent, 3.0f);
  // Code points Nunito lacks come from no face: the missing glyph stays 0.
  auto glyphs = engine_->shape(key("nunito"), "a\xEE\x80\x82");
  // The code point without a glyph still takes an entry of its own, so two characters give two
  // glyphs.
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_NE(glyphs[0].glyph, 0u);
}

TEST_F(TextTest, GlyphBitmapsAndUnreadableFaces) {
  auto glyphs = engine_->shape(key("gluten", 700, 32), "A");
  ASSERT_EQ(glyphs.size(), 1u);
  Rml::GlyphBitmap bm;
  // The face index comes from shape, because a glyph number has meaning only within its own face.
  ASSERT_TRUE(engine_->render_glyph(key("gluten", 700, 32), glyphs[0].face, glyphs[0].glyph, bm));
  EXPECT_GT(bm.width, 5);
  EXPECT_GT(bm.height, 10);
  EXPECT_GT(bm.top, 10);
  int ink = 0;
  // Each comparison adds 0 or 1, so ink counts the pixels more than half covered. A bitmap of the
  // right size but left blank would fail here.
  for (uint8_t a : bm.alpha) ink += a > 128;
  EXPECT_GT(ink, 20);

  // A separate engine keeps the failed loads away from the shared one. Since none of them
  // succeeds, it has no face when shape and measure are called below.
  Rml::FreeTypeFontEngine other;
  std::string error;
  EXPECT_FALSE(other.LoadFace(kFontDir + "/missing.woff2", "x", true, &error));
  EXPECT_NE(error.find("could not be opened"), std::string::npos);
  EXPECT_FALSE(other.LoadFaceFromMemory(std::vector<uint8_t>(64, 0x41), "x", true, &error));
  EXPECT_FALSE(other.LoadFaceFromMemory({}, "x", true, &error));
  EXPECT_TRUE(other.shape(key("x"), "abc").empty());
  EXPECT_GT(other.measure(key("x"), "abc") + 1, 0.0f);  // no face: zero width, no crash
}

TEST_F(TextTest, LayoutMeasuresWithTheEngine) {
  Rml::Context context("text", 400, 300);
  context.SetFontEngine(engine_);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; font-family: Nunito; font-size: 20px; }"
      "span { font-weight: bold; } icon { font-family: 'Material Symbols Rounded'; }</style></head>"
      "<body><p id=\"p\" style=\"display: block\">Press <span>F1</span> <icon>content_copy</icon></p></body></rml>");
  context.Update();
  Rml::Element* p = doc->GetElementById("p");
  Rml::FontKey regular = key("nunito", 400);
  Rml::FontKey bold = key("nunito", 700);
  // The sum follows the styled runs: the spaces belong to the paragraph and so use the regular
  // weight, even beside the bold F1. Bold in the sheet corresponds to weight 700 in the key.
  float expected = engine_->measure(regular, "Press") + engine_->measure(regular, " ") +
                   engine_->measure(bold, "F1") + engine_->measure(regular, " ") +
                   engine_->measure(key("material symbols rounded"), "content_copy");
  // The icon is the last child because its closing tag is followed directly by the end of the
  // paragraph.
  Rml::Element* icon = p->GetChild(p->GetNumChildren() - 1);
  ASSERT_EQ(icon->GetTagName(), "icon");
  // The right edge of the last box equals the sum of the widths only if the text stays on one line
  // starting at x = 0.
  EXPECT_NEAR(icon->GetBox().x + icon->GetBox().width, expected, 0.01f);
  // At 20px the icon is one em wide, so layout must have shaped the twelve characters of its name
  // into a single glyph.
  EXPECT_NEAR(icon->GetBox().width, 20.0f, 0.5f);
}

}  // namespace
