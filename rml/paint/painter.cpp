// The paint stage: backgrounds, borders and text of laid-out elements in
// stacking order (see paint/stacking.h), with overflow clipping as scissor
// rectangles and clip masks, the opacity of a childless element multiplied
// into its colours and that of a group on a layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

#include "rml/context.h"
#include "rml/controls.h"
#include "rml/document.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"
#include "paint/geometry.h"
#include "paint/stacking.h"
#include "style/values.h"

namespace qstl::rml {
namespace {

using paint::Affine;
using paint::border_radii;
using paint::Corners;
using paint::padding_corners;
using paint::parse_transform;

constexpr int kAtlasSize = 1024;

// Glyph bitmaps packed on shelves into atlas pages.
class GlyphAtlas {
 public:
  struct Slot {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };
  GlyphAtlas(DrawList& list, FreeTypeFontEngine& engine) : list_(list), engine_(engine) {}

  const Slot& get(const FontKey& key, int face, uint32_t glyph) {
    auto id = std::make_tuple(key.family, key.weight, key.size, face, glyph);
    if (auto it = slots_.find(id); it != slots_.end()) return it->second;
    Slot slot;
    GlyphBitmap bm;
    if (engine_.render_glyph(key, face, glyph, bm) && bm.width > 0 && bm.height > 0 && bm.width <= kAtlasSize &&
        bm.height <= kAtlasSize) {
      place(bm.width, bm.height, slot);
      Texture& t = list_.textures[static_cast<size_t>(slot.page)];
      for (int y = 0; y < bm.height; ++y) {
        for (int x = 0; x < bm.width; ++x) {
          size_t o = (static_cast<size_t>(slot.y + y) * kAtlasSize + static_cast<size_t>(slot.x + x)) * 4;
          t.rgba[o] = t.rgba[o + 1] = t.rgba[o + 2] = 255;
          t.rgba[o + 3] = bm.alpha[static_cast<size_t>(y) * static_cast<size_t>(bm.width) + static_cast<size_t>(x)];
        }
      }
      slot.width = bm.width;
      slot.height = bm.height;
      slot.left = bm.left;
      slot.top = bm.top;
    }
    return slots_.emplace(id, slot).first->second;
  }

 private:
  void place(int w, int h, Slot& slot) {
    if (page_ < 0 || shelf_x_ + w + 1 > kAtlasSize) {
      shelf_y_ += shelf_h_ + 1;
      shelf_x_ = 0;
      shelf_h_ = 0;
    }
    if (page_ < 0 || shelf_y_ + h + 1 > kAtlasSize) {
      Texture t;
      t.width = t.height = kAtlasSize;
      t.rgba.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
      list_.textures.push_back(std::move(t));
      page_ = static_cast<int>(list_.textures.size()) - 1;
      shelf_x_ = shelf_y_ = shelf_h_ = 0;
    }
    slot.page = page_;
    slot.x = shelf_x_;
    slot.y = shelf_y_;
    shelf_x_ += w + 1;
    shelf_h_ = std::max(shelf_h_, h);
  }

  DrawList& list_;
  FreeTypeFontEngine& engine_;
  std::map<std::tuple<std::string, int, float, int, uint32_t>, Slot> slots_;
  int page_ = -1;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
};

struct GradientStop {
  float position;  // 0..1 along the gradient
  Colour colour;
};

struct Gradient {
  GradientKind kind = GradientKind::linear;
  float angle = 180;  // degrees: linear direction, conic start
  std::vector<GradientStop> stops;
};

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

// How many fading layers draw a box shadow's blur: one every 4 px or so,
// 4 to 16.
int blur_layers(float blur) {
  if (!(blur > 0)) return 1;
  return static_cast<int>(std::clamp(std::ceil(blur / 4.0f), 4.0f, 16.0f));
}

struct Shadow {
  float x = 0, y = 0, blur = 0, spread = 0;
  Colour colour{0, 0, 0, 255};
  bool inset = false;
};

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

// What `filter` asks of a group: "blur(4dp) opacity(50%) sepia(1)";
// functions it cannot read are left out. The colour functions multiply
// into one matrix, which maps the group's layer after its blur.
struct Filter {
  float blur = 0, opacity = 1;
  bool recolours = false;
  int left_out = 0;  // functions refused
  std::vector<Shadow> shadows;
  std::array<float, 20> matrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
};

using ColourMatrix = std::array<float, 20>;

// `a` after `b`: the matrix that maps a colour through b, then through a.
ColourMatrix then(const ColourMatrix& a, const ColourMatrix& b) {
  ColourMatrix out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      float v = c == 4 ? a[static_cast<size_t>(r * 5 + 4)] : 0.0f;
      for (int k = 0; k < 4; ++k) v += a[static_cast<size_t>(r * 5 + k)] * b[static_cast<size_t>(k * 5 + c)];
      out[static_cast<size_t>(r * 5 + c)] = v;
    }
  }
  return out;
}

// A matrix that leaves alpha and adds `offset` to each colour channel
// after weighting them by the 3x3 `rgb`.
ColourMatrix colour_matrix(const float (&rgb)[9], float offset) {
  return {rgb[0], rgb[1], rgb[2], 0, offset, rgb[3], rgb[4], rgb[5], 0, offset,
          rgb[6], rgb[7], rgb[8], 0, offset, 0,      0,      0,      1, 0};
}

// The matrix of one colour function at its amount (a number, 1 = 100%,
// or for hue-rotate an angle in radians); nullopt for another name.
std::optional<ColourMatrix> colour_function(const std::string& name, float s) {
  const float t = 1.0f - s;
  if (name == "brightness") {
    const float m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
    return colour_matrix(m, 0);
  }
  if (name == "contrast") {
    const float m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
    return colour_matrix(m, 0.5f - 0.5f * s);
  }
  if (name == "invert") {
    const float d = 1.0f - 2.0f * s;
    const float m[9] = {d, 0, 0, 0, d, 0, 0, 0, d};
    return colour_matrix(m, s);
  }
  if (name == "grayscale") {
    const float m[9] = {0.2126f + 0.7874f * t, 0.7152f - 0.7152f * t, 0.0722f - 0.0722f * t,
                        0.2126f - 0.2126f * t, 0.7152f + 0.2848f * t, 0.0722f - 0.0722f * t,
                        0.2126f - 0.2126f * t, 0.7152f - 0.7152f * t, 0.0722f + 0.9278f * t};
    return colour_matrix(m, 0);
  }
  if (name == "sepia") {
    const float m[9] = {0.393f + 0.607f * t, 0.769f - 0.769f * t, 0.189f - 0.189f * t,
                        0.349f - 0.349f * t, 0.686f + 0.314f * t, 0.168f - 0.168f * t,
                        0.272f - 0.272f * t, 0.534f - 0.534f * t, 0.131f + 0.869f * t};
    return colour_matrix(m, 0);
  }
  if (name == "saturate") {
    const float m[9] = {0.213f + 0.787f * s, 0.715f - 0.715f * s, 0.072f - 0.072f * s,
                        0.213f - 0.213f * s, 0.715f + 0.285f * s, 0.072f - 0.072f * s,
                        0.213f - 0.213f * s, 0.715f - 0.715f * s, 0.072f + 0.928f * s};
    return colour_matrix(m, 0);
  }
  if (name == "hue-rotate") {
    const float c = std::cos(s), n = std::sin(s);
    const float m[9] = {0.213f + c * 0.787f - n * 0.213f, 0.715f - c * 0.715f - n * 0.715f,
                        0.072f - c * 0.072f + n * 0.928f, 0.213f - c * 0.213f + n * 0.143f,
                        0.715f + c * 0.285f + n * 0.140f, 0.072f - c * 0.072f - n * 0.283f,
                        0.213f - c * 0.213f - n * 0.787f, 0.715f - c * 0.715f + n * 0.715f,
                        0.072f + c * 0.928f + n * 0.072f};
    return colour_matrix(m, 0);
  }
  return std::nullopt;
}

// The amount of a colour function: empty means its default; a negative
// amount, or a unit it does not take, is refused. Grayscale, sepia and
// invert stop at 100%.
std::optional<float> colour_amount(const std::string& name, std::string_view argument) {
  const bool angle = name == "hue-rotate";
  if (style::trim(argument).empty()) return angle ? 0.0f : 1.0f;
  auto d = style::parse_dimension(style::trim(argument));
  if (!d || !std::isfinite(d->value)) return std::nullopt;
  if (angle) {
    if (d->unit == style::Unit::deg) return d->value * std::numbers::pi_v<float> / 180.0f;
    if (d->unit == style::Unit::rad || (d->unit == style::Unit::number && d->value == 0)) return d->value;
    return std::nullopt;
  }
  if (d->unit != style::Unit::number && d->unit != style::Unit::percent) return std::nullopt;
  float s = d->unit == style::Unit::percent ? d->value / 100.0f : d->value;
  if (s < 0) return std::nullopt;
  if (name == "grayscale" || name == "sepia" || name == "invert") s = std::min(s, 1.0f);
  return s;
}

Filter parse_filter(const std::string& text, float dp) {
  Filter f;
  for (std::string_view item : style::split_components(text)) {
    const std::string lower = style::to_lower(item);
    const size_t open = lower.find('(');
    if (open == std::string::npos || lower.back() != ')') {
      ++f.left_out;
      continue;
    }
    const std::string name = lower.substr(0, open);
    const std::string_view argument = std::string_view(lower).substr(open + 1, lower.size() - open - 2);
    if (name == "drop-shadow") {
      // One shadow of two or three lengths and a colour; no spread.
      const std::vector<Shadow> one = parse_shadows(std::string(argument), dp);
      size_t lengths = 0;
      for (std::string_view token : style::split_components(argument)) lengths += style::parse_dimension(token) ? 1 : 0;
      if (one.size() == 1 && !one[0].inset && one[0].spread == 0 && lengths <= 3 &&
          std::isfinite(one[0].x) && std::isfinite(one[0].y) && std::isfinite(one[0].blur)) {
        f.shadows.push_back(one[0]);
      } else {
        ++f.left_out;
      }
      continue;
    }
    if (name != "blur" && name != "opacity") {
      const std::optional<float> amount = colour_amount(name, argument);
      const std::optional<ColourMatrix> m = amount ? colour_function(name, *amount) : std::nullopt;
      if (m) f.matrix = then(*m, f.matrix), f.recolours = true;
      else ++f.left_out;
      continue;
    }
    auto d = style::parse_dimension(style::trim(argument));
    if (!d || !std::isfinite(d->value)) {
      ++f.left_out;
      continue;
    }
    if (name == "blur" && d->value >= 0 &&
        (d->unit == style::Unit::px || d->unit == style::Unit::dp || d->unit == style::Unit::number)) {
      if (d->value > 0) f.blur += d->unit == style::Unit::dp ? d->value * dp : d->value;
    } else if (name == "opacity" && (d->unit == style::Unit::number || d->unit == style::Unit::percent)) {
      f.opacity *= std::clamp(d->unit == style::Unit::percent ? d->value / 100.0f : d->value, 0.0f, 1.0f);
    } else {
      ++f.left_out;
    }
  }
  return f;
}

bool is_none(const std::string& text) {
  const std::string t = style::to_lower(style::trim(text));
  return t.empty() || t == "none";
}

}  // namespace

namespace paint {

bool reads_decorator(const std::string& text) { return is_none(text) || parse_gradient(text).has_value(); }

bool reads_box_shadow(const std::string& text) {
  return is_none(text) || parse_shadows(text, 1.0f).size() == style::split_commas(text).size();
}

bool reads_filter(const std::string& text) { return is_none(text) || parse_filter(text, 1.0f).left_out == 0; }

bool reads_backdrop_filter(const std::string& text) {
  if (is_none(text)) return true;
  const std::string f = style::to_lower(style::trim(text));
  if (f.rfind("blur(", 0) != 0 || f.back() != ')') return false;
  const auto d = style::parse_dimension(style::trim(std::string_view(f).substr(5, f.size() - 6)));
  return d && std::isfinite(d->value) && d->value >= 0 &&
         (d->unit == style::Unit::px || d->unit == style::Unit::dp || d->unit == style::Unit::number);
}

}  // namespace paint

namespace {

Colour fade(Colour c, float opacity) {
  c.alpha = static_cast<uint8_t>(std::lround(static_cast<float>(c.alpha) * std::clamp(opacity, 0.0f, 1.0f)));
  return c;
}

class Painter {
 public:
  Painter(DrawList& list, FreeTypeFontEngine* glyphs) : list_(list) {
    if (glyphs != nullptr) atlas_.emplace(list, *glyphs), engine_ = glyphs;
  }

  float dp = 1.0f;

  void paint(Element& e, float opacity, Scissor scissor) {
    if (e.IsTextNode()) {
      paint_text(static_cast<ElementText&>(e), opacity, scissor);
      return;
    }
    const ComputedValues& cv = e.GetComputedValues();
    const LayoutBox& b = e.GetBox();
    if (cv.display == Display::none || !b.laid_out) return;
    opacity *= cv.opacity;
    if (opacity <= 0.0f) return;
    Affine saved = transform_;
    if (!cv.transform.empty()) {
      transform_ = parse_transform(cv.transform, b.x + b.width / 2, b.y + b.height / 2, dp).then(transform_);
    }
    // An element with children and opacity below 1 is drawn as a group:
    // its subtree on a layer, faded as a whole, so that overlapping
    // descendants do not show through one another. So is one with a
    // filter, blurred on its layer before it is faded.
    const Filter filter = cv.filter.empty() ? Filter{} : parse_filter(cv.filter, dp);
    const bool faded = cv.opacity < 1.0f && !e.children_list().empty();
    const bool group = faded || filter.blur > 0 || filter.opacity < 1 || filter.recolours || !filter.shadows.empty();
    if (group) {
      if (faded) opacity /= cv.opacity;
      std::vector<DrawCommand> close;
      if (filter.blur > 0) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::backdrop_blur;
        c.blur_radius = filter.blur;
        set_drawn_rect(c, b.x - filter.blur, b.y - filter.blur, b.width + 2 * filter.blur,
                       b.height + 2 * filter.blur);
        c.scissor = scissor;
        close.push_back(std::move(c));
      }
      if (filter.recolours) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::colour_matrix;
        c.matrix = filter.matrix;
        close.push_back(std::move(c));
      }
      for (const Shadow& sh : filter.shadows) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::drop_shadow;
        c.offset_x = sh.x;
        c.offset_y = sh.y;
        c.blur_radius = sh.blur;
        c.colour = sh.colour;
        close.push_back(std::move(c));
      }
      DrawCommand end;
      end.kind = DrawCommand::Kind::end_layer;
      end.opacity = (faded ? cv.opacity : 1.0f) * filter.opacity;
      close.push_back(std::move(end));
      open_layer(std::move(close));
    }
    paint_element(e, opacity, scissor);
    if (group) close_layer();
    transform_ = saved;
  }

 private:
  // A layer the painter has begun and not yet ended, with the commands
  // that end it (a group's filter passes and its end, or a clip mask).
  struct OpenLayer {
    int id = 0;
    std::vector<DrawCommand> close;
  };
  // A clip a scroll container puts on its descendants: its padding box,
  // and the layer whose mask rounds it (-1: none).
  struct Clip {
    const Element* owner = nullptr;
    Scissor rect;
    int layer = -1;
  };

  int open_layer(std::vector<DrawCommand> close) {
    DrawCommand begin;
    begin.kind = DrawCommand::Kind::begin_layer;
    list_.commands.push_back(std::move(begin));
    layers_.push_back({next_layer_++, std::move(close)});
    return layers_.back().id;
  }

  void close_layer() {
    OpenLayer top = std::move(layers_.back());
    layers_.pop_back();
    for (DrawCommand& c : top.close) list_.commands.push_back(std::move(c));
  }

  // Ends the top layer and keeps what ends it, to begin it again.
  OpenLayer suspend_layer() {
    OpenLayer top = layers_.back();
    close_layer();
    return top;
  }

  void resume_layer(OpenLayer layer) {
    DrawCommand begin;
    begin.kind = DrawCommand::Kind::begin_layer;
    list_.commands.push_back(std::move(begin));
    layers_.push_back(std::move(layer));
  }

  // The bounds of a rectangle as the current transform draws it.
  void drawn_bounds(float x, float y, float w, float h, float& x0, float& y0, float& x1, float& y1) const {
    float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    x0 = y0 = std::numeric_limits<float>::infinity();
    x1 = y1 = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < 4; ++k) {
      transform_.apply(xs[k], ys[k]);
      x0 = std::min(x0, xs[k]);
      y0 = std::min(y0, ys[k]);
      x1 = std::max(x1, xs[k]);
      y1 = std::max(y1, ys[k]);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) x0 = y0 = x1 = y1 = 0;
  }

  // A scissor of the whole pixels a rectangle covers as drawn.
  Scissor drawn_scissor(float x, float y, float w, float h) const {
    float x0, y0, x1, y1;
    drawn_bounds(x, y, w, h, x0, y0, x1, y1);
    constexpr float kLimit = 1 << 24;
    Scissor s;
    s.enabled = true;
    s.x = static_cast<int>(std::floor(std::clamp(x0, -kLimit, kLimit)));
    s.y = static_cast<int>(std::floor(std::clamp(y0, -kLimit, kLimit)));
    s.width = static_cast<int>(std::ceil(std::clamp(x1, -kLimit, kLimit))) - s.x;
    s.height = static_cast<int>(std::ceil(std::clamp(y1, -kLimit, kLimit))) - s.y;
    return s;
  }

  void set_drawn_rect(DrawCommand& c, float x, float y, float w, float h) const {
    float x0, y0, x1, y1;
    drawn_bounds(x, y, w, h, x0, y0, x1, y1);
    c.rect_x = x0;
    c.rect_y = y0;
    c.rect_width = x1 - x0;
    c.rect_height = y1 - y0;
  }

  // The end of a layer that keeps only what a rounded rectangle covers.
  DrawCommand rounded_mask(float x, float y, float w, float h, const Corners& r, const Scissor& scissor) const {
    DrawCommand mask;
    mask.kind = DrawCommand::Kind::end_layer;
    mask.scissor = scissor;
    const auto outline = rounded_outline(x, y, w, h, r);
    mask.vertices.push_back(vertex(x + w / 2, y + h / 2, Colour{255, 255, 255, 255}));
    for (const auto& [px, py] : outline) mask.vertices.push_back(vertex(px, py, Colour{255, 255, 255, 255}));
    const auto n = static_cast<uint32_t>(outline.size());
    for (uint32_t k = 0; k < n; ++k) {
      for (uint32_t v : {0u, 1 + k, 1 + (k + 1) % n}) mask.indices.push_back(v);
    }
    return mask;
  }

  // The clip a scroll container puts on what it holds; with rounded
  // corners it begins the layer its mask ends, cut to `outer` too.
  Clip open_clip(const Element& e, const Scissor& outer) {
    const ComputedValues& cv = e.GetComputedValues();
    const LayoutBox& b = e.GetBox();
    Clip clip;
    clip.owner = &e;
    clip.rect = drawn_scissor(b.x + b.border[kLeft], b.y + b.border[kTop], b.client_width(), b.client_height());
    const Corners r = padding_corners(border_radii(cv, b), b);
    if (r.any() && b.client_width() > 0 && b.client_height() > 0) {
      std::vector<DrawCommand> close;
      close.push_back(rounded_mask(b.x + b.border[kLeft], b.y + b.border[kTop], b.client_width(), b.client_height(),
                                   r, intersect(outer, clip.rect)));
      clip.layer = open_layer(std::move(close));
    }
    return clip;
  }

  // A stacked box, painted by its stacking context, under the clips that
  // reach it: clip masks of boxes that do not clip it end before it and
  // begin again after it (the layers of groups above them begin again
  // around it alone), and clips of boxes between the stacking context and
  // it begin around it.
  void paint_stacked(Element& x, float opacity) {
    const std::vector<const Element*> owners = paint::clip_owners(x);
    const auto owns = [&](const Element* e) { return std::find(owners.begin(), owners.end(), e) != owners.end(); };
    std::vector<Clip> kept;
    std::vector<int> dropped_masks;
    for (const Clip& c : clips_) {
      if (owns(c.owner)) kept.push_back(c);
      else if (c.layer >= 0) dropped_masks.push_back(c.layer);
    }
    std::vector<const Element*> added;
    for (const Element* o : owners) {
      if (std::none_of(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.owner == o; })) added.push_back(o);
    }
    Scissor s;
    for (const Clip& c : kept) s = intersect(s, c.rect);
    std::vector<Clip> saved = std::exchange(clips_, std::move(kept));
    const auto dropped = [&](int id) {
      return std::find(dropped_masks.begin(), dropped_masks.end(), id) != dropped_masks.end();
    };
    size_t lowest = layers_.size();
    for (size_t i = 0; i < layers_.size(); ++i) {
      if (dropped(layers_[i].id)) {
        lowest = i;
        break;
      }
    }
    std::vector<OpenLayer> suspended;
    while (layers_.size() > lowest) suspended.push_back(suspend_layer());
    std::reverse(suspended.begin(), suspended.end());
    size_t around = 0;
    for (const OpenLayer& l : suspended) {
      if (dropped(l.id)) continue;
      resume_layer(l);
      ++around;
    }
    for (const Element* o : added) {
      Clip c = open_clip(*o, s);
      s = intersect(s, c.rect);
      if (c.layer >= 0) ++around;
      clips_.push_back(c);
    }
    paint(x, opacity, s);
    while (around-- > 0) close_layer();
    for (OpenLayer& l : suspended) resume_layer(std::move(l));
    clips_ = std::move(saved);
  }

  void paint_element(Element& e, float opacity, Scissor scissor) {
    const ComputedValues& cv = e.GetComputedValues();
    const LayoutBox& b = e.GetBox();
    if (cv.visibility == Visibility::visible) {
      paint_box(e, opacity, scissor);
      if (e.GetTagName() == "img") paint_image(e, opacity, scissor);
      // A progress bar fills its content box from the left in its colour.
      if (auto* progress = dynamic_cast<ElementProgress*>(&e)) {
        quad(b.content_x(), b.content_y(), b.content_width() * progress->GetFraction(), b.content_height(),
             fade(cv.colour, opacity), scissor);
      }
    }
    const bool clips = e.IsScrollContainer();
    if (clips) {
      clips_.push_back(open_clip(e, scissor));
      scissor = intersect(scissor, clips_.back().rect);
    }
    // A stacking context paints its stacked descendants below and above
    // its in-flow content; other boxes leave theirs to it.
    const bool context = paint::creates_stacking_context(e);
    const std::vector<Element*> items = context ? paint::stacking_items(e) : std::vector<Element*>{};
    const auto z = [](const Element* x) {
      const ComputedValues& v = x->GetComputedValues();
      return v.z_index_auto ? 0 : v.z_index;
    };
    size_t next = 0;
    for (; next < items.size() && z(items[next]) < 0; ++next) paint_stacked(*items[next], opacity);
    for (auto& c : e.children_list()) {
      if (!paint::is_stacked(*c)) paint(*c, opacity, scissor);
    }
    for (; next < items.size(); ++next) paint_stacked(*items[next], opacity);
    if (clips) {
      if (clips_.back().layer >= 0) close_layer();
      clips_.pop_back();
    }
  }

  static Scissor intersect(const Scissor& a, const Scissor& b) {
    if (!a.enabled) return b;
    if (!b.enabled) return a;
    Scissor s;
    s.enabled = true;
    s.x = std::max(a.x, b.x);
    s.y = std::max(a.y, b.y);
    int r = std::min(a.x + a.width, b.x + b.width);
    int bt = std::min(a.y + a.height, b.y + b.height);
    s.width = std::max(0, r - s.x);
    s.height = std::max(0, bt - s.y);
    return s;
  }

  DrawCommand& command(int texture, const Scissor& scissor) {
    if (list_.commands.empty() || list_.commands.back().kind != DrawCommand::Kind::triangles ||
        !list_.commands.back().gradient.empty() ||
        list_.commands.back().texture != texture ||
        list_.commands.back().scissor.enabled != scissor.enabled ||
        (scissor.enabled && std::tie(list_.commands.back().scissor.x, list_.commands.back().scissor.y,
                                     list_.commands.back().scissor.width, list_.commands.back().scissor.height) !=
                                std::tie(scissor.x, scissor.y, scissor.width, scissor.height))) {
      DrawCommand c;
      c.texture = texture;
      c.scissor = scissor;
      list_.commands.push_back(std::move(c));
    }
    return list_.commands.back();
  }

  void quad(float x, float y, float w, float h, Colour colour, const Scissor& scissor, int texture = -1,
            float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0) {
    if (w <= 0 || h <= 0 || colour.alpha == 0) return;
    DrawCommand& c = command(texture, scissor);
    auto base = static_cast<uint32_t>(c.vertices.size());
    c.vertices.push_back(vertex(x, y, colour, u0, v0));
    c.vertices.push_back(vertex(x + w, y, colour, u1, v0));
    c.vertices.push_back(vertex(x + w, y + h, colour, u1, v1));
    c.vertices.push_back(vertex(x, y + h, colour, u0, v1));
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + i);
  }

  Vertex vertex(float x, float y, Colour colour, float u = 0, float v = 0) const {
    transform_.apply(x, y);
    return {x, y, colour, u, v};
  }

  // How many segments a quarter arc of the given radius takes for its
  // chords to stay within a quarter pixel of the curve: an even count,
  // 8 to 64.
  static int arc_segments(float radius) {
    const float n = std::ceil(1.5707963f * std::sqrt(std::max(radius, 0.0f) / 2.0f));
    const int even = 2 * static_cast<int>(std::ceil(std::clamp(n, 8.0f, 64.0f) / 2.0f));
    return std::clamp(even, 8, 64);
  }

  // The outline of a rounded rectangle, clockwise from the top-left arc:
  // segments + 1 points on each corner's arc (top-left, top-right,
  // bottom-right, bottom-left), elliptical where the corner's radii differ.
  // Without a count the largest radius chooses it.
  static std::vector<std::pair<float, float>> rounded_outline(float x, float y, float w, float h, const Corners& r,
                                                              int segments = 0) {
    constexpr float kHalfPi = 1.5707963f;
    if (segments <= 0) segments = arc_segments(r.largest());
    std::vector<std::pair<float, float>> pts;
    float cx[4] = {x + r.x[0], x + w - r.x[1], x + w - r.x[2], x + r.x[3]};
    float cy[4] = {y + r.y[0], y + r.y[1], y + h - r.y[2], y + h - r.y[3]};
    for (int corner = 0; corner < 4; ++corner) {
      float start = kHalfPi * static_cast<float>(corner + 2);  // 180°, 270°, 360°, 450°
      for (int k = 0; k <= segments; ++k) {
        float a = start + kHalfPi * static_cast<float>(k) / static_cast<float>(segments);
        pts.emplace_back(cx[corner] + r.x[corner] * std::cos(a), cy[corner] + r.y[corner] * std::sin(a));
      }
    }
    return pts;
  }

  // The band between a rounded box's outer and inner outlines, each part
  // in the colour of its side; corners split at their middle.
  void border_ring(const std::vector<std::pair<float, float>>& outer, const std::vector<std::pair<float, float>>& inner,
                   const Colour colours[4], float opacity, const Scissor& scissor) {
    if (outer.size() != inner.size() || outer.size() % 4 != 0 || outer.size() < 8) return;
    const auto points = static_cast<uint32_t>(outer.size() / 4), segments = points - 1;
    DrawCommand& c = command(-1, scissor);
    const auto n = static_cast<uint32_t>(outer.size());
    for (uint32_t i = 0; i < n; ++i) {
      // Sides top, right, bottom, left: the first half of corner k's arc
      // belongs to the side before it, the rest and the straight edge
      // after the corner to side k.
      const uint32_t corner = i / points, along = i % points;
      const uint32_t side = along < segments / 2 ? (corner + 3) % 4 : corner;
      const Colour colour = fade(colours[side], opacity);
      if (colour.alpha == 0) continue;
      const uint32_t j = (i + 1) % n;
      const auto base = static_cast<uint32_t>(c.vertices.size());
      c.vertices.push_back(vertex(outer[i].first, outer[i].second, colour));
      c.vertices.push_back(vertex(outer[j].first, outer[j].second, colour));
      c.vertices.push_back(vertex(inner[j].first, inner[j].second, colour));
      c.vertices.push_back(vertex(inner[i].first, inner[i].second, colour));
      for (uint32_t v : {0u, 1u, 2u, 0u, 2u, 3u}) c.indices.push_back(base + v);
    }
  }

  // A filled shape: a convex outline fanned from its centre; each vertex
  // coloured by `shade`.
  template <typename Shade>
  void fan(const std::vector<std::pair<float, float>>& pts, float cx, float cy, const Scissor& scissor, Shade&& shade) {
    DrawCommand& c = command(-1, scissor);
    auto base = static_cast<uint32_t>(c.vertices.size());
    c.vertices.push_back(vertex(cx, cy, shade(cx, cy)));
    for (const auto& [px, py] : pts) c.vertices.push_back(vertex(px, py, shade(px, py)));
    auto n = static_cast<uint32_t>(pts.size());
    for (uint32_t k = 0; k < n; ++k) {
      c.indices.push_back(base);
      c.indices.push_back(base + 1 + k);
      c.indices.push_back(base + 1 + (k + 1) % n);
    }
  }

  // The band between two outlines of the same point count.
  void ring(const std::vector<std::pair<float, float>>& outer, const std::vector<std::pair<float, float>>& inner,
            Colour colour, const Scissor& scissor) {
    if (colour.alpha == 0 || outer.size() != inner.size()) return;
    DrawCommand& c = command(-1, scissor);
    auto base = static_cast<uint32_t>(c.vertices.size());
    for (size_t k = 0; k < outer.size(); ++k) {
      c.vertices.push_back(vertex(outer[k].first, outer[k].second, colour));
      c.vertices.push_back(vertex(inner[k].first, inner[k].second, colour));
    }
    auto n = static_cast<uint32_t>(outer.size());
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t o0 = base + 2 * k, i0 = o0 + 1, o1 = base + 2 * ((k + 1) % n), i1 = o1 + 1;
      for (uint32_t v : {o0, o1, i1, o0, i1, i0}) c.indices.push_back(v);
    }
  }

  // A gradient over a rectangle, worked out at each pixel: one quad, a
  // command of its own, whose vertices carry what gives each pixel its
  // place along the stops (see DrawCommand::gradient). A linear gradient's
  // line passes through the centre at its angle, long enough that its ends
  // meet the far corners; a radial one ends on the ellipse of the box's
  // proportions through its corners; a conic one turns about the centre
  // from its start angle.
  void gradient(const Gradient& g, float x, float y, float w, float h, float opacity, const Scissor& scissor) {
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

  void paint_box(Element& e, float opacity, const Scissor& scissor) {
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
    // Outer shadows, blurred as widening layers of falling alpha.
    if (!cv.box_shadow.empty()) {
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
          fan(outline, b.x + sh.x + b.width / 2, b.y + sh.y + b.height / 2, scissor, [&](float, float) { return c; });
        }
      }
    }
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
      if (bg.alpha > 0) fan(inner, b.x + b.width / 2, b.y + b.height / 2, scissor, [&](float, float) { return bg; });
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

  // Inner shadows over the background, inside the padding box: for each of
  // the layers of falling alpha, the band between the box and the box
  // moved by the offset and shrunk by the spread (and part of the blur).
  void paint_inset_shadows(const ComputedValues& cv, const LayoutBox& b, const Corners& radius, float opacity,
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

  void paint_image(Element& e, float opacity, const Scissor& scissor) {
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

  void paint_text(ElementText& t, float opacity, const Scissor& scissor) {
    if (!atlas_ || engine_ == nullptr) return;
    const ComputedValues& cv = t.GetComputedValues();
    if (cv.visibility != Visibility::visible) return;
    Colour colour = fade(cv.colour, opacity);
    FontKey key{cv.font_family, cv.font_weight, cv.font_style == FontStyle::italic, cv.font_size};
    for (const TextFragment& f : t.fragments()) {
      float baseline = std::round(f.y + f.baseline);
      // Letter spacing follows each character but white space, as layout
      // measured the words.
      size_t counted = 0, characters = 0;
      for (const ShapedGlyph& g : engine_->shape(key, f.text)) {
        if (cv.letter_spacing != 0) {
          for (; counted < std::min<size_t>(g.cluster, f.text.size()); ++counted) {
            const auto c = static_cast<unsigned char>(f.text[counted]);
            if ((c & 0xC0) != 0x80 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') ++characters;
          }
        }
        const GlyphAtlas::Slot& s = atlas_->get(key, g.face, g.glyph);
        if (s.page < 0) continue;
        const float spaced = cv.letter_spacing * static_cast<float>(characters);
        float gx = std::round(f.x + g.x + spaced) + static_cast<float>(s.left);
        float gy = baseline - g.y_offset - static_cast<float>(s.top);
        float inv = 1.0f / static_cast<float>(kAtlasSize);
        quad(gx, gy, static_cast<float>(s.width), static_cast<float>(s.height), colour, scissor, s.page,
             static_cast<float>(s.x) * inv, static_cast<float>(s.y) * inv, static_cast<float>(s.x + s.width) * inv,
             static_cast<float>(s.y + s.height) * inv);
      }
    }
  }

  DrawList& list_;
  std::optional<GlyphAtlas> atlas_;
  FreeTypeFontEngine* engine_ = nullptr;
  Affine transform_;
  std::map<std::string, int> images_;
  std::vector<OpenLayer> layers_;
  std::vector<Clip> clips_;
  int next_layer_ = 0;

 public:
  Context* context_ = nullptr;
};

}  // namespace

bool DrawList::has_backdrop() const {
  // A blur inside a group works on the group's layer only.
  int depth = 0;
  for (const DrawCommand& c : commands) {
    if (c.kind == DrawCommand::Kind::begin_layer) ++depth;
    if (c.kind == DrawCommand::Kind::end_layer && depth > 0) --depth;
    if (c.kind == DrawCommand::Kind::backdrop_blur && depth == 0) return true;
  }
  return false;
}

void build_draw_list(Context& context, FreeTypeFontEngine* glyphs, DrawList& out) {
  context.Update();
  out.commands.clear();
  out.textures.clear();
  std::vector<ElementDocument*> docs;
  for (int i = 0; i < context.GetNumDocuments(); ++i) {
    if (context.GetDocument(i)->IsShown()) docs.push_back(context.GetDocument(i));
  }
  std::stable_sort(docs.begin(), docs.end(), [](ElementDocument* a, ElementDocument* b) {
    return a->GetStackingOrder() < b->GetStackingOrder();
  });
  Painter painter(out, glyphs);
  painter.dp = context.GetDensityIndependentPixelRatio();
  painter.context_ = &context;
  for (ElementDocument* d : docs) painter.paint(*d, 1.0f, {});
}

}  // namespace qstl::rml

