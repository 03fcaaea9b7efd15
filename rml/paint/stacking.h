// The order boxes paint in and the overflow clips that reach them, shared
// by the painter and hit testing.
//
// A stacking context (the document, a positioned box with a z-index, a
// fixed box, and a box with opacity below 1, a transform, a filter or a
// backdrop filter) paints its own box, its stacked descendants of negative
// z-index, its in-flow content in tree order, then its other stacked
// descendants by z-index (auto as 0), in tree order where equal. Its
// stacked descendants are the positioned boxes and stacking contexts in
// it that no nearer stacking context holds.
//
// An overflow clip reaches a box only through its containing block
// chain: an absolute box keeps the clips of its containing block and the
// boxes around it, never those of boxes in between.
#pragma once

#include <vector>

namespace qstl::rml {

class Element;

namespace paint {

bool creates_stacking_context(const Element& e);

// A positioned box or a stacking context: painted by its stacking context
// rather than in flow.
bool is_stacked(const Element& e);

// The stacked descendants of a stacking context in painting order.
std::vector<Element*> stacking_items(const Element& context);

// The box whose clips (and those of its ancestors) an absolute or fixed
// box keeps: for an absolute box its nearest positioned, transformed or
// filtered ancestor (the document at the latest), for a fixed box its
// nearest transformed or filtered ancestor, or null: the viewport alone.
const Element* clipping_containing_block(const Element& positioned);

// The scroll containers whose clips reach a box, outermost first.
std::vector<const Element*> clip_owners(const Element& e);

}  // namespace paint
}  // namespace qstl::rml
