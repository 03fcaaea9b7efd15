// File: mods/mods_testing.h
//
// Test access to the mods state of the process: puts the loader, the
// options and the archive overrides back to their state at start, and a
// hook that runs between the loader's scan and its second read. Tests only;
// one thread.
#pragma once

#include <functional>

namespace qstl::mods::testing {

void reset_archive_overrides();
// The options and the mods folder.
void reset_options();
// Options, mods folder, loader results, content digest and archive sets.
void reset_loader();
// Null clears the hook.
void set_after_scan_hook(std::function<void()> hook);

}  // namespace qstl::mods::testing
