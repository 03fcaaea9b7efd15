// The paint stage and the CPU reference rasterizer: backgrounds, borders,
// opacity, z-order, overflow clipping and text ink, probed pixel by pixel.
// The rendered fixture is saved as a PNG in the test's working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "rml/rml.h"
#include "support/artifacts.h"

namespace {

const std::string kFontDir = QUISTAL_FONT_DIR;

void expect_colour(const Rml::Image& img, int x, int y, Rml::Colour want, int tolerance = 2) {
  Rml::Colour got = img.pixel(x, y);
  EXPECT_NEAR(got.red, want.red, tolerance) << x << "," << y;
  EXPECT_NEAR(got.green, want.green, tolerance) << x << "," << y;
  EXPECT_NEAR(got.blue, want.blue, tolerance) << x << "," << y;
  EXPECT_NEAR(got.alpha, want.alpha, tolerance) << x << "," << y;
}

TEST(RmlPaint, BoxesBordersOpacityOrderAndClipping) {
  Rml::Context context("paint", 200, 120);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>"
      "body { display: block; background-color: #102030; }"
      "#box { display: block; position: absolute; left: 10px; top: 10px; width: 40px; height: 30px;"
      "  background-color: #ff0000; border: 2px #00ff00; }"
      "#half { display: block; position: absolute; left: 60px; top: 10px; width: 20px; height: 20px;"
      "  background-color: #ffffff; opacity: 0.5; }"
      "#under { position: absolute; left: 100px; top: 10px; width: 30px; height: 30px; background: #0000ff;"
      "  z-index: 2; }"
      "#over { position: absolute; left: 110px; top: 20px; width: 30px; height: 30px; background: #ffff00;"
      "  z-index: 1; }"
      "#clip { position: absolute; left: 10px; top: 60px; width: 50px; height: 20px; overflow: hidden; }"
      "#wide { display: block; width: 100px; height: 40px; background: #ff00ff; }"
      "</style></head><body><div id=\"box\"/><div id=\"half\"/><div id=\"under\"/><div id=\"over\"/>"
      "<div id=\"clip\"><div id=\"wide\"/></div></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  Rml::Image img = Rml::rasterize(list, 200, 120);
  const Rml::Colour bg{0x10, 0x20, 0x30, 255};
  expect_colour(img, 0, 0, bg);
  expect_colour(img, 10, 10, {0, 255, 0, 255});    // border corner
  expect_colour(img, 11, 30, {0, 255, 0, 255});    // left border
  expect_colour(img, 12, 12, {255, 0, 0, 255});    // background inside the border
  expect_colour(img, 51, 41, {255, 0, 0, 255});    // last background pixel
  expect_colour(img, 53, 43, {0, 255, 0, 255});    // bottom-right border
  expect_colour(img, 54, 44, bg);                  // outside the border box
  expect_colour(img, 70, 20, {0x88, 0x90, 0x98, 255});  // half white over the body
  expect_colour(img, 115, 25, {0, 0, 255, 255});   // higher z-index drawn later
  expect_colour(img, 135, 45, {255, 255, 0, 255});
  expect_colour(img, 59, 70, {255, 0, 255, 255});  // inside the clip
  expect_colour(img, 61, 70, bg);                  // clipped away
  doc->Hide();
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_TRUE(list.commands.empty());
}

TEST(RmlPaint, TextInkLandsInsideItsBox) {
  Rml::FreeTypeFontEngine fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadFace(kFontDir + "/Nunito-VF.woff2", "Nunito", true, &error)) << error;
  ASSERT_TRUE(fonts.LoadFace(kFontDir + "/MaterialSymbolsRounded-Regular.woff2", "Material Symbols Rounded", false,
                             &error))
      << error;
  Rml::Context context("text", 240, 60);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; background: #000; color: #fff; font-family: Nunito;"
      " font-size: 24px; } icon { font-family: 'Material Symbols Rounded'; }</style></head>"
      "<body><p id=\"p\" style=\"display: block\">Disc <b style=\"font-weight: 800\">ready</b> "
      "<icon>check_circle</icon></p></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, &fonts, list);
  ASSERT_FALSE(list.textures.empty());
  Rml::Image img = Rml::rasterize(list, 240, 60);
  const Rml::LayoutBox& p = doc->GetElementById("p")->GetBox();
  int inside = 0, outside = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      bool ink = img.pixel(x, y).red > 128;
      bool in_box = x >= p.x && x < p.x + 200 && y >= p.y && y < p.y + p.height;
      (in_box ? inside : outside) += ink;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(Rml::write_png(img, test_support::artifact_path("rml_paint_text.png").string()));
  EXPECT_FALSE(Rml::write_png(img, "/nonexistent-folder/x.png"));
}

// Glyphs share atlas pages of 512 pixels a side; one too big for such a
// page gets a page of 1024 and draws as the small ones do.
TEST(RmlPaint, SmallAndHugeGlyphsInkTheirBoxes) {
  Rml::FreeTypeFontEngine fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadFace(kFontDir + "/Nunito-VF.woff2", "Nunito", true, &error)) << error;
  Rml::Context context("sizes", 1000, 1000);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; background: #000; color: #fff; font-family: Nunito; }"
      "p { display: block; position: absolute; left: 0; margin: 0; }"
      "#small { top: 0; font-size: 24px; } #huge { top: 40px; font-size: 800px; line-height: 900px; }"
      "</style></head><body><p id=\"small\">Ready</p><p id=\"huge\">H</p></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, &fonts, list);
  std::vector<int> sides;
  for (const Rml::Texture& t : list.textures) sides.push_back(t.width);
  EXPECT_EQ(sides, (std::vector<int>{512, 1024}));
  Rml::Image img = Rml::rasterize(list, 1000, 1000);
  int small_ink = 0, huge_ink = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (img.pixel(x, y).red > 128) (y < 40 ? small_ink : huge_ink) += 1;
    }
  }
  EXPECT_GT(small_ink, 100);
  // The H's two stems and bar, each hundreds of pixels long.
  EXPECT_GT(huge_ink, 50000);
}

}  // namespace

namespace {

TEST(RmlPaint, RoundedBoxesGradientsAndTransforms) {
  Rml::Context context("shapes", 300, 100);
  context.SetDensityIndependentPixelRatio(2.0f);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>"
      "body { display: block; } div { display: block; position: absolute; top: 0; width: 40px; height: 40px; }"
      "#round { left: 0; background-color: #ff0000; border-radius: 20px; }"
      "#ring { left: 50px; border: 4px #0000ff; border-radius: 10px; background-color: #ffffff; }"
      "#linear { left: 100px; decorator: linear-gradient(90deg, #000000, #ffffff); }"
      "#conic { left: 150px; decorator: conic-gradient(#8CE04A 0deg, #8CE04A 90deg, rgba(255,255,255,16%) 90deg); }"
      "#moved { left: 200px; background-color: #00ff00; transform: translateX(10dp) scale(0.5); }"
      "</style></head><body><div id=\"round\"/><div id=\"ring\"/><div id=\"linear\"/><div id=\"conic\"/>"
      "<div id=\"moved\"/></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  Rml::Image img = Rml::rasterize(list, 300, 100);
  EXPECT_EQ(img.pixel(1, 1).alpha, 0);                              // outside the circle
  EXPECT_EQ(img.pixel(20, 20), (Rml::Colour{255, 0, 0, 255}));      // inside it
  EXPECT_EQ(img.pixel(20, 1), (Rml::Colour{255, 0, 0, 255}));       // top edge middle
  EXPECT_EQ(img.pixel(70, 1), (Rml::Colour{0, 0, 255, 255}));       // border of the ring
  EXPECT_EQ(img.pixel(70, 20), (Rml::Colour{255, 255, 255, 255}));  // inside the ring
  EXPECT_EQ(img.pixel(50, 0).alpha, 0);                             // rounded corner
  EXPECT_LT(img.pixel(101, 20).red, 16);                            // gradient: dark left
  EXPECT_GT(img.pixel(138, 20).red, 239);                           // light right
  EXPECT_NEAR(img.pixel(120, 20).red, 128, 8);
  EXPECT_EQ(img.pixel(180, 5), (Rml::Colour{0x8C, 0xE0, 0x4A, 255}));  // first quarter of the conic
  EXPECT_EQ(img.pixel(155, 35).alpha, 41);                             // the rest: 16% white
  // Scaled to half about its centre, then moved 20 px (10dp).
  EXPECT_EQ(img.pixel(205, 20).alpha, 0);
  EXPECT_EQ(img.pixel(231, 11), (Rml::Colour{0, 255, 0, 255}));
  EXPECT_EQ(img.pixel(249, 29), (Rml::Colour{0, 255, 0, 255}));
  EXPECT_EQ(img.pixel(251, 20).alpha, 0);
  EXPECT_TRUE(Rml::write_png(img, test_support::artifact_path("rml_paint_shapes.png").string()));
}

}  // namespace

namespace {

TEST(RmlPaint, ImagesAndBoxShadows) {
  Rml::Context context("images", 120, 60);
  context.SetImageLoader([](const std::string& src) -> std::optional<Rml::Context::ImagePixels> {
    if (src == "res/img/pad.png") {
      // 4 x 2: left half red, right half blue.
      Rml::Context::ImagePixels p{4, 2, {}};
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
          uint8_t px[4] = {static_cast<uint8_t>(x < 2 ? 255 : 0), 0, static_cast<uint8_t>(x < 2 ? 0 : 255), 255};
          p.rgba.insert(p.rgba.end(), px, px + 4);
        }
      }
      return p;
    }
    if (src == "short.png") return Rml::Context::ImagePixels{4, 4, std::vector<uint8_t>(8, 255)};  // too few bytes
    return std::nullopt;
  });
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "img { position: absolute; left: 0; top: 0; height: 20px; }"
      "#bad { left: 60px; width: 10px; height: 10px; }"
      "#shadowed { display: block; position: absolute; left: 70px; top: 10px; width: 20px; height: 20px;"
      " background-color: #ffffff; box-shadow: 5px 5px 0 0 #000000; }"
      "</style></head><body><img id=\"pad\" src=\"res/img/pad.png\"/><img id=\"bad\" src=\"short.png\"/>"
      "<div id=\"shadowed\"/></body></rml>");
  doc->Show();
  context.Update();
  // Natural aspect from the pixels: 20 px high, 40 px wide.
  EXPECT_FLOAT_EQ(doc->GetElementById("pad")->GetBox().width, 40.0f);
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  Rml::Image img = Rml::rasterize(list, 120, 60);
  EXPECT_EQ(img.pixel(5, 10), (Rml::Colour{255, 0, 0, 255}));
  EXPECT_EQ(img.pixel(35, 10), (Rml::Colour{0, 0, 255, 255}));
  EXPECT_EQ(img.pixel(65, 5).alpha, 0);                               // refused image: nothing drawn
  EXPECT_EQ(img.pixel(80, 20), (Rml::Colour{255, 255, 255, 255}));    // the box
  EXPECT_EQ(img.pixel(92, 32), (Rml::Colour{0, 0, 0, 255}));          // its shadow below right
  EXPECT_EQ(img.pixel(72, 32).alpha, 0);                              // not below left
}

}  // namespace

namespace {

// Inner shadows darken the inside edges the offset points away from, stay
// inside the padding box (not over the border nor outside), fade with the
// blur, and leave the centre as it was.
TEST(RmlPaint, InsetShadowsStayInsideThePaddingBox) {
  Rml::Context context("inset", 120, 60);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#hard { position: absolute; left: 10px; top: 10px; width: 30px; height: 30px; background-color: #ffffff;"
      "  border: 2px #00ff00; box-shadow: inset 4px 4px 0 0 #000000; }"
      "#soft { position: absolute; left: 60px; top: 10px; width: 40px; height: 40px; background-color: #ffffff;"
      "  border-radius: 8px; box-shadow: inset 0 0 8px 2px #ff0000, 3px 3px 0 0 #0000ff; }"
      "</style></head><body><div id=\"hard\"/><div id=\"soft\"/></body></rml>");
  doc->Show();
  context.Update();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 120, 60);
  struct Probe {
    int x, y;
    Rml::Colour want;
  } probes[] = {
      {14, 25, {0, 0, 0, 255}},        // #hard: the left inner edge, in shadow
      {25, 14, {0, 0, 0, 255}},        // the top inner edge
      {25, 25, {255, 255, 255, 255}},  // its centre
      {40, 25, {255, 255, 255, 255}},  // the right inner edge: offset points away from it
      {11, 25, {0, 255, 0, 255}},      // the border stays
      {80, 30, {255, 255, 255, 255}},  // #soft's centre
  };
  for (const Probe& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
  // The soft shadow falls off from the edge inwards and stays red.
  const Rml::Colour edge = img.pixel(61, 30), inner = img.pixel(68, 30);
  EXPECT_LT(edge.green, inner.green);
  EXPECT_EQ(edge.red, 255);
  EXPECT_EQ(img.pixel(102, 30), (Rml::Colour{0, 0, 255, 255}));  // the outer shadow still drawn
}

// Opacity on an element with children fades the group as a whole: where
// its children overlap the lower one does not show through; a nested group
// multiplies; a childless element still fades its own colours.
TEST(RmlPaint, OpacityOfAGroupAppliesToItsLayer) {
  Rml::Context context("group", 100, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { position: absolute; }"
      "#group { left: 0; top: 0; width: 60px; height: 30px; opacity: 0.5; }"
      "#a { left: 0; top: 0; width: 30px; height: 20px; background-color: #ff0000; }"
      "#b { left: 10px; top: 5px; width: 30px; height: 20px; background-color: #0000ff; opacity: 0.5; }"
      "#inner { left: 40px; top: 0; width: 20px; height: 20px; opacity: 0.5; }"
      "#c { left: 0; top: 0; width: 20px; height: 20px; background-color: #00ff00; }"
      "</style></head><body><div id=\"group\"><div id=\"a\"/><div id=\"b\"/>"
      "<div id=\"inner\"><div id=\"c\"/></div></div></body></rml>");
  doc->Show();
  context.Update();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 100, 40);
  EXPECT_EQ(img.pixel(5, 5), (Rml::Colour{255, 0, 0, 128}));      // red alone, half
  EXPECT_EQ(img.pixel(35, 15).alpha, 64);                         // the half blue alone, halved again
  const Rml::Colour both = img.pixel(20, 10);                     // blue at half over red, then halved
  EXPECT_EQ(both.alpha, 128);
  EXPECT_NEAR(both.red, 128, 1);
  EXPECT_NEAR(both.blue, 128, 1);
  EXPECT_EQ(img.pixel(50, 10), (Rml::Colour{0, 255, 0, 64}));     // nested group: a quarter
  // An end with no start is ignored; a start never ended ends with the list.
  Rml::DrawList loose = list;
  Rml::DrawCommand end;
  end.kind = Rml::DrawCommand::Kind::end_layer;
  end.opacity = 0;
  loose.commands.insert(loose.commands.begin(), end);
  Rml::DrawCommand begin;
  begin.kind = Rml::DrawCommand::Kind::begin_layer;
  loose.commands.push_back(begin);
  EXPECT_EQ(Rml::rasterize(loose, 100, 40).rgba, img.rgba);
}

// `filter` blurs and fades the element's own group: the blur spreads past
// its box but never touches what lies behind, so the layer stays an overlay.
TEST(RmlPaint, FilterBlursAndFadesTheElementsOwnLayer) {
  Rml::Context context("filter", 100, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { position: absolute; top: 10px; width: 20px; height: 20px; }"
      "#under { left: 0; top: 0; width: 100px; height: 40px; background-color: #00ff00; }"
      "#soft { left: 10px; background-color: #ff0000; filter: blur(6px); }"
      "#faded { left: 50px; background-color: #0000ff; filter: opacity(50%) bogus sepia(-1) hue-rotate(2px); }"
      "</style></head><body><div id=\"under\"/><div id=\"soft\"/><div id=\"faded\"/></body></rml>");
  doc->Show();
  context.Update();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_FALSE(list.has_backdrop());
  const Rml::Image img = Rml::rasterize(list, 100, 40);
  EXPECT_GT(img.pixel(8, 20).red, 40);         // spread past the box's left edge
  EXPECT_GT(img.pixel(8, 20).green, 40);       // over the green behind, not blurring it away
  EXPECT_LT(img.pixel(12, 20).red, 250);       // the box's own edge softened
  EXPECT_EQ(img.pixel(40, 20), (Rml::Colour{0, 255, 0, 255}));  // far from it: untouched
  const Rml::Colour faded = img.pixel(60, 20);  // blue at half over green
  EXPECT_NEAR(faded.blue, 128, 1);
  EXPECT_NEAR(faded.green, 128, 1);
}

// The colour functions of `filter` map the element's layer through their
// matrices, one after another in the order written; alpha stays, and a
// function with an amount it refuses is left out.
TEST(RmlPaint, ColourFiltersMapTheElementsLayer) {
  struct Case {
    const char* filter;
    Rml::Colour want;  // of #c86432 under the filter
  };
  const Case cases[] = {
      {"brightness(50%)", {100, 50, 25, 255}},
      {"contrast(2)", {255, 72, 0, 255}},
      {"grayscale(1)", {118, 118, 118, 255}},
      {"grayscale(300%)", {118, 118, 118, 255}},  // stops at 100%
      {"sepia()", {165, 147, 114, 255}},
      {"saturate(0)", {118, 118, 118, 255}},
      {"invert(1)", {55, 155, 205, 255}},
      {"hue-rotate(180deg)", {35, 135, 185, 255}},
      {"hue-rotate(0)", {200, 100, 50, 255}},
      {"brightness(0.5) contrast(0.5)", {114, 89, 76, 255}},
      {"contrast(0.5) brightness(0.5)", {82, 57, 44, 255}},
      {"brightness(-1) contrast(1s) invert(2px)", {200, 100, 50, 255}},  // all refused
  };
  std::string rml =
      "<rml><head><style>body { display: block; } div { position: absolute; top: 0; width: 10px; height: 10px;"
      " background-color: #c86432; }</style></head><body>";
  for (size_t i = 0; i < std::size(cases); ++i) {
    rml += "<div style=\"left: " + std::to_string(i * 10) + "px; filter: " + cases[i].filter + ";\"/>";
  }
  rml += "<div style=\"left: 0; top: 20px; background-color: rgba(200, 100, 50, 50%); filter: invert(1);\"/></body></rml>";
  Rml::Context context("colour", 160, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(rml);
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_FALSE(list.has_backdrop());
  const Rml::Image img = Rml::rasterize(list, 160, 40);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Rml::Colour got = img.pixel(static_cast<int>(i * 10) + 5, 5);
    const Rml::Colour want = cases[i].want;
    EXPECT_NEAR(got.red, want.red, 1) << cases[i].filter;
    EXPECT_NEAR(got.green, want.green, 1) << cases[i].filter;
    EXPECT_NEAR(got.blue, want.blue, 1) << cases[i].filter;
    EXPECT_EQ(got.alpha, want.alpha) << cases[i].filter;
  }
  const Rml::Colour half = img.pixel(5, 25);  // straight colour inverted, alpha kept
  EXPECT_NEAR(half.red, 55, 1);
  EXPECT_NEAR(half.green, 155, 1);
  EXPECT_NEAR(half.blue, 205, 1);
  EXPECT_NEAR(half.alpha, 128, 1);
}

// `drop-shadow()` puts the element's silhouette, moved and in its colour,
// under the element's layer; with a blur it spreads. A shadow with one
// length or a spread is left out.
TEST(RmlPaint, DropShadowsGoUnderTheElementsLayer) {
  Rml::Context context("shadow", 120, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { position: absolute; top: 10px; width: 10px; height: 10px;"
      " background-color: #ff0000; }"
      "#hard { left: 10px; filter: drop-shadow(5px 5px rgba(0, 0, 255, 50%)); }"
      "#soft { left: 50px; filter: drop-shadow(4px 0 6px #000000); }"
      "#bad { left: 90px; filter: drop-shadow(5px) drop-shadow(5px 5px 0 2px #000000); }"
      "</style></head><body><div id=\"hard\"/><div id=\"soft\"/><div id=\"bad\"/></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_FALSE(list.has_backdrop());
  const Rml::Image img = Rml::rasterize(list, 120, 40);
  EXPECT_EQ(img.pixel(15, 15), (Rml::Colour{255, 0, 0, 255}));  // the element over its shadow
  EXPECT_EQ(img.pixel(22, 22), (Rml::Colour{0, 0, 255, 128}));   // the shadow alone
  EXPECT_EQ(img.pixel(8, 8).alpha, 0);                            // nothing before the element
  EXPECT_GT(img.pixel(63, 15).alpha, 20);                         // the blurred shadow spreads past it
  EXPECT_LT(img.pixel(63, 15).alpha, 255);
  EXPECT_EQ(img.pixel(55, 15), (Rml::Colour{255, 0, 0, 255}));
  EXPECT_EQ(img.pixel(102, 22).alpha, 0);                         // no shadow for #bad
  EXPECT_EQ(img.pixel(95, 15), (Rml::Colour{255, 0, 0, 255}));
}

// A clipping box with rounded corners clips its children to its rounded
// padding box; its own border is drawn as before, and a square box still
// clips by its rectangle alone.
TEST(RmlPaint, RoundedClippingBoxesMaskTheirChildren) {
  Rml::Context context("mask", 100, 50);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#round { position: absolute; left: 0; top: 0; width: 40px; height: 40px; overflow: hidden;"
      "  border-radius: 16px; border: 2px #00ff00; }"
      "#square { position: absolute; left: 50px; top: 0; width: 40px; height: 40px; overflow: hidden; }"
      ".fill { display: block; width: 60px; height: 60px; background-color: #ff0000; }"
      "</style></head><body><div id=\"round\"><div class=\"fill\"/></div>"
      "<div id=\"square\"><div class=\"fill\"/></div></body></rml>");
  doc->Show();
  context.Update();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_FALSE(list.has_backdrop());
  const Rml::Image img = Rml::rasterize(list, 100, 50);
  EXPECT_EQ(img.pixel(20, 20), (Rml::Colour{255, 0, 0, 255}));  // inside
  EXPECT_EQ(img.pixel(3, 3).alpha, 0);                           // the rounded corner
  EXPECT_EQ(img.pixel(20, 0), (Rml::Colour{0, 255, 0, 255}));    // the border
  EXPECT_EQ(img.pixel(51, 1), (Rml::Colour{255, 0, 0, 255}));    // the square box's corner
  EXPECT_EQ(img.pixel(95, 20).alpha, 0);                         // past its right edge
}

TEST(RmlPaint, BackdropBlurSoftensWhatLiesBehindAndEndsTheOverlay) {
  Rml::Context context("glass", 100, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#black { position: absolute; left: 0; top: 0; width: 50px; height: 40px; background-color: #000000; }"
      "#white { position: absolute; left: 50px; top: 0; width: 50px; height: 40px; background-color: #ffffff; }"
      "#glass { position: absolute; left: 20px; top: 0; width: 60px; height: 40px; z-index: 1; }"
      "#glass.on { backdrop-filter: blur(6px); }"
      "</style></head><body><div id=\"black\"/><div id=\"white\"/><div id=\"glass\"/></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_FALSE(list.has_backdrop());  // without the effect the layer stays an overlay
  Rml::Image sharp = Rml::rasterize(list, 100, 40);
  EXPECT_EQ(sharp.pixel(49, 20).red, 0);
  EXPECT_EQ(sharp.pixel(50, 20).red, 255);
  doc->GetElementById("glass")->SetClass("on", true);
  Rml::build_draw_list(context, nullptr, list);
  EXPECT_TRUE(list.has_backdrop());
  Rml::Image soft = Rml::rasterize(list, 100, 40);
  EXPECT_GT(soft.pixel(49, 20).red, 60);     // the edge is softened inside the glass
  EXPECT_LT(soft.pixel(50, 20).red, 195);
  EXPECT_EQ(soft.pixel(10, 20).red, 0);      // outside the glass nothing moves
  EXPECT_EQ(soft.pixel(90, 20).red, 255);
  EXPECT_LT(soft.pixel(40, 20).red, soft.pixel(45, 20).red);  // a ramp, not a step
}

}  // namespace

// On a rounded box an inner shadow keeps inside the curved padding box (the
// border ring and what lies outside the corner stay as they were), and its
// inner edge is the padding box's curve shrunk by the spread.
TEST(RmlPaint, InsetShadowsFollowRoundedCorners) {
  Rml::Context context("round-inset", 60, 60);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#box { position: absolute; left: 10px; top: 10px; width: 40px; height: 40px; background-color: #ffffff;"
      "  border: 2px #00ff00; border-radius: 16px; box-shadow: inset 0 0 0 6px #000000; }"
      "</style></head><body><div id=\"box\"/></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 60, 60);
  // The padding box is 12..52 with corner radius 14 about (26, 26); the
  // shadow's inner edge is 18..46 with radius 8 about the same centre.
  struct Probe {
    int x, y;
    Rml::Colour want;
  } probes[] = {
      {12, 12, {0, 0, 0, 0}},          // outside the corner altogether
      {15, 15, {0, 255, 0, 255}},      // the border ring's curve, not shadowed over
      {48, 48, {0, 255, 0, 255}},      // the same at the bottom-right
      {17, 17, {0, 0, 0, 255}},        // inside the padding curve: shadow
      {19, 19, {0, 0, 0, 255}},        // beyond the inner curve, inside its square corner
      {22, 22, {255, 255, 255, 255}},  // inside the inner curve
      {30, 14, {0, 0, 0, 255}},        // a straight edge
      {30, 30, {255, 255, 255, 255}},  // the centre
  };
  for (const Probe& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
}

// A clipping box clips only the descendants whose containing block chain
// runs through it: a fixed child leaves a positioned rounded clip's mask
// while an absolute sibling stays in it, also when drawn after the fixed
// one; an absolute child of a clipping box that is not positioned leaves
// the clip and its mask but keeps the opacity of a group it lies in. Hit
// testing follows the same clips.
TEST(RmlPaint, ClipsApplyToTheirContainingBlockChainOnly) {
  Rml::Context context("escape", 120, 50);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#round { position: absolute; left: 0; top: 0; width: 40px; height: 40px; overflow: hidden;"
      "  border-radius: 16px; }"
      "#in { position: absolute; left: 0; top: 0; width: 60px; height: 20px; background-color: #00ff00; }"
      "#out { position: fixed; left: 0; top: 20px; width: 60px; height: 20px; background-color: #ff0000;"
      "  z-index: 1; }"
      "#late { position: absolute; left: 0; top: 30px; width: 60px; height: 10px; background-color: #ffff00;"
      "  z-index: 2; }"
      "#frame { position: absolute; left: 60px; top: 0; width: 60px; height: 50px; }"
      "#clipper { display: block; width: 40px; height: 40px; overflow: hidden; border-radius: 16px; }"
      "#half { display: block; opacity: 0.5; }"
      "#abs { position: absolute; left: 0; top: 0; width: 60px; height: 40px; background-color: #0000ff; }"
      "</style></head><body>"
      "<div id=\"round\"><div id=\"in\"/><div id=\"out\"/><div id=\"late\"/></div>"
      "<div id=\"frame\"><div id=\"clipper\"><div id=\"half\"><div id=\"abs\"/></div></div></div>"
      "</body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 120, 50);
  const Rml::Colour none{0, 0, 0, 0}, green{0, 255, 0, 255}, red{255, 0, 0, 255}, yellow{255, 255, 0, 255},
      half_blue{0, 0, 255, 128};
  struct Probe {
    int x, y;
    Rml::Colour want;
  } probes[] = {
      {2, 2, none},        // the absolute child: masked at the corner
      {20, 10, green},     //   drawn inside
      {45, 10, none},      //   cut at the clip's edge
      {2, 37, red},        // the fixed child: drawn in the corner
      {45, 25, red},       //   and past the clip's edge
      {20, 35, yellow},    // the later absolute child: over the fixed one inside
      {45, 35, red},       //   still cut at the edge
      {1, 39, red},        //   and masked at the corner
      {61, 1, half_blue},  // the absolute grandchild of the unpositioned clip: in its corner
      {110, 20, half_blue},  //   past its edge, faded by the group around it
  };
  for (const Probe& p : probes) expect_colour(img, p.x, p.y, p.want, 1);
  // Hit testing clips as painting does.
  const struct {
    float x, y;
    const char* id;
  } hits[] = {{45, 10, ""}, {45, 25, "out"}, {20, 35, "late"}, {110, 20, "abs"}};
  for (const auto& h : hits) {
    const Rml::Element* e = context.GetElementAtPoint(h.x, h.y);
    ASSERT_NE(e, nullptr) << h.x << "," << h.y;
    EXPECT_EQ(e->GetId(), h.id) << h.x << "," << h.y;
  }
}

// A conic gradient is worked out at each pixel: hard stops stay sharp on
// both sides of their ray (checked against the angle of every pixel centre),
// a smooth one follows the angle, and a transform turns it with its box.
TEST(RmlPaint, ConicGradientsAreExactAtEveryPixel) {
  Rml::Context context("conic", 240, 64);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "div { position: absolute; top: 0; width: 64px; height: 64px; }"
      "#hard { left: 0; decorator: conic-gradient(from 30deg, #ff0000 0deg, #ff0000 90deg, #0000ff 90deg,"
      "  #0000ff 180deg, #00ff00 180deg); }"
      "#smooth { left: 80px; decorator: conic-gradient(#000000, #ffffff); }"
      "#turned { left: 160px; opacity: 0.5; transform: rotate(90deg);"
      "  decorator: conic-gradient(#ff0000 0deg, #ff0000 50%, #0000ff 50%); }"
      "</style></head><body><div id=\"hard\"/><div id=\"smooth\"/><div id=\"turned\"/></body></rml>");
  ASSERT_NE(doc, nullptr);
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 240, 64);
  // Degrees clockwise from straight up of a pixel centre about (cx, 32),
  // less the start angle, in 0..360.
  const auto angle = [](int x, int y, float cx, float start) {
    const double a = std::atan2(x + 0.5 - cx, -(y + 0.5 - 32.0)) * 180.0 / 3.14159265358979 - start;
    return std::fmod(a + 720.0, 360.0);
  };
  int sharp = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double a = angle(x, y, 32, 30);
      if (std::fabs(a - 90) < 1e-3 || std::fabs(a - 180) < 1e-3 || a < 1e-3 || a > 360 - 1e-3) continue;
      const Rml::Colour want = a < 90 ? Rml::Colour{255, 0, 0, 255}
                               : a < 180 ? Rml::Colour{0, 0, 255, 255}
                                         : Rml::Colour{0, 255, 0, 255};
      ASSERT_EQ(img.pixel(x, y), want) << x << "," << y;
      ++sharp;
    }
    const int x = 80 + y;  // along the diagonal of the smooth one
    EXPECT_NEAR(img.pixel(x, y).red, angle(x, y, 112, 0) / 360.0 * 255.0, 1.0) << x << "," << y;
  }
  EXPECT_EQ(sharp, 64 * 64);
  // The red half (right of the centre) turned a quarter down, at half opacity.
  EXPECT_EQ(img.pixel(192, 60), (Rml::Colour{255, 0, 0, 128}));
  EXPECT_EQ(img.pixel(192, 4), (Rml::Colour{0, 0, 255, 128}));
  EXPECT_EQ(img.pixel(166, 31), (Rml::Colour{0, 0, 255, 128}));
  EXPECT_EQ(img.pixel(166, 32), (Rml::Colour{255, 0, 0, 128}));
}

// Linear and radial gradients are worked out at each pixel: every pixel of
// each box is held to the colour its centre has on the gradient line (or
// ellipse), so hard stops stay sharp and a radial one is a true ellipse.
TEST(RmlPaint, LinearAndRadialGradientsAreExactAtEveryPixel) {
  enum class Kind { linear, radial };
  struct Stop {
    double at;
    Rml::Colour colour;
  };
  struct Case {
    const char* decorator;
    int width, height;
    Kind kind;
    double angle;  // of a linear one: degrees clockwise from straight up
    std::vector<Stop> stops;
  };
  const Rml::Colour red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255},
      white{255, 255, 255, 255}, clear_blue{0, 0, 255, 64};
  const Case cases[] = {
      {"linear-gradient(90deg, #ff0000 0%, #ff0000 25%, #0000ff 25%, #0000ff 60%, #00ff00 60%)", 64, 32,
       Kind::linear, 90, {{0, red}, {0.25, red}, {0.25, blue}, {0.6, blue}, {0.6, green}}},
      {"linear-gradient(to bottom, #ff0000 30%, #0000ff 30%)", 48, 40, Kind::linear, 180,
       {{0.3, red}, {0.3, blue}}},
      {"linear-gradient(to left, #ff0000 40%, rgba(0, 0, 255, 25%) 40%)", 50, 20, Kind::linear, 270,
       {{0.4, red}, {0.4, clear_blue}}},
      {"linear-gradient(30deg, #ff0000 50%, #0000ff 50%, #0000ff 80%, #00ff00 80%)", 64, 40, Kind::linear, 30,
       {{0.5, red}, {0.5, blue}, {0.8, blue}, {0.8, green}}},
      {"linear-gradient(200deg, #000000, #ffffff)", 60, 36, Kind::linear, 200, {{0, black}, {1, white}}},
      {"radial-gradient(#ff0000 30%, #0000ff 30%, #0000ff 70%, #00ff00 70%)", 64, 40, Kind::radial, 0,
       {{0.3, red}, {0.3, blue}, {0.7, blue}, {0.7, green}}},
      {"radial-gradient(#000000, #ffffff)", 48, 30, Kind::radial, 0, {{0, black}, {1, white}}},
      {"vertical-gradient(#ff0000 #0000ff)", 30, 50, Kind::linear, 180, {{0, red}, {1, blue}}},
      {"horizontal-gradient(#000000 #ffffff)", 50, 30, Kind::linear, 90, {{0, black}, {1, white}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decorator);
    Rml::Context context("gradient", c.width, c.height);
    Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
        "<rml><head><style>body { display: block; } div { position: absolute; top: 0; left: 0; width: " +
        std::to_string(c.width) + "px; height: " + std::to_string(c.height) + "px; decorator: " + c.decorator +
        "; }</style></head><body><div/></body></rml>");
    ASSERT_NE(doc, nullptr);
    doc->Show();
    Rml::DrawList list;
    Rml::build_draw_list(context, nullptr, list);
    const Rml::Image img = Rml::rasterize(list, c.width, c.height);
    const double w = c.width, h = c.height, rad = c.angle * 3.14159265358979 / 180.0;
    const double line = std::fabs(w * std::sin(rad)) + std::fabs(h * std::cos(rad));
    int checked = 0, bad = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const double dx = x + 0.5 - w / 2, dy = y + 0.5 - h / 2;
        const double t = c.kind == Kind::linear ? (dx * std::sin(rad) - dy * std::cos(rad)) / line + 0.5
                                                : std::hypot(dx / (w / 2), dy / (h / 2)) / std::sqrt(2.0);
        // A centre on a hard stop may fall either side.
        if (std::any_of(c.stops.begin(), c.stops.end(), [&](const Stop& s) { return std::fabs(t - s.at) < 1e-4; }))
          continue;
        Rml::Colour want = t < c.stops.front().at ? c.stops.front().colour : c.stops.back().colour;
        for (size_t k = 1; k < c.stops.size(); ++k) {
          const Stop &a = c.stops[k - 1], &b = c.stops[k];
          if (t < a.at || t > b.at || b.at == a.at) continue;
          const double f = (t - a.at) / (b.at - a.at);
          const auto mix = [&](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * f)); };
          want = {mix(a.colour.red, b.colour.red), mix(a.colour.green, b.colour.green),
                  mix(a.colour.blue, b.colour.blue), mix(a.colour.alpha, b.colour.alpha)};
          break;
        }
        const Rml::Colour got = img.pixel(x, y);
        const bool near = std::abs(got.red - want.red) <= 1 && std::abs(got.green - want.green) <= 1 &&
                          std::abs(got.blue - want.blue) <= 1 && std::abs(got.alpha - want.alpha) <= 1;
        if (!near && ++bad <= 3) ADD_FAILURE() << x << "," << y << " t " << t;
        ++checked;
      }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(checked, c.width * c.height * 9 / 10);
  }
}

// A rounded border draws each side in its own colour and width (a stripe
// on one side alone, as a toast has); a decorator lies over the background
// colour, under the border, and inside the rounded corners; the two-colour
// vertical and horizontal gradients draw.
TEST(RmlPaint, RoundedBordersPerSideAndDecoratorsOverTheBackground) {
  Rml::Context context("sides", 200, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "div { position: absolute; top: 0; width: 34px; height: 34px; }"
      "#stripe { left: 0; border-radius: 10px; border-left-width: 4px; border-left-color: #ff0000;"
      "  background-color: #ffffff; }"
      "#sides { left: 50px; border-radius: 10px; border-width: 3px; border-color: #00ff00 #0000ff #ffff00 #ff0000;"
      "  background-color: #ffffff; }"
      "#sky { left: 100px; background-color: #000000; decorator: vertical-gradient(#ff0000 #0000ff); }"
      "#pill { left: 150px; border-radius: 12px; border: 2px #ffffff; background-color: #000000;"
      "  decorator: horizontal-gradient(#00ff00 #00ff00); }"
      "</style></head><body><div id=\"stripe\"/><div id=\"sides\"/><div id=\"sky\"/><div id=\"pill\"/>"
      "</body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 200, 40);
  const Rml::Colour none{0, 0, 0, 0}, white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255},
      blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  struct Probe {
    int x, y;
    Rml::Colour want;
  } probes[] = {
      {1, 19, red},       // the stripe down the left side
      {20, 1, white},     // no border at the top
      {1, 1, none},       // outside the corner
      {36, 19, white},    // the right edge without a border
      {70, 1, green},     // top
      {88, 20, blue},     // right
      {70, 38, yellow},   // bottom
      {51, 20, red},      // left
      {70, 20, white},    // inside
      {150, 1, none},     // the rounded gradient's corner
      {170, 20, green},   // its middle, over the black background
      {170, 0, white},    // its border over it
  };
  for (const Probe& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
  const Rml::Colour top = img.pixel(120, 1), bottom = img.pixel(120, 32);
  EXPECT_GT(top.red, 200);
  EXPECT_LT(top.blue, 40);
  EXPECT_GT(bottom.blue, 200);
  EXPECT_EQ(top.alpha, 255);
}

// A percentage radius is of the width across and of the height down: 50%
// of a wide box is an ellipse, not a pill; radii that together pass a side
// shrink in proportion.
TEST(RmlPaint, PercentageRadiiAreElliptical) {
  Rml::Context context("oval", 140, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "div { position: absolute; top: 0; height: 40px; background-color: #ffffff; }"
      "#oval { left: 0; width: 80px; border-radius: 50%; }"
      "#big { left: 90px; width: 40px; border-radius: 40px 40px 0 0; }"
      "</style></head><body><div id=\"oval\"/><div id=\"big\"/></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 140, 40);
  struct Probe {
    int x, y, alpha;
  } probes[] = {
      {40, 1, 255}, {22, 1, 0},  // the top: flat only at its middle
      {1, 20, 255}, {5, 30, 0},  // the left end
      {110, 1, 255}, {110, 38, 255},  // the 40px top corners scaled to 20px: a half circle
      {91, 5, 0}, {91, 38, 255},      // on square bottom corners
  };
  for (const Probe& p : probes) EXPECT_EQ(img.pixel(p.x, p.y).alpha, p.alpha) << p.x << "," << p.y;
}

// Positioned boxes paint in their stacking context, not among their
// siblings: a pop-over with a z-index inside the first row of a scrolling
// list lies over the later rows, one with a negative z-index under them;
// hit testing finds what is drawn on top.
TEST(RmlPaint, StackedBoxesPaintByTheirStackingContext) {
  Rml::Context context("stacking", 130, 60);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#window { position: absolute; left: 0; top: 0; width: 100px; height: 60px; }"
      "#pane { display: block; overflow-y: auto; height: 60px; }"
      ".row { display: block; height: 20px; background-color: #0000ff; }"
      "#menu { position: absolute; z-index: 10; left: 10px; top: 10px; width: 40px; height: 40px;"
      "  background-color: #ff0000; }"
      "#under { position: absolute; z-index: -1; left: 90px; top: 0; width: 30px; height: 30px;"
      "  background-color: #00ff00; }"
      "</style></head><body><div id=\"window\"><div id=\"pane\">"
      "<div class=\"row\" id=\"r1\"><div id=\"menu\"/><div id=\"under\"/></div>"
      "<div class=\"row\" id=\"r2\"/><div class=\"row\" id=\"r3\"/></div></div></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 130, 60);
  const struct {
    int x, y;
    Rml::Colour want;
    const char* hit;
  } probes[] = {
      {30, 30, {255, 0, 0, 255}, "menu"},  // over the second row
      {30, 45, {255, 0, 0, 255}, "menu"},  // and the third
      {5, 5, {0, 0, 255, 255}, "r1"},
      {95, 10, {0, 0, 255, 255}, "r1"},      // the row over the one below it
      {110, 10, {0, 255, 0, 255}, "under"},  // which shows past the rows
  };
  for (const auto& p : probes) {
    EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
    const Rml::Element* e = context.GetElementAtPoint(static_cast<float>(p.x), static_cast<float>(p.y));
    ASSERT_NE(e, nullptr) << p.x << "," << p.y;
    EXPECT_EQ(e->GetId(), p.hit) << p.x << "," << p.y;
  }
}

// A pane that scrolls up and down and holds more than it shows draws a
// thumb along its right edge, as long as the share shown and moving with
// the scroll; one whose content fits, or that only clips, draws none.
TEST(RmlPaint, APaneTallerInsideThanOutShowsWhereItIsScrolled) {
  Rml::Context context("scrollbar", 150, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      ".pane { position: absolute; top: 0; width: 40px; height: 40px; background-color: #000000; }"
      "#long { left: 0; overflow-y: auto; }"
      "#short { left: 50px; overflow-y: auto; }"
      "#clipped { left: 100px; overflow: hidden; }"
      ".tall { display: block; height: 160px; }"
      ".low { display: block; height: 20px; }"
      "</style></head><body>"
      "<div class=\"pane\" id=\"long\"><div class=\"tall\"/></div>"
      "<div class=\"pane\" id=\"short\"><div class=\"low\"/></div>"
      "<div class=\"pane\" id=\"clipped\"><div class=\"tall\"/></div>"
      "</body></rml>");
  doc->Show();
  const auto draw = [&] {
    Rml::DrawList list;
    Rml::build_draw_list(context, nullptr, list);
    return Rml::rasterize(list, 150, 40);
  };
  // The thumb: 4 px wide, 2 px in from the right edge, 36 * 40 / 160 = 9 px
  // but at least 16 px long.
  const Rml::Image top = draw();
  EXPECT_GT(top.pixel(35, 4).red, 60) << "the thumb at the top";
  EXPECT_EQ(top.pixel(35, 30).red, 0) << "nothing below it";
  EXPECT_EQ(top.pixel(30, 4).red, 0) << "nothing left of it";
  EXPECT_EQ(top.pixel(85, 4).red, 0) << "content that fits";
  EXPECT_EQ(top.pixel(135, 4).red, 0) << "a box that only clips";
  doc->GetElementById("long")->SetScrollTop(120);
  const Rml::Image bottom = draw();
  EXPECT_EQ(bottom.pixel(35, 4).red, 0);
  EXPECT_GT(bottom.pixel(35, 35).red, 60) << "the thumb at the bottom";
}

// A wide shadow blur fades in steps small enough not to show as bands.
TEST(RmlPaint, WideShadowBlursFadeSmoothly) {
  Rml::Context context("soft", 200, 120);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#panel { position: absolute; left: 70px; top: 30px; width: 60px; height: 60px; border-radius: 10px;"
      "  background-color: #ffffff; box-shadow: 0 0 60px 0 rgba(0, 0, 0, 50%); }"
      "</style></head><body><div id=\"panel\"/></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 200, 120);
  int steps = 0, worst = 0;
  for (int x = 20; x < 69; ++x) {  // up to the panel's left edge
    const int d = std::abs(img.pixel(x + 1, 60).alpha - img.pixel(x, 60).alpha);
    worst = std::max(worst, d);
    steps += d > 0 ? 1 : 0;
  }
  EXPECT_GT(steps, 6) << "the shadow fades over its blur";
  EXPECT_LE(worst, 12) << "no hard bands";
}

// A moved clipping box clips where it is drawn: its scissor and its inner
// shadow's rectangle follow its transform (as while a window slides in).
TEST(RmlPaint, ClipsFollowTheTransformOfTheirBox) {
  Rml::Context context("moved", 160, 40);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; }"
      "#clip { position: absolute; left: 10px; top: 0; width: 50px; height: 30px; overflow: hidden;"
      "  transform: translateX(20px); box-shadow: inset 0 0 0 4px #0000ff; }"
      "#wide { display: block; width: 200px; height: 10px; background-color: #ff0000; }"
      "</style></head><body><div id=\"clip\"><div id=\"wide\"/></div></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 160, 40);
  const struct {
    int x, y;
    Rml::Colour want;
  } probes[] = {
      {75, 5, {255, 0, 0, 255}},   // inside the moved clip (30..80)
      {85, 5, {0, 0, 0, 0}},       // past its right edge
      {25, 5, {0, 0, 0, 0}},       // where it was before the move
      {31, 20, {0, 0, 255, 255}},  // the inner shadow inside its moved box
      {78, 20, {0, 0, 255, 255}},
      {55, 20, {0, 0, 0, 0}},
  };
  for (const auto& p : probes) EXPECT_EQ(img.pixel(p.x, p.y), p.want) << p.x << "," << p.y;
}

// Letter spacing moves each glyph after the first by the spacing times the
// characters before it (white space aside), as layout measured the words.
TEST(RmlPaint, LetterSpacingSpreadsTheGlyphs) {
  Rml::FreeTypeFontEngine fonts;
  std::string error;
  ASSERT_TRUE(fonts.LoadFace(kFontDir + "/Nunito-VF.woff2", "Nunito", true, &error)) << error;
  Rml::Context context("spacing", 400, 80);
  context.SetFontEngine(&fonts);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; color: #fff; font-family: Nunito; font-size: 20px; }"
      "p { display: block; position: absolute; left: 0; height: 40px; }"
      "#plain { top: 0; } #spaced { top: 40px; letter-spacing: 6px; }"
      "</style></head><body><p id=\"plain\">Disc ready</p><p id=\"spaced\">Disc ready</p></body></rml>");
  doc->Show();
  Rml::DrawList list;
  Rml::build_draw_list(context, &fonts, list);
  const Rml::Image img = Rml::rasterize(list, 400, 80);
  const auto right_ink = [&](int y0) {
    int right = -1;
    for (int y = y0; y < y0 + 40; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (img.pixel(x, y).alpha > 64) right = std::max(right, x);
      }
    }
    return right;
  };
  const int plain = right_ink(0), spaced = right_ink(40);
  ASSERT_GT(plain, 0);
  EXPECT_NEAR(spaced - plain, 6 * 8, 3) << "eight characters before the last glyph, the space aside";
  EXPECT_NEAR(doc->GetElementById("spaced")->GetBox().width - doc->GetElementById("plain")->GetBox().width, 6 * 9, 1)
      << "the box holds the spacing after each of the nine letters";
}
