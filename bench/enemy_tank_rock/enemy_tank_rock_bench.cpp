// The field hazards under load: 40 water Tanks in a row breathing their
// jets at a wall between them and a tuff each, 40 bomb rocks in a line
// whose blasts set each other off one after another (lit again once the
// chain is through) and 60 rolling stones (a new one rolls wherever one
// broke), with a captain and 40 tuffs on a flat 2,000-unit field. Each
// family has a small model of its own joints. One tick is the general
// enemy manager's animation, entry and simulation passes; the bench has no
// camera, so the culling flag is cleared before each tick. It is timed
// beside the same tick with the hazards removed and then with as many
// probe enemies, in the same run.
//   enemy_tank_rock_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/Rock.h"
#include "Game/Tank.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/Wtank.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace {

using bench::BenchMgr;
using bench::Family;
using bench::bear;
using bench::live;
using bench::make;
using bench::unit;

using floor_world::Motions;

constexpr int kTanks = 40;
constexpr int kBombs = 40;
constexpr int kStones = 60;
// The wall stands across the field at x = 0; the Tanks face it from the
// west, their tuffs stand behind it.
constexpr float kTankX = -150.0f;
constexpr float kTuffX = 60.0f;
// The bombs' line, 25 apart, each within the blast of the next only.
constexpr float kBombX = 600.0f;
constexpr float kBombSpacing = 25.0f;

Family* gTank = nullptr;
Family* gBomb = nullptr;
Family* gRock = nullptr;

// A Tank asks to be culled again as each attack ends: kept as one in view.
using TankMgr = bench::SeenMgr<Game::Wtank::Mgr, Game::Wtank::Obj, &gTank>;

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(85);

  Motions tankMotions(
      "7\ndead d -1\nwalk w 0 0 19 1 -1\nflick f 10 2 -1\nattack a 8 2 -1\nturn t 0 0 11 1 -1\nwait i -1\n"
      "carcass c -1\n",
      {20, 20, 20, 60, 12, 20, 10});
  // A short fuse motion: a chain link takes about 20 ticks.
  Motions bombMotions("2\nfuse f 2 2 -1\ncount c -1\n", {4, 10});
  Motions rockMotions("2\nbreak b -1\nroll r 0 0 19 1 -1\n", {10, 20});
  // The Tank's mouth joint 30 above its feet.
  Family tank{{"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"},
              "mat_dokkuri_main",
              &tankMotions.mgr,
              {{0, 0, 0}, {0, 30, 0}, {10, 0, -10}, {-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions.mgr};
  Family rock{{"root"}, nullptr, &rockMotions.mgr};
  gTank = &tank;
  gBomb = &bomb;
  gRock = &rock;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new bench::WallMap());
  bench::fieldCells();
  // A tuff behind the wall in front of each Tank; the captain far east.
  world.placeCreatures(kTanks, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(900.0f, 0.0f, 900.0f));
  for (int i = 0; i < kTanks; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    t->setPosition(Vector3f(kTuffX, 0.0f, -780.0f + 40.0f * static_cast<float>(i)), false);
    t->updateCell();
  }
  Game::Navi* captain = world.captain;
  captain->updateCell();
  tank.texture = floor_world::textureImage();

  bench::installProbes<1, 2, 10>();
  Game::GeneralEnemyMgr::setCreator(Game::Wtank::kType, &make<TankMgr>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<BenchMgr<Game::Bomb::Mgr, &gBomb>>);
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<BenchMgr<Game::Rock::Mgr, &gRock>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::Wtank::kType, kTanks, nullptr);
  general->addEnemyNum(Game::Bomb::kType, kBombs, nullptr);
  general->addEnemyNum(Game::Rock::kStoneType, kStones, nullptr);
  general->addEnemyNum(1, kTanks, nullptr);
  general->addEnemyNum(2, kBombs, nullptr);
  general->addEnemyNum(10, kStones, nullptr);
  general->allocateEnemys(0, 32 << 20);
  Game::EnemyMgrBase* tanks = general->getEnemyMgr(Game::Wtank::kType);
  Game::EnemyMgrBase* bombs = general->getEnemyMgr(Game::Bomb::kType);
  Game::EnemyMgrBase* stones = general->getEnemyMgr(Game::Rock::kType);
  if (tanks == nullptr || bombs == nullptr || stones == nullptr) {
    std::fprintf(stderr, "enemy_tank_rock_bench: a hazard's manager is missing\n");
    return 1;
  }
  {
    // A jet of 300 that the wall stops near 150, 25 either side; a Tank
    // sees 400 ahead and stays alert.
    Game::EnemyParmsBase::Parms& g = tanks->mParms->mGeneral;
    g.mSightDistance.mValue = 400.0f;
    g.mAlertTime.mValue = 1.0e9f;
    g.mAttackRange.mValue = 300.0f;
    g.mAttackHitRange.mValue = 25.0f;
    // A fuse of 0.1 s, a blast of 30 round, a chain timer of 10 ticks.
    Game::EnemyParmsBase::Parms& b = bombs->mParms->mGeneral;
    b.mLife.mValue = 0.1f;
    b.mLifeRecoverRate.mValue = 0.0f;
    b.mAttackHitRange.mValue = 30.0f;
    auto& bp = static_cast<Game::Bomb::Parms*>(bombs->mParms)->mProperParms;
    bp.mBlastHeight.mValue = 30.0f;
    bp.mChainTicks.mValue = 10;
    bp.mArmHits.mValue = 2;
  }

  for (int i = 0; i < kTanks; ++i) {
    if (bear(general, Game::Wtank::kType, Vector3f(kTankX, 0.0f, -780.0f + 40.0f * static_cast<float>(i)),
             kPi / 2.0f) == nullptr) {
      std::fprintf(stderr, "enemy_tank_rock_bench: a Tank's birth failed\n");
      return 1;
    }
  }
  // A new chain: the line placed again; once it stands, its first bomb is
  // punched twice, ten ticks apart.
  int chains = 0;
  Game::EnemyBase* head = nullptr;
  int headTicks = 0;
  auto placeChain = [&]() {
    head = nullptr;
    headTicks = 0;
    for (int i = 0; i < kBombs; ++i) {
      Game::EnemyBase* b = bear(general, Game::Bomb::kType,
                                Vector3f(kBombX, 0.0f, -500.0f + kBombSpacing * static_cast<float>(i)), 0.0f);
      if (b != nullptr) b->updateCell();
      if (head == nullptr) head = b;
    }
  };
  auto lightChain = [&]() {
    if (head == nullptr) return;
    ++headTicks;
    if (headTicks != 10 && headTicks != 20) return;
    Game::InteractAttack punch(captain, 1.0f, nullptr);
    head->stimulate(punch);
    if (headTicks == 20) ++chains;
  };
  // A stone rolls east from the field's west part.
  int rolled = 0;
  auto rollStone = [&]() {
    const Vector3f at(-900.0f + 400.0f * unit(), 0.0f, -900.0f + 1800.0f * unit());
    if (bear(general, Game::Rock::kStoneType, at, kPi / 2.0f - 0.5f + unit()) != nullptr) ++rolled;
  };
  placeChain();
  for (int i = 0; i < kStones; ++i) rollStone();

  int breaths = 0;
  bool hazards = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      if (hazards) {
        if (live(bombs) == 0) placeChain();
        lightChain();
        for (int i = live(stones); i < kStones; ++i) rollStone();
      }
      total += bench::timedTick(general);
      for (int i = 0; hazards && i < tanks->getMaxObjects(); ++i) {
        breaths += static_cast<Game::Tank::Obj*>(tanks->getEnemy(i))->mIsBreathing ? 1 : 0;
      }
    }
    return total / count;
  };
  const double withHazards = run(ticks);
  const int tanksLeft = live(tanks);
  float jet = 0.0f;
  for (int i = 0; i < tanks->getMaxObjects(); ++i) {
    const auto* t = static_cast<Game::Tank::Obj*>(tanks->getEnemy(i));
    if (t->mBreathLimit < 1.0f && 300.0f * t->mBreathLimit > jet) jet = 300.0f * t->mBreathLimit;
  }
  hazards = false;
  for (Game::EnemyMgrBase* m : {tanks, bombs, stones}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kTanks}, {2, kBombs}, {10, kStones}});
  const double withProbes = run(ticks);

  std::printf("enemy tank rock: %d water Tanks at a wall, %d bombs in one chain, %d rolling stones, %d tuffs, "
              "%d ticks\n",
              kTanks, kBombs, kStones, kTanks, ticks);
  std::printf("  (%d chains lit, %d stones rolled, %.1f Tank breath ticks a tick, jets stopped at %.1f, %d Tanks "
              "left)\n",
              chains, rolled, static_cast<double>(breaths) / ticks, static_cast<double>(jet), tanksLeft);
  bench::printTimes("hazards", withHazards, without, probes, withProbes);
  std::fflush(stdout);
  std::_Exit(tanksLeft == kTanks && probes == kTanks + kBombs + kStones ? 0 : 1);
}
