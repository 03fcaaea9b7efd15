// Model matrices, animator frames and trace moves come out the same in the
// optimised game library and in a build without optimisation.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "support/process.h"
#include "sysCommonU/determinism/MotionHashScene.h"

namespace {

TEST(MotionHash, TheSameWithoutOptimisation) {
  const std::uint64_t hash = motion_hash::runScene();
  char want[32];
  std::snprintf(want, sizeof want, "%016" PRIx64 "\n", hash);
  const test_support::ProcessResult run = test_support::run_process({QUISTAL_MOTION_HASH_O0});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, want);
  // Self-generated: the scene's hash as these routines first gave it.
  EXPECT_STREQ(want, "34ee032c484663a9\n") << "the kept motions";
}

}  // namespace
