// File: qstl/mods/mod_json.h
//
// "mod.json", the description of one mod: its id, version, display name,
// the program version it needs, the files it brings, author, description
// and whether it changes gameplay. The reader never throws: it collects one
// issue per problem (all with an empty path; errors except the unknown-key
// warning), keeps the values of the keys that are right and leaves the
// defaults for the rest. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "qstl/mods/records.h"

namespace qstl::mods {

struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  // -1, 0 or 1, by major, then minor, then patch.
  int compare(const Version& other) const;
};

struct ModDescription {
  std::string id;
  std::string version;
  std::string name;  // starts as the folder name
  std::string author;
  std::string description;
  std::string min_version;
  Affects affects = Affects::gameplay;
  std::vector<std::string> files;
  std::vector<Issue> issues;

  void add_error(std::string message);
  // One optional string key: missing leaves `field` alone; a string is made
  // printable and must have at most `max_chars` code points.
  void read_text_field(const nlohmann::json& object, const char* key, size_t max_chars,
                       std::string& field);
};

// `folder_name` is the mod's id as the scan made it, which "id" must equal;
// `program_version` the program's own release text (such as 1.2.3-rc.1).
ModDescription read_mod_json(std::string_view bytes, std::string_view folder_name,
                             std::string_view program_version);

// 1 to 32 bytes of MAJOR.MINOR.PATCH (1 to 9 digits each, no leading zero),
// an optional "-pre-release" and "+build" of letters, digits, '-' and '.'.
bool is_mod_version(std::string_view text);
// ">=" and one to three numbers of 1 to 9 digits; missing numbers are 0.
bool parse_min_version(std::string_view text, Version& out);
// Up to three dot-separated numbers, stopping at the first character that
// does not fit; what was not reached is 0.
Version parse_program_version(std::string_view text);
// The deepest nesting of brackets and braces outside strings.
size_t json_nesting_depth(std::string_view bytes);

}  // namespace qstl::mods
