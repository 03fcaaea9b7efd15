// The CPU reference raster of small fixture documents against goldens
// drawn as character maps: each character names a colour of the golden's
// palette, '?' marks an anti-aliased edge pixel that may take any value.
// A pixel passes within a few steps per channel. On a mismatch the test
// prints the raster in the same form and saves it as a PNG in
// $TEST_ARTIFACTS_DIR (or the working folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rml/draw_list.h"
#include "rml/rml.h"

namespace {

constexpr int kTolerance = 4;

struct Golden {
  std::map<char, Rml::Colour> palette;
  std::vector<std::string> rows;
};

Rml::Image render(const std::string& style, const std::string& body, int width, int height) {
  Rml::Context context("golden", width, height);
  Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
      "<rml><head><style>body { display: block; } div { display: block; }" + style + "</style></head><body>" + body +
      "</body></rml>");
  doc->Show();
  context.Update();
  Rml::DrawList list;
  Rml::build_draw_list(context, nullptr, list);
  return Rml::rasterize(list, width, height);
}

// The raster as a character map: known palette colours by their
// characters, others as digits indexing a list printed after the map.
std::string describe(const Rml::Image& img, const Golden& g) {
  std::ostringstream out;
  std::vector<Rml::Colour> others;
  for (int y = 0; y < img.height; ++y) {
    out << '"';
    for (int x = 0; x < img.width; ++x) {
      Rml::Colour c = img.pixel(x, y);
      char ch = 0;
      for (const auto& [k, v] : g.palette) {
        if (v == c) ch = k;
      }
      if (ch == 0) {
        size_t i = 0;
        while (i < others.size() && !(others[i] == c)) ++i;
        if (i == others.size()) others.push_back(c);
        ch = i < 10 ? static_cast<char>('0' + i) : '*';
      }
      out << ch;
    }
    out << "\"\n";
  }
  for (size_t i = 0; i < others.size() && i < 10; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%zu: %02x%02x%02x%02x\n", i, others[i].red, others[i].green, others[i].blue,
                  others[i].alpha);
    out << buf;
  }
  return out.str();
}

void expect_golden(const Rml::Image& img, const Golden& g, const char* name) {
  ASSERT_EQ(static_cast<size_t>(img.height), g.rows.size()) << name;
  int wrong = 0;
  for (int y = 0; y < img.height; ++y) {
    ASSERT_EQ(static_cast<size_t>(img.width), g.rows[y].size()) << name << " row " << y;
    for (int x = 0; x < img.width; ++x) {
      char ch = g.rows[y][x];
      if (ch == '?') continue;
      auto it = g.palette.find(ch);
      ASSERT_NE(it, g.palette.end()) << name << ": no colour for '" << ch << "'";
      Rml::Colour got = img.pixel(x, y), want = it->second;
      if (std::abs(got.red - want.red) > kTolerance || std::abs(got.green - want.green) > kTolerance ||
          std::abs(got.blue - want.blue) > kTolerance || std::abs(got.alpha - want.alpha) > kTolerance) {
        if (++wrong <= 5) ADD_FAILURE() << name << ": pixel " << x << "," << y << " differs from '" << ch << "'";
      }
    }
  }
  if (wrong > 0) {
    const char* dir = std::getenv("TEST_ARTIFACTS_DIR");
    std::string path = std::string(dir != nullptr ? dir : ".") + "/rml_golden_" + name + ".png";
    Rml::write_png(img, path);
    ADD_FAILURE() << name << ": " << wrong << " pixels differ; the raster (saved as " << path << "):\n"
                  << describe(img, g);
  }
}

// Boxes on pixel edges: a bordered box, a half-transparent box, two boxes
// overlapping in z-index order and a child clipped by its parent.
TEST(RmlGolden, BoxesBordersOpacityOrderAndClipping) {
  Rml::Image img = render(
      "body { background-color: #000040; }"
      "#box { position: absolute; left: 1px; top: 1px; width: 6px; height: 4px; border: 2px #00ff00;"
      " background-color: #ff0000; }"
      "#half { position: absolute; left: 13px; top: 1px; width: 4px; height: 4px; background-color: #ffffff;"
      " opacity: 0.5; }"
      "#under { position: absolute; left: 19px; top: 1px; width: 5px; height: 5px; background: #0000ff; z-index: 2; }"
      "#over { position: absolute; left: 21px; top: 3px; width: 5px; height: 5px; background: #ffff00; z-index: 1; }"
      "#clip { position: absolute; left: 2px; top: 10px; width: 8px; height: 3px; overflow: hidden; }"
      "#wide { width: 20px; height: 6px; background: #ff00ff; }",
      "<div id=\"box\"/><div id=\"half\"/><div id=\"under\"/><div id=\"over\"/><div id=\"clip\"><div id=\"wide\"/></div>",
      28, 14);
  Golden g;
  g.palette = {{'.', {0x00, 0x00, 0x40, 255}}, {'G', {0x00, 0xff, 0x00, 255}}, {'R', {0xff, 0x00, 0x00, 255}},
               {'h', {0x80, 0x80, 0xa0, 255}}, {'B', {0x00, 0x00, 0xff, 255}}, {'Y', {0xff, 0xff, 0x00, 255}},
               {'M', {0xff, 0x00, 0xff, 255}}};
  g.rows = {
      "............................",
      ".GGGGGGGGGG..hhhh..BBBBB....",
      ".GGGGGGGGGG..hhhh..BBBBB....",
      ".GGRRRRRRGG..hhhh..BBBBBYY..",
      ".GGRRRRRRGG..hhhh..BBBBBYY..",
      ".GGRRRRRRGG........BBBBBYY..",
      ".GGRRRRRRGG..........YYYYY..",
      ".GGGGGGGGGG..........YYYYY..",
      ".GGGGGGGGGG.................",
      "............................",
      "..MMMMMMMM..................",
      "..MMMMMMMM..................",
      "..MMMMMMMM..................",
      "............................",
  };
  expect_golden(img, g, "boxes");
}

// A rounded box (its corner pixels cut by the arc are left open), a
// translated box, and a half-transparent group whose overlapping children
// fade as one picture: where they overlap only the upper one shows.
TEST(RmlGolden, RoundedCornersTransformsAndGroupOpacity) {
  Rml::Image img = render(
      "body { background-color: #000000; }"
      "#round { position: absolute; left: 1px; top: 1px; width: 10px; height: 10px; background: #ffffff;"
      " border-radius: 4px; }"
      "#moved { position: absolute; left: 14px; top: 1px; width: 4px; height: 4px; background: #ff0000;"
      " transform: translate(3px, 2px); }"
      "#group { position: absolute; left: 22px; top: 1px; width: 7px; height: 7px; opacity: 0.5; }"
      "#g1 { position: absolute; left: 0; top: 0; width: 4px; height: 4px; background: #00ff00; }"
      "#g2 { position: absolute; left: 2px; top: 2px; width: 4px; height: 4px; background: #0000ff; }",
      "<div id=\"round\"/><div id=\"moved\"/><div id=\"group\"><div id=\"g1\"/><div id=\"g2\"/></div>", 30, 12);
  Golden g;
  g.palette = {{'.', {0, 0, 0, 255}}, {'W', {255, 255, 255, 255}}, {'R', {255, 0, 0, 255}},
               {'g', {0, 0x80, 0, 255}}, {'b', {0, 0, 0x80, 255}}};
  g.rows = {
      "..............................",
      "..???WW???............gggg....",
      ".??WWWWWW??...........gggg....",
      ".?WWWWWWWW?......RRRR.ggbbbb..",
      ".?WWWWWWWW?......RRRR.ggbbbb..",
      ".WWWWWWWWWW......RRRR...bbbb..",
      ".WWWWWWWWWW......RRRR...bbbb..",
      ".?WWWWWWWW?...................",
      ".?WWWWWWWW?...................",
      ".??WWWWWW??...................",
      "..???WW???....................",
      "..............................",
  };
  expect_golden(img, g, "rounded");
}

}  // namespace
