// Benchmark of the tuffs' work search: 100 tuffs carry a pellet home from
// their slots; when it is delivered every carrier's brain looks for new
// work, so about 100 area searches land in one tick. That tick is timed
// with the searches it made and the objects their cell queries visited,
// and beside it the same searches are made by a scan of every creature
// of the scene (the tuff pool, the pellet and the enemy) in the same run.
// The run fails when the pellet never arrives or no tick has 50 searches.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Game/Pellet.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "bench/game_kit.h"
#include "plugProjectArvellU/determinism/WorkScene.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The area search's choice by a scan of every creature instead of the
// cell query: the nearest candidate within 300 by the sphere distance.
int scanAll(Game::Tuff* tuff, work_scene::Scene& scene, Game::Creature** all, int count) {
  int found = -1;
  float best = 400.0f;
  for (int i = 0; i < count; ++i) {
    Game::Creature* c = all[i];
    if (c == tuff || !c->isAlive()) continue;
    if (length(c->getPosition() - tuff->getPosition()) > 300.0f) continue;
    const float d = Game::Creature::calcSphereDistance(*tuff, *c);
    if (d < best) {
      best = d;
      found = i;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 3000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  work_scene::Scene scene(110, 100);

  std::uint64_t mostSearches = 0;
  std::uint64_t mostVisits = 0;
  double mostMicros = 0.0;
  int deliveredAt = -1;
  int busiest = -1;
  for (int t = 0; t < ticks; ++t) {
    const std::uint64_t searches = TuffAI::sSearchCount;
    const std::uint64_t visits = TuffAI::sSearchVisits;
    const Clock::time_point start = Clock::now();
    scene.tick();
    const double micros = microsSince(start);
    const std::uint64_t made = TuffAI::sSearchCount - searches;
    if (made > mostSearches) {
      mostSearches = made;
      mostVisits = TuffAI::sSearchVisits - visits;
      mostMicros = micros;
      busiest = t + 1;
    }
    if (deliveredAt < 0 && scene.delivered()) deliveredAt = t + 1;
    if (deliveredAt > 0 && t + 1 > deliveredAt + 10) break;
  }

  // The same number of searches by a scan of every creature.
  static Game::Creature* all[Game::TuffMgr::kCapacity + 2];
  int count = 0;
  for (int i = 0; i < scene.mTuffs->mMax; ++i) {
    if (scene.mTuffs->isLive(i)) all[count++] = &scene.mTuffs->mArray[i];
  }
  all[count++] = scene.mPellet;
  const int searchers = static_cast<int>(mostSearches);
  int checksum = 0;
  const Clock::time_point start = Clock::now();
  for (int s = 0; s < searchers; ++s) {
    auto* tuff = static_cast<Game::Tuff*>(all[s % (count - 1)]);
    checksum += scanAll(tuff, scene, all, count);
  }
  const double scanMicros = microsSince(start);

  if (deliveredAt < 0 || mostSearches < 50) {
    std::printf("delivered at %d, at most %llu searches in a tick\nFAILED\n", deliveredAt,
                static_cast<unsigned long long>(mostSearches));
    return 1;
  }
  std::printf("pellet delivered at tick %d; tick %d made %llu work searches in %.1f us\n", deliveredAt, busiest,
              static_cast<unsigned long long>(mostSearches), mostMicros);
  std::printf("cell query: %.1f objects visited per search; scan of every creature: %d per search, %.1f us for "
              "the same %llu searches (checksum %d)\n",
              static_cast<double>(mostVisits) / static_cast<double>(mostSearches), count, scanMicros,
              static_cast<unsigned long long>(mostSearches), checksum);
  std::printf("ok\n");
  return 0;
}
