// The mods options of the command line and the environment, and the
// start-up step that loads the enabled mods.
#pragma once

#include <string>

namespace qstl::mods {

// Reads "--no-mods", "--mods-dir PATH" (also "--mods-dir=PATH") and the
// environment variables QSTL_NO_MODS and QSTL_MODS_DIR. The command line
// wins over the environment.
void read_options(int argc, char** argv);

// Whether mods are turned off, and the mods folder given (empty: the data
// folder's default).
bool disabled();
const std::string& folder_override();

// Scans and loads the enabled mods; called after the disc image is open and
// before the emulated OS starts. Nothing is loaded while mods are disabled.
void load();

}  // namespace qstl::mods
