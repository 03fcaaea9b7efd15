// The mods options of the command line and the environment, and the mods
// folder they name.
// Threads: parse_options on the main thread at start-up; the rest any
// thread afterwards.
#pragma once

#include <string>

namespace qstl::mods {

// Written once by parse_options, read afterwards.
struct ModsOptions {
  bool mods_off = false;
  bool folder_given = false;
  std::string folder_override;  // exactly as written; may be relative or empty
};

// Reads "--no-mods", "--mods-dir PATH" and "--mods-dir=PATH" (a later
// folder wins; "--mods-dir" as the last argument is ignored), then decides,
// first rule first: "--no-mods" turns mods off; a folder option names the
// folder; QSTL_NO_MODS exactly "1" turns mods off; a non-empty
// QSTL_MODS_DIR names the folder; otherwise the default folder is used.
// Other arguments are left to the other option readers.
void parse_options(int argc, char** argv);
const ModsOptions& options();

// QSTL_NO_MODS is exactly "1" ("true" or "1 " do not count).
bool env_mods_off();

// The mods folder of this run, computed on the first call: empty with mods
// off, the given folder as written, or the data folder followed by "mods"
// (empty without a data folder). Never null.
const char* folder();

}  // namespace qstl::mods
