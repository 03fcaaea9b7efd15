// File: qstl/ui/online_ui.h
//
// The online windows' side of the host's settings: the text the host sends
// with a match start, applying a received text, and releasing it when the
// match ends. Main thread only.
#pragma once

namespace qstl::ui::online_ui {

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

}  // namespace qstl::ui::online_ui
