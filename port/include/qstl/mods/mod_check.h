// File: qstl/mods/mod_check.h
//
// The checks of one mod folder: its "mod.json" (a regular file of at most
// 64 KiB that the description reader accepts), every listed path against
// the path rules, every listed file on disk (inside the folder, no link of
// any kind followed, a regular file within the size limits), and, when
// asked, every file read, hashed and handed to the replaced-file checks.
// Every problem is one error on the mod's entry; nothing is written. Runs on
// the thread of the scan that calls it; no shared state.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/mods/records.h"

namespace qstl::mods {

inline constexpr uint64_t kMaxModJsonBytes = 65536;
inline constexpr uint64_t kMaxArchiveEntryBytes = 16777216;
inline constexpr uint64_t kMaxFileBytes = 67108864;
inline constexpr uint64_t kMaxModBytes = 268435456;

// One path listed under "files", in list order.
struct ModFile {
  std::string display_path;
  bool valid = false;  // the rules and the on-disk checks passed (and the read, when asked)
  std::string key;
  bool in_archive = false;
  std::string archive;
  std::string inner;
  std::filesystem::path full_path;  // the mod folder joined with the listed path as written
  uint64_t size = 0;
  bool hashed = false;
  std::array<uint8_t, 32> digest{};
};

// A mods list and, for each of its mods, the file records of its checks.
struct ScanResult : ModList {
  std::vector<std::vector<ModFile>> files;
};

// Runs every check of `entry` (whose `id` and `folder` are set) and fills
// `files` with one record per listed path. `read` asks for the files to be
// read and hashed; `budget`, when given, is a count of bytes the reading
// draws on: a mod larger than what is left is not read and not reported.
void check_mod(ModEntry& entry, std::vector<ModFile>& files, std::string_view program_version, bool read,
               uint64_t* budget);

// The on-disk checks of one listed path, filling `file` in place: walks the
// path from the mod folder part by part without following links.
void check_file(const std::filesystem::path& mod_folder, const std::filesystem::path& canonical_folder,
                std::string_view listed, ModFile& file, std::vector<Issue>& issues);

// Reads a whole regular file into `out`: opened without following a link
// in its last part and without blocking (a FIFO or device is refused at
// once), read in 64 KiB pieces. False with `out` empty when it does not
// open, is not a regular file, holds more than `limit` bytes or a read
// fails; a file of exactly `limit` bytes is read.
bool read_file_limited(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& out);

// Reads the listed file of a mod like read_file_limited, but walks from the
// mod folder without following a link in any part, so a part swapped for a
// link after the checks is refused.
bool read_mod_file(const std::filesystem::path& mod_folder, std::string_view listed, uint64_t limit,
                   std::vector<uint8_t>& out);

}  // namespace qstl::mods
