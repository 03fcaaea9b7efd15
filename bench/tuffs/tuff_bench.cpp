// Benchmark of the tuffs: for 10, 50 and 100 tuffs walking toward two
// circling captains on a flat map, the microseconds of a tick (the tuff
// manager's update and animation, the state machine and brain, the cells,
// the level of detail, both animators and the map trace, entry and
// simulation) beside the same scene with the tuffs' update skipped in the
// same run; the ticks of the second half are checked to allocate nothing
// on the kit heap, and the time per tuff is printed so that its growth
// with the count shows.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/game_kit.h"
#include "plugProjectArvellU/determinism/TuffScene.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  QKRHeap* root = bench::start_game_kit(64u << 20, &countPanic);
  bool ok = true;
  double perTuff10 = 0.0;
  for (const int count : {10, 50, 100}) {
    tuff_scene::Scene scene(count);
    // The map stand-in's sea finds no water archive when it is made; only
    // the ticks' panics count.
    gPanics = 0;
    double updated = 0.0;
    double skipped = 0.0;
    std::int64_t kept = 0;
    for (int t = 1; t <= ticks; ++t) {
      const std::uint32_t before = root->getTotalFreeSize();
      Clock::time_point start = Clock::now();
      scene.tick(true);
      updated += microsSince(start);
      if (t > ticks / 2) kept += static_cast<std::int64_t>(before) - root->getTotalFreeSize();
      start = Clock::now();
      scene.tick(false);
      skipped += microsSince(start);
    }
    const double perTick = updated / ticks;
    const double baseline = skipped / ticks;
    const double perTuff = (perTick - baseline) / count;
    if (count == 10) perTuff10 = perTuff;
    std::printf("%3d tuffs: %8.2f us/tick updated, %8.2f us/tick skipped, %6.3f us per tuff; steady state kept %lld bytes\n",
                count, perTick, baseline, perTuff, static_cast<long long>(kept));
    if (kept != 0 || gPanics != 0) ok = false;
    if (gPanics != 0) std::printf("%d panics in the ticks\n", gPanics);
    if (count == 100 && perTuff10 > 0.0 && perTuff > 3.0 * perTuff10) {
      std::printf("the time per tuff grows with the count (%.3f against %.3f)\n", perTuff, perTuff10);
      ok = false;
    }
  }
  std::printf("%s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
