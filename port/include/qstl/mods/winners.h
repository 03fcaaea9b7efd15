// Which mod serves each replaced game file, and the conflicts between the
// mods in use. The mods come in load order, index 0 lowest priority.
// Threads: any; no state.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/mods/records.h"

namespace qstl::mods {

struct ModKeys {
  std::string id;
  std::vector<std::string> keys;  // sorted, each once
};

// Key to the index of the mod whose file is used. The last mod listing a
// key wins; an archive entry is dropped when a later mod replaces its whole
// archive.
std::map<std::string, size_t> override_winners(const std::vector<ModKeys>& mods);
// Every key with two or more contenders, in byte order of the keys.
std::vector<Conflict> find_conflicts(const std::vector<ModKeys>& mods);
// The text before the first ":", or empty.
std::string archive_of_key(std::string_view key);

}  // namespace qstl::mods
