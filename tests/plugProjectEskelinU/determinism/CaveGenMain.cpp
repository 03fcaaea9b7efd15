// Prints the cave generator scene's hashes, built without optimisation,
// for the test that compares them with the optimised build's.
#include <cstdio>

#include "plugProjectEskelinU/determinism/CaveGenScene.h"
#include "support/scene_run.h"

int main() {
  test_support::startSceneKit(16u << 20);
  std::fputs(cave_gen_scene::text(cave_gen_scene::run()).c_str(), stdout);
  return 0;
}
