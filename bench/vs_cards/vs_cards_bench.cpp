// Benchmark of the versus card machine: the versus tick (100 tufflets
// walking on a flat map, 40 probe enemies through the general enemy
// manager, the section's count ratio, balance and flower drop) with both
// players' wheels spinning, timed beside the same tick without the card
// machine in the same run. A wheel that stops is given a new card flower,
// so both spin through the whole run.
//   vs_cards_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Game/VsCardMgr.h"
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
  if (!world.build(root, "vs_cards_bench")) return 1;
  Game::VsGameSection* section = &world.section();

  auto versusTick = [&] {
    world.tickWorld();
    world.count();
  };
  auto* cards = new Game::VsGame::VsCardMgr(section, &section->mTekiList);
  if (sys != nullptr) sys->mDeltaTime = bench::VersusWorld::kFrame;
  int spins = 0;
  // A wheel at rest (or holding its card) takes a new card flower.
  auto keepSpinning = [&] {
    for (int player = 0; player < 2; ++player) {
      Game::VsGame::CardSlot& slot = cards->mSlots[player];
      if (slot.mState == Game::VsGame::CardSlot::kIdle || slot.mState == Game::VsGame::CardSlot::kStopped) {
        slot.reset();
        cards->gotCard(player);
        ++spins;
      }
    }
  };
  double withCards = 0.0;
  double without = 0.0;
  double machine = 0.0;
  for (int tick = 0; tick < ticks; ++tick) {
    Clock::time_point start = Clock::now();
    versusTick();
    const Clock::time_point cardStart = Clock::now();
    keepSpinning();
    cards->update();
    machine += microsSince(cardStart);
    withCards += microsSince(start);

    start = Clock::now();
    versusTick();
    without += microsSince(start);
  }
  std::printf("versus tick with the card machine: %d tufflets, %d enemies, %d ticks, %d spins\n",
              bench::VersusWorld::kTuffs, bench::VersusWorld::kEnemies, ticks, spins);
  std::printf("  tick with both wheels spinning  %9.2f us/tick\n", withCards / ticks);
  std::printf("  tick without the card machine   %9.2f us/tick\n", without / ticks);
  std::printf("  card machine alone              %9.3f us/tick\n", machine / ticks);
  if (gPanics != 0) std::printf("%d panics in the ticks\n", gPanics);
  std::printf("%s\n", gPanics == 0 ? "ok" : "FAILED");
  std::fflush(stdout);
  std::_Exit(gPanics == 0 ? 0 : 1);
}
