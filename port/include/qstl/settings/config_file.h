// File: qstl/settings/config_file.h
//
// The program's settings file, "config.json" in the data folder, over the
// configuration store. Main thread only.
#pragma once

#include <string>

#include "skellan/config/store.h"

namespace qstl {

// Loads the settings file at path (version 0, no migrations, a 1000 ms
// autosave delay). Code 1 for a missing file; above 1 for a failure that
// start-up reports.
skellan::config::Result load_settings(const std::string& path);
// Whether a load has been attempted (a path is known).
bool settings_loaded();
// Saves the settings file when it was loaded and has unsaved changes.
void save_settings_if_loaded();
// The delayed save, run by the per-frame tick.
void poll_settings_autosave();

}  // namespace qstl
