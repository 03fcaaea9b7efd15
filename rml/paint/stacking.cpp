/*
 * Gathers the stacked boxes of one context in a depth-first walk, sorts them by z-index, and
 * climbs parent links to find which ancestors clip a box. creates_stacking_context decides where
 * the walk stops, so a box lands in the list of its nearest context. Nothing is cached: the
 * results are plain pointers into the element tree, read from the current computed values and
 * boxes.
 */
#include "paint/stacking.h"

#include <algorithm>

#include "rml/document.h"
#include "rml/element.h"

namespace qstl::rml::paint {
namespace {

void collect(const Element& e, std::vector<Element*>& out) {
  for (const auto& c : e.children_list()) {
    if (c->IsTextNode()) continue;
    if (c->GetComputedValues().display == Display::none || !c->GetBox().laid_out) continue;
    // A nested context is listed but not entered, since its descendants belong to its own list. A
    // positioned box with auto z-index is listed and still entered.
    if (creates_stacking_context(*c)) {
      out.push_back(c.get());
      continue;
    }
    if (c->GetComputedValues().position != Position::static_) out.push_back(c.get());
    collect(*c, out);
  }
}

}  // namespace

bool creates_stacking_context(const Element& e) {
  if (e.IsTextNode()) return false;
  if (&e == e.GetOwnerDocument()) return true;
  const ComputedValues& cv = e.GetComputedValues();
  return (cv.position != Position::static_ && !cv.z_index_auto) || cv.position == Position::fixed ||
         cv.opacity < 1.0f || !cv.transform.empty() || !cv.filter.empty() || !cv.backdrop_filter.empty();
}

bool is_stacked(const Element& e) {
  return !e.IsTextNode() && (e.GetComputedValues().position != Position::static_ || creates_stacking_context(e));
}

std::vector<Element*> stacking_items(const Element& context) {
  std::vector<Element*> items;
  collect(context, items);
  // Stability keeps tree order among equals: z-indexes 2, auto, 0, -1 come out as -1, auto, 0, 2.
  std::stable_sort(items.begin(), items.end(), [](const Element* a, const Element* b) {
    const ComputedValues& x = a->GetComputedValues();
    const ComputedValues& y = b->GetComputedValues();
    return (x.z_index_auto ? 0 : x.z_index) < (y.z_index_auto ? 0 : y.z_index);
  });
  return items;
}

const Element* clipping_containing_block(const Element& positioned) {
  const bool fixed = positioned.GetComputedValues().position == Position::fixed;
  for (const Element* a = positioned.GetParentNode(); a != nullptr; a = a->GetParentNode()) {
    const ComputedValues& cv = a->GetComputedValues();
    if (!cv.transform.empty() || !cv.filter.empty()) return a;
    if (!fixed && (cv.position != Position::static_ || a == a->GetOwnerDocument())) return a;
  }
  return nullptr;
}

std::vector<const Element*> clip_owners(const Element& e) {
  const Position p = e.GetComputedValues().position;
  // Static and relative boxes start at their parent, so the scroll containers above them all
  // count.
  const Element* from =
      p == Position::absolute || p == Position::fixed ? clipping_containing_block(e) : e.GetParentNode();
  std::vector<const Element*> owners;
  for (const Element* a = from; a != nullptr; a = a->GetParentNode()) {
    if (a->IsScrollContainer()) owners.push_back(a);
  }
  std::reverse(owners.begin(), owners.end());
  return owners;
}

}  // namespace qstl::rml::paint
