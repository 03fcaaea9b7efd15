// The layout stage: block flow, inline line boxes, flex, positioned boxes
// and scroll geometry over a styled document.
#pragma once

namespace qstl::rml {
class Context;
class ElementDocument;
}

namespace qstl::rml::layout {

class LayoutEngine {
 public:
  explicit LayoutEngine(Context& context) : context_(context) {}
  // Lays out a whole document in the context's viewport.
  void layout_document(ElementDocument& document);

 private:
  Context& context_;
};

}  // namespace qstl::rml::layout
