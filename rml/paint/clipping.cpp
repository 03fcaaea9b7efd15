/*
 * Walks up from a positioned box's parent to the first ancestor whose clips still reach it; a
 * fixed box passes over positioned ancestors and the document, so it can get null.
 */
#include "paint/clipping.h"

#include "rml/document.h"
#include "rml/element.h"

namespace qstl::rml::paint {

const Element* clipping_containing_block(const Element& positioned) {
  const bool fixed = positioned.GetComputedValues().position == Position::fixed;
  for (const Element* a = positioned.GetParentNode(); a != nullptr; a = a->GetParentNode()) {
    const ComputedValues& cv = a->GetComputedValues();
    if (!cv.transform.empty() || !cv.filter.empty()) return a;
    if (!fixed && (cv.position != Position::static_ || a == a->GetOwnerDocument())) return a;
  }
  return nullptr;
}

}  // namespace qstl::rml::paint
