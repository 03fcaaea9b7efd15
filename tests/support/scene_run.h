// The runs of the determinism scenes, in the test process and in the
// processes built without optimisation that it compares with: the kit a
// scene process starts, a run's per-tick digests, and the lines the process
// prints and the test expects.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "support/fnv1a.h"
#include "vesper/os/memory.h"

namespace test_support {

// A scene process's kit: one root heap over a host arena of `bytes` for
// the whole run, and the math tables.
inline QKRHeap* startSceneKit(std::uint32_t bytes) {
  static std::vector<std::uint64_t> arena(bytes / 8);
  auto* start = reinterpret_cast<char*>(arena.data());
  vesper::os::set_arena_lo(start);
  vesper::os::set_arena_hi(start + bytes);
  QKRHeap* root = QKRExpHeap::createRoot(1, false);
  QMath::buildTables();
  return root;
}

// A fresh scene's digest after each of `ticks` ticks and, when asked and
// the scene counts them, its draws of the game's generator each tick.
template <typename Scene>
std::vector<std::uint64_t> runScene(int ticks, std::vector<std::uint64_t>* draws = nullptr) {
  std::vector<std::uint64_t> digests;
  Scene scene;
  for (int t = 0; t < ticks; ++t) {
    scene.tick();
    digests.push_back(scene.digest());
    if constexpr (requires { scene.mDraws; }) {
      if (draws != nullptr) draws->push_back(scene.mDraws);
    }
  }
  return digests;
}

// A run's per-tick values folded into one.
inline std::uint64_t foldDigests(const std::vector<std::uint64_t>& values) {
  return fnv1a64(kFnv1a64Basis, values.data(), values.size() * sizeof(std::uint64_t));
}

// The folded digests, the last tick's digest and, with draws, the folded
// draws, in hexadecimal on one line.
inline std::string digestLine(const std::vector<std::uint64_t>& digests,
                              const std::vector<std::uint64_t>* draws = nullptr) {
  char line[64];
  const std::uint64_t last = digests.empty() ? 0 : digests.back();
  if (draws != nullptr) {
    std::snprintf(line, sizeof line, "%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", foldDigests(digests), last,
                  foldDigests(*draws));
  } else {
    std::snprintf(line, sizeof line, "%016" PRIx64 " %016" PRIx64 "\n", foldDigests(digests), last);
  }
  return line;
}

// A traced run's text: its trace lines, then the folded and last digests
// and the count of the fatal reports it heard.
template <typename Result>
std::string traceText(const Result& result) {
  std::string out;
  for (const std::string& line : result.trace) out += line + "\n";
  char tail[80];
  std::snprintf(tail, sizeof tail, "%016" PRIx64 " %016" PRIx64 " panics %d\n", foldDigests(result.digests),
                result.digests.empty() ? 0 : result.digests.back(), result.panics);
  return out + tail;
}

}  // namespace test_support
