// Prints the tuff scene's folded digest of 600 ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cstdio>
#include <vector>

#include "plugProjectArvellU/determinism/TuffScene.h"
#include "sysCommonU/SysPanic.h"
#include "support/scene_run.h"

namespace {

// The map stand-in's sea finds no water archive: the scene goes on, as it
// does in the test process.
void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main() {
  Sys::setPanicHook(&ignorePanic);
  test_support::startSceneKit(24u << 20);
  const std::vector<std::uint64_t> digests = tuff_scene::run(600);
  std::fputs(test_support::digestLine(digests).c_str(), stdout);
  return 0;
}
