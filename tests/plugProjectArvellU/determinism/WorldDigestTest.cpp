// The world scene (generators, dynamics, camera and rumble) gives the same
// digest every tick in two processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/process.h"

namespace {

TEST(WorldDigest, SixHundredTicksAgreeInTwoProcesses) {
  const test_support::ProcessResult first = test_support::run_process({QUISTAL_WORLD_DIGEST, "600"});
  const test_support::ProcessResult second = test_support::run_process({QUISTAL_WORLD_DIGEST, "600"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
  // 600 tick lines and the panic count: the scene's only report is the
  // missing water archive of its map.
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 601);
  EXPECT_NE(first.out.find("\npanics 1\n"), std::string::npos) << first.out.substr(first.out.size() - 40);
}

}  // namespace
