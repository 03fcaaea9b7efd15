// Intrinsic widths: the min-content and max-content border-box widths that
// shrink-to-fit boxes, flex bases and inline-blocks are sized from.
#include <algorithm>

#include "layout/layout.h"
#include "rml/context.h"

namespace qstl::rml::layout {
namespace {

bool definite_width(const ComputedValues& cv) { return !cv.width.automatic && !cv.width.percent; }

}  // namespace

float LayoutEngine::min_content_width(Element& e) {
  float& cached = e.layout_cache().min_content;
  if (cached < 0) cached = compute_content(e, false);
  return cached;
}

float LayoutEngine::max_content_width(Element& e) {
  float& cached = e.layout_cache().max_content;
  if (cached < 0) cached = compute_content(e, true);
  return cached;
}

float LayoutEngine::max_content_size(Element& e) {
  if (e.IsTextNode()) return max_content_width(e);
  float& cached = e.layout_cache().max_content_size;
  if (cached < 0) cached = compute_content(e, true, false);
  return cached;
}

// One walk serves both widths. They differ in which end of each inline run
// counts, in the recursion, in that text with no width takes no flex slot of
// its own for max-content, and in that only a nowrap flex row sums its items'
// min-content widths (a wrapping row can break between any two).
float LayoutEngine::compute_content(Element& e, bool max_content, bool clamp) {
  auto pick = [max_content](float lo, float hi) { return max_content ? hi : lo; };
  if (e.IsTextNode()) {
    float lo = 0, hi = 0;
    inline_run_widths({&e}, lo, hi);
    return pick(lo, hi);
  }
  const ComputedValues& cv = e.GetComputedValues();
  if (cv.display == Display::none) return 0;
  Edges ed = edges(e, 0);
  float extra = ed.horizontal();
  auto border_w = [&](float content) {
    if (!clamp) return cv.box_sizing == BoxSizing::border_box ? std::max(content + extra, extra) : content + extra;
    float min_w = cv.min_width.percent ? 0 : cv.min_width.value;
    float max_w = cv.max_width.percent ? kNoLimit : cv.max_width.value;
    if (cv.box_sizing == BoxSizing::border_box) return std::clamp(content + extra, std::max(min_w, extra), std::max(max_w, extra));
    return std::clamp(content, min_w, std::max(min_w, max_w)) + extra;
  };
  if (definite_width(cv)) {
    return cv.box_sizing == BoxSizing::border_box ? std::max(cv.width.value, extra) : cv.width.value + extra;
  }
  if (is_replaced(e)) {
    auto size = context_.image_size(e.GetAttribute("src"));
    return border_w(size ? static_cast<float>(size->width) : 0.0f);
  }
  float content = 0;
  bool flex = cv.display == Display::flex || cv.display == Display::inline_flex;
  bool row = cv.flex_direction == FlexDirection::row || cv.flex_direction == FlexDirection::row_reverse;
  bool sums = flex && row && (max_content || cv.flex_wrap == FlexWrap::nowrap);
  float gap = cv.column_gap.percent ? 0 : cv.column_gap.value;
  int count = 0;
  std::vector<Element*> run;
  auto flush = [&]() {
    if (run.empty()) return;
    float lo = 0, hi = 0;
    inline_run_widths(run, lo, hi);
    content = std::max(content, pick(lo, hi));
    run.clear();
  };
  for (auto& c : e.children_list()) {
    Element& child = *c;
    if (is_out_of_flow(child)) continue;
    if (!child.IsTextNode() && child.GetComputedValues().display == Display::none) continue;
    if (max_content && flex && child.IsTextNode()) {
      float lo = 0, hi = 0;
      inline_run_widths({&child}, lo, hi);
      if (hi == 0) continue;
    }
    if (!flex && is_inline_level(child)) {
      run.push_back(&child);
      continue;
    }
    flush();
    float w = (max_content ? max_content_width(child) : min_content_width(child)) + edges(child, 0).margin_h();
    if (sums) {
      content += w + (count > 0 ? gap : 0);
    } else {
      content = std::max(content, w);
    }
    ++count;
  }
  flush();
  return border_w(content);
}

}  // namespace qstl::rml::layout
