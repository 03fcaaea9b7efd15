// The bound widgets: rows that show a value read through a getter and
// change it through a setter. Every text they show (labels, option names,
// values) is shown as written, never read as markup. Main thread only.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "qstl/ui/component.h"

namespace qstl::ui {

// "On" or "Off"; confirm inverts, left sets off, right sets on. Cue 11
// switching on, 12 switching off.
class BoolButton : public BaseControlledSelectButton {
 public:
  struct Props {
    std::string label;
    std::string description;
    std::function<bool()> get;
    std::function<void(bool)> set;
    std::function<bool()> disabled;
    std::function<bool()> modified;
  };
  BoolButton(Rml::Element* parent, Props props);
  std::string value_text() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

 private:
  void change(bool on);
  Props props_;
};

// Prefix, value and suffix; left and right step within [min, max] with
// cue 10. A meter (track, fill, knob, chevrons) shows when the range is
// bounded; clicking or dragging along it picks a value. Confirm opens a
// field for typing a signed decimal, clamped into the range.
class NumberButton : public BaseControlledSelectButton {
 public:
  struct Props {
    std::string label;
    std::function<int()> get;
    std::function<void(int)> set;
    std::function<bool()> disabled;
    std::function<bool()> modified;
    int min = 0;
    int max = INT_MAX;
    int step = 1;
    std::string prefix;
    std::string suffix;
    std::function<std::string(int)> format;  // optional, replaces the value's digits
  };
  NumberButton(Rml::Element* parent, Props props);
  ~NumberButton() override;
  void refresh() override;
  std::string value_text() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  bool has_meter() const { return meter_ != nullptr; }
  bool editing() const { return entry_ != nullptr; }
  // The value a position along the track stands for.
  int value_at(float x) const;

 private:
  void apply(int value);
  // The meter's fill follows the value.
  void refresh_meter();
  void begin_entry();
  void end_entry(bool commit);
  Props props_;
  Rml::Element* meter_ = nullptr;
  Rml::Element* track_ = nullptr;
  Rml::Element* fill_ = nullptr;
  Rml::Element* knob_ = nullptr;
  Rml::Element* entry_ = nullptr;
  int shown_fraction_ = -1;
};

// A row whose activation opens a "context-menu" of options; disabled
// options cannot be picked.
class DropdownButton : public BaseControlledSelectButton {
 public:
  struct Option {
    std::string label;
    bool enabled = true;
  };
  struct Props {
    std::string label;
    std::vector<Option> options;
    std::function<int()> get;
    std::function<void(int)> set;
    std::function<bool()> disabled;
    std::function<bool()> modified;
  };
  DropdownButton(Rml::Element* parent, Props&& props);
  ~DropdownButton() override;
  std::string value_text() const override;
  bool is_disabled() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  bool expanded() const { return menu_ != nullptr; }
  Rml::Element* menu() const { return menu_; }
  void pick(int index);

 private:
  void open();
  void close();
  bool move_focus(int from, int direction);
  Props props_;
  Rml::Element* menu_ = nullptr;
  std::vector<Rml::Element*> entries_;
};

// A text row: the value (masked for passwords, or the placeholder with the
// class "placeholder" when empty); confirm opens an "input" with the
// value's maxlength. The new text applies when editing ends, or with every
// change when `commit_while_typing` is set; Escape ends editing and, unless
// changes applied as typed, keeps the old text.
class TextField : public BaseControlledSelectButton {
 public:
  struct Props {
    std::string label;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
    std::string placeholder;
    std::function<bool()> disabled;
    std::function<bool()> modified;
    int max_length = -1;
    bool commit_while_typing = false;
    bool password = false;
  };
  TextField(Rml::Element* parent, Props props);
  ~TextField() override;
  void refresh() override;
  std::string value_text() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  bool editing() const { return entry_ != nullptr; }
  Rml::ElementFormControlInput* entry() const { return entry_; }

 private:
  void begin_entry();
  void end_entry(bool commit);
  Props props_;
  Rml::ElementFormControlInput* entry_ = nullptr;
  std::string before_edit_;
};

}  // namespace qstl::ui
