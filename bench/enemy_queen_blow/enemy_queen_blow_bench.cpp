// The Queen and the balloons under load: the Queen waiting among 50 living
// Babies that chase the captain and bite him, 10 treasure runners (two of
// each kind: the element kinds carry the pellets before them and keep away
// from the captain, the bomb runners wait with their bombs) and 10
// Hanachirashi floating over 100 tuffs, blowing the ones in front of them
// off their feet (a tuff blown off is set down again where it stood, so
// the blows go on), with a captain on a flat 2,000-unit field. Each family has a small model of its
// own joints. One tick is the general enemy manager's animation, entry and
// simulation passes; the bench has no camera, so the culling flag is
// cleared before each tick. It is timed beside the same tick with the
// enemies removed and then with as many probe enemies, in the same run.
//   enemy_queen_blow_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Baby.h"
#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Hanachirashi.h"
#include "Game/Navi.h"
#include "Game/Otakara.h"
#include "Game/Pellet.h"
#include "Game/Queen.h"
#include "Game/Rock.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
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

constexpr int kBabies = 50;
constexpr int kBalloons = 10;
constexpr int kTuffs = 100;
// Two runners of each kind, the element kinds first.
constexpr int kRunnerKinds[] = {Game::FireOtakara::kType, Game::WaterOtakara::kType, Game::GasOtakara::kType,
                                Game::ElecOtakara::kType, Game::BombOtakara::kType};
constexpr int kRunners = 10;

Family* gQueen = nullptr;
Family* gBaby = nullptr;
Family* gRock = nullptr;
Family* gBalloon = nullptr;
Family* gRunner = nullptr;
Family* gBomb = nullptr;


bool inUse(Game::EnemyBase* e) { return e->isEvent(Game::EnemyFlagA::kInUse); }


}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(3055);

  Motions queenMotions(
      "9\ndead d 10 2 -1\nsleep s 0 0 19 1 25 2 -1\nwait w 0 0 19 1 -1\ndamage h 0 0 19 1 -1\nflick f 5 2 -1\n"
      "rolll l 2 0 20 2 29 1 -1\nrollr r 2 0 20 2 29 1 -1\nborn b 10 2 -1\ncarcass c -1\n",
      {20, 30, 20, 20, 15, 30, 30, 20, 10});
  Motions babyMotions("6\ndead d -1\npress p -1\nmove m 0 0 9 1 -1\nattack a 5 2 10 3 -1\nmiss x -1\nborn b 0 0 9 1 -1\n",
                      {20, 20, 10, 20, 10, 10});
  Motions rockMotions("2\nbreak b -1\nroll r 0 0 19 1 -1\n", {10, 20});
  Motions balloonMotions(
      "11\ndeadf d -1\ndeadg g -1\nflyflick f 5 2 -1\ngroundflick k 5 2 -1\nground r 0 0 9 1 -1\nwait w 0 0 9 1 -1\n"
      "land l -1\ntakeoff t 5 2 -1\nfall x 0 0 9 1 -1\nattack a 10 2 -1\nlaugh h -1\n",
      {50, 70, 15, 15, 10, 10, 10, 15, 10, 40, 20});
  Motions runnerMotions(
      "12\nwait w 0 0 9 1 -1\nmove m 0 0 9 1 -1\nturn t 0 0 9 1 -1\nflick f 8 3 12 2 -1\ntake a 5 2 -1\n"
      "itemwait j 0 0 9 1 -1\nitemmove n 0 0 9 1 -1\nitemturn u 0 0 9 1 -1\nitemflick g 8 3 12 2 -1\n"
      "itemdrop e 5 2 -1\ndead d -1\ncarcass c -1\n",
      {10, 10, 10, 20, 10, 10, 10, 10, 20, 10, 10, 10});
  Motions bombMotions("2\nfuse f 15 2 -1\ncount c -1\n", {60, 10});
  Family runner{{"root", "otakara", "center"}, "mat_body", &runnerMotions.mgr, {{0, 0, 0}, {0, 10, 0}, {0, 6, 0}}};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions.mgr, {{0, 0, 0}, {0, 10, 0}}};
  Family queen{{"root", "body_end", "body5", "head", "neck1", "neck3", "neck5", "body3", "body4"},
               nullptr,
               &queenMotions.mgr,
               {{0, 0, 0}, {0, 20, -40}, {0, 20, -30}, {0, 30, 40}, {0, 30, 30}, {0, 30, 20}, {0, 30, 10},
                {0, 20, 0}, {0, 20, -10}}};
  Family baby{{"root", "kamu"}, nullptr, &babyMotions.mgr, {{0, 0, 0}, {0, 5, 10}}};
  Family rock{{"root"}, nullptr, &rockMotions.mgr};
  Family balloon{{"root", "hana3", "mune", "head"}, "mat1", &balloonMotions.mgr, {{0, 0, 0}, {0, 20, 10}, {0, 10, 0}, {0, 20, 5}}};
  gQueen = &queen;
  gBaby = &baby;
  gRock = &rock;
  gBalloon = &balloon;
  gRunner = &runner;
  gBomb = &bomb;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  bench::fieldCells();
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tuffs in ten rows of ten under the balloons' line, the captain
  // before the Queen.
  world.placeCreatures(kTuffs, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-300.0f, 0.0f, 250.0f));
  std::vector<Vector3f> tuffHomes;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    const Vector3f at(300.0f + 50.0f * static_cast<float>(i % 10), 0.0f, -400.0f + 90.0f * static_cast<float>(i / 10));
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
    tuffHomes.push_back(at);
  }
  Game::Navi* captain = world.captain;
  captain->updateCell();

  bench::installProbes<1, 2, 9>();
  Game::GeneralEnemyMgr::setCreator(Game::Queen::kType, &make<BenchMgr<Game::Queen::Mgr, &gQueen>>);
  Game::GeneralEnemyMgr::setCreator(Game::Baby::kType, &make<BenchMgr<Game::Baby::Mgr, &gBaby>>);
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<BenchMgr<Game::Rock::Mgr, &gRock>>);
  Game::GeneralEnemyMgr::setCreator(Game::Hanachirashi::kType,
                                    &make<BenchMgr<Game::Hanachirashi::Mgr, &gBalloon>>);
  Game::GeneralEnemyMgr::setCreator(Game::FireOtakara::kType, &make<BenchMgr<Game::FireOtakara::Mgr, &gRunner>>);
  Game::GeneralEnemyMgr::setCreator(Game::WaterOtakara::kType, &make<BenchMgr<Game::WaterOtakara::Mgr, &gRunner>>);
  Game::GeneralEnemyMgr::setCreator(Game::GasOtakara::kType, &make<BenchMgr<Game::GasOtakara::Mgr, &gRunner>>);
  Game::GeneralEnemyMgr::setCreator(Game::ElecOtakara::kType, &make<BenchMgr<Game::ElecOtakara::Mgr, &gRunner>>);
  Game::GeneralEnemyMgr::setCreator(Game::BombOtakara::kType, &make<BenchMgr<Game::BombOtakara::Mgr, &gRunner>>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<BenchMgr<Game::Bomb::Mgr, &gBomb>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  // The Queen brings its 50 Babies and 10 Rocks.
  general->addEnemyNum(Game::Queen::kType, 1, nullptr);
  general->addEnemyNum(Game::Hanachirashi::kType, kBalloons, nullptr);
  for (int type : kRunnerKinds) general->addEnemyNum(type, kRunners / 5, nullptr);
  general->addEnemyNum(1, 1 + kBabies, nullptr);
  general->addEnemyNum(2, kBalloons, nullptr);
  general->addEnemyNum(9, 2 * kRunners, nullptr);
  general->allocateEnemys(0, 32 << 20);
  Game::EnemyMgrBase* queens = general->getEnemyMgr(Game::Queen::kType);
  Game::EnemyMgrBase* babies = general->getEnemyMgr(Game::Baby::kType);
  Game::EnemyMgrBase* balloons = general->getEnemyMgr(Game::Hanachirashi::kType);
  if (queens == nullptr || babies == nullptr || balloons == nullptr || babies->getMaxObjects() < kBabies) {
    std::fprintf(stderr, "enemy_queen_blow_bench: a family's manager is missing\n");
    return 1;
  }
  {
    // The Queen never gives birth here (its Babies are all born) and never
    // rolls; a balloon sees 300 ahead and blows 200 far.
    Game::EnemyParmsBase::Parms& g = balloons->mParms->mGeneral;
    g.mSightDistance.mValue = 300.0f;
    g.mAttackHitRange.mValue = 200.0f;
    g.mAttackHitAngle.mValue = 30.0f;
    Game::EnemyParmsBase::Parms& b = babies->mParms->mGeneral;
    b.mSightDistance.mValue = 2000.0f;
    b.mSightAngle.mValue = 180.0f;
    b.mAttackDamage.mValue = 0.0f;
  }
  if (bear(general, Game::Queen::kType, Vector3f(-300.0f, 0.0f, 0.0f), 0.0f) == nullptr) {
    std::fprintf(stderr, "enemy_queen_blow_bench: the Queen's birth failed\n");
    return 1;
  }
  for (int i = 0; i < kBabies; ++i) {
    const Vector3f at(-600.0f + 600.0f * unit(), 0.0f, -600.0f + 500.0f * unit());
    Game::EnemyBase* b = bear(general, Game::Baby::kType, at, kTwoPi * unit());
    if (b == nullptr) {
      std::fprintf(stderr, "enemy_queen_blow_bench: a Baby's birth failed\n");
      return 1;
    }
    auto* baby = static_cast<Game::Baby::Obj*>(b);
    baby->mFsm->transit(baby, Game::Baby::StateID::kMove, nullptr);
  }
  for (int i = 0; i < kBalloons; ++i) {
    const Vector3f at(300.0f + 50.0f * static_cast<float>(i), 90.0f, -500.0f);
    if (bear(general, Game::Hanachirashi::kType, at, 0.0f) == nullptr) {
      std::fprintf(stderr, "enemy_queen_blow_bench: a balloon's birth failed\n");
      return 1;
    }
  }

  // The runners in a row north-west of the captain, each element runner
  // with a pellet 40 before it; they see the captain 400 off (the bomb
  // runners only 100, so their bombs stay unlit among the Babies).
  int runnersBorn = 0;
  std::vector<Game::EnemyMgrBase*> runnerMgrs;
  for (int type : kRunnerKinds) {
    Game::EnemyMgrBase* m = general->getEnemyMgr(type);
    if (m == nullptr) continue;
    runnerMgrs.push_back(m);
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = type == Game::BombOtakara::kType ? 100.0f : 400.0f;
    g.mSightAngle.mValue = 180.0f;
    g.mTerritory.mValue = 300.0f;
  }
  for (int i = 0; i < kRunners; ++i) {
    const int type = kRunnerKinds[i / 2];
    const Vector3f at(-800.0f + 90.0f * static_cast<float>(i), 0.0f, 650.0f);
    if (bear(general, type, at, 0.0f) != nullptr) ++runnersBorn;
    if (type == Game::BombOtakara::kType) continue;
    Game::PelletInitArg arg;
    arg.mListKind = 0;
    arg.mConfigIndex = 0;
    if (Game::Pellet* p = world.pellets->birth(arg)) {
      p->init(&arg);
      p->setPosition(at + Vector3f(0.0f, 0.0f, 40.0f), false);
      p->updateCell();
    }
  }
  Game::EnemyMgrBase* bombs = general->getEnemyMgr(Game::Bomb::kType);
  const int bombsBorn = live(bombs);
  if (runnersBorn != kRunners || bombsBorn != 2) {
    std::fprintf(stderr, "enemy_queen_blow_bench: a runner's or its bomb's birth failed\n");
    return 1;
  }

  int blown = 0;
  bool families = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      total += bench::timedTick(general);
      // Nothing flies the tuffs: a blown one stands again where it was.
      for (int i = 0; families && i < kTuffs; ++i) {
        Game::Tuff* t = world.tuffs->getAt(i);
        if (t->getStateID() != Game::TUFF_Blow) continue;
        ++blown;
        Game::TuffInitArg init;
        t->init(&init);
        t->setPosition(tuffHomes[i], false);
        t->setAlive(true);
        t->mBounceTriangle = &world.map->mTriangle;
        t->updateCell();
      }
    }
    return total / count;
  };
  const double withFamilies = run(ticks);
  const int babiesLeft = live(babies);
  const int balloonsLeft = live(balloons);
  int runnersLeft = 0;
  int carrying = 0;
  for (Game::EnemyMgrBase* m : runnerMgrs) {
    runnersLeft += live(m);
    for (int i = 0; i < m->getMaxObjects(); ++i) {
      auto* o = static_cast<Game::OtakaraBase::Obj*>(m->getEnemy(i));
      carrying += inUse(o) && o->mCarriedPellet != nullptr ? 1 : 0;
    }
  }
  families = false;
  for (Game::EnemyMgrBase* m : {queens, babies, balloons}) m->killAll(nullptr);
  for (Game::EnemyMgrBase* m : runnerMgrs) m->killAll(nullptr);
  bombs->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, 1 + kBabies}, {2, kBalloons}, {9, kRunners + 2}});
  const double withProbes = run(ticks);

  std::printf("enemy queen blow: the Queen, %d Babies, %d runners (and 2 bombs), %d Hanachirashi, %d tuffs, %d ticks\n",
              kBabies, kRunners, kBalloons, kTuffs, ticks);
  std::printf("  (%d tuffs blown, %d Babies, %d runners (%d carrying) and %d balloons left)\n", blown, babiesLeft,
              runnersLeft, carrying, balloonsLeft);
  bench::printTimes("families", withFamilies, without, probes, withProbes);
  std::fflush(stdout);
  std::_Exit(babiesLeft == kBabies && balloonsLeft == kBalloons && runnersLeft == kRunners &&
                     probes == 1 + kBabies + kBalloons + kRunners + 2
                 ? 0
                 : 1);
}
