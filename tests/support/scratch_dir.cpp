// Private folders for tests.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace test_support {

namespace {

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

// What remove_at_exit was given; removed by the destructor of the static.
struct ExitRemovals {
  std::vector<std::filesystem::path> paths;
  ~ExitRemovals() {
    std::error_code ignored;
    for (const auto& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

ExitRemovals& exit_removals() {
  static ExitRemovals removals;
  return removals;
}

}  // namespace

bool in_death_test_child() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

void ScratchDir::remove_at_exit(const std::filesystem::path& path) {
  exit_removals().paths.push_back(path);
}

ScratchDir::ScratchDir(std::string_view prefix) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  if (in_death_test_child()) {
    // A death test's child process ends without cleaning up: its folder
    // goes inside the one its parent (the test process) made for the same
    // test, which the parent removes.
    path_ = temp / folder_name(prefix, static_cast<long>(::getppid())) /
            ("child-" + std::to_string(::getpid()));
  } else {
    path_ = temp / folder_name(prefix, static_cast<long>(::getpid()));
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
