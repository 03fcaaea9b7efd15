// Stand-ins for the mods window in tests: the scan its worker runs (to give
// it prepared results, hold it on a latch or make it fail), what the game
// loaded at start, and putting the process-wide scan state back. Main
// thread only, except that the scanner runs on the scan's worker.
#pragma once

#include <functional>

#include "qstl/mods/control.h"
#include "qstl/ui/mods_window.h"

namespace qstl::ui::mods_testing {

// An empty function puts the real scan back.
void set_scanner(std::function<qstl::mods::ScanResult(const qstl::mods::ScanRequest&)> scanner);
void set_loaded(std::function<LoadedMods()> loaded);
// Waits for a running scan and forgets every result.
void reset_scans();

}  // namespace qstl::ui::mods_testing
