// Runs a program as a child process and collects what it printed and how it
// ended: for end-to-end tests of the executable.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally
  int signal = 0;      // the signal that ended it, 0 if none
  std::string out;     // standard output
  std::string err;     // standard error
  long peak_rss_kib = -1;  // the child's peak resident memory (KiB), -1 unknown
};

struct ProcessOptions {
  std::map<std::string, std::string> env_set;  // added or replaced
  std::vector<std::string> env_unset;          // removed
  std::string cwd;                             // empty: the test's own
  // Long enough for a run beside the rest of the suite on a loaded host;
  // ctest's own limit for the test still catches a run that hangs.
  int timeout_seconds = 400;
  // When set, the child's standard output starts as a full pipe, so the
  // child stops at its first write there; this runs meanwhile, and the
  // output is read (and the child goes on) once it returns.
  std::function<void()> while_output_held;
  // When set, a child of the superuser starts without the capabilities
  // that pass over file permissions, so a read-only folder holds it back as
  // it holds back any user (support/permissions.h); it does not start when
  // they cannot be given up.
  bool held_by_file_permissions = false;
  // When set, called on the reading thread with all the child has written
  // to standard error so far, each time more arrives: for a test that acts
  // on what a running child logs.
  std::function<void(const std::string& err)> on_error_output;
};

// How the child ended, for failure messages: "exit code 3" or "signal 11
// (Segmentation fault)" (a child killed at the timeout shows signal 9).
std::string ending(const ProcessResult& result);

// Runs argv[0] with the given arguments and options. Standard input is
// empty. Gives up (killing the child) after the timeout.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options);

// Runs as above and also gathers the name of every thread the child had
// while it ran (Linux shows a name cut to 15 characters).
ProcessResult run_process_listing_threads(const std::vector<std::string>& argv,
                                          const ProcessOptions& options,
                                          std::set<std::string>& thread_names);

// Runs argv[0] with the given arguments. env_set adds or replaces
// environment variables; env_unset removes them. Standard input is empty.
// Gives up (killing the child) after timeout_seconds.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env_set = {},
                          const std::vector<std::string>& env_unset = {},
                          int timeout_seconds = 400);

}  // namespace test_support
