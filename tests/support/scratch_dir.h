// A private folder for one test: created empty under the system's
// temporary folder (TMPDIR), named after the process and the running test
// so that tests running in parallel never share one, and removed
// afterwards, folders the test made read-only too. In the child process of
// a death test it lies inside a folder its parent (the test process)
// removes when it ends, since the child ends without removing it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

// Whether this process is the child a death test started to run its
// statement, which ends without cleaning up.
bool in_death_test_child();

// Removes a file or a folder and all it holds, giving read-only folders in
// it their write bit back first; quiet when there is nothing to remove.
void remove_tree(const std::filesystem::path& path);

class ScratchDir {
 public:
  // "<tmp>/<prefix>-<pid>-<test name>", emptied if it exists.
  explicit ScratchDir(std::string_view prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the file or folder when the process ends normally (for
  // fixtures kept for a whole test program).
  static void remove_at_exit(const std::filesystem::path& path);
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
