// The help panel of a settings row: title, help body, live notes (lock,
// disabled, restart, next launch, experimental), what the row adds, the
// default line and the reset button.
#include <fmt/format.h>

#include <algorithm>

#include "qstl/launcher.h"
#include "qstl/online.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_rows.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {
namespace {

// Material Symbols Rounded code points.
constexpr const char* kIconLock = "\xEE\xA2\x97";        // U+E897
constexpr const char* kIconInfo = "\xEE\xA2\x8E";        // U+E88E
constexpr const char* kIconRestart = "\xEF\x81\x93";     // U+F053
constexpr const char* kIconNextLaunch = "\xEE\xA2\xB5";  // U+E8B5
constexpr const char* kIconWarning = "\xEE\xA9\x8B";     // U+EA4B

// The checks run from the most specific cause to the least: a forcing environment variable, then
// the netplay layer, then the name of whichever layer set the value. The result is inserted as
// RML, so the layer name is escaped.
std::string lock_note(const skellan::config::VarBase& var) {
  if (const char* env = env_var_forcing(&var); env != nullptr) {
    return fmt::format("Set by the environment variable <b>{}</b>. Remove it to change this here.", env);
  }
  if (netplay_layer().contains(var)) {
    return online::match_active() ? "Set by the host of this online game."
                                           : "Locked while a replay or harness session runs.";
  }
  const std::string layer = var.layer() != nullptr ? var.layer()->name() : std::string();
  return fmt::format("Set by {}.", escape_rml(layer));
}

std::string apply_notes(const SettingsWindow::Row& row) {
  std::string notes;
  const SettingBinding* setting = row.setting;
  if (setting == nullptr) return notes;
  const bool launched = launcher::prelaunch_done();
  auto& s = qstl::settings();
  // Rows opened from the start menu are settled in this branch, which returns early; the restart
  // rules further down apply to the other windows only.
  if (row.window != nullptr && row.window->from_start_menu) {
    if (std::string_view(setting_apply_mode(*setting, launched)) == "relaunch") {
      notes += help_note("restart", kIconRestart,
                         fmt::format("{} restarts for a moment to apply this. You come straight back here.",
                                     product_name()));
    } else if (setting_apply_class(*setting) == 3) {
      notes += help_note("next-launch", kIconNextLaunch, fmt::format("Used each time {} starts.", product_name()));
    }
    // Stands outside the chain above, so it can follow a restart or next-launch note for the same
    // row.
    if (row.var == &s.interface.liveBackground && s.interface.liveBackground.get() && !launched &&
        !chosen_disc_usable()) {
      notes += help_note("info", kIconInfo, "Shows once you choose a disc image.");
    }
    return notes;
  }
  // The disc path counts as a restart setting only once the game has launched; before that,
  // changing it brings no restart note.
  const bool restart = setting->restart == 1 && (row.var != &s.backend.discPath || launched);
  if (restart) {
    // A setting already in the list of changed ones gets the "pending" note; an untouched one gets
    // the general hint.
    const std::vector<skellan::config::VarBase*> changed = restart_required_vars(true);
    if (std::find(changed.begin(), changed.end(), row.var) != changed.end()) {
      notes += help_note("restart pending", kIconRestart, fmt::format("Takes effect after {} restarts.", product_name()));
    } else {
      notes += help_note("restart", kIconRestart, "Changes take effect after a restart.");
    }
  }
  if (setting->restart == 2) {
    notes += help_note("next-launch", kIconNextLaunch,
                       fmt::format("Takes effect the next time {} starts.", product_name()));
  }
  return notes;
}

// Joins the notes in a fixed order: lock, disabled, apply, experimental. A row can show several at
// once, or none, which gives an empty string.
std::string notes_of(const SettingsWindow::Row& row) {
  std::string notes;
  if (row.var != nullptr && row.var->is_locked()) notes += help_note("lock", kIconLock, lock_note(*row.var));
  // The function is tested before it is called, and a disabled row without a note text adds
  // nothing.
  if (row.spec.disabled && !row.spec.disabled_note.empty() && row.spec.disabled()) {
    notes += help_note("info", kIconInfo, row.spec.disabled_note);
  }
  notes += apply_notes(row);
  if (row.spec.level == RowSpec::Level::Experimental) {
    notes += help_note("experimental", kIconWarning, "Experimental: this may not work properly yet.");
  }
  return notes;
}

}  // namespace

// The text goes in as RML, so callers may use tags and must escape plain text themselves.
// class_name may hold two classes, as in "restart pending".
std::string help_note(const char* class_name, const char* icon, const std::string& text) {
  return fmt::format("<help-note class=\"{}\"><note-icon>{}</note-icon><note-text>{}</note-text></help-note>",
                     class_name, icon, text);
}

void RowBuilder::build_help(Pane& help, SettingsWindow::Row& row) {
  add_rml_div(help, fmt::format("<help-title>{}</help-title>", escape_rml(row.spec.label)));
  if (!row.spec.help.empty()) {
    if (Rml::Element* body = add_rml_div(help, row.spec.help); body != nullptr) body->SetClass("help-body", true);
  }
  // The callbacks below keep this pointer, so the row must stay at the same address for as long as
  // the help pane's controls exist.
  SettingsWindow::Row* record = &row;
  // Passed as a function and not as finished text, because lock, disabled and restart states can
  // change while the panel is shown.
  help.add<LiveRml>("help-notes", [record] { return notes_of(*record); });
  if (row.spec.extra_help) row.spec.extra_help(help);
  // Without a setting, or without a default text, there is nothing to compare or reset, so the
  // panel ends here.
  if (row.var == nullptr || row.default_text.empty()) return;
  help.add<LiveRml>("help-default", [record] {
    // An empty result leaves the line blank while the value equals its default. The reset button
    // below uses the same test, so both follow the same state.
    if (!differs_from_default(*record->var)) return std::string();
    return fmt::format("Default: {}", escape_rml(record->default_text));
  });
  ResetButton* reset = help.add<ResetButton>(*row.var, [](const skellan::config::VarBase& var) {
    return differs_from_default(var);
  });
  reset->on_pressed([record] {
    record->var->reset();
    play_sound(10);
    // After the reset the button's test turns false, so the row is recorded as the one to take the
    // focus.
    if (record->window != nullptr) record->window->pending_focus_row = record;
  });
}

}  // namespace qstl::ui
