// What a person would see in a headless context: the context drawn through
// the engine's reference rasterizer, the mean colour of a control's box,
// the text drawn as missing-glyph boxes, and boxes that overlap.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qstl/ui/elements.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "support/artifacts.h"

namespace qstl::ui::test {

struct MeanColour {
  double red = 0, green = 0, blue = 0;
  double distance(const MeanColour& other) const {
    return std::abs(red - other.red) + std::abs(green - other.green) + std::abs(blue - other.blue);
  }
};

// The context as it draws now, saved for a person to look at under `name`.
inline Rml::Image draw_context(Rml::Context& context, const std::string& name) {
  context.Update();
  auto* fonts = dynamic_cast<Rml::FreeTypeFontEngine*>(context.font_engine());
  EXPECT_NE(fonts, nullptr);
  Rml::DrawList list;
  Rml::build_draw_list(context, fonts, list);
  Rml::Image image = Rml::rasterize(list, context.GetWidth(), context.GetHeight());
  Rml::write_png(image, test_support::artifact_path(name).string());
  return image;
}

// The mean colour of the element's box, inset by 2 pixels on every side.
inline MeanColour mean_colour(const Rml::Image& image, const Rml::Element* element) {
  MeanColour mean;
  if (element == nullptr) return mean;
  const Rml::LayoutBox& box = element->GetBox();
  const int x0 = static_cast<int>(box.x) + 2, y0 = static_cast<int>(box.y) + 2;
  const int x1 = static_cast<int>(box.x + box.width) - 2, y1 = static_cast<int>(box.y + box.height) - 2;
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const Rml::Colour c = image.pixel(x, y);
      mean.red += c.red;
      mean.green += c.green;
      mean.blue += c.blue;
      ++count;
    }
  }
  if (count > 0) {
    mean.red /= count;
    mean.green /= count;
    mean.blue /= count;
  }
  return mean;
}

// The focused control stands out from an unfocused one of its kind: their
// mean colours differ by more than their labels' different texts make.
inline void expect_focus_visible(const Rml::Image& image, const Rml::Element* focused, const Rml::Element* other) {
  ASSERT_NE(focused, nullptr);
  ASSERT_NE(other, nullptr);
  const MeanColour a = mean_colour(image, focused), b = mean_colour(image, other);
  EXPECT_GT(a.distance(b), 12.0) << "focused " << a.red << "," << a.green << "," << a.blue << " vs " << b.red << ","
                                 << b.green << "," << b.blue;
}

// The contrast ratio of two colours, from their relative luminance (1 for
// the same colour, 21 for black on white).
inline double contrast_ratio(const Rml::Colour& a, const Rml::Colour& b) {
  auto luminance = [](const Rml::Colour& c) {
    auto channel = [](uint8_t v) {
      const double s = v / 255.0;
      return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red) + 0.7152 * channel(c.green) + 0.0722 * channel(c.blue);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour drawn most often inside the element's box (inset by 2 pixels):
// the fill its text sits on, with what is drawn behind the element. A look
// must be drawn over the backdrop it has on the screen: a pixel the drawing
// leaves translucent fails, as its colour there depends on what lies
// behind the window.
inline Rml::Colour fill_colour(const Rml::Image& image, const Rml::Element* element) {
  std::map<uint32_t, int> counts;
  int translucent = 0;
  const Rml::LayoutBox& box = element->GetBox();
  for (int y = static_cast<int>(box.y) + 2; y < static_cast<int>(box.y + box.height) - 2; ++y) {
    for (int x = static_cast<int>(box.x) + 2; x < static_cast<int>(box.x + box.width) - 2; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const Rml::Colour c = image.pixel(x, y);
      if (c.alpha != 255) ++translucent;
      ++counts[static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue];
    }
  }
  EXPECT_EQ(translucent, 0) << "<" << element->GetTagName() << "> is not drawn over a backdrop";
  uint32_t best = 0;
  int most = -1;
  for (const auto& [rgb, n] : counts) {
    if (n > most) best = rgb, most = n;
  }
  return Rml::Colour{static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8), static_cast<uint8_t>(best), 255};
}

// The lowest contrast between any text under `element` (its colour laid
// over the fill) and the fill the element is drawn with over its backdrop.
inline double lowest_text_contrast(const Rml::Image& image, Rml::Element* element) {
  const Rml::Colour fill = fill_colour(image, element);
  double lowest = 21.0;
  std::vector<Rml::Element*> stack{element};
  while (!stack.empty()) {
    Rml::Element* e = stack.back();
    stack.pop_back();
    if (!e->IsVisible()) continue;
    if (e->IsTextNode() && !static_cast<const Rml::ElementText*>(e)->GetText().empty()) {
      const Rml::Colour ink = e->GetComputedValues().colour;
      const auto over = [&](uint8_t top, uint8_t under) {
        return static_cast<uint8_t>((top * ink.alpha + under * (255 - ink.alpha)) / 255);
      };
      const Rml::Colour seen{over(ink.red, fill.red), over(ink.green, fill.green), over(ink.blue, fill.blue), 255};
      lowest = std::min(lowest, contrast_ratio(seen, fill));
    }
    for (int i = 0; i < e->GetNumChildren(); ++i) stack.push_back(e->GetChild(i));
  }
  return lowest;
}

// The texts under `root` that some face draws as its missing glyph, each
// as "tag: text".
inline std::vector<std::string> missing_glyph_texts(Rml::Context& context, Rml::Element* root) {
  std::vector<std::string> out;
  auto* fonts = dynamic_cast<Rml::FreeTypeFontEngine*>(context.font_engine());
  if (fonts == nullptr || root == nullptr) return {"no font engine"};
  std::vector<Rml::Element*> stack{root};
  while (!stack.empty()) {
    Rml::Element* e = stack.back();
    stack.pop_back();
    if (!e->IsVisible()) continue;
    if (e->IsTextNode()) {
      const auto* text = static_cast<const Rml::ElementText*>(e);
      const Rml::ComputedValues& cv = e->GetComputedValues();
      const Rml::FontKey key{cv.font_family, cv.font_weight, cv.font_style == Rml::FontStyle::italic, cv.font_size};
      const std::string& t = text->GetText();
      for (const Rml::ShapedGlyph& g : fonts->shape(key, t)) {
        const char c = g.cluster < t.size() ? t[g.cluster] : ' ';
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (g.glyph == 0 && !blank) {
          const Rml::Element* parent = e->GetParentNode();
          out.push_back((parent != nullptr ? parent->GetTagName() : std::string("?")) + ": " + text->GetText());
          break;
        }
      }
    }
    for (int i = 0; i < e->GetNumChildren(); ++i) stack.push_back(e->GetChild(i));
  }
  return out;
}

// Whether two elements' border boxes share any area.
inline bool boxes_overlap(const Rml::Element* a, const Rml::Element* b) {
  const Rml::LayoutBox& p = a->GetBox();
  const Rml::LayoutBox& q = b->GetBox();
  return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
}

}  // namespace qstl::ui::test
