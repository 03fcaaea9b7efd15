// Fuzz targets that run game or kit code needing kit heaps share this: one
// kit root heap over a host arena for the whole run (each input then makes
// a heap of its own in it and destroys it, with everything in it), and a
// panic hook that only lets the code under test go on in its safe state.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "vesper/os/memory.h"

namespace fuzz_kit {

inline QKRHeap* rootHeap(std::uint32_t arenaSize = 8u << 20) {
  static QKRHeap* root = [arenaSize] {
    static std::vector<std::uint64_t> arena(arenaSize / 8);
    auto* start = reinterpret_cast<char*>(arena.data());
    vesper::os::set_arena_lo(start);
    vesper::os::set_arena_hi(start + arenaSize);
    return static_cast<QKRHeap*>(QKRExpHeap::createRoot(1, false));
  }();
  return root;
}

inline void ignorePanic(const char*, int, const char*) {}

}  // namespace fuzz_kit
