// File: qstl/mods/path_rules.h
//
// The rules for a path that "mod.json" lists, and the lookup key it gives.
// A path is "files/<game path>" (a whole game file) or "archives/<archive
// game path>/<entry path>" (one entry inside a .szs or .arc archive); its
// key is the game path in lower case with a leading "/", an archive entry's
// key the archive's path and the entry path joined by ":". Only ASCII
// letters, digits, '.', '_' and '-' are allowed, so a key never leaves the
// disc's tree and ":" in a key is unambiguous. Any thread; no state.
#pragma once

#include <string>
#include <string_view>

namespace qstl::mods {

struct ModPath {
  bool ok = false;
  std::string message;  // the first failed rule's message; empty when ok
  std::string key;
  bool in_archive = false;
  std::string archive;  // "/user/tresh/arc.szs" for an archive entry
  std::string inner;    // "timg/a.bti" for an archive entry
};

ModPath parse_mod_path(std::string_view listed);

// The listed path as shown to the user: printable, cut to 240 bytes on a
// UTF-8 boundary.
std::string display_path(std::string_view listed);

// "con", "prn", "aux", "nul", "com1".."com9" and "lpt1".."lpt9" in any
// letter case, before the part's first ".".
bool is_reserved_device_name(std::string_view part);

}  // namespace qstl::mods
