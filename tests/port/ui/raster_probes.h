// What a person would see in a headless context: the context drawn through
// the engine's reference rasterizer, the mean colour of a control's box,
// the text drawn as missing-glyph boxes, and boxes that overlap.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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
