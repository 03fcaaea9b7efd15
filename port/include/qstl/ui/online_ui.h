// File: qstl/ui/online_ui.h
//
// The online user interface outside its windows: the confirmation and
// end-of-session modals every online window shares, the per-frame follower
// of the session (notices as toasts, the end of a match, the phase log),
// the host's settings the session locks for a match, and the small texts
// and elements the online windows share. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "qstl/online.h"
#include "rml/rml.h"

namespace qstl::ui {
class Document;
}

namespace qstl::ui::online_ui {

// ---- The host's settings (the session's hooks)

// The compact JSON text of the host's synced settings; valid until the
// next call.
const char* host_settings_text();
// Applies the host's text (null counts as empty). Text that does not parse
// prints "qstl: net: settings: the host's values are not JSON" and gives
// false; on success prints the lock counts.
bool apply_host_settings_text(const char* text);
// Empties the netplay layer; a harness lock is put back at once.
void release_host_settings();
// An online match starts: an open start menu closes its windows and boots
// the game (it logs either way); otherwise nothing happens.
void online_match_starting();

// ---- Lifecycle

// Once the UI exists: feeds the lobby server and player name settings to
// the session and keeps them current.
void init();
// Once per UI frame after the document stacks; opens the online overlay
// once a session exists.
void update();

// ---- Modals

// "Cancel" and the confirm label; the danger style marks the modal and its
// confirm button "danger" and shows the warning icon.
void confirm(const std::string& title, const std::string& body, const std::string& confirm_label,
             std::function<void()> action, bool danger, Document* parent);
// Why the session of `snapshot` ended; with `back_to_menu` its one button
// reads "Back to start menu" and Back cannot dismiss it, else "OK" leaves
// the session and runs `done`.
void show_end_message(const online::Snapshot& snapshot, bool back_to_menu, std::function<void()> done);
// Pushes the modal shown on the main stack, suspends `parent` when given
// and focuses the modal.
void present_modal(std::unique_ptr<Document> modal, Document* parent);
// Leaves the session; once the game has booted waits up to 300 ms for it
// to close and restarts into the start menu.
void back_to_start_menu();

// ---- Texts and elements

// The lobby server the next create or join uses ("--server" or
// QSTL_SERVER_URL first, else the setting).
std::string server_url();
// A server URL without its scheme, user part, path, query and fragment.
std::string server_display(const std::string& url);
std::string mode_name(std::uint8_t mode);
std::string place_label(std::uint8_t mode, int stage);
std::string match_summary(const online::Config& config);
std::string handicap_label(int handicap);
std::string ping_text(int milliseconds);
std::string link_kind_name(std::uint8_t link);
std::string link_kind_icon(std::uint8_t link);
// A "team-marker" of class "red" (0), "blue" (1, with a "team-fill"
// child) or "none"; null when it cannot be made.
Rml::Element* add_team_marker(Rml::Element* parent, int team);
// The text escaped for markup inside "<span>" and "</span>".
std::string span_rml(const std::string& text);
const char* notice_class(std::int32_t kind);
// The match settings of a snapshot.
online::Config config_of(const online::Snapshot& snapshot);

namespace testing {
// What back_to_start_menu runs instead of restarting the program; empty
// restores the restart.
void set_restart(std::function<void()> restart);
// Whether the game has booted (empty: the launcher's answer).
void set_game_booted(std::function<bool()> booted);
// What the room's copy button writes the code with instead of the system
// clipboard; empty restores the clipboard.
void set_clipboard(std::function<bool(const std::string&)> writer);
// Forgets the module's flags, as in a new process (init stays done).
void reset_state();
}  // namespace testing

}  // namespace qstl::ui::online_ui
