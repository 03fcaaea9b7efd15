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
#include <vector>

#include "Game/BaseItem.h"
#include "Game/EnemyMgr.h"
#include "Game/Pellet.h"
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

  auto worldTick = [&] {
    scene.tick(true);
    general->doAnimation();
    general->doEntry();
    general->doSimulation(kFrame);
  };
  double counted = 0.0;
  double skipped = 0.0;
  double counting = 0.0;
  for (int tick = 0; tick < ticks; ++tick) {
    Clock::time_point start = Clock::now();
    worldTick();
    const Clock::time_point countStart = Clock::now();
    section->updateCountRatio();
    section->updateBalance();
    section->updateFlowerDrop(kFrame);
    counting += microsSince(countStart);
    counted += microsSince(start);

    start = Clock::now();
    worldTick();
    skipped += microsSince(start);
  }
  std::printf("versus tick: %d tufflets, %d enemies, %d ticks\n", kTuffs, kEnemies, ticks);
  std::printf("  tick with counting and balance  %9.2f us/tick\n", counted / ticks);
  std::printf("  tick with the counting skipped  %9.2f us/tick\n", skipped / ticks);
  std::printf("  counting and balance alone      %9.3f us/tick\n", counting / ticks);
  std::printf("  count ratio %.3f, log ratio %.3f, scores %.3f %.3f\n", section->mCountRatio, section->mCountLogRatio,
              section->mScore[0], section->mScore[1]);
  if (gPanics != 0) std::printf("%d panics in the ticks\n", gPanics);
  std::printf("%s\n", gPanics == 0 ? "ok" : "FAILED");
  std::fflush(stdout);
  std::_Exit(gPanics == 0 ? 0 : 1);
}
