// Prints the work scene's folded digest of 1200 ticks, its last tick's
// digest and the folded draw counts, for the test that compares them with
// the optimised build's.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectArvellU/determinism/WorkScene.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/os/memory.h"

namespace {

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
  const std::vector<std::uint64_t> digests = work_scene::run(1200, &draws);
  std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", work_scene::fold(digests), digests.back(),
              work_scene::fold(draws));
  return 0;
}
