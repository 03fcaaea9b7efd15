// The launcher integration: the menu entries it registers, the modals that
// confirm a game reset and a reset of every control, and the hooks the
// start-menu layer calls each frame, for each event and when the hold of
// the game changes.
#include "qstl/launcher/integration.h"

#include <memory>

#include "qstl/launcher.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/controller_window.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/mods_window.h"
#include "qstl/online.h"
#include "qstl/ui/online_status_window.h"
#include "qstl/ui/online_ui.h"
#include "qstl/ui/online_window.h"
#include "qstl/ui/saves.h"
#include "qstl/ui/settings_rows.h"
#include "qstl/ui/verify_disc_window.h"
#include "qstl/ui/window.h"
#include "qstl/update/update.h"
#include "qstl/verify/verification.h"
#include "vesper/input/bindings.h"

namespace qstl::launcher::integration {
namespace {

bool g_hold = false;
// The restart that "Start Menu" confirms; tests put their own in its place.
void (*g_soft_reset)(bool) = [](bool to_start_menu) { qstl::launcher::soft_reset(to_start_menu); };

// Over the open bar the modal takes the bar's place until it closes;
// otherwise it suspends the document it covers.
void show_modal(std::unique_ptr<qstl::ui::Modal> modal) {
  qstl::ui::MenuBar* bar = qstl::ui::MenuBar::instance();
  if (bar != nullptr && bar->is_open()) {
    bar->open_window(std::move(modal));
    return;
  }
  qstl::ui::Document* top = qstl::ui::top_interactive_document();
  if (top != nullptr && top->is_open()) top->suspend();
  qstl::ui::Document* pushed = qstl::ui::push_document(std::move(modal), true, false);
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
}

// The game runs: it has booted and no start menu takes the input.
bool game_running() { return qstl::launcher::prelaunch_done() && !qstl::ui::any_prelaunch_interactive(); }

}  // namespace

void init() {
  if (!qstl::ui::context_available()) return;
  // Registering again replaces the entries in place, so a second start of
  // the UI changes nothing.
  register_menu_entries();
  register_settings_actions();
  qstl::ui::online_ui::init();
}

void register_settings_actions() {
  qstl::ui::register_settings_action(
      qstl::ui::SettingsAction::VerifyDisc, [] { qstl::ui::open_verify_disc_window({}, {}); },
      [] {
        const std::string& path = qstl::settings().backend.discPath.get();
        return std::string(qstl::disc::verification_name(qstl::disc::stored_verification(path)));
      });
  qstl::ui::register_settings_action(
      qstl::ui::SettingsAction::SaveManager,
      [] {
        if (!qstl::ui::open_saves_window()) qstl::ui::play_sound(13);
      },
      {});
  qstl::ui::register_settings_action(
      qstl::ui::SettingsAction::ConfigureControllers, [] { qstl::ui::open_controller_config(0); }, {});
  qstl::ui::register_settings_action(qstl::ui::SettingsAction::ResetAllControls, [] { reset_all_controls(); }, {});
  qstl::ui::register_settings_action(
      qstl::ui::SettingsAction::CheckForUpdates, [] { qstl::update::start_check(true); },
      [] {
        qstl::update::poll();
        return qstl::update::status_text();
      });
}

void update() {
  // A bar made after the last change of the hold still shows it.
  if (qstl::ui::MenuBar* bar = qstl::ui::MenuBar::instance(); bar != nullptr && bar->paused() != g_hold) {
    bar->set_paused(g_hold);
  }
  qstl::ui::online_ui::update();
}

// No part of the launcher takes raw input or runtime events of its own; the
// start-menu layer hands them here in the order the UI expects.
void handle_sdl_event(const void*) {}
void handle_runtime_event(const VesperEvent&) {}

void set_ui_hold(bool hold) {
  if (hold == g_hold) return;
  g_hold = hold;
  if (qstl::ui::MenuBar* bar = qstl::ui::MenuBar::instance()) bar->set_paused(hold);
}

bool ui_hold() { return g_hold; }

void register_menu_entries() {
  qstl::ui::register_menu_entry(qstl::ui::MenuList::menu_bar,
                                qstl::ui::MenuEntry{"reset", "Reset Game", 80, game_running, confirm_reset_game});
  qstl::ui::register_menu_entry(qstl::ui::MenuList::menu_bar,
                                qstl::ui::MenuEntry{"start-menu", "Start Menu", 90, {}, confirm_start_menu});
  qstl::ui::register_menu_entry(qstl::ui::MenuList::start_menu,
                                qstl::ui::MenuEntry{"mods", "Mods", 30, {}, [] { qstl::ui::open_mods_window(false); }});
  qstl::ui::register_menu_entry(qstl::ui::MenuList::menu_bar,
                                qstl::ui::MenuEntry{"mods", "Mods", 30, {}, [] { qstl::ui::open_mods_window(true); }});
  qstl::ui::register_menu_entry(qstl::ui::MenuList::menu_bar, qstl::ui::MenuEntry{"controllers", "Controllers", 35, {}, [] {
                                  qstl::ui::open_controller_config(0);
                                }});
  qstl::ui::register_menu_entry(qstl::ui::MenuList::start_menu,
                                qstl::ui::MenuEntry{"multiplayer", "Multiplayer", 20, {}, [] {
                                  qstl::ui::open_online_window();
                                }});
  qstl::ui::register_menu_entry(
      qstl::ui::MenuList::menu_bar,
      qstl::ui::MenuEntry{"online", "Online", 40,
                          [] { return qstl::online::active() && !qstl::ui::any_prelaunch_interactive(); },
                          [] { qstl::ui::OnlineStatusWindow::open(); }});
}

void confirm_reset_game() {
  qstl::ui::Modal::Props props;
  props.title = "Reset Game";
  props.message = "Go back to the title screen? Progress since your last save is lost.";
  props.extra_class = "danger";
  props.icon = "warning";
  props.actions.push_back({"Cancel", [](qstl::ui::Modal& modal) { modal.cancel(); }, {}, {}});
  props.actions.push_back({"Reset",
                           [](qstl::ui::Modal&) {
                             // The bar below the modal must not come back
                             // when the modal goes.
                             if (qstl::ui::MenuBar* bar = qstl::ui::MenuBar::instance()) bar->hide(false);
                             qstl::ui::hide_all_documents();
                             qstl::request_game_reset();
                           },
                           {},
                           {}});
  show_modal(std::make_unique<qstl::ui::Modal>(std::move(props)));
}

void confirm_start_menu() {
  // Before the game runs there is no progress to lose.
  if (!game_running()) {
    g_soft_reset(true);
    return;
  }
  qstl::ui::Modal::Props props;
  props.title = "Start Menu";
  props.message = "Leave the game for the start menu? Progress since your last save is lost.";
  props.extra_class = "danger";
  props.icon = "warning";
  props.actions.push_back({"Cancel", [](qstl::ui::Modal& modal) { modal.cancel(); }, {}, {}});
  props.actions.push_back({"Leave",
                           [](qstl::ui::Modal&) {
                             if (qstl::ui::MenuBar* bar = qstl::ui::MenuBar::instance()) bar->hide(false);
                             qstl::ui::hide_all_documents();
                             g_soft_reset(true);
                           },
                           {},
                           {}});
  show_modal(std::make_unique<qstl::ui::Modal>(std::move(props)));
}

void reset_every_binding() { vesper::input::reset_all_bindings(); }

void reset_all_controls() {
  qstl::ui::Modal::Props props;
  props.title = "Reset All Controls";
  props.message =
      "Put every player's buttons, sticks and keys back to their defaults? Dead zones and rumble strength stay as "
      "they are.";
  props.extra_class = "danger";
  props.icon = "warning";
  props.actions.push_back({"Cancel", [](qstl::ui::Modal& modal) { modal.cancel(); }, {}, {}});
  props.actions.push_back({"Reset",
                           [](qstl::ui::Modal& modal) {
                             reset_every_binding();
                             modal.close_and_resume();
                           },
                           {},
                           {}});
  show_modal(std::make_unique<qstl::ui::Modal>(std::move(props)));
}

namespace testing {
void set_soft_reset(void (*soft_reset)(bool)) { g_soft_reset = soft_reset; }
}  // namespace testing

}  // namespace qstl::launcher::integration
