// File: qstl/mods/load_order.h
//
// "load_order.txt" in the mods folder: one mod id per line, the first line
// lowest priority; a line "-id" keeps a mod off in its place. The reader
// never fails as a whole: every problem becomes an issue with the path
// "load_order.txt". Any thread; no shared state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qstl/mods/records.h"

namespace qstl::mods {

struct LoadOrderEntry {
  std::string id;
  uint8_t enabled = 1;
};

struct LoadOrder {
  std::vector<LoadOrderEntry> entries;  // file order, each id once
  std::vector<Issue> issues;
};

// Over 64 KiB: one error and no entries. Past 1024 lines (blank and comment
// lines included): a warning and the entries of the first 1024. Lines that
// are not mod ids and repeated ids are warnings and skipped.
LoadOrder read_load_order(std::string_view bytes);

// The text the program writes: a comment header, then "id" or "-id" per
// entry, each line ended by LF; no byte-order mark, no CR.
std::string format_load_order(const std::vector<LoadOrderEntry>& entries);

// The text without spaces, tabs and CRs at either end.
std::string_view trim_blanks(std::string_view text);

}  // namespace qstl::mods
