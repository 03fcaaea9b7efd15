// File: qstl/launcher/integration.h
//
// What joins the launcher's UI to the running game: the entries it adds to
// the start menu and the menu bar, the confirmations behind them, and the
// per-frame and event hooks the start-menu layer calls. Main thread only.
#pragma once

struct VesperEvent;

namespace qstl::launcher::integration {

// Once the UI exists: registers the menu entries.
void init();
// Once per UI frame, after the document stacks' update.
void update();
// Every SDL event and every graphics-runtime event while the UI is up.
void handle_sdl_event(const void* sdl_event);
void handle_runtime_event(const VesperEvent& event);
// Whether a menu holds the game; the bar shows "Paused" while it does.
// Acts only on changes.
void set_ui_hold(bool hold);
bool ui_hold();

// The entries whose actions can run: "reset" ("Reset Game", 80) in the
// menu bar, offered while the game runs (no start menu is interactive),
// and "start-menu" ("Start Menu", 90), which asks first.
void register_menu_entries();
// Offers the settings window the actions that exist: "Verify Disc" (the
// verification window on the chosen disc), "Save Manager" (the saves
// window; cue 13 when it may not open), "Reset All Controls" and "Check
// for Updates".
void register_settings_actions();
// Asks before resetting the game; "Reset" hides every open document and
// then requests the reset.
void confirm_reset_game();
// While the game runs, asks before going back to the start menu ("Leave"
// restarts into it); before that it goes back at once.
void confirm_start_menu();
// Asks before putting every player's buttons, sticks and keys back to
// their defaults; dead zones and rumble strength stay.
void reset_all_controls();
// The reset itself, without asking: every port's keyboard table and
// controller bindings to their defaults (each keyboard keeps whether it is
// enabled), then the binding files are written.
void reset_every_binding();

namespace testing {
// Replaces the restart "Start Menu" makes (null is not allowed).
void set_soft_reset(void (*soft_reset)(bool));
}  // namespace testing

}  // namespace qstl::launcher::integration
