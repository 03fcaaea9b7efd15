// What a box draws under its content: a backdrop blur, its shadows, its
// background colour and `decorator` gradient, inner shadows and the
// border, straight or rounded; and the picture of an image element.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rml/context.h"
#include "rml/draw_list.h"
#include "rml/element.h"
#include "paint/painter.h"
#include "style/values.h"

namespace qstl::rml::paint {

std::optional<Gradient> parse_gradient(const std::string& text) {
  size_t open = text.find('(');
  if (open == std::string::npos || text.back() != ')') return std::nullopt;
  std::string name = style::to_lower(style::trim(std::string_view(text).substr(0, open)));
  Gradient g;
  if (name == "vertical-gradient" || name == "horizontal-gradient") {
    // Two colours, top to bottom or left to right.
    const auto parts = style::split_components(std::string_view(text).substr(open + 1, text.size() - open - 2));
    const auto from = parts.size() == 2 ? style::parse_colour(parts[0]) : std::nullopt;
    const auto to = parts.size() == 2 ? style::parse_colour(parts[1]) : std::nullopt;
    if (!from || !to) return std::nullopt;
    g.angle = name == "vertical-gradient" ? 180.0f : 90.0f;
    g.stops = {{0, *from}, {1, *to}};
    return g;
  }
  if (name == "linear-gradient") g.kind = GradientKind::linear;
  else if (name == "radial-gradient") g.kind = GradientKind::radial;
  else if (name == "conic-gradient") g.kind = GradientKind::conic, g.angle = 0;
  else return std::nullopt;
  auto args = style::split_commas(std::string_view(text).substr(open + 1, text.size() - open - 2));
  size_t first = 0;
  if (!args.empty() && !style::parse_colour(style::split_components(args[0]).empty() ? "" : style::split_components(args[0])[0])) {
    std::string head = style::to_lower(args[0]);
    if (auto a = style::parse_angle(head)) g.angle = *a;
    else if (head.rfind("from ", 0) == 0) g.angle = style::parse_angle(head.substr(5)).value_or(0);
    else if (head == "to top") g.angle = 0;
    else if (head == "to right") g.angle = 90;
    else if (head == "to bottom") g.angle = 180;
    else if (head == "to left") g.angle = 270;
    first = 1;
  }
  for (size_t k = first; k < args.size(); ++k) {
    auto parts = style::split_components(args[k]);
    if (parts.empty()) return std::nullopt;
    auto c = style::parse_colour(parts[0]);
    if (!c) return std::nullopt;
    float pos = -1;
    if (parts.size() > 1) {
      auto d = style::parse_dimension(parts[1]);
      if (!d) return std::nullopt;
      if (d->unit == style::Unit::percent) pos = d->value / 100.0f;
      else if (d->unit == style::Unit::deg) pos = d->value / 360.0f;
      else if (d->unit == style::Unit::number) pos = d->value;
    }
    g.stops.push_back({pos, *c});
  }
  if (g.stops.empty()) return std::nullopt;
  // Stops without a position spread evenly between their neighbours.
  if (g.stops.front().position < 0) g.stops.front().position = 0;
  if (g.stops.back().position < 0) g.stops.back().position = 1;
  for (size_t k = 1; k < g.stops.size(); ++k) {
    if (g.stops[k].position >= 0) continue;
    size_t j = k;
    while (g.stops[j].position < 0) ++j;
    float a = g.stops[k - 1].position, b = g.stops[j].position;
    for (size_t m = k; m < j; ++m) g.stops[m].position = a + (b - a) * static_cast<float>(m - k + 1) / static_cast<float>(j - k + 1);
  }
  for (size_t k = 1; k < g.stops.size(); ++k) g.stops[k].position = std::max(g.stops[k].position, g.stops[k - 1].position);
  return g;
}

bool reads_decorator(const std::string& text) { return is_none(text) || parse_gradient(text).has_value(); }

// A gradient over a rectangle, worked out at each pixel: one quad, a
// command of its own, whose vertices carry what gives each pixel its
// place along the stops (see DrawCommand::gradient). A linear gradient's
// line passes through the centre at its angle, long enough that its ends
// meet the far corners; a radial one ends on the ellipse of the box's
// proportions through its corners; a conic one turns about the centre
// from its start angle.
void Painter::gradient(const Gradient& g, float x, float y, float w, float h, float opacity, const Scissor& scissor) {
  const Colour tint = fade(Colour{255, 255, 255, 255}, opacity);
  if (!(w > 0) || !(h > 0) || tint.alpha == 0) return;
  DrawCommand c;
  c.scissor = scissor;
  c.gradient_kind = g.kind;
  for (const GradientStop& stop : g.stops) c.gradient.push_back({stop.position, stop.colour});
  const float angle = g.angle * std::numbers::pi_v<float> / 180.0f;
  const float sn = std::sin(angle), cs = std::cos(angle);
  // Linear: along (sin, -cos) as a fraction of the line's length.
  const float line = std::fabs(w * sn) + std::fabs(h * cs);
  const float cx = x + w / 2, cy = y + h / 2;
  const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
  for (int k = 0; k < 4; ++k) {
    const float dx = xs[k] - cx, dy = ys[k] - cy;
    float u = 0, v = 0;
    switch (g.kind) {
      case GradientKind::linear:
        u = line > 0 ? (dx * sn - dy * cs) / line + 0.5f : 0.0f;
        break;
      case GradientKind::radial:
        u = dx / (w / 2) / std::numbers::sqrt2_v<float>;
        v = dy / (h / 2) / std::numbers::sqrt2_v<float>;
        break;
      case GradientKind::conic:
        u = dx * cs + dy * sn;
        v = dy * cs - dx * sn;
        break;
    }
    c.vertices.push_back(vertex(xs[k], ys[k], tint, u, v));
  }
  c.indices = {0, 1, 2, 0, 2, 3};
  list_.commands.push_back(std::move(c));
}

void Painter::paint_box(Element& e, float opacity, const Scissor& scissor) {
  const ComputedValues& cv = e.GetComputedValues();
  const LayoutBox& b = e.GetBox();
  const Corners radius = border_radii(cv, b);
  const bool rounded = radius.any();
  // A backdrop blur works on what was drawn before this element.
  if (!cv.backdrop_filter.empty()) {
    std::string f = style::to_lower(cv.backdrop_filter);
    if (f.rfind("blur(", 0) == 0 && f.back() == ')') {
      auto d = style::parse_dimension(std::string_view(f).substr(5, f.size() - 6));
      if (d && (d->unit == style::Unit::px || d->unit == style::Unit::dp || d->unit == style::Unit::number) &&
          d->value > 0) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::backdrop_blur;
        c.blur_radius = d->unit == style::Unit::dp ? d->value * dp : d->value;
        set_drawn_rect(c, b.x, b.y, b.width, b.height);
        c.scissor = scissor;
        list_.commands.push_back(std::move(c));
      }
    }
  }
  paint_outer_shadows(cv, b, radius, opacity, scissor);
  // The background colour, the decorator over it, inner shadows, then
  // the border.
  const std::optional<Gradient> g = cv.decorator.empty() ? std::nullopt : parse_gradient(cv.decorator);
  if (rounded) {
    // The border's two edges share their point count.
    const int segments = arc_segments(radius.largest());
    const auto outer = rounded_outline(b.x, b.y, b.width, b.height, radius, segments);
    const auto inner = rounded_outline(b.x + b.border[kLeft], b.y + b.border[kTop], b.client_width(),
                                       b.client_height(), padding_corners(radius, b), segments);
    const Colour bg = fade(cv.background_colour, opacity);
    if (bg.alpha > 0) fan(inner, b.x + b.width / 2, b.y + b.height / 2, scissor, bg);
    if (g) {
      // Cut to the rounded border box by a mask.
      std::vector<DrawCommand> close;
      close.push_back(rounded_mask(b.x, b.y, b.width, b.height, radius, scissor));
      open_layer(std::move(close));
      gradient(*g, b.x, b.y, b.width, b.height, opacity, scissor);
      close_layer();
    }
    paint_inset_shadows(cv, b, radius, opacity, scissor);
    border_ring(outer, inner, cv.border_colour, opacity, scissor);
    return;
  }
  quad(b.x + b.border[kLeft], b.y + b.border[kTop], b.client_width(), b.client_height(),
       fade(cv.background_colour, opacity), scissor);
  if (g) gradient(*g, b.x, b.y, b.width, b.height, opacity, scissor);
  paint_inset_shadows(cv, b, radius, opacity, scissor);
  // Borders: top and bottom span the width, the sides fit between them.
  quad(b.x, b.y, b.width, b.border[kTop], fade(cv.border_colour[kTop], opacity), scissor);
  quad(b.x, b.y + b.height - b.border[kBottom], b.width, b.border[kBottom], fade(cv.border_colour[kBottom], opacity),
       scissor);
  quad(b.x, b.y + b.border[kTop], b.border[kLeft], b.height - b.border[kTop] - b.border[kBottom],
       fade(cv.border_colour[kLeft], opacity), scissor);
  quad(b.x + b.width - b.border[kRight], b.y + b.border[kTop], b.border[kRight],
       b.height - b.border[kTop] - b.border[kBottom], fade(cv.border_colour[kRight], opacity), scissor);
}

void Painter::paint_image(Element& e, float opacity, const Scissor& scissor) {
  if (context_ == nullptr) return;
  std::string src = e.GetAttribute("src");
  auto it = images_.find(src);
  if (it == images_.end()) {
    int index = -1;
    if (auto pixels = context_->load_image(src)) {
      Texture t;
      t.width = pixels->width;
      t.height = pixels->height;
      t.rgba = std::move(pixels->rgba);
      list_.textures.push_back(std::move(t));
      index = static_cast<int>(list_.textures.size()) - 1;
    }
    it = images_.emplace(src, index).first;
  }
  if (it->second < 0) return;
  const LayoutBox& b = e.GetBox();
  quad(b.content_x(), b.content_y(), b.content_width(), b.content_height(),
       fade(e.GetComputedValues().image_colour, opacity), scissor, it->second, 0, 0, 1, 1);
}

}  // namespace qstl::rml::paint
