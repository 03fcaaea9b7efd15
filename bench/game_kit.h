// Benchmarks of game code start the kit the same way: one host arena, a
// root heap made current, the math tables and a panic hook of their own.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/host_arena.h"
#include "sysCommonU/SysPanic.h"

namespace bench {

// A panic hook for benches whose runs may reach a game stop on purpose.
inline void ignorePanic(const char*, int, const char*) {}

inline QKRHeap* start_game_kit(std::uint32_t arenaSize, Sys::PanicHook hook) {
  give_kit_arena(arenaSize);
  QKRHeap* root = QKRExpHeap::createRoot(1, false);
  QKRHeap::makeCurrent(root);
  QMath::buildTables();
  Sys::setPanicHook(hook);
  return root;
}

}  // namespace bench
