// Private folders for tests.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

namespace test_support {

ScratchDir::ScratchDir(std::string_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(prefix) + "-" + std::to_string(::getpid());
  if (info != nullptr) {
    name += std::string("-") + info->test_suite_name() + "." + info->name();
  }
  for (char& c : name) {
    if (c == '/') c = '_';  // parameterised test names hold slashes
  }
  path_ = std::filesystem::temp_directory_path() / name;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
