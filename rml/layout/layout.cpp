// Lays out documents.
#include "layout/layout.h"

#include "rml/context.h"

namespace qstl::rml::layout {

void LayoutEngine::layout_document(ElementDocument& document) {
  LayoutBox& box = document.box_mut();
  box = {};
  box.width = static_cast<float>(context_.GetWidth());
  box.height = static_cast<float>(context_.GetHeight());
  box.laid_out = true;
}

}  // namespace qstl::rml::layout
