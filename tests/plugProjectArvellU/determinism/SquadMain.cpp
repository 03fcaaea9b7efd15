// Prints the squad scene's folded digest of its scripted ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectArvellU/determinism/SquadScene.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/os/memory.h"

namespace {

// The game system's files are not on a disc here: the scene goes on with
// the defaults, as it does in the test process.
void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main() {
  Sys::setPanicHook(&ignorePanic);
  static std::vector<std::uint64_t> arena((32u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (32u << 20));
  QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  std::vector<std::uint64_t> draws;
  const std::vector<std::uint64_t> digests = squad_scene::run(squad_scene::kTicks, &draws);
  std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", squad_scene::fold(digests), digests.back(),
              squad_scene::fold(draws));
  return 0;
}
