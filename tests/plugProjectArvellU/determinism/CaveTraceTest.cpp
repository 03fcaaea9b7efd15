// Spheres traced through a cave's collision come out the same in the
// optimised game library and in a build without optimisation.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "plugProjectArvellU/determinism/CaveTraceScene.h"
#include "support/process.h"

namespace {

TEST(CaveTraceHash, TheSameWithoutOptimisation) {
  const std::uint64_t hash = cave_trace_hash::runScene();
  char want[32];
  std::snprintf(want, sizeof want, "%016" PRIx64 "\n", hash);
  const test_support::ProcessResult run = test_support::run_process({QUISTAL_CAVE_TRACE_HASH_O0});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, want);
  EXPECT_STREQ(want, "226768ad9047fc02\n") << "the kept trajectory";
}

}  // namespace
