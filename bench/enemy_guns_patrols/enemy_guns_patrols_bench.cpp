// The gun, bomb and patrol families under load on a flat 2,000-unit field
// with a way-point net (a 6 x 6 grid, 300 apart, linked both ways to its
// neighbours) and 100 tuffs: 4 Houdai risen in the south, each keeping
// ten shells in flight (a shell that ends is fired again at once); 20
// BombSarai hovering over the tuffs, producing and dropping bomb rocks;
// 20 KumaVodizo patrolling the net. Each family has a small model of its
// own joints. One tick is the general enemy manager's animation, entry
// and simulation passes; the bench has no camera, so the culling flag is
// cleared before each tick. It is timed beside the same tick with these
// enemies removed and then with as many probe enemies, in the same run.
//   enemy_guns_patrols_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/BombSarai.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Houdai.h"
#include "Game/KumaVodizo.h"
#include "Game/Navi.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"

namespace {

using bench::BenchMgr;
using bench::Family;
using bench::bear;
using bench::live;
using bench::make;
using bench::unit;

using floor_world::Motions;

constexpr int kGuns = 4;
constexpr int kDroppers = 20;
constexpr int kPatrols = 20;
constexpr int kTuffs = 100;
// Six points at 300 apart span -750 to 750 on each axis, since the net starts at -750 and -750 + 5
// * 300 = 750.
constexpr int kGrid = 6;
constexpr float kSpacing = 300.0f;

// These stand at namespace scope because their addresses are template arguments of BenchMgr, which
// a local of main could not supply. main points them at its own Family objects before the creators
// are registered.
Family* gGun = nullptr;
Family* gDropper = nullptr;
Family* gPatrol = nullptr;
Family* gBomb = nullptr;



}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(138);

  // The list after the text has one number for each row, in the same order: five rows and five
  // numbers here. Each row's keys stay below its number, as shot's last key at 16 does below 20.
  // Adding or moving a row means changing the leading count and the list with it.
  Motions gunMotions(
      "5\ndead hd -1\nland hl 2 2 4 3 6 4 8 5 10 6 -1\nwait hw 0 0 9 1 -1\nflick hf 2 2 4 3 6 4 -1\n"
      "shot hs 2 2 4 0 6 3 8 4 11 1 16 5 -1\n",
      {10, 14, 10, 10, 20});
  Motions dropperMotions(
      "14\ndead bd 2 2 3 3 4 4 5 5 6 6 8 7 -1\nfall bf 0 0 2 2 3 3 4 4 5 5 6 6 7 7 8 8 39 1 -1\n"
      "flick bk 5 2 -1\nbombflick bl 5 2 -1\ndamage bg 0 0 2 2 4 3 19 1 -1\nrelease br 5 2 -1\n"
      "move bm 0 0 9 1 -1\nbombmove bn 0 0 9 1 -1\nsupply bs -1\ntakeoff1 bt -1\ntakeoff2 bu -1\n"
      "carcass bc -1\nwait bw 0 0 9 1 -1\nbombwait bx 0 0 9 1 -1\n",
      {12, 40, 10, 10, 20, 10, 10, 10, 10, 60, 40, 10, 10, 10});
  Motions patrolMotions(
      "9\nbite vb 10 2 15 3 -1\ndead vd 10 2 -1\nflick vf 8 2 -1\nwalk vw 0 0 19 1 -1\ncarcass vc -1\n"
      "lost vt -1\nturn vr 0 0 11 1 -1\nempty ve 5 2 -1\nrebirth vs 40 2 60 3 80 4 -1\n",
      {30, 20, 20, 20, 10, 10, 12, 20, 100});
  Motions bombMotions("2\nfuse bf 15 2 -1\ncount bc -1\n", {60, 10});
  // The gun's legs as the walker poses them: hips 30 out at 100 up, knees
  // 45 out at 140, feet 60 out on the floor; the turret and barrel on top.
  std::vector<std::string> gunJoints = {"root", "kosi", "tamajnt", "gun", "ef_01_loc", "ef_02_loc", "ef_03_loc"};
  // Runs parallel to gunJoints, seven entries in each so far. The leg loop pushes to both
  // together, so that a joint's index also finds its position.
  std::vector<std::array<float, 3>> gunAt = {{0, 0, 0},     {0, 100, 0}, {0, 130, 0}, {0, 140, 0},
                                             {0, 120, 10},  {0, 120, -10}, {10, 120, 0}};
  const char* legs[4] = {"rhand", "lhand", "rfoot", "lfoot"};
  const float sx[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
  const float sz[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int n = 0; n < 4; ++n) {
    for (int k = 1; k <= 3; ++k) {
      gunJoints.push_back(std::string(legs[n]) + std::to_string(k) + "jnt");
      // The distance out is applied to x and z alike, with the leg's signs. For lfoot, signs 1 and
      // -1, the knee lands at (45, 140, -45) and the foot at (60, 0, -60).
      const float out = k == 1 ? 30.0f : k == 2 ? 45.0f : 60.0f;
      const float up = k == 1 ? 100.0f : k == 2 ? 140.0f : 0.0f;
      gunAt.push_back({sx[n] * out, up, sz[n] * out});
    }
  }
  Family gun{gunJoints, nullptr, &gunMotions.mgr, gunAt};
  Family dropper{{"root", "body_joint1", "kuti_joint1", "kamu_jnt1", "balloon1", "balloon2", "balloon3", "balloon4",
                  "balloon5"},
                 nullptr, &dropperMotions.mgr};
  Family patrol{{"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"}, nullptr, &patrolMotions.mgr};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions.mgr};
  gGun = &gun;
  gDropper = &dropper;
  gPatrol = &patrol;
  gBomb = &bomb;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new floor_world::FloorMap());
  bench::fieldCells();
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, 600.0f), Vector3f(950.0f, 0.0f, -900.0f));
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // Ten columns 90 apart and ten rows 50 apart. Tuff 37 is in column 7, row 3, so it stands at x
    // = -450 + 630 = 180 and z = 200 + 150 = 350.
    const Vector3f at(-450.0f + 90.0f * static_cast<float>(i % 10), 0.0f, 200.0f + 50.0f * static_cast<float>(i / 10));
    t->setPosition(Vector3f(at.x, world.map->getHeight(at), at.z), false);
    t->mBounceTriangle = &world.map->mTriangle;
    // Comes after the move, so that the cell is worked out from the new position and not from
    // where placeCreatures had put the tuff.
    t->updateCell();
  }
  world.captain->updateCell();

  // The net: a grid of open way points, each linked both ways to the next
  // along x and along z.
  auto* routes = new Game::EditorRouteMgr();
  world.map->mRouteMgr = routes;
  Game::WayPoint* grid[kGrid][kGrid];
  for (int z = 0; z < kGrid; ++z) {
    for (int x = 0; x < kGrid; ++x) {
      auto* wp = new Game::WayPoint();
      wp->mPosition = Vector3f(-750.0f + kSpacing * static_cast<float>(x), 0.0f, -750.0f + kSpacing * static_cast<float>(z));
      wp->mRadius = 10.0f;
      // The count is read before the point is added, so it is the index the point is about to
      // take. Filling row by row from an empty manager gives z * 6 + x: grid[2][3] gets 15 and
      // lies at (150, 0, -150).
      wp->mIndex = routes->getCount();
      // Every slot starts at -1, and link then fills mLinks from the front, so the slots past
      // mNumLinks stay -1.
      for (std::int16_t& l : wp->mLinks) l = -1;
      for (std::int16_t& l : wp->mFromLinks) l = -1;
      wp->setOpen(true);
      routes->addWayPoint(wp);
      grid[z][x] = wp;
    }
  }
  auto link = [](Game::WayPoint* a, Game::WayPoint* b) {
    a->mLinks[a->mNumLinks++] = b->mIndex;
    b->mLinks[b->mNumLinks++] = a->mIndex;
  };
  for (int z = 0; z < kGrid; ++z) {
    for (int x = 0; x < kGrid; ++x) {
      // Linking only towards higher x and z meets each neighbouring pair once, so no link is
      // doubled. A corner point ends with two links, an edge point with three and an inner one
      // with four.
      if (x + 1 < kGrid) link(grid[z][x], grid[z][x + 1]);
      if (z + 1 < kGrid) link(grid[z][x], grid[z + 1][x]);
    }
  }

  bench::installProbes<1, 2, 10>();
  Game::GeneralEnemyMgr::setCreator(Game::Houdai::kType, &make<BenchMgr<Game::Houdai::Mgr, &gGun>>);
  Game::GeneralEnemyMgr::setCreator(Game::BombSarai::kType, &make<BenchMgr<Game::BombSarai::Mgr, &gDropper>>);
  Game::GeneralEnemyMgr::setCreator(Game::KumaVodizo::kType, &make<BenchMgr<Game::KumaVodizo::Mgr, &gPatrol>>);
  // No bomb count is asked for below. The Bomb manager has to come out of the other requests, and
  // the null check further down ends the bench if it did not.
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<BenchMgr<Game::Bomb::Mgr, &gBomb>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::Houdai::kType, kGuns, nullptr);
  general->addEnemyNum(Game::BombSarai::kType, kDroppers, nullptr);
  general->addEnemyNum(Game::KumaVodizo::kType, kPatrols, nullptr);
  // The probes' places are reserved here with the same counts as the families, 4, 20 and 20,
  // though none is born until the families have been timed and removed.
  general->addEnemyNum(1, kGuns, nullptr);
  general->addEnemyNum(2, kDroppers, nullptr);
  general->addEnemyNum(10, kPatrols, nullptr);
  general->allocateEnemys(0, 64 << 20);
  Game::EnemyMgrBase* guns = general->getEnemyMgr(Game::Houdai::kType);
  Game::EnemyMgrBase* droppers = general->getEnemyMgr(Game::BombSarai::kType);
  Game::EnemyMgrBase* patrols = general->getEnemyMgr(Game::KumaVodizo::kType);
  Game::EnemyMgrBase* bombs = general->getEnemyMgr(Game::Bomb::kType);
  if (guns == nullptr || droppers == nullptr || patrols == nullptr || bombs == nullptr) {
    std::fprintf(stderr, "enemy_guns_patrols_bench: a family's manager is missing\n");
    return 1;
  }

  std::vector<Game::Houdai::Obj*> houdai;
  for (int i = 0; i < kGuns; ++i) {
    const Vector3f at(-600.0f + 400.0f * static_cast<float>(i), 0.0f, -700.0f);
    auto* h = static_cast<Game::Houdai::Obj*>(bear(general, Game::Houdai::kType, at, 0.0f));
    if (h == nullptr) {
      std::fprintf(stderr, "enemy_guns_patrols_bench: a Houdai's birth failed\n");
      return 1;
    }
    // Sends the state machine to kLand right after birth, so a gun begins the first tick there
    // whatever state its birth left it in.
    h->mFsm->transit(h, Game::Houdai::StateID::kLand, nullptr);
    houdai.push_back(h);
  }
  for (int i = 0; i < kDroppers; ++i) {
    const Vector3f at(-450.0f + 100.0f * static_cast<float>(i % 10), 90.0f, 250.0f + 150.0f * static_cast<float>(i / 10));
    if (bear(general, Game::BombSarai::kType, at, 2.0f * kPi * unit()) == nullptr) {
      std::fprintf(stderr, "enemy_guns_patrols_bench: a BombSarai's birth failed\n");
      return 1;
    }
  }
  for (int i = 0; i < kPatrols; ++i) {
    // Ten columns 150 apart in two rows, at z = -450 and -150, which are rows 1 and 2 of the net.
    // Even columns start on a way point and odd ones halfway between two.
    const Vector3f at(-750.0f + 150.0f * static_cast<float>(i % 10), 0.0f, -450.0f + 300.0f * static_cast<float>(i / 10));
    if (bear(general, Game::KumaVodizo::kType, at, 2.0f * kPi * unit()) == nullptr) {
      std::fprintf(stderr, "enemy_guns_patrols_bench: a KumaVodizo's birth failed\n");
      return 1;
    }
  }

  long long inFlight = 0;
  long long bombsHeld = 0;
  // run captures this by reference. While it is true the guns are refilled and the sums grow; the
  // two later runs need it false, because the enemies in houdai have been killed by then.
  bool load = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      // Every gun's ten shells in flight: one that ended is fired again.
      if (load) {
        // Refilling happens outside timedTick, so firing the shells is not part of the measured
        // time. The loop ends only because each fireShell is expected to take a shell off the free
        // list.
        for (Game::Houdai::Obj* h : houdai) {
          while (h->mGun.mFreeShells.getChild() != nullptr) h->mGun.fireShell();
        }
      }
      total += bench::timedTick(general);
      if (!load) continue;
      for (Game::Houdai::Obj* h : houdai) inFlight += h->mGun.shellsInFlight();
      // Goes over every slot of the manager, not just the living enemies. The cast relies on this
      // manager holding nothing but BombSarai.
      for (int i = 0; i < droppers->getMaxObjects(); ++i) {
        bombsHeld += static_cast<Game::BombSarai::Obj*>(droppers->getEnemy(i))->mBomb != nullptr ? 1 : 0;
      }
    }
    return total / count;
  };
  const double withLoad = run(ticks);
  // Counted before killAll, which would leave nothing to count.
  const int left = live(guns) + live(droppers) + live(patrols);
  load = false;
  // The bombs have a manager of their own, so killing the BombSarai alone could leave dropped
  // rocks running in the empty baseline.
  for (Game::EnemyMgrBase* m : {guns, droppers, patrols, bombs}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kGuns}, {2, kDroppers}, {10, kPatrols}});
  const double withProbes = run(ticks);

  std::printf("enemy guns patrols: %d Houdai with ten shells each, %d BombSarai, %d KumaVodizo on a %d-point net, "
              "%d tuffs, %d ticks\n",
              kGuns, kDroppers, kPatrols, kGrid * kGrid, kTuffs, ticks);
  // The sums are cast before dividing to keep the fraction: 79,000 shells over 2,000 ticks prints
  // as 39.5, where 4 guns of ten shells could reach 40.
  std::printf("  (%.1f shells in flight a tick, %.1f bombs held a tick, %d of %d enemies left)\n",
              static_cast<double>(inFlight) / ticks, static_cast<double>(bombsHeld) / ticks, left,
              kGuns + kDroppers + kPatrols);
  bench::printTimes("families", withLoad, without, probes, withProbes);
  // _Exit does not flush stdio, so without this the results could be lost when the output goes to
  // a pipe or file.
  std::fflush(stdout);
  // Ends the process without running destructors, so the world and managers are never torn down.
  // The exit code is 0 only when all 44 probes were born; families that died during the run show
  // in the printout but do not change it.
  std::_Exit(probes == kGuns + kDroppers + kPatrols ? 0 : 1);
}
