// Prints the animated scene's hash, for the test that compares it with
// the optimised build's. The scene runs on a root heap over an arena of
// its own, as the kit's code expects.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "Quarto/Q3D/determinism/AnmHashScene.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRTestHooks.h"
#include "Quarto/math/QMath.h"
#include "vesper/os/memory.h"

int main() {
  constexpr std::size_t kArena = 16u << 20;
  QMath::buildTables();
  char* arena = static_cast<char*>(std::aligned_alloc(4096, kArena));
  QKRTestHooks::resetProcessState();
  vesper::os::set_arena_lo(arena);
  vesper::os::set_arena_hi(arena + kArena);
  if (QKRExpHeap::createRoot(2, false) == nullptr) return 1;
  std::printf("%016" PRIx64 "\n", anm_hash::runScene(600));
  QKRTestHooks::resetProcessState();
  std::free(arena);
  return 0;
}
