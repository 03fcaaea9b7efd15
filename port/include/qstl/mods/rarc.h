// File: qstl/mods/rarc.h
//
// The mods code's own RARC table reader: lists every file and folder of an
// archive by its lower-case inner path, and hashes the archive's tables so
// that the same archive can be recognised when the kit mounts it. Every
// size, offset and count is checked before use (sums in 64 bits); a
// failure is a table that is not ok with a short reason. Any thread; no
// shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qstl::mods {

struct RarcItem {
  uint32_t file_index = 0;  // the entry's index in the file table
  uint32_t is_folder = 0;   // 1 for a folder entry
};

struct RarcTable {
  uint8_t ok = 0;
  std::string reason;     // the first failed check when not ok
  uint64_t toc_hash = 0;  // set only when ok; 0 when the tables are out of range
  // Inner paths ("data/param.bin": names from the root down, lower-cased
  // A-Z, no root name, no leading "/"); empty when not ok.
  std::map<std::string, RarcItem> entries;
};

RarcTable read_rarc(const uint8_t* data, size_t size);

// FNV-1a 64 over the info block's tables (its first string-table offset +
// string-table length bytes) when that length is 32 to 16 MiB and within
// `length`; otherwise 0. Works on the archive's own big-endian form.
uint64_t rarc_toc_hash(const uint8_t* info, size_t length);

// The published 64-bit FNV-1a; an empty range gives the offset basis.
uint64_t fnv1a64(const uint8_t* data, size_t size);

}  // namespace qstl::mods
