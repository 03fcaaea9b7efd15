// Private folders for tests.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace test_support {

namespace {

namespace fs = std::filesystem;

std::string folder_name(std::string_view prefix, long pid) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(prefix) + "-" + std::to_string(pid);
  if (info != nullptr) {
    name += std::string("-") + info->test_suite_name() + "." + info->name();
  }
  for (char& c : name) {
    if (c == '/') c = '_';  // parameterised test names hold slashes
  }
  return name;
}

// Gives `path` and every folder under it their owner's read, write and
// search bits back, so that what a test made read-only can be removed.
void make_removable(const fs::path& path) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path, error))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

// The folder that holds the scratch folders of a process's death-test
// children.
fs::path children_folder(long pid) {
  return fs::temp_directory_path() / ("scratch-children-" + std::to_string(pid));
}

// What remove_at_exit was given; removed by the destructor of the static.
struct ExitRemovals {
  std::vector<fs::path> paths;
  ~ExitRemovals() {
    for (const auto& path : paths) remove_tree(path);
  }
};

ExitRemovals& exit_removals() {
  static ExitRemovals removals;
  return removals;
}

// A death test's child ends without cleaning up, and its folder need not
// have a counterpart in its parent (a folder made once per process and
// first asked for in a child started anew through the program): the
// parent removes all of its children's folders when it ends. A child ends
// without running this.
struct ChildFolders {
  ~ChildFolders() {
    // The temporary folder may be gone already with the process's own
    // folders (support/own_folders.h), and these with it.
    std::error_code error;
    if (fs::is_directory(fs::temp_directory_path(error), error)) {
      remove_tree(children_folder(static_cast<long>(::getpid())));
    }
  }
} child_folders;

}  // namespace

bool in_death_test_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

void remove_tree(const fs::path& path) {
  std::error_code error;
  fs::remove_all(path, error);
  if (!error) return;
  make_removable(path);
  fs::remove_all(path, error);
}

void ScratchDir::remove_at_exit(const fs::path& path) { exit_removals().paths.push_back(path); }

ScratchDir::ScratchDir(std::string_view prefix) {
  if (in_death_test_child()) {
    path_ = children_folder(static_cast<long>(::getppid())) / folder_name(prefix, static_cast<long>(::getpid()));
  } else {
    path_ = fs::temp_directory_path() / folder_name(prefix, static_cast<long>(::getpid()));
  }
  remove_tree(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() { remove_tree(path_); }

}  // namespace test_support
