// The suite's last step: removes from the system's temporary folder the
// folders of test processes that are gone (killed at their time limit), so
// that a run of the suite leaves none behind even when its last test
// processes were killed. Those still running are left alone.
#include "support/own_folders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) {
    std::fprintf(stderr, "sweep_test_folders: no temporary folder: %s\n", error.message().c_str());
    return 1;
  }
  test_support::sweep_test_folders(temp);
  return 0;
}
