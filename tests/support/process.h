// Runs a program as a child process and collects what it printed and how it
// ended: for end-to-end tests of the executable.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally
  int signal = 0;      // the signal that ended it, 0 if none
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs argv[0] with the given arguments. env_set adds or replaces
// environment variables; env_unset removes them. Standard input is empty.
// Gives up (killing the child) after timeout_seconds.
ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env_set = {},
                          const std::vector<std::string>& env_unset = {},
                          int timeout_seconds = 60);

}  // namespace test_support
