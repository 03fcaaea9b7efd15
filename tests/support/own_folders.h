// The folder of one test process: every test program links it (see
// tests/CMakeLists.txt), so that each test process, when it starts, makes
// "<tmp>/qtest-<pid>-<start time>-XXXXXX" under the system's temporary
// folder with data, config, cache, state and temporary folders of its own
// in it, and points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME and TMPDIR there. The programs it starts inherit them, so
// the suite's program runs can run side by side (no two share a settings
// file, a save, a cache or a controller file), and all that the process
// and its programs put in a temporary folder lies inside its own.
//
// The process removes its folder when it ends. A process killed at its
// time limit cannot: the next test process to start (and the suite's last
// step, support/test_folders/sweep.cpp) removes every such folder whose
// owner is gone, the folder's name telling the owner apart from a later
// process given the same pid. The child of a death test keeps its
// parent's folders.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace test_support {

// The process's own folder; empty in a death test's child, or when it could
// not be made.
const std::filesystem::path& own_folder();

// The start time /proc shows for a running process (clock ticks after
// boot), which tells it apart from a later process given the same pid; 0
// when it is not running or /proc cannot tell.
unsigned long long process_start_time(pid_t pid);

// Records a server this process started and stops when it ends (an X
// server on display `display`), so that if this process is killed first,
// whoever removes its folder stops the server too, or, when the server was
// killed with it, removes the lock file and socket it left behind.
void record_own_server(pid_t pid, int display);
// Drops the record of a server this process has stopped itself.
void forget_own_server(pid_t pid);

// Removes, from `temp_folder`, the folders of test processes that are gone
// (stopping the servers they left running), never one whose owner still
// runs: what each test process does when it starts.
void sweep_test_folders(const std::filesystem::path& temp_folder);

}  // namespace test_support
