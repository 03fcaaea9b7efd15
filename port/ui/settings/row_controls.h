// The settings window's own row controls: a component whose markup comes
// from a callback, the help panel's "Reset to Default" button and the
// stepper that walks a list of values. Each asks its callbacks on every
// refresh and touches its elements only when an answer changed. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qstl/ui/controls.h"
#include "qstl/ui/setting_binders.h"
#include "qstl/ui/settings_window.h"
#include "skellan/config/var_base.h"

namespace qstl::ui {

// A row description with a label, a help text and a level.
inline RowSpec row_spec(std::string label, std::string help, RowSpec::Level level = RowSpec::Level::Basic) {
  RowSpec spec;
  spec.label = std::move(label);
  spec.help = std::move(help);
  spec.level = level;
  return spec;
}

// An element whose inner markup a producer gives; hidden while the markup
// is empty. Never takes the focus.
class LiveRml : public Component {
 public:
  LiveRml(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer);
  void refresh() override;
  bool focus() override { return false; }

 private:
  std::function<std::string()> producer_;
  std::string last_;
};

// "Reset to Default", with the key (or the controller's Y) that resets a
// row; shown only while `can_reset` holds and greyed while the variable is
// locked.
class ResetButton : public ControlledButton {
 public:
  ResetButton(Rml::Element* parent, skellan::config::VarBase& var,
              std::function<bool(const skellan::config::VarBase&)> can_reset);
  void refresh() override;
  bool focus() override;
  Rml::Element* key_hint() const { return key_hint_; }
  Rml::Element* pad_hint() const { return pad_hint_; }

 private:
  skellan::config::VarBase* var_;
  std::function<bool(const skellan::config::VarBase&)> can_reset_;
  Rml::Element* key_hint_ = nullptr;
  Rml::Element* pad_hint_ = nullptr;
  int8_t shown_ = -1;
  int8_t pad_shown_ = -1;
};

// A row that steps through ascending `values`, with a chevron each side of
// its value; a chevron carries "end" while the value sits at its end.
class StepperButton : public BaseControlledSelectButton {
 public:
  struct Props {
    std::string label;
    std::vector<int> values;
    std::function<std::string(int)> format;
    std::function<int()> get;
    std::function<void(int)> set;
    std::function<bool()> disabled;
    std::function<bool()> modified;
  };
  StepperButton(Rml::Element* parent, Props props);
  void refresh() override;
  bool is_disabled() const override;
  bool is_modified() const override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  std::string value_text() const override;
  // Down for a direction below 1; `wrap` goes up and past the last value
  // to the first.
  void step(int direction, bool wrap);

  Rml::Element* left_chevron() const { return left_; }
  Rml::Element* right_chevron() const { return right_; }

 private:
  void move_to(int target);
  Props props_;
  Rml::Element* left_ = nullptr;
  Rml::Element* right_ = nullptr;
  int at_start_ = -1;
  int at_end_ = -1;
};

// The stepper binder: get, set and modified from the variable, disabled
// wrapped with its lock.
template <typename V>
StepperButton::Props bind_stepper(V& var, StepperButton::Props props) {
  if (!props.get) props.get = [v = &var] { return static_cast<int>(v->get()); };
  if (!props.set) props.set = [v = &var](int value) { v->set(value, false); };
  detail::bind_common(var, props);
  return props;
}

}  // namespace qstl::ui
