// The style stage: the cascade of a document's sheets, inline style and
// properties from code, custom properties with var(), inheritance, and the
// dirty-subtree re-style the context's update runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qstl::rml {
class ElementDocument;
}

namespace qstl::rml::style {

struct ViewInfo {
  float dp_ratio = 1.0f;
  float width = 0.0f, height = 0.0f;
  double now = 0.0;  // the context's clock, for transitions
};

// Replaces every var(--name[, fallback]) in `text`; a reference that has no
// value and no fallback makes the whole value invalid (nullopt). Nesting
// and the result's size are bounded.
std::optional<std::string> substitute_vars(std::string_view text,
                                           const std::function<const std::string*(std::string_view)>& lookup,
                                           int depth = 0);

// Re-styles the dirty parts of a document. Returns the number of elements
// whose style was computed.
int update_styles(ElementDocument& document, const ViewInfo& view);

}  // namespace qstl::rml::style
