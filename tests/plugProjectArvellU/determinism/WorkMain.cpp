// Prints the work scene's folded digest of 1200 ticks, its last tick's
// digest and the folded draw counts, for the test that compares them with
// the optimised build's.
#include <cstdio>
#include <vector>

#include "plugProjectArvellU/determinism/WorkScene.h"
#include "sysCommonU/SysPanic.h"
#include "support/scene_run.h"

namespace {

void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main() {
  Sys::setPanicHook(&ignorePanic);
  test_support::startSceneKit(32u << 20);
  std::vector<std::uint64_t> draws;
  const std::vector<std::uint64_t> digests = work_scene::run(1200, &draws);
  std::fputs(test_support::digestLine(digests, &draws).c_str(), stdout);
  return 0;
}
