// File: rml/controls.h
//
// The form controls of RML: the text field ("input", type text or
// password) with caret, selection, maxlength, placeholder, masking and the
// context's clipboard, and "progress" with its value. Main thread only.
#pragma once

#include <string>

#include "rml/element.h"

namespace qstl::rml {

class ElementFormControlInput : public Element {
 public:
  ElementFormControlInput();
  ~ElementFormControlInput() override;

  std::string GetValue() const { return GetAttribute("value"); }
  // Sets the value (cut to maxlength) and puts the caret at its end.
  void SetValue(const std::string& value);
  // Caret and selection in code points; the selection is [start, end).
  int GetCaret() const { return caret_; }
  void GetSelection(int& start, int& end) const;
  void SetSelection(int start, int end);
  // What the field shows: the value, its mask, or the placeholder.
  const std::string& shown_text() const { return shown_text_; }
  bool is_password() const { return GetAttribute("type") == "password"; }

  void ProcessDefaultAction(Event& event) override;
  void OnAttributeChange(const std::string& name) override;

 private:
  void insert(const std::string& text);
  void erase_selection();
  void refresh_shown();
  void changed(bool linebreak);
  int max_length() const;

  ElementText& shown();

  int caret_ = 0, anchor_ = 0;
  // The internal text child; made again when code removed it.
  ObserverPtr<Element> shown_;
  std::string shown_text_;
};

class ElementProgress : public Element {
 public:
  ElementProgress();
  ~ElementProgress() override;
  // value / max, clamped to [0, 1]; max defaults to 1.
  float GetFraction() const;
};

}  // namespace qstl::rml
