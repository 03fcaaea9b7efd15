// The common library's numeric results are pinned by a golden hash and are
// the same in the optimised game library and in a build without
// optimisation.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "support/process.h"
#include "sysCommonU/determinism/CommonHashScene.h"

namespace {

constexpr std::uint64_t kGolden = 0x9a60a644271a5314ULL;

TEST(CommonHash, GoldenAndTheSameWithoutOptimisation) {
  const std::uint64_t hash = common_hash::runScene();
  EXPECT_EQ(hash, kGolden) << std::hex << hash;
  char want[32];
  std::snprintf(want, sizeof want, "%016" PRIx64 "\n", hash);
  const test_support::ProcessResult run = test_support::run_process({QUISTAL_COMMON_HASH_O0});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, want);
}

}  // namespace
