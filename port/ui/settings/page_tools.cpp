// The "Tools" page: the saves window, maintenance (the data folder,
// resetting every setting or every control, the picture preset) and, as
// advanced rows, the developer switches.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "qstl/settings/config_file.h"
#include "qstl/ui/preset_window.h"
#include "qstl/ui/settings_rows.h"
#include "ui/settings/row_controls.h"

namespace qstl::ui {

// Carries out the maintenance actions and lays out the page that offers them. The reset walks the
// list of setting bindings, restores defaults in memory and saves once at the end. The page's own
// reset row only opens a dialog, and the reset runs when its second button is pressed. Windows
// opened from here follow one pattern: push the document, then give focus to whatever is on top.
void reset_all_settings() {
  auto& s = qstl::settings();
  // These are matched by address, not by name or value. They keep the chosen disc and what is
  // known about it, along with the record that a preset was picked. A setting that must survive a
  // reset has to be added here, and the array's size raised.
  const std::array<const skellan::config::VarBase*, 4> kept = {
      &s.backend.discPath, &s.backend.discVerification, &s.backend.discFingerprint, &s.interface.presetChosen};
  // Only settings that appear in this list are reset, so one without a binding keeps its value.
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (std::find(kept.begin(), kept.end(), binding.var) != kept.end()) continue;
    binding.var->reset();
  }
  // One save for the whole reset: the file on disk holds either every old
  // value or every new one.
  save_settings_if_loaded();
}

namespace {

void open_reset_all_modal() {
  // Captures nothing, so the same lambda can serve both the Cancel button and on_cancel, and the
  // two ways out behave alike.
  auto cancel = [](Modal& modal) {
    play_sound(7);
    modal.hide(true);
    apply_top_document_state();
  };
  Modal::Props props;
  props.title = "Reset All Settings";
  props.message = fmt::format(
      "Reset every {} setting to its default? Your saves, disc and controller layouts are kept.", product_name());
  props.actions.push_back(ModalAction{"Cancel", cancel, {}, {}});
  props.actions.push_back(ModalAction{"Reset",
                                      [](Modal& modal) {
                                        // The reset, including its save, is finished before the
                                        // dialog is hidden. The top document's state is applied
                                        // last, once the modal is on its way out.
                                        reset_all_settings();
                                        play_sound(10);
                                        modal.hide(true);
                                        apply_top_document_state();
                                      },
                                      {},
                                      {}});
  props.on_cancel = cancel;
  props.extra_class = "danger";
  props.icon = "warning";
  push_document(std::make_unique<Modal>(std::move(props)), true, false);
  // The modal's ownership has passed to push_document, so the window to focus is looked up again
  // instead of through a kept pointer. There may be no interactive document, hence the null test.
  if (Document* top = top_interactive_document(); top != nullptr) top->focus_default();
}

void open_preset_chooser() {
  push_document(std::make_unique<PresetWindow>(false), true, false);
  if (Document* top = top_interactive_document(); top != nullptr) top->focus_default();
}

}  // namespace

void SettingsWindow::build_tools(Rml::Element* page_element) {
  const PagePanes panes = make_panes(page_element);
  RowBuilder rows(*this, *panes.list, *panes.help);
  auto& tools = qstl::settings().tools;

  rows.section = "Saves";
  RowSpec saves = row_spec("Save Manager", "Import, export, back up and delete your Tufflet 2 saves.");
  // Copies the flag when the page is built, so the answer is fixed for the life of this row. The
  // Prelaunch page has the same action but ties it to a usable disc instead.
  saves.disabled = [start_menu = from_start_menu] { return !start_menu; };
  saves.disabled_note = "Return to the start menu to manage saves.";
  rows.external_action(std::move(saves), SettingsAction::SaveManager);

  rows.section = "Maintenance";
  add_data_folder_row(rows);
  // The empty value and the null setting mark a row that only performs an action and has nothing
  // stored behind it.
  rows.add_action(row_spec("Reset All Settings",
                           "Put every setting back to its default. Your saves, disc and controller layouts are kept."),
                  open_reset_all_modal, {}, nullptr);
  // Bindings are handled by a separate action and not by reset_all_settings, which is why the two
  // resets are separate rows.
  rows.external_action(row_spec("Reset All Controls", "Put every controller and keyboard binding back to its default."),
                       SettingsAction::ResetAllControls);
  rows.add_action(row_spec("Choose Preset",
                           "Pick Modern or Original again. Only the picture settings of the preset change; cheats and "
                           "gameplay options stay as they are."),
                  open_preset_chooser, {}, nullptr);

  // Every row in the Developer section takes this level, so a new developer switch should pass it
  // too.
  constexpr auto kAdvanced = RowSpec::Level::Advanced;
  rows.section = "Developer";
  rows.toggle(tools.perfOverlay,
              row_spec("Performance Overlay", "Show draw calls, shader counts and frame timing.", kAdvanced));
  // Listed from the most detailed level to the least.
  rows.choice(tools.logLevel,
              std::vector<Choice<LogLevel>>{{LogLevel::debug, "Debug"},
                                            {LogLevel::info, "Info"},
                                            {LogLevel::warning, "Warnings"},
                                            {LogLevel::error, "Errors"}},
              row_spec("Log Detail", fmt::format("How much {} writes to its log.", product_name()), kAdvanced));
  rows.toggle(tools.panicScreen,
              row_spec("Show Crash Screen",
                       "When the game hits a fatal error, show its original error screen instead of closing.",
                       kAdvanced));
  rows.toggle(tools.logFps,
              row_spec("Log Frame Rate", "Print the frame rate to the terminal once a second.", kAdvanced));
  rows.toggle(tools.schedDebug,
              row_spec("Scheduler Log",
                       "Every two seconds, print the state of the game's threads to the terminal. Useful when "
                       "tracking down hangs.",
                       kAdvanced));
  rows.toggle(tools.audioDebug,
              row_spec("Audio Log",
                       "Print the sound system's activity to the terminal. Useful when music or sound effects go "
                       "missing or cut out.",
                       kAdvanced));
  rows.toggle(tools.audioVoiceLog,
              row_spec("Audio Voice Log",
                       "Print every sound voice as it starts and stops to the terminal. Very noisy.", kAdvanced));
}

}  // namespace qstl::ui
