// The records the settings window's pages are made of: the description of
// a row a page builder gives, the record the window keeps of every row it
// shows and the state of the page on display, plus the small services the
// rows share (the default test, the product name, the chosen disc's probe).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/settings/settings.h"
#include "qstl/ui/window.h"
#include "qstl/verify/disc_check.h"

namespace qstl {

// "Quistal", as the texts of the interface name the program.
const char* product_name();

}  // namespace qstl

namespace qstl::ui {

// What a page builder says about a row.
struct RowSpec {
  // Any level but Basic leaves the row out while advanced settings are
  // off; Experimental also adds the experimental note.
  enum class Level : uint8_t { Basic = 0, Advanced = 1, Experimental = 2 };

  std::string label;
  // Inner markup of the help body; empty for none.
  std::string help;
  Level level = Level::Basic;
  // An extra condition that disables the control; empty for never.
  std::function<bool()> disabled;
  // The "info" note shown while `disabled` holds.
  std::string disabled_note;
  // Adds further components to the help panel after the notes.
  std::function<void(Pane&)> extra_help;
};

// One choice of a dropdown row; a disabled choice stays listed but cannot
// be picked.
template <typename T>
struct Choice {
  T value;
  std::string label;
  bool enabled = true;
};

// The settings window's records and the state its rows use. Its tabs are
// added by the pages that build on it.
class SettingsWindow : public Window {
 public:
  struct Row {
    RowSpec spec;
    SettingsWindow* window = nullptr;
    // The page's list pane, which owns `control`.
    Pane* pane = nullptr;
    Component* control = nullptr;
    skellan::config::VarBase* var = nullptr;
    // The binding of `var`, or null.
    const SettingBinding* setting = nullptr;
    // The default as the help panel shows it; empty for no default line
    // and no reset button.
    std::string default_text;
    Rml::Element* badges = nullptr;
    int badge_bits = -1;
  };
  struct PageState {
    std::vector<std::unique_ptr<Row>> rows;
    // How many left-out advanced rows differ from their defaults.
    int hidden_changed = 0;
    std::vector<skellan::config::VarBase*> hidden_vars;
  };

  explicit SettingsWindow(bool from_start_menu);
  ~SettingsWindow() override;

  // Gives the focus back to `pending_focus_row`'s control, then the
  // window's update.
  void update() override;

  PageState page;
  // Opened from the start menu before the game runs.
  bool from_start_menu = false;
  // The row whose control takes the focus at the next update.
  Row* pending_focus_row = nullptr;
};

// Whether the variable's effective value differs from its default.
bool differs_from_default(const skellan::config::VarBase& var);

// Probes the disc image again when the path differs from the one kept;
// the kept record starts empty (status 0).
void probe_chosen_disc(const std::string& path);
const disc::ProbeResult& chosen_disc_probe();
// Whether "backend.discPath" probes as the supported edition.
bool chosen_disc_usable();

}  // namespace qstl::ui
