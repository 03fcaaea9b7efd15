// The world scene (generators, dynamics, camera, rumble and a probe enemy)
// gives the same digest every tick in two processes, and the probe's
// states follow their script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string>

#include "support/fnv1a.h"
#include "support/process.h"

namespace {

TEST(WorldDigest, SixHundredTicksAgreeInTwoProcesses) {
  const test_support::ProcessResult first = test_support::run_process({QUISTAL_WORLD_DIGEST, "600"});
  const test_support::ProcessResult second = test_support::run_process({QUISTAL_WORLD_DIGEST, "600"});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
  // 600 tick lines, the enemy lines and the panic count: the scene's only
  // report is the missing water archive of its map.
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 613);
  EXPECT_NE(first.out.find("\npanics 1\n"), std::string::npos) << first.out.substr(first.out.size() - 40);
  // Self-generated: the whole output folded, and the last tick's line, as
  // this simulation first gave them.
  char golden[64];
  std::snprintf(golden, sizeof golden, "%016" PRIx64 " %s",
                test_support::fnv1a64(test_support::kFnv1a64Basis, first.out.data(), first.out.size()),
                first.out.substr(first.out.rfind("\n0599 ") + 1, 22).c_str());
  EXPECT_STREQ(golden, "8bf2aa6b3bfbc7e4 0599 0c28c2df2849eecb\n") << "the golden digests";

  // The probe: born by its generator into the earthquake wait, brought out
  // by the day's earthquake, half a second of Appear, then its family's
  // states a, b and c by script until it kills itself; the generator's
  // new day brings it back.
  std::string trace;
  std::istringstream in(first.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("enemy ", 0) == 0) trace += line + "\n";
  }
  EXPECT_EQ(trace,
            "enemy 0000 BirthTypeDropEarthquake a\n"
            "enemy 0020 Appear a\n"
            "enemy 0049 Living a\n"
            "enemy 0080 Living b\n"
            "enemy 0140 Living c\n"
            "enemy 0200 none -\n"
            "enemy 0300 BirthTypeDropEarthquake a\n"
            "enemy 0320 Appear a\n"
            "enemy 0349 Living a\n"
            "enemy 0380 Living b\n"
            "enemy 0440 Living c\n"
            "enemy 0500 none -\n");
}

}  // namespace
