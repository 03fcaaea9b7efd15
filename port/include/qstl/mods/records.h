// File: qstl/mods/records.h
//
// The plain records the mods code passes around: an issue with its
// severity, the entry of one mod, a conflict between mods and the mods list
// of one scan; the mod-id rule, the text helpers every mods reader uses, and
// the one line format in which issues reach standard error.
//
// All records are value types without pointers between them (mods refer to
// each other by id); strings are UTF-8. A list is built on one thread and
// then handed over whole; the records carry no lock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qstl::mods {

// 0 warning (noted, the mod stays usable), 1 error (the mod, or for a
// list-wide issue the list, can't be used as it stands). Any other value
// counts as a warning.
enum class Severity : uint8_t { warning = 0, error = 1 };

// "error" for 1, "warning" for every other value.
const char* severity_name(Severity severity);

struct Issue {
  Severity severity = Severity::warning;
  // Empty for the mod as a whole, "load_order.txt" for the load-order
  // file, or the display path of one of the mod's files.
  std::string path;
  // One English sentence ending in a full stop, shown as it stands.
  std::string message;
};

struct ModIssue {
  std::string mod_id;
  Issue issue;
};

enum class Affects : uint8_t { gameplay = 0, cosmetic = 1 };

struct ModEntry {
  std::string id;
  std::string name;
  std::string version;
  std::string author;
  std::string description;
  std::string min_version;
  Affects affects = Affects::gameplay;
  uint8_t listed = 0;
  uint8_t enabled = 0;
  uint8_t present = 1;
  uint8_t loadable = 0;
  uint32_t file_count = 0;
  uint64_t total_bytes = 0;
  std::vector<std::string> keys;  // sorted by byte value, each once
  std::vector<Issue> issues;      // in the order found
  std::filesystem::path folder;

  // A late failure of the mod: prints the error under the entry's id at
  // once, appends it and clears `loadable`.
  void add_error(std::string path, std::string message);
};

// "Missing", "Problem", "New", "On" or "Off", in that order of precedence.
const char* mod_state(const ModEntry& entry);

struct Conflict {
  std::string key;
  std::string winner;
  std::vector<std::string> losers;  // latest in the load order first
  std::string whole_archive_by;
};

struct ModList {
  std::filesystem::path folder;
  uint8_t mods_off = 0;
  uint8_t folder_is_dir = 0;
  std::vector<ModEntry> mods;
  std::vector<Conflict> conflicts;
  std::vector<Issue> issues;
  int32_t on_count = 0;
  std::array<uint8_t, 32> digest{};
  std::vector<uint8_t> digest_input;
};

// 1 to 64 bytes, each a-z, 0-9 or '-'.
bool is_mod_id(std::string_view text);
// The text without bytes below 0x20, 0x7F and the two-byte UTF-8 forms of
// the C1 controls (0xC2 0x80..0x9F); every other byte is kept, so invalid
// UTF-8 and bidirectional controls pass through.
std::string printable_text(std::string_view text);
// The bytes that are not UTF-8 continuation bytes (0x80..0xBF).
size_t count_code_points(std::string_view text);
// Cuts a text to at most `max_bytes`, moving the cut back past continuation
// bytes so that no UTF-8 sequence is split.
std::string cut_utf8(std::string_view text, size_t max_bytes);

// Appends an issue; prints nothing.
void push_issue(std::vector<Issue>& list, Severity severity, std::string path, std::string message);
bool has_error(const std::vector<Issue>& list);
// "qstl: mods: <severity> <mod id>: <path or ->: <message>" on standard
// error; list-wide issues pass "-" as the mod id.
void print_issue(std::string_view mod_id, const Issue& issue);
// The same line as text, without printing it.
std::string format_issue(std::string_view mod_id, const Issue& issue);

}  // namespace qstl::mods
