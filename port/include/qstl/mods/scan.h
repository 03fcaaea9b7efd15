// The scan of the mods folder: one report of every mod that
// "load_order.txt" lists or that has a folder, with its checks, files,
// conflicts and the mods digest. Only reads; never writes in the folder.
// Threads: any; no shared state.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "qstl/mods/mod_check.h"
#include "qstl/mods/records.h"

namespace qstl::mods {

inline constexpr uint64_t kMaxModsTotalBytes = 536870912;  // 512 MiB
inline constexpr size_t kMaxModFolders = 256;
inline constexpr uint64_t kMaxLoadOrderBytes = 65536;
inline constexpr const char* kProgramVersion = "0.1.0-rc.1";

struct ScanOptions {
  bool mods_off = false;
  bool hash_off_mods = false;  // also read and hash mods that are off, within 512 MiB
};

ScanResult scan_folder(const std::filesystem::path& folder, std::string_view program_version,
                       ScanOptions options);
// Recounts the mods in use (enabled, present, loadable, within 512 MiB for
// all) and rebuilds the conflicts, the digest input and the mods digest.
void finish_scan(ScanResult& result);
// The issues printed for mods that are off: the folder-name warning of an
// unlisted folder, every issue of a listed mod whose folder is missing.
std::vector<ModIssue> off_mod_report(const ScanResult& result);

}  // namespace qstl::mods
