// The row builder every settings page is filled by, and the registry of
// the actions other parts of the program offer to the settings window.
// A page builder makes one RowBuilder over its list and help panes and
// calls one operation per row; the builder leaves advanced rows out while
// "interface.advancedSettings" is off, writes a pending section heading
// before the first row shown under it and ends the page with a note on the
// changed advanced settings it left out. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qstl/ui/setting_binders.h"
#include "qstl/ui/settings_window.h"

namespace qstl::ui {

enum class SettingsAction : int {
  VerifyDisc = 0,
  SaveManager = 1,
  ConfigureControllers = 2,
  ResetAllControls = 3,
  CheckForUpdates = 4,
};

struct SettingsActionEntry {
  std::function<void()> run;
  // The current value text; may be empty.
  std::function<std::string()> value;
};

// Replaces both callbacks of the action's entry; an action above
// CheckForUpdates is ignored.
void register_settings_action(SettingsAction action, std::function<void()> run, std::function<std::string()> value);
// The action's entry (an empty one for a number out of range).
const SettingsActionEntry& settings_action_entry(SettingsAction action);
// "Not available yet" without `run`, else `value()`, else the empty text.
std::string settings_action_value(SettingsAction action);

// One note of the help panel: class, icon (UTF-8) and text as markup.
std::string help_note(const char* class_name, const char* icon, const std::string& text);

class RowBuilder {
 public:
  RowBuilder(SettingsWindow& window, Pane& pane, Pane& help);
  ~RowBuilder();
  RowBuilder(const RowBuilder&) = delete;
  RowBuilder& operator=(const RowBuilder&) = delete;

  void toggle(Var<bool>& var, RowSpec spec);
  // An empty `get` lets the binder find the current choice.
  template <typename T>
  void choice(Var<T>& var, std::vector<Choice<T>> choices, RowSpec spec, std::function<int()> get = {});
  // The caller's min and max win over the variable's range.
  void number(Var<int>& var, NumberButton::Props props, RowSpec spec);
  void stepper(Var<int>& var, std::vector<int> values, std::function<std::string(int)> format, RowSpec spec);
  void text(Var<std::string>& var, std::string placeholder, int max_length, std::string default_text, RowSpec spec);
  ControlledSelectButton* info(RowSpec spec, std::string value);
  void notice(const std::string& rml, const char* class_name);
  ControlledSelectButton* add_action(RowSpec spec, std::function<void()> action, std::function<std::string()> value,
                                     skellan::config::VarBase* var);
  ControlledSelectButton* external_action(RowSpec spec, SettingsAction action);

  // Fills the help pane for the row (it does not empty it first).
  static void build_help(Pane& help, SettingsWindow::Row& row);

  SettingsWindow* window;
  Pane* pane;
  Pane* help;
  // The heading written before the next row shown, then cleared.
  std::string section;

 private:
  bool begin_row(skellan::config::VarBase* var, RowSpec::Level level);
  void flush();
  void finish(Component& control, skellan::config::VarBase* var, std::string default_text, RowSpec spec);
};

template <typename T>
void RowBuilder::choice(Var<T>& var, std::vector<Choice<T>> choices, RowSpec spec, std::function<int()> get) {
  if (!begin_row(&var, spec.level)) return;
  std::string default_text;
  for (const Choice<T>& c : choices) {
    if (c.value == var.default_value()) default_text = c.label;
  }
  DropdownButton::Props props;
  props.label = spec.label;
  props.get = std::move(get);
  props.disabled = spec.disabled;
  props = bind_choices(var, std::move(choices), std::move(props));
  DropdownButton* button = pane->add<DropdownButton>(std::move(props));
  finish(*button, &var, std::move(default_text), std::move(spec));
}

}  // namespace qstl::ui
