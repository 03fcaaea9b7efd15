// File: mods/mod_check_testing.h
//
// Test access to the mod checks: a hook that runs right before each listed
// file is read, so a test can change the folder between the checks and the
// read. Tests only; one thread.
#pragma once

#include <functional>

namespace qstl::mods {
struct ModFile;
}

namespace qstl::mods::testing {

// Null clears the hook.
void set_before_read_hook(std::function<void(const ModFile&)> hook);

}  // namespace qstl::mods::testing
