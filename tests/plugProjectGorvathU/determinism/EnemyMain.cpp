// Prints the enemy-services scene's state trace and its folded and last
// digests of 600 ticks, for the test that compares them with the
// optimised build's.
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectGorvathU/determinism/EnemyScene.h"
#include "vesper/os/memory.h"

int main() {
  static std::vector<std::uint64_t> arena((24u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (24u << 20));
  QKRHeap::makeCurrent(QKRExpHeap::createRoot(1, false));
  QMath::buildTables();
  std::fputs(enemy_scene::print(enemy_scene::run(600)).c_str(), stdout);
  return 0;
}
