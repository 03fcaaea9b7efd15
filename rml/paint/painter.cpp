// The paint stage: backgrounds, borders and text of laid-out elements in
// stacking order (see paint/stacking.h), with overflow clipping as scissor
// rectangles and clip masks, the opacity of a childless element multiplied
// into its colours and that of a group on a layer. This file walks the
// tree and keeps the stack of groups, layers and clips; what each box
// draws is in the files beside it (see paint/painter.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "rml/context.h"
#include "rml/controls.h"
#include "rml/document.h"
#include "rml/draw_list.h"
#include "paint/painter.h"
#include "paint/stacking.h"
#include "style/values.h"

namespace qstl::rml {
namespace paint {

bool is_none(const std::string& text) {
  const std::string t = style::to_lower(style::trim(text));
  return t.empty() || t == "none";
}

Colour fade(Colour c, float opacity) {
  c.alpha = static_cast<uint8_t>(std::lround(static_cast<float>(c.alpha) * std::clamp(opacity, 0.0f, 1.0f)));
  return c;
}

Painter::Painter(DrawList& list, FreeTypeFontEngine* glyphs) : list_(list) {
  if (glyphs != nullptr) atlas_.emplace(list, *glyphs), engine_ = glyphs;
}

void Painter::paint(Element& e, float opacity, Scissor scissor) {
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

int Painter::open_layer(std::vector<DrawCommand> close) {
  DrawCommand begin;
  begin.kind = DrawCommand::Kind::begin_layer;
  list_.commands.push_back(std::move(begin));
  layers_.push_back({next_layer_++, std::move(close)});
  return layers_.back().id;
}

void Painter::close_layer() {
  OpenLayer top = std::move(layers_.back());
  layers_.pop_back();
  for (DrawCommand& c : top.close) list_.commands.push_back(std::move(c));
}

// Ends the top layer and keeps what ends it, to begin it again.
Painter::OpenLayer Painter::suspend_layer() {
  OpenLayer top = layers_.back();
  close_layer();
  return top;
}

void Painter::resume_layer(OpenLayer layer) {
  DrawCommand begin;
  begin.kind = DrawCommand::Kind::begin_layer;
  list_.commands.push_back(std::move(begin));
  layers_.push_back(std::move(layer));
}

// The bounds of a rectangle as the current transform draws it.
void Painter::drawn_bounds(float x, float y, float w, float h, float& x0, float& y0, float& x1, float& y1) const {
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
Scissor Painter::drawn_scissor(float x, float y, float w, float h) const {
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

void Painter::set_drawn_rect(DrawCommand& c, float x, float y, float w, float h) const {
  float x0, y0, x1, y1;
  drawn_bounds(x, y, w, h, x0, y0, x1, y1);
  c.rect_x = x0;
  c.rect_y = y0;
  c.rect_width = x1 - x0;
  c.rect_height = y1 - y0;
}

// The clip a scroll container puts on what it holds; with rounded
// corners it begins the layer its mask ends, cut to `outer` too.
Painter::Clip Painter::open_clip(const Element& e, const Scissor& outer) {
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
void Painter::paint_stacked(Element& x, float opacity) {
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

void Painter::paint_element(Element& e, float opacity, Scissor scissor) {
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
    paint_scrollbar(e, opacity, scissor);
    if (clips_.back().layer >= 0) close_layer();
    clips_.pop_back();
  }
}

// A box that scrolls up and down and holds more than it shows marks where
// it is: a thin thumb along its right edge, as long as the share shown.
void Painter::paint_scrollbar(const Element& e, float opacity, const Scissor& scissor) {
  const ComputedValues& cv = e.GetComputedValues();
  if (cv.overflow_y != Overflow::auto_ && cv.overflow_y != Overflow::scroll) return;
  const LayoutBox& b = e.GetBox();
  const float shown = b.client_height();
  const float total = e.GetScrollHeight();
  if (shown <= 0 || total <= shown + 0.5f) return;
  const float width = 4.0f * dp, inset = 2.0f * dp;
  const float track = shown - 2 * inset;
  if (track <= 0 || b.client_width() <= width + 2 * inset) return;
  const float length = std::min(track, std::max(track * shown / total, 16.0f * dp));
  const float at = std::clamp(e.GetScrollTop() / (total - shown), 0.0f, 1.0f);
  const float x = b.x + b.border[kLeft] + b.client_width() - width - inset;
  const float y = b.y + b.border[kTop] + inset + (track - length) * at;
  quad(x, y, width, length, fade(Colour{244, 241, 255, 96}, opacity), scissor);
}

Scissor Painter::intersect(const Scissor& a, const Scissor& b) {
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

}  // namespace paint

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
  paint::Painter painter(out, glyphs);
  painter.dp = context.GetDensityIndependentPixelRatio();
  painter.context_ = &context;
  for (ElementDocument* d : docs) painter.paint(*d, 1.0f, {});
}

}  // namespace qstl::rml

