// The layout stage: block flow, inline line boxes, flex, positioned boxes
// and scroll geometry over a styled document. Boxes are written in
// document coordinates with the scrolling of ancestors applied.
#pragma once

#include <vector>

#include "rml/element.h"
#include "rml/font_engine.h"

namespace qstl::rml {
class Context;
class ElementDocument;
}

namespace qstl::rml::layout {

// Margin, border and padding of a box against its containing block width.
struct Edges {
  float margin[4] = {0, 0, 0, 0};
  bool margin_auto[4] = {false, false, false, false};
  float border[4] = {0, 0, 0, 0};
  float padding[4] = {0, 0, 0, 0};
  float horizontal() const { return border[kLeft] + border[kRight] + padding[kLeft] + padding[kRight]; }
  float vertical() const { return border[kTop] + border[kBottom] + padding[kTop] + padding[kBottom]; }
  float margin_h() const { return margin[kLeft] + margin[kRight]; }
  float margin_v() const { return margin[kTop] + margin[kBottom]; }
};

// How a box is to be sized. Sizes are border-box sizes; negative: not given.
struct SizeRequest {
  float cb_width = 0;
  float cb_height = -1;  // negative: indefinite
  float border_width = -1;
  float border_height = -1;
  bool shrink_to_fit = false;
  // Only the size is wanted: the box may answer from the other cached
  // layout without laying its content out for it.
  bool measuring = false;
};

class LayoutEngine {
 public:
  explicit LayoutEngine(Context& context);
  // Lays out a whole document in the context's viewport.
  void layout_document(ElementDocument& document);
  // Lays out what changed in a document: each marked box again where it
  // is, going on to its parent only while what the parent reads of it
  // (sizes, baselines, margins, intrinsic widths, the properties the
  // parent's layout uses) changed; the whole document when `full` (the
  // viewport changed) or when a change reaches it.
  void update_document(ElementDocument& document, bool full);

  // Lays out `e` with its margin box's top-left at (x, y).
  void layout_box(Element& e, float x, float y, const SizeRequest& request);
  // Lays out the children of `e` into its content box; returns the content
  // height they need.
  // `min_height` and `max_height` bound the content height when `height`
  // is indefinite: a flex column hands the space between its content and
  // them to its items.
  float layout_content(Element& e, float x, float y, float width, float height, float min_height = 0,
                       float max_height = kNoLimit);
  float layout_block_children(Element& e, float x, float y, float width, float height);
  float layout_flex(Element& e, float x, float y, float width, float height, float min_height = 0,
                    float max_height = kNoLimit);
  // Lays out a run of inline-level siblings as line boxes; returns their
  // height. `height` is the container's content height (negative:
  // indefinite), which percentages of the atomic boxes' offsets use.
  float layout_inline_run(Element& container, const std::vector<Element*>& run, float x, float y, float width,
                          float height = -1);

  // Border-box widths without margins: the narrowest the box can be and
  // its width with no line broken.
  float min_content_width(Element& e);
  float max_content_width(Element& e);
  // The max-content border-box width before the box's own min-width and
  // max-width apply: a flex item's base size.
  float max_content_size(Element& e);
  // The border-box height the content of the box last laid out (or
  // found in its cache) asked for, before min-height and max-height.
  float natural_height() const { return natural_height_; }
  // Baselines of the box last laid out (or found in its cache), from its
  // border box's top; NaN when it has no in-flow line box. The last
  // places an inline-block on its line, the first an inline-flex.
  float first_baseline() const { return first_baseline_; }
  float last_baseline() const { return last_baseline_; }
  // The same for a run of inline content.
  void inline_run_widths(const std::vector<Element*>& run, float& min_width, float& max_width);

  Edges edges(const Element& e, float cb_width) const;
  FontKey font_key(const ComputedValues& cv) const;
  FontEngine& fonts() { return *fonts_; }
  Context& context() { return context_; }
  // Moves a laid-out box with everything in it. Its descendants take the
  // move when they are next laid out or when the layout ends.
  void translate(Element& e, float dx, float dy);
  // Hands the moves waiting in `e` down to its children; for a box about to
  // lay out its content, also through its inline boxes to what they hold.
  static void settle_children(Element& e);
  static void settle_for_layout(Element& e);
  // Hands down every move waiting in the subtree.
  static void settle_all(Element& root);
  // Records an absolutely or fixed positioned box met in flow at a static
  // position, kept against `anchor`'s box (null: fixed where it is).
  void defer_positioned(Element& e, const Element* anchor, float static_x, float static_y);

  static bool is_inline_level(const Element& e);
  static bool is_out_of_flow(const Element& e);
  static bool is_replaced(const Element& e);
  // The offset `position: relative` moves a box by, against its
  // containing block; a percentage of an indefinite height counts as auto.
  static void relative_offset(const Element& e, float cb_width, float cb_height, float& dx, float& dy);

 private:
  struct Deferred {
    Element* element;
    const Element* anchor;
    float static_x, static_y;  // from the anchor's box when there is one
  };
  // The static position of a deferred box now, after the moves of the
  // boxes between `top` and it were handed down.
  void static_position(const Deferred& d, const Element* top, float& x, float& y);
  struct Frame {
    Element* container;
    std::vector<Deferred> boxes;
  };
  void layout_positioned(const Frame& frame);
  // Lays a marked box out again at its last requests and place; false when
  // its parent has to be laid out too.
  bool relayout_in_place(Element& e);
  static uint64_t outer_hash(const ComputedValues& cv);
  float compute_content(Element& e, bool max_content, bool clamp = true);
  void finish_scroll(Element& e);
  bool content_width_of(Element& e, bool max_content, float& out);

  struct Active {
    size_t frames_at_entry;
    bool escaped;  // a positioned descendant belongs to a frame outside
    uint32_t pass;
  };
  // Laying out one box in place: a positioned box in it whose containing
  // block lies outside makes that fail.
  bool in_place_ = false;
  bool escaped_in_place_ = false;
  uint32_t in_place_requester_ = 0;  // the pass its parent asked in

  Context& context_;
  FontEngine* fonts_;
  std::vector<Frame> frames_;
  std::vector<Active> active_;
  std::vector<Deferred> fixed_;
  float natural_height_ = 0;
  float first_baseline_ = 0, last_baseline_ = 0;
  // Baselines of the content just laid out, in document coordinates (NaN:
  // none), for the box around it.
  float content_first_baseline_ = 0, content_last_baseline_ = 0;
};

}  // namespace qstl::rml::layout
