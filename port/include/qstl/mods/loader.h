// The mod loader: once per run, after the disc image is open and before the
// emulated console starts, it scans the mods folder, reads every file of the
// mods in use again and checks it against the scan, settles which mod
// serves each replaced file, hands whole files to the disc's overlay and
// archive entries to the archive overrides, prints one summary and tells
// the session core which content this run uses. Mods never change while
// the program runs.
// Threads: load on the main thread; the accessors from any thread once it
// has returned (they take no lock).
#pragma once

#include <array>
#include <cstdint>

#include "qstl/mods/records.h"

namespace qstl::mods {

struct LoadState {
  uint8_t loaded = 0;  // the loader has begun (set first, also with no mod)
  ModList list;        // the report of this run as the loader left it
  std::array<uint8_t, 32> digest_at_scan{};  // the start-up scan's mods digest
};

// Runs the loader on the first call; returns the number of mods in use, the
// first call's answer on every later one (printing nothing).
int load();
// Tells the session core that no mod is used.
void publish_no_mods();

int on_count();
void digest(uint8_t out[32]);
// "id@version" of each mod in use, in load order, joined by ","; empty when none.
const char* on_list();
const LoadState& state();

}  // namespace qstl::mods
