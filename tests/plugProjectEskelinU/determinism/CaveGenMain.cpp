// Prints the cave generator scene's hashes, built without optimisation,
// for the test that compares them with the optimised build's.
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectEskelinU/determinism/CaveGenScene.h"
#include "vesper/os/memory.h"

int main() {
  static std::vector<std::uint64_t> arena((16u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (16u << 20));
  QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  std::fputs(cave_gen_scene::text(cave_gen_scene::run()).c_str(), stdout);
  return 0;
}
