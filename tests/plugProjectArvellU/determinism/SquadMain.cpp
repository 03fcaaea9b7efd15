// Prints the squad scene's folded digest of its scripted ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cstdio>
#include <vector>

#include "plugProjectArvellU/determinism/SquadScene.h"
#include "sysCommonU/SysPanic.h"
#include "support/scene_run.h"

namespace {

// The game system's files are not on a disc here: the scene goes on with
// the defaults, as it does in the test process.
void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main() {
  Sys::setPanicHook(&ignorePanic);
  test_support::startSceneKit(32u << 20);
  std::vector<std::uint64_t> draws;
  const std::vector<std::uint64_t> digests = squad_scene::run(squad_scene::kTicks, &draws);
  std::fputs(test_support::digestLine(digests, &draws).c_str(), stdout);
  return 0;
}
