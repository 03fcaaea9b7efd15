// The motion stage: transitions started when a restyle changes a listed
// property, keyframe animations from the document's sheets, both applied
// over the cascade's values once per update on the context's clock.
#pragma once

#include <string>
#include <vector>

#include "rml/style_types.h"

namespace qstl::rml {
class Element;
class ElementDocument;
}

namespace qstl::rml::motion {

struct Frame {
  double now = 0;
  float dp_ratio = 1;
  float viewport_width = 0, viewport_height = 0;
};

// The cascade computed new values for `e`; `shown` are the values shown
// until now (with any running motion). Starts and stops transitions and
// animations and keeps the new values as the base the motion applies to.
void restyled(Element& e, const ComputedValues& shown, const ComputedValues& base, const Frame& frame);

// The property names a `transition` value lists that no transition would
// move: unknown ones and those the motion stage does not interpolate (a
// shorthand moves when one of its longhands does). Empty for a value whose
// every listed property moves.
std::vector<std::string> unmoved_transition_properties(const std::string& transition);

// Applies the running motion of a document's elements; finished ones send
// transitionend or animationend. True when the document needed it.
bool update(ElementDocument& document, const Frame& frame);

}  // namespace qstl::rml::motion
