// The animated scene computes bit-identical matrices in the optimised
// kit and in the same sources built without optimisation.
#include "Quarto/Q3D/determinism/AnmHashScene.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "Quarto/harness/KitHarness.h"
#include "support/process.h"

namespace {

using Q3DAnmDeterminismTest = kit_test::KitHeapTest;

TEST_F(Q3DAnmDeterminismTest, SixHundredFramesHashTheSameUnoptimised) {
  const std::uint64_t hash = anm_hash::runScene(600);
  ASSERT_NE(hash, 0u);
  char want[32];
  std::snprintf(want, sizeof want, "%016" PRIx64 "\n", hash);
  const test_support::ProcessResult run = test_support::run_process({QUISTAL_ANM_HASH_O0});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, want);
  // And the hash moves with the frames it covers.
  EXPECT_NE(anm_hash::runScene(599), hash);
}

}  // namespace
