// File: rml/document.h
//
// A document is the body element of one RML text, with the style sheets its
// head linked or held and an optional extra sheet set from code. Its
// context owns it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rml/element.h"

namespace qstl::rml {

class StyleSheet;

class ElementDocument : public Element {
 public:
  explicit ElementDocument(Context* context);
  ~ElementDocument() override;

  Context* GetContext() const { return context_; }
  const std::string& GetSourceUrl() const { return source_url_; }
  const std::string& GetTitle() const { return title_; }

  void Show();
  void Hide();
  bool IsShown() const { return shown_; }

  // Replaces the extra style sheet (empty text removes it) and re-styles the
  // document. False, with nothing changed, when the text does not parse.
  bool SetStyleText(const std::string& rcss);

  // Every sheet that applies, in cascade order.
  const std::vector<std::shared_ptr<const StyleSheet>>& style_sheets() const { return sheets_; }
  void add_style_sheet(std::shared_ptr<const StyleSheet> sheet);
  void set_source_url(std::string url) { source_url_ = std::move(url); }
  void set_title(std::string title) { title_ = std::move(title); }
  // True when some sheet has sibling combinators: a change then re-styles
  // the parent's subtree.
  bool uses_sibling_selectors() const { return sibling_selectors_; }
  // Where code places the document among the context's documents.
  int z_order = 0;
  // Where it lies among them: its z-index when it is positioned and has
  // one, else z_order; of equal orders the later document lies above.
  int GetStackingOrder() const;
  // Built by the style stage from the sheets; dropped when they change.
  std::shared_ptr<void> rule_index;
  // Elements with running transitions or animations.
  std::vector<ObserverPtr<Element>> animated;

 private:
  Context* context_;
  std::string source_url_;
  std::string title_;
  bool shown_ = false;
  bool sibling_selectors_ = false;
  std::vector<std::shared_ptr<const StyleSheet>> sheets_;
  std::shared_ptr<const StyleSheet> extra_sheet_;
};

}  // namespace qstl::rml
