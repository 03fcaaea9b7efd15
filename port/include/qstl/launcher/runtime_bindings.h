// File: qstl/launcher/runtime_bindings.h
//
// The settings that the graphics runtime and the user interface follow
// while the program runs. Main thread only.
#pragma once

namespace qstl::launcher {

// Registers the change callbacks of "input.backgroundInput",
// "game.pauseInBackground" (never on while the settings are locked by a
// harness run or an online session), "tools.logLevel" and
// "interface.uiScale"; applies nothing itself, since the runtime took the
// start-up values with its configuration and the UI scale was just applied.
// The callbacks stay installed until the process ends; a second call adds
// nothing.
void bind_runtime_settings();

}  // namespace qstl::launcher
