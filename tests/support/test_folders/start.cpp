// Linked into every test program: makes the process's own folders
// (support/own_folders.h) as it starts, before any test runs.
#include "support/own_folders.h"

namespace {

[[maybe_unused]] const bool own_folders_made = (test_support::own_folder(), true);

}  // namespace
