// The flock items under load: an insect swarm of 32767 insects (the
// largest count a generator record's 16-bit field holds) flies its ticks
// while seen, then the same ticks unseen (the visibility gate: no flight
// at all), beside a weed patch of the same size, all in one run. Prints
// microseconds per tick for each.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Game/ItemUjamushi.h"
#include "Game/ItemWeed.h"
#include "bench/game_kit.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double microsPerTick(int ticks, F&& tick) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < ticks; ++i) tick();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / ticks;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 30;
  if (ticks <= 0) {
    std::fprintf(stderr, "usage: flock_bench [ticks > 0]\n");
    return 2;
  }
  constexpr int kCount = 32767;
  bench::start_game_kit(96u << 20, &bench::ignorePanic);
  auto* sets = new Game::ItemUjamushi::BoidParameter();
  auto* insects = new Game::ItemUjamushi::UjaParms();
  auto* swarm = new Game::ItemUjamushi::UjaMgr(kCount);
  auto* weeds = new Game::ItemWeed::WeedMgr(kCount);
  if (swarm->getMaxObjects() != kCount || weeds->getMaxObjects() != kCount) {
    std::fprintf(stderr, "flock_bench: the kit heap could not hold %d members\n", kCount);
    return 1;
  }
  swarm->setup(Vector3f(0.0f, 0.0f, 0.0f), Game::ItemUjamushi::Item::kRadius, sets, insects);
  Sys::Sphere patch;
  patch.mPosition = Vector3f(300.0f, 0.0f, 0.0f);
  patch.mRadius = Game::ItemWeed::Item::kRadius;
  weeds->setup(patch, 0);
  swarm->setBlend(0, 0, 0.0f);

  const double flying = microsPerTick(ticks, [swarm] { swarm->update(); });
  const double weed = microsPerTick(ticks, [weeds] { weeds->update(); });
  // No graphics context: the flags stay as set, so the swarm is unseen.
  swarm->mVisible[0] = false;
  swarm->mVisible[1] = false;
  const double unseen = microsPerTick(ticks, [swarm] { swarm->update(); });

  std::printf("flock_bench: %d members, %d ticks\n", kCount, ticks);
  std::printf("  swarm flying   %12.1f us/tick\n", flying);
  std::printf("  weed patch     %12.1f us/tick\n", weed);
  std::printf("  swarm unseen   %12.1f us/tick\n", unseen);
  delete weeds;
  delete swarm;
  delete insects;
  delete sets;
  return 0;
}
