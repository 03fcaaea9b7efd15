// The tests' private folders go away whole, also when a test made folders
// in them read-only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/permissions.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ScratchDir, ReadOnlyFoldersInsideAreRemovedToo) {
  fs::path made;
  bool removed = false;
  // Held by file permissions, as a test run by any user is: a folder
  // without its write bit keeps what it holds.
  const bool ran = test_support::run_held_by_file_permissions([&] {
    {
      const test_support::ScratchDir scratch("scratch-read-only");
      made = scratch.path();
      fs::create_directories(made / "outer/inner");
      std::ofstream(made / "outer/inner/kept.txt") << "x";
      std::ofstream(made / "outer/beside.txt") << "y";
      fs::permissions(made / "outer/inner", fs::perms::owner_read | fs::perms::owner_exec);
      fs::permissions(made / "outer", fs::perms::owner_read | fs::perms::owner_exec);
    }
    removed = !fs::exists(made);
  });
  if (!ran) GTEST_SKIP() << "running as root without the right to give up capabilities";
  EXPECT_TRUE(removed) << made;
  test_support::remove_tree(made);
}

}  // namespace
