// Documents: their sheets, showing and hiding, and runtime style text.
#include "rml/document.h"

#include <skellan/log/log.h>

#include "rml/context.h"
#include "rml/style_sheet.h"

namespace qstl::rml {
namespace {

constexpr skellan::log::Logger kLog{"rml"};

}  // namespace

ElementDocument::ElementDocument(Context* context) : Element("body"), context_(context) {}

ElementDocument::~ElementDocument() = default;

int ElementDocument::GetStackingOrder() const {
  const ComputedValues& cv = GetComputedValues();
  // z-index counts only for a positioned document with a non-auto value; otherwise z_order
  // decides.
  return cv.position != Position::static_ && !cv.z_index_auto ? cv.z_index : z_order;
}

void ElementDocument::Show() {
  if (shown_) return;
  shown_ = true;
  mark_layout_dirty();
}

void ElementDocument::Hide() {
  if (!shown_) return;
  shown_ = false;
  mark_layout_dirty();
}

void ElementDocument::add_style_sheet(std::shared_ptr<const StyleSheet> sheet) {
  if (!sheet) return;
  // InsertBefore and RemoveChild read this flag to decide whether a change among children must
  // also restyle the parent.
  sibling_selectors_ = sibling_selectors_ || sheet->has_sibling_selectors();
  sheets_.push_back(std::move(sheet));
  rule_index.reset();
  mark_style_dirty();
}

// Replaces the text set by an earlier call, and an empty string just removes it. Parsing comes
// first, so text that fails to parse leaves the current sheets untouched and returns false.
bool ElementDocument::SetStyleText(const std::string& rcss) {
  std::shared_ptr<const StyleSheet> sheet;
  if (!rcss.empty()) {
    std::string error;
    sheet = StyleSheet::Parse(rcss, GetSourceUrl().empty() ? "style text" : GetSourceUrl() + " style text", &error);
    if (!sheet) {
      kLog.warning("style text not applied: {}", error);
      return false;
    }
  }
  if (extra_sheet_) std::erase(sheets_, extra_sheet_);
  extra_sheet_ = sheet;
  if (sheet) {
    sibling_selectors_ = sibling_selectors_ || sheet->has_sibling_selectors();
    // Appended after the sheets already there, so the list order changes and rule_index must be
    // dropped with it.
    sheets_.push_back(sheet);
  }
  rule_index.reset();
  mark_style_dirty();
  return true;
}

}  // namespace qstl::rml
