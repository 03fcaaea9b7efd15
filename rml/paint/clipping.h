// Which overflow clips reach a positioned box: those of its containing
// block and of the boxes around that, never those of boxes in between. The
// painter and hit testing share the rule.
#pragma once

namespace qstl::rml {

class Element;

namespace paint {

// The box whose clips (and those of its ancestors) an absolute or fixed
// box keeps: for an absolute box its nearest positioned, transformed or
// filtered ancestor (the document at the latest), for a fixed box its
// nearest transformed or filtered ancestor, or null: the viewport alone.
const Element* clipping_containing_block(const Element& positioned);

}  // namespace paint
}  // namespace qstl::rml
