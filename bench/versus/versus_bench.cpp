// Benchmark of the versus section's per-tick counting and balance: a tick
// of 100 tufflets walking on a flat map and 40 probe enemies updated
// through the general enemy manager, then the section's tufflet-count
// ratio, balance (seven yellow marbles, both team marbles, ten flowers
// between the two nests) and flower drop, timed beside the same tick with
// the counting skipped in the same run.
//   versus_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/game_kit.h"
#include "bench/versus_world.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"

namespace {

using Clock = std::chrono::steady_clock;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  QKRHeap* root = bench::start_game_kit(96u << 20, &countPanic);
  qstl::rng::srand(84);

  bench::VersusWorld world;
  // The scene's map stand-in finds no water archive when it is made; only
  // the ticks' panics count.
  gPanics = 0;
  if (!world.build(root, "versus_bench")) return 1;
  Game::VsGameSection& section = world.section();

  double counted = 0.0;
  double skipped = 0.0;
  double counting = 0.0;
  for (int tick = 0; tick < ticks; ++tick) {
    Clock::time_point start = Clock::now();
    world.tickWorld();
    const Clock::time_point countStart = Clock::now();
    world.count();
    counting += microsSince(countStart);
    counted += microsSince(start);

    start = Clock::now();
    world.tickWorld();
    skipped += microsSince(start);
  }
  std::printf("versus tick: %d tufflets, %d enemies, %d ticks\n", bench::VersusWorld::kTuffs,
              bench::VersusWorld::kEnemies, ticks);
  std::printf("  tick with counting and balance  %9.2f us/tick\n", counted / ticks);
  std::printf("  tick with the counting skipped  %9.2f us/tick\n", skipped / ticks);
  std::printf("  counting and balance alone      %9.3f us/tick\n", counting / ticks);
  std::printf("  count ratio %.3f, log ratio %.3f, scores %.3f %.3f\n", section.mCountRatio, section.mCountLogRatio,
              section.mScore[0], section.mScore[1]);
  if (gPanics != 0) std::printf("%d panics in the ticks\n", gPanics);
  std::printf("%s\n", gPanics == 0 ? "ok" : "FAILED");
  std::fflush(stdout);
  std::_Exit(gPanics == 0 ? 0 : 1);
}
