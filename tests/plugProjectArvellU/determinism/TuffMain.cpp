// Prints the tuff scene's folded digest of 600 ticks and its last tick's
// digest, for the test that compares them with the optimised build's.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "plugProjectArvellU/determinism/TuffScene.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/os/memory.h"

namespace {

// The map stand-in's sea finds no water archive: the scene goes on, as it
// does in the test process.
void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main() {
  Sys::setPanicHook(&ignorePanic);
  static std::vector<std::uint64_t> arena((24u << 20) / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + (24u << 20));
  QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  const std::vector<std::uint64_t> digests = tuff_scene::run(600);
  std::printf("%016" PRIx64 " %016" PRIx64 "\n", tuff_scene::fold(digests), digests.back());
  return 0;
}
