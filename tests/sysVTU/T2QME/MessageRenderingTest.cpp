// The message renderer: colours from the colour table, scale tags,
// alignment from the measured lines, vertical centring, pages a box height
// apart, ruby over its base characters, button icons, and the limits that
// stop the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DFakeFont.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "sysVTU/T2QME/MessageFixture.h"

namespace {

using namespace message_test;
using T2QME::TRenderingProcessor;

// The fake font with a chosen width (advance, cell and glyph width alike)
// that records both gradient colours of every glyph.
class Font : public q2d_test::FakeFont {
 public:
  explicit Font(int width = 16) : mWidthPx(width) {}
  int getWidth() const override { return mWidthPx; }
  int getCellWidth() const override { return mWidthPx; }
  void getGlyphWidth(int, GlyphWidth* out) const override {
    *out = GlyphWidth{0, static_cast<std::uint8_t>(mWidthPx)};
  }
  float drawGlyph(float x, float y, float w, float h, int code, bool margin) override {
    mBottoms.push_back(mColors[2]);
    FakeFont::drawGlyph(x, y, w, h, code, margin);
    return w;
  }
  int mWidthPx;
  std::vector<VXColor> mBottoms;
};

std::uint32_t rgba(VXColor c) { return q2d_test::rgba(c); }

class MessageRendering : public MessageTest {
 protected:
  void TearDown() override {
    renderer_.reset();
    TRenderingProcessor::setRubySwitch(nullptr);
    MessageTest::TearDown();
  }
  // A renderer over the fixture's messages with `font` and the whole
  // message `id` drawn.
  TRenderingProcessor& render(std::uint32_t id, std::uint32_t sub, Font& font, float boxW = 100,
                              float boxH = 100, std::uint32_t flags = 0x110) {
    if (!renderer_) renderer_ = std::make_unique<TRenderingProcessor>(reference_.get());
    renderer_->mFont = &font;
    renderer_->mRubyFont = &font;
    renderer_->mBoxWidth = boxW;
    renderer_->mBoxHeight = boxH;
    renderer_->mLayoutFlags = flags;
    T2QME::renderMessageById(renderer_.get(), id, sub);
    return *renderer_;
  }
  std::unique_ptr<TRenderingProcessor> renderer_;
};

TEST_F(MessageRendering, ColourIndexTakesTwoEntriesAndZeroTheDefaults) {
  load({"a" + tag(255, 0, "\x03") + "b" + tag(255, 0, std::string(1, '\0')) + "c" + tag(1, 0, "\x02\x05") + "d"},
       {{1, 0}}, 0,
       {{0, 0, 0, 1}, {10, 10, 10, 255}, {20, 20, 20, 255}, {30, 30, 30, 255}, {40, 40, 40, 255}, {50, 50, 50, 255}});
  Font font;
  render(1, 0, font);
  ASSERT_EQ(font.mGlyphs.size(), 4u);
  const std::uint32_t white = 0xFFFFFFFF;
  const std::uint32_t expectTop[] = {white, 0x1E1E1EFF, white, 0x141414FF};
  const std::uint32_t expectBottom[] = {white, 0x282828FF, white, 0x323232FF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rgba(font.mColorsAtGlyph[i]), expectTop[i]) << i;
    EXPECT_EQ(rgba(font.mBottoms[i]), expectBottom[i]) << i;
  }
}

TEST_F(MessageRendering, ScaleTagsHoldUntilTheNextMessage) {
  load({tag(255, 1, std::string("\x00\x96", 2)) + "ab" + tag(3, 7, std::string("\x00\x32", 2)) + "c", "d"},
       {{2, 0}, {2, 1}});
  Font font(24);
  render(2, 0, font);
  ASSERT_EQ(font.mGlyphs.size(), 3u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].w, 36.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].w, 36.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].x, 36.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[2].w, 12.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].h, 24.0f);  // 16 x 1.5
  font.mGlyphs.clear();
  render(2, 1, font);
  ASSERT_EQ(font.mGlyphs.size(), 1u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].w, 24.0f);
}

TEST_F(MessageRendering, AlignmentUsesEachMeasuredLine) {
  load({std::string(10, 'a') + "\n" + std::string(5, 'b')}, {{3, 0}});
  struct Row {
    std::uint32_t flags;
    float first, second;
  } rows[] = {{0x110, 0, 0}, {0x120, 100, 150}, {0x140, 200, 300},
              {0x130, 0, 0}};  // none of the three: from the line's start
  for (const Row& r : rows) {
    Font font(20);
    TRenderingProcessor& p = render(3, 0, font, 400, 200, r.flags);
    ASSERT_EQ(font.mGlyphs.size(), 15u);
    EXPECT_FLOAT_EQ(font.mGlyphs[0].x, r.first) << r.flags;
    EXPECT_FLOAT_EQ(font.mGlyphs[10].x, r.second) << r.flags;
    EXPECT_FLOAT_EQ(p.mLineWidths[0], 200.0f);
    // The line feed is processed but not drawn.
    EXPECT_EQ(p.mElementsProcessed, 16);
    EXPECT_EQ(p.mElementsDrawn, 15);
  }
}

TEST_F(MessageRendering, VerticalCentringAndPagesOneBoxHeightApart) {
  load({"a\nb\nc", "a" + pageBreak() + "\nb\nc"}, {{4, 0}, {4, 1}});
  Font font;  // height 16, ascent 12, descent 4
  render(4, 0, font, 400, 200, 0x210);
  ASSERT_EQ(font.mGlyphs.size(), 3u);
  // (200 - 3 x 42) / 2 + (42 - 16) / 2 + 12
  EXPECT_FLOAT_EQ(font.mGlyphs[0].y, 37.0f + 13.0f + 12.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].y, 62.0f + 42.0f);
  font.mGlyphs.clear();
  TRenderingProcessor& p = render(4, 1, font, 400, 200, 0x110);
  ASSERT_EQ(font.mGlyphs.size(), 3u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].y, 12.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].y, 200.0f + 12.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[2].y, 200.0f + 12.0f + 42.0f);
  EXPECT_EQ(p.mPageRanges[0][0], 0);
  EXPECT_EQ(p.mPageRanges[0][1], 0);
  EXPECT_EQ(p.mPageRanges[1][0], 1);
  EXPECT_EQ(p.mPageRanges[1][1], 2);
  // Bottom binding places the last line of each page on the box bottom.
  font.mGlyphs.clear();
  render(4, 1, font, 400, 200, 0x410);
  ASSERT_EQ(font.mGlyphs.size(), 3u);
  EXPECT_FLOAT_EQ(font.mGlyphs[0].y, 200.0f - 4.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[2].y, 400.0f - 4.0f);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].y, 400.0f - 4.0f - 42.0f);
}

TEST_F(MessageRendering, RubyCentresOverItsBaseWithEqualGaps) {
  load({"x" + tag(255, 2, "\x02PQ") + "ab" + "y"}, {{5, 0}});
  Font font;
  render(5, 0, font, 400, 200);
  // x, a, b, P, Q (drawn after the last base character), y.
  ASSERT_EQ(font.mGlyphs.size(), 6u);
  const float base = 16.0f;  // a starts after x
  const float w = 8.0f, gap = (32.0f - 2 * w) / 3;
  EXPECT_EQ(font.mGlyphs[3].code, 'P');
  EXPECT_FLOAT_EQ(font.mGlyphs[3].x, base + gap);
  EXPECT_FLOAT_EQ(font.mGlyphs[4].x, base + 2 * gap + w);
  EXPECT_FLOAT_EQ(font.mGlyphs[3].w, w);
  EXPECT_FLOAT_EQ(font.mGlyphs[3].y, 12.0f - 12.0f);
  EXPECT_EQ(renderer_->mElementsDrawn, 6);
  // With the ruby switch off the tag does nothing at all.
  TRenderingProcessor::setRubySwitch([] { return false; });
  font.mGlyphs.clear();
  render(5, 0, font, 400, 200);
  EXPECT_EQ(font.mGlyphs.size(), 4u);
}

TEST_F(MessageRendering, AnalyzerWalksCharactersWithoutDrawing) {
  struct Counter : T2QME::Analyzer {
    using Analyzer::Analyzer;
    void onCharacter(std::uint32_t code) override { text += static_cast<char>(code); }
    std::string text;
  };
  load({"ab" + tag(0, 0, "\x05") + tag(255, 1, std::string("\x00\x96", 2)) + "c\nd"}, {{9, 12}});
  Counter counter(reference_.get());
  EXPECT_TRUE(T2QME::analyzeByText(&counter, "0009_12"));
  EXPECT_EQ(counter.text, "abc\nd");
  EXPECT_FALSE(T2QME::analyzeByText(&counter, "0009_13"));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MessageRendering, LimitsAndBadTagsStopTheGame) {
  std::string pages;
  for (int i = 0; i < 10; ++i) pages += "p" + pageBreak() + "\n";
  const std::vector<std::string> texts = {
      std::string(64, '\n'),                        // a 65th line
      pages,                                        // an 11th page
      tag(255, 2, "\x01" + std::string(32, 'r')) + "a",  // ruby over 32 bytes
      tag(0, 0, "\x01\x02") + "a",                  // an icon tag of size 2
      tag(0, 1, "\x01") + "a",                      // an icon tag with id 1
  };
  std::vector<std::pair<int, int>> ids;
  for (std::size_t i = 0; i < texts.size(); ++i) ids.emplace_back(6, static_cast<int>(i));
  load(texts, ids);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    panics_.messages().clear();
    Font font;
    render(6, static_cast<int>(i), font);
    ASSERT_FALSE(panics_.messages().empty()) << i;
    EXPECT_EQ(panics_.messages()[0], "T2Assert") << i;
    EXPECT_LT(renderer_->mLineIndex, TRenderingProcessor::kMaxLines);
    EXPECT_LT(renderer_->mPageIndex, TRenderingProcessor::kMaxPages);
  }
  // Only a text box gives the renderer its box.
  panics_.messages().clear();
  Q2DPane pane(0, Q2DBox{0, 0, 50, 60});
  renderer_->setupFromTextBox(&pane);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\messageRendering");
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_FLOAT_EQ(renderer_->mBoxWidth, 100.0f);
  // A text box before the font: the header's own stop.
  panics_.messages().clear();
  TRenderingProcessor fontless(nullptr);
  Q2DTextBox box(0, Q2DBox{0, 0, 50, 60}, nullptr, "", 1, 0, 1);
  fontless.setupFromTextBox(&box);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "include\\T2QME/messageRendering");
}

TEST_F(MessageRendering, TextBoxGivesBoxColoursSpacingScaleAndBinding) {
  Font font(24);
  TRenderingProcessor renderer(nullptr);
  renderer.mFont = &font;
  Q2DTextBox box(0, Q2DBox{10, 20, 410, 220}, nullptr, "", 1, 0, 1);
  box.setBlackWhiteColors(0x11223344, 0x55667788);
  box.setAlpha(51);
  renderer.setupFromTextBox(&box);
  EXPECT_FLOAT_EQ(renderer.mBoxWidth, 400.0f);
  EXPECT_FLOAT_EQ(renderer.mBoxHeight, 200.0f);
  EXPECT_EQ(rgba(renderer.mTintDark), 0x11223344u);
  EXPECT_EQ(rgba(renderer.mTintLight), 0x55667788u);
  EXPECT_EQ(rgba(renderer.mFontTint[1]), 0x55667788u);
  EXPECT_FLOAT_EQ(renderer.mAlphaFactor, 0.2f);
  // Horizontal binding 0 centres; vertical binding 1 is the bottom.
  EXPECT_EQ(renderer.mLayoutFlags & 0x770, 0x420u);
}

TEST_F(MessageRendering, IconsOfTheManagerAsQuadsOfThirtyTwoTimesTheScale) {
  kit().insertDisc(discFiles());
  T2QME::Mgr* mgr = T2QME::Mgr::create(QKRHeap::getCurrentHeap());
  ASSERT_EQ(panics_.only(), "");
  // A renderer that records its icon quads.
  struct Icon {
    const QUTTexture* texture;
    float x, y, w, h;
    std::uint32_t top, bottom, tintLight;
  };
  struct Recording : TRenderingProcessor {
    using TRenderingProcessor::TRenderingProcessor;
    void drawIcon(const QUTTexture* t, float x, float y, float w, float h) override {
      icons.push_back({t, x, y, w, h, rgba(mIconTopColour), rgba(mIconBottomColour), rgba(mTintLight)});
    }
    std::vector<Icon> icons;
  };
  load({"a" + tag(0, 0, std::string(1, '\0')) + tag(255, 1, std::string("\x00\x96", 2)) + tag(0, 0, "\x09") + "b"}, {{8, 0}});
  Font font;
  Recording r(reference_.get());
  r.mFont = &font;
  T2QME::renderMessageById(&r, 8, 0);
  ASSERT_EQ(r.icons.size(), 2u);
  EXPECT_EQ(r.icons[0].texture, mgr->getIcon(0, 0));
  EXPECT_FLOAT_EQ(r.icons[0].x, 16.0f);
  EXPECT_FLOAT_EQ(r.icons[0].w, 32.0f);
  EXPECT_EQ(r.icons[0].top, 0xFFFFFFFFu);
  EXPECT_EQ(r.icons[0].bottom, 0xCDCDCDFFu);
  EXPECT_EQ(r.icons[0].tintLight, 0xFFFFFFFFu);
  EXPECT_EQ(r.icons[1].texture, mgr->getIcon(0, 9));
  EXPECT_FLOAT_EQ(r.icons[1].x, 48.0f);
  EXPECT_FLOAT_EQ(r.icons[1].w, 48.0f);
  EXPECT_FLOAT_EQ(r.icons[1].h, 48.0f);
  EXPECT_EQ(r.icons[1].top, 0xE1E1E1FFu);
  EXPECT_EQ(r.icons[1].bottom, 0x888888FFu);
  // The pen moved past both icons; the tints came back.
  ASSERT_EQ(font.mGlyphs.size(), 2u);
  EXPECT_FLOAT_EQ(font.mGlyphs[1].x, 96.0f);
  EXPECT_EQ(rgba(r.mTintLight), 0xFFFFFFFFu);
  // An index past the row stops the game.
  load({tag(0, 0, "\x0B") + "c"}, {{8, 1}});
  Recording past(reference_.get());
  past.mFont = &font;
  T2QME::renderMessageById(&past, 8, 1);
  EXPECT_FALSE(panics_.messages().empty());
  EXPECT_TRUE(past.icons.empty());

  // The quad itself: one draw in vertex format 0, blended by source alpha;
  // the 8-bit texture coordinates span the icon.
  q2d_test::DecodedVX vx;
  TRenderingProcessor plain(reference_.get());
  plain.mFont = &font;
  ASSERT_TRUE(vx.run([&] { plain.drawIcon(mgr->getIcon(0, 1), 10, 40, 32, 32); }));
  ASSERT_EQ(vx.draws().size(), 1u);
  EXPECT_EQ(vx.draws()[0].vertex_count, 4u);
  EXPECT_EQ(vx.state().num_tev_stages, 1);
  plain.mTintLight = VXColor{0, 0, 0, 255};
  ASSERT_TRUE(vx.run([&] { plain.drawIcon(mgr->getIcon(0, 1), 10, 40, 32, 32); }));
  EXPECT_EQ(vx.state().num_tev_stages, 2);
  QKRDelete(mgr);
}

}  // namespace
