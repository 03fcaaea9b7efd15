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
#include <vector>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/Pellet.h"
#include "Game/VsCardMgr.h"
#include "Game/VsGameSection.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/math/QMath.h"
#include "bench/game_kit.h"
#include "plugProjectArvellU/determinism/TuffScene.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kEnemies = 40;
constexpr int kTuffs = 100;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

Game::Pellet* lying(const Vector3f& at, std::uint8_t kind) {
  auto* pellet = new Game::Pellet();
  pellet->mVsKind = kind;
  pellet->setAlive(true);
  pellet->setPosition(at, false);
  return pellet;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  QKRHeap* root = bench::start_game_kit(96u << 20, &countPanic);
  qstl::rng::srand(84);

  tuff_scene::Scene scene(kTuffs);
  // The scene's map stand-in finds no water archive when it is made; only
  // the ticks' panics count.
  gPanics = 0;

  Probe::config().mLogCalls = false;
  Probe::config().mNoCulling = true;
  Probe::install<1>();
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(1, kEnemies, nullptr);
  general->allocateEnemys(0, 8 << 20);
  for (int i = 0; i < kEnemies; ++i) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(static_cast<float>(i % 8) * 40.0f - 140.0f, 0.0f, static_cast<float>(i / 8) * 40.0f);
    Game::EnemyBase* enemy = general->birth(1, arg);
    if (enemy == nullptr) {
      std::fprintf(stderr, "versus_bench: enemy birth %d failed\n", i);
      return 1;
    }
    enemy->init(nullptr);
  }

  // The two nests, the marbles and the flowers between them.
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1)->mPosition = Vector3f(-300.0f, 0.0f, 0.0f);
  Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 0)->mPosition = Vector3f(300.0f, 0.0f, 0.0f);
  // A section reaches the system for its graphics context.
  if (sys == nullptr) sys = new System();
  QKRHeap* sectionParent = QKRExpHeap::create(4u << 20, root, false);
  auto* section = new Game::VsGameSection(sectionParent, true, false);
  QKRHeap::makeCurrent(root);
  for (int i = 0; i < Game::VsGameSection::kYellowSlots; ++i) {
    Game::Pellet* yellow =
        lying(Vector3f(static_cast<float>(i) * 60.0f - 180.0f, 0.0f, 50.0f), Game::Pellet::kVsYellowMarble);
    yellow->mCarried = static_cast<std::uint8_t>(i % 3 == 0);
    yellow->mCarrierColour = static_cast<std::int16_t>(i % 2);
    section->mYellowMarbles[i] = yellow;
  }
  section->mRedMarble = lying(Vector3f(-100.0f, 0.0f, -40.0f), Game::Pellet::kVsRedMarble);
  section->mBlueMarble = lying(Vector3f(120.0f, 0.0f, -40.0f), Game::Pellet::kVsBlueMarble);
  section->mFlowerCount = Game::VsGameSection::kFlowerPool;
  for (int i = 0; i < Game::VsGameSection::kFlowerPool; ++i) {
    section->mFlowers[i] = lying(Vector3f(static_cast<float>(i) * 50.0f - 225.0f, 0.0f, -90.0f), Game::Pellet::kVsFlower);
    if (i >= 3) section->mFlowers[i]->kill(nullptr);
  }
  section->resetFlowerTimer();

  auto versusTick = [&] {
    scene.tick(true);
    general->doAnimation();
    general->doEntry();
    general->doSimulation(kFrame);
    section->updateCountRatio();
    section->updateBalance();
    section->updateFlowerDrop(kFrame);
  };
  auto* cards = new Game::VsGame::VsCardMgr(section, &section->mTekiList);
  if (sys != nullptr) sys->mDeltaTime = kFrame;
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
  std::printf("versus tick with the card machine: %d tufflets, %d enemies, %d ticks, %d spins\n", kTuffs, kEnemies,
              ticks, spins);
  std::printf("  tick with both wheels spinning  %9.2f us/tick\n", withCards / ticks);
  std::printf("  tick without the card machine   %9.2f us/tick\n", without / ticks);
  std::printf("  card machine alone              %9.3f us/tick\n", machine / ticks);
  if (gPanics != 0) std::printf("%d panics in the ticks\n", gPanics);
  std::printf("%s\n", gPanics == 0 ? "ok" : "FAILED");
  std::fflush(stdout);
  std::_Exit(gPanics == 0 ? 0 : 1);
}
