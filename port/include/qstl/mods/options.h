// The mods options of the command line and the environment, and the
// start-up step that loads the enabled mods.
#pragma once

#include <array>
#include <cstdint>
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
// Hands the result to the harness (its mods digest and text).
void load();

// The content digest of the game files and mods in force: SHA-256 over
// "qstl-content-v1", the build hash (8 bytes, little-endian) and the mods
// digest (32 zero bytes while no mod is loaded). Computed once; any thread.
std::array<std::uint8_t, 32> content_digest();

// The loaded mods as the loader hands them to the harness: each enabled and
// loaded mod's id, "@" and version, joined by "," in load order; empty when
// no mod is loaded. Any thread after `load`.
std::string loaded_mods_text();

}  // namespace qstl::mods
