// Benchmarks of game code start the kit the same way: one host arena, a
// root heap made current, the math tables and a panic hook of their own.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/host_arena.h"
#include "sysCommonU/SysPanic.h"

namespace bench {

inline QKRHeap* start_game_kit(std::uint32_t arenaSize, Sys::PanicHook hook) {
  give_kit_arena(arenaSize);
  QKRHeap* root = QKRExpHeap::createRoot(1, false);
  QKRHeap::makeCurrent(root);
  QMath::buildTables();
  Sys::setPanicHook(hook);
  return root;
}

}  // namespace bench
