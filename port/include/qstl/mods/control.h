// What the mods window, the start menu and the session code may do with
// mods: read what the loader decided, scan the folder again, make sure the
// folder exists, write a new "load_order.txt" safely, and learn why the
// load order can't be changed now. Changes take effect at the next start.
// Threads: scans and content_digest_of on any thread (no shared state);
// ensure_folder and save_load_order from the user interface.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qstl/mods/load_order.h"
#include "qstl/mods/mod_check.h"

namespace qstl::mods {

struct ScanRequest {
  std::filesystem::path folder;
  uint8_t mods_off = 0;
};

ScanRequest scan_request();
// A scan that also hashes the mods that are off (within 512 MiB).
ScanResult scan_for_window(const ScanRequest& request);
ScanResult rescan();
// The content digest a report would give.
std::array<uint8_t, 32> content_digest_of(const ModList& list);
std::string digest_hex(const std::array<uint8_t, 32>& digest, size_t length);

// The mods folder exists as a real folder (made with its parents when
// missing; a link in its place is refused). False with the message in
// `error` (when given): "Mods are off for this run.", "There is no data
// folder for mods." or "Could not create the mods folder.".
bool ensure_folder(std::string* error);
// Replaces "load_order.txt" with the entries (ids that are not mod ids are
// dropped) through a temporary file that is created anew, never followed
// through a link, synced and renamed over it. False with the message.
bool save_load_order(const std::vector<LoadOrderEntry>& entries, std::string* error);
// Why the load order can't be changed now; empty when it can.
std::string lock_reason();

}  // namespace qstl::mods
