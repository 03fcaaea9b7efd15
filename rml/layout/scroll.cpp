// Scrolling an element into view inside its closest scrollable ancestor
// (or every scrollable ancestor when asked).
#include <algorithm>

#include "rml/context.h"
#include "rml/element.h"

namespace qstl::rml {
namespace {

// The new scroll offset that shows [start, start + size) of the content in
// a view of `view` pixels now scrolled to `current`.
float aligned_offset(ScrollAlignment align, float current, float start, float size, float view) {
  switch (align) {
    case ScrollAlignment::start: return start;
    case ScrollAlignment::center: return start + size / 2 - view / 2;
    case ScrollAlignment::end: return start + size - view;
    case ScrollAlignment::nearest:
      if (start < current) return start;
      if (start + size > current + view) return size > view ? start : start + size - view;
      return current;
  }
  return current;
}

}  // namespace

void Element::ScrollIntoView(bool align_with_top) {
  ScrollIntoViewOptions options;
  options.vertical = align_with_top ? ScrollAlignment::start : ScrollAlignment::end;
  options.horizontal = ScrollAlignment::nearest;
  ScrollIntoView(options);
}

void Element::ScrollIntoView(const ScrollIntoViewOptions& options) {
  Context* context = GetContext();
  if (context != nullptr) context->Update();
  const Element* target = this;
  for (Element* scroller = parent_; scroller != nullptr; scroller = scroller->parent_) {
    if (!scroller->IsScrollContainer()) continue;
    const LayoutBox& sb = scroller->GetBox();
    const LayoutBox& tb = target->GetBox();
    // The target's box in the scroller's content coordinates.
    float top = tb.y - (sb.y + sb.border[kTop]) + scroller->GetScrollTop();
    float left = tb.x - (sb.x + sb.border[kLeft]) + scroller->GetScrollLeft();
    float new_top = aligned_offset(options.vertical, scroller->GetScrollTop(), top, tb.height, sb.client_height());
    float new_left =
        aligned_offset(options.horizontal, scroller->GetScrollLeft(), left, tb.width, sb.client_width());
    new_top = std::clamp(new_top, 0.0f, std::max(0.0f, sb.scroll_height - sb.client_height()));
    new_left = std::clamp(new_left, 0.0f, std::max(0.0f, sb.scroll_width - sb.client_width()));
    if (options.behavior == ScrollBehavior::smooth && context != nullptr) {
      context->glide_scroll(*scroller, new_left, new_top);
    } else {
      scroller->SetScrollTop(new_top);
      scroller->SetScrollLeft(new_left);
    }
    if (options.parent_only) break;
    if (context != nullptr) context->Update();
    target = scroller;
  }
  if (context != nullptr) context->Update();
}

}  // namespace qstl::rml
