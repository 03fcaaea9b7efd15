// Prints the crowd scene's folded digest of 600 ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cstdio>
#include <vector>

#include "plugProjectArvellU/determinism/CrowdScene.h"
#include "support/scene_run.h"

int main() {
  test_support::startSceneKit(16u << 20);
  const std::vector<std::uint64_t> digests = crowd_scene::run(600);
  std::fputs(test_support::digestLine(digests).c_str(), stdout);
  return 0;
}
