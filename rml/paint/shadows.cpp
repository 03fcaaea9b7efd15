// Box shadows: read from `box-shadow`, and drawn as layers of falling
// alpha, outside the box or, inset, inside its padding box.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "rml/draw_list.h"
#include "rml/element.h"
#include "paint/painter.h"
#include "style/values.h"

namespace qstl::rml::paint {

// How many fading layers draw a box shadow's blur: one every 4 px or so,
// 4 to 16.
int blur_layers(float blur) {
  if (!(blur > 0)) return 1;
  return static_cast<int>(std::clamp(std::ceil(blur / 4.0f), 4.0f, 16.0f));
}

// "2dp 4dp 8dp 0 rgba(0,0,0,40%), …"; unreadable entries are skipped.
std::vector<Shadow> parse_shadows(const std::string& text, float dp) {
  std::vector<Shadow> out;
  for (std::string_view item : style::split_commas(text)) {
    Shadow sh;
    std::vector<float> lengths;
    bool ok = true;
    for (std::string_view token : style::split_components(item)) {
      if (style::to_lower(token) == "inset") {
        sh.inset = true;
      } else if (auto c = style::parse_colour(token)) {
        sh.colour = *c;
      } else if (auto d = style::parse_dimension(token)) {
        lengths.push_back(d->unit == style::Unit::dp ? d->value * dp : d->value);
      } else {
        ok = false;
      }
    }
    if (!ok || lengths.size() < 2) continue;
    sh.x = lengths[0];
    sh.y = lengths[1];
    if (lengths.size() > 2) sh.blur = std::max(0.0f, lengths[2]);
    if (lengths.size() > 3) sh.spread = lengths[3];
    out.push_back(sh);
  }
  return out;
}

bool reads_box_shadow(const std::string& text) {
  return is_none(text) || parse_shadows(text, 1.0f).size() == style::split_commas(text).size();
}

// Outer shadows, blurred as widening layers of falling alpha.
void Painter::paint_outer_shadows(const ComputedValues& cv, const LayoutBox& b, const Corners& radius, float opacity,
                                  const Scissor& scissor) {
  if (cv.box_shadow.empty()) return;
  for (const Shadow& sh : parse_shadows(cv.box_shadow, dp)) {
    if (sh.inset) continue;
    const int layers = blur_layers(sh.blur);
    for (int k = layers; k-- > 0;) {
      float grow = sh.spread + sh.blur * (static_cast<float>(k) + 0.5f) / static_cast<float>(layers) -
                   (sh.blur > 0 ? sh.blur / 2 : 0);
      Colour c = fade(sh.colour, opacity / static_cast<float>(layers));
      float w = b.width + 2 * grow, h = b.height + 2 * grow;
      if (w <= 0 || h <= 0) continue;
      Corners r;
      for (int q = 0; q < 4; ++q) {
        r.x[q] = std::clamp(radius.x[q] + grow, 0.0f, w / 2);
        r.y[q] = std::clamp(radius.y[q] + grow, 0.0f, h / 2);
      }
      auto outline = rounded_outline(b.x + sh.x - grow, b.y + sh.y - grow, w, h, r);
      fan(outline, b.x + sh.x + b.width / 2, b.y + sh.y + b.height / 2, scissor, c);
    }
  }
}

// Inner shadows over the background, inside the padding box: for each of
// the layers of falling alpha, the band between the box and the box
// moved by the offset and shrunk by the spread (and part of the blur).
void Painter::paint_inset_shadows(const ComputedValues& cv, const LayoutBox& b, const Corners& radius, float opacity,
                                  const Scissor& scissor) {
  if (cv.box_shadow.empty()) return;
  const float px = b.x + b.border[kLeft], py = b.y + b.border[kTop];
  const float pw = b.client_width(), ph = b.client_height();
  if (pw <= 0 || ph <= 0) return;
  const Scissor clip = intersect(scissor, drawn_scissor(px, py, pw, ph));
  std::vector<Shadow> shadows = parse_shadows(cv.box_shadow, dp);
  std::erase_if(shadows, [](const Shadow& sh) { return !sh.inset; });
  if (shadows.empty()) return;
  // A padding box with rounded corners keeps the shadows inside its
  // curves: they draw on a layer masked by its shape.
  const Corners padding_radius = padding_corners(radius, b);
  const bool rounded = padding_radius.any();
  if (rounded) {
    std::vector<DrawCommand> close;
    close.push_back(rounded_mask(px, py, pw, ph, padding_radius, clip));
    open_layer(std::move(close));
  }
  for (const Shadow& sh : shadows) {
    // Far enough out that the band covers the whole box whatever the offset.
    const float reach = std::abs(sh.x) + std::abs(sh.y) + sh.blur + std::abs(sh.spread) + 1;
    const int segments = arc_segments(padding_radius.largest() + std::max(0.0f, sh.blur / 2 - sh.spread));
    const auto outer = rounded_outline(px - reach, py - reach, pw + 2 * reach, ph + 2 * reach, Corners{}, segments);
    const int layers = blur_layers(sh.blur);
    for (int k = 0; k < layers; ++k) {
      const float shrink = sh.spread + sh.blur * (static_cast<float>(k) + 0.5f) / static_cast<float>(layers) -
                           (sh.blur > 0 ? sh.blur / 2 : 0);
      const Colour c = fade(sh.colour, opacity / static_cast<float>(layers));
      const float w = pw - 2 * shrink, h = ph - 2 * shrink;
      if (w <= 0 || h <= 0) {
        quad(px, py, pw, ph, c, clip);
        continue;
      }
      Corners r;
      for (int q = 0; q < 4; ++q) {
        r.x[q] = std::clamp(padding_radius.x[q] - shrink, 0.0f, w / 2);
        r.y[q] = std::clamp(padding_radius.y[q] - shrink, 0.0f, h / 2);
      }
      ring(outer, rounded_outline(px + sh.x + shrink, py + sh.y + shrink, w, h, r, segments), c, clip);
    }
  }
  if (rounded) close_layer();
}

}  // namespace qstl::rml::paint
