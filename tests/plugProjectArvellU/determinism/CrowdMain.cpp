// Prints the crowd scene's folded digest of 600 ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectArvellU/determinism/CrowdScene.h"
#include "vesper/os/memory.h"

int main() {
  static std::vector<std::uint64_t> arena((16u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (16u << 20));
  QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  const std::vector<std::uint64_t> digests = crowd_scene::run(600);
  std::printf("%016" PRIx64 " %016" PRIx64 "\n", crowd_scene::fold(digests), digests.back());
  return 0;
}
