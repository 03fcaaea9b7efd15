// The small components the online windows share: a line whose text a
// callback gives and the row of input prompts under a window. Both write
// their elements only when what they show changed and never take the
// focus. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qstl/ui/component.h"

namespace qstl::ui {

// An element whose text a producer gives; hidden while the text is empty.
class LiveText : public Component {
 public:
  LiveText(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer);
  void refresh() override;
  bool focus() override { return false; }

 private:
  std::function<std::string()> producer_;
  std::string last_;
};

// The "button-prompts" row: a "prompt" with a "glyph" and a "label" per
// entry. Hidden after mouse input; the glyphs read as keys ("Enter",
// "Esc", class "key") after keyboard input and as pad buttons ("A", "B")
// after gamepad input.
class Prompts : public Component {
 public:
  Prompts(Rml::Element* element, const std::string& row_class);
  void add(const std::string& key_glyph, const std::string& pad_glyph, const std::string& label);
  void refresh() override;
  bool focus() override { return false; }

 private:
  struct Entry {
    Rml::Element* glyph;
    std::string key_glyph;
    std::string pad_glyph;
  };
  std::vector<Entry> entries_;
  int device_ = -1;  // 0 keyboard, 1 gamepad
  int hidden_ = -1;
};

}  // namespace qstl::ui

#include "qstl/ui/pane.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {

// A stepper row of the online forms and the lobby room, kept by the pane.
StepperButton& add_stepper(Pane& pane, StepperButton::Props props);

// A text row of the online forms: `display` shows a non-empty value its
// own way, and the row has the class "invalid" while `invalid` holds.
class FormField : public TextField {
 public:
  struct Extra {
    std::function<std::string()> get;
    std::function<std::string(const std::string&)> display;
    std::function<bool()> invalid;
  };
  FormField(Rml::Element* parent, TextField::Props props, Extra extra);
  void refresh() override;
  std::string value_text() const override;

 private:
  Extra extra_;
  int invalid_shown_ = -1;
};

// The host form's and the join form's password as it shows: one bullet a
// byte, at most 12.
std::string password_bullets(const std::string& password);

}  // namespace qstl::ui
