// The walking, bending and sucking enemies under load on a 2,000-unit
// field whose east half is a ledge 40 high, with 100 tuffs: 8 Damagumo
// landed in a row across the ledge's edge, stepping toward the tuffs; 4
// SnakeWhole surfaced in the south, each neck bending up and down without
// pause; 40 Kurage hovering over the tuffs in the north, sucking (a tuff
// being sucked in is set down at its place again). Each family has a small
// model of its own joints; each Kurage gets a "suck" part of its own. One
// tick is the general enemy manager's animation, entry and simulation
// passes; the bench has no camera, so the culling flag is cleared before
// each tick. It is timed beside the same tick with these enemies removed
// and then with as many probe enemies, in the same run.
//   enemy_walker_snake_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/Damagumo.h"
#include "Game/EnemyMgr.h"
#include "Game/Kurage.h"
#include "Game/Navi.h"
#include "Game/SnakeJointMgr.h"
#include "Game/SnakeWhole.h"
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
#include "sysCommonU/TriDivider.h"

namespace {

using bench::BenchMgr;
using bench::Family;
using bench::bear;
using bench::live;
using bench::make;
using bench::unit;

using floor_world::Motions;

constexpr int kWalkers = 8;
constexpr int kSnakes = 4;
constexpr int kKurage = 40;
constexpr int kTuffs = 100;
// Shared by the map and the captain's starting height, so the captain stands on the ledge whatever
// height is chosen here.
constexpr float kLedge = 40.0f;

// The flat floor with its east half raised; the floor-triangle query
// finds it everywhere.
struct LedgeMap : floor_world::FloorMap {
  // The edge itself counts as high: x = 0 gives 40, x = -0.1 gives the low floor. The height
  // depends on x alone, so z and the asker's own y make no difference.
  float getHeight(const Vector3f& at) override { return at.x >= 0.0f ? kLedge : kFloor; }
  // Every query is answered with the map's one triangle and marked as found, wherever the probe
  // is. Only the height follows the position, so the step at x = 0 has no wall or slope triangle
  // of its own.
  void getGroundInfo(TriangleProbe& probe) override {
    probe.mTriangle = &mTriangle;
    probe.mFound = 1;
    probe.mMaxHeight = getHeight(probe.mPosition);
  }
};

// The manager templates in main take the addresses of these pointers as template arguments, which
// is why they live at namespace scope. main fills them in before it registers the creators.
Family* gWalker = nullptr;
Family* gSnake = nullptr;
Family* gKurage = nullptr;



}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(135);

  // The leading 4 counts the motion lines, and the list after the text holds one number per line
  // in the same order. Adding a motion means changing the count, the text and the list together.
  // In all three tables here the first number of each pair stays below that motion's entry in the
  // list.
  Motions walkerMotions("4\ndead dd 3 2 6 3 -1\nland dl 4 2 6 3 8 4 10 5 12 6 -1\nwait dw 0 0 9 1 -1\nflick df 3 2 -1\n",
                        {10, 20, 10, 8});
  Motions snakeMotions(
      "14\ndead sd 2 2 4 3 6 4 8 5 -1\nappear1 sa 3 2 6 3 9 4 -1\nappear2 sb 2 2 4 3 6 4 8 5 10 6 -1\n"
      "dive sv 2 2 4 3 6 4 8 5 -1\nstrike0 s0 2 0 4 2 8 3 12 4 -1\nstrike1 s1 2 0 4 2 8 3 12 4 -1\n"
      "strike2 s2 2 0 4 2 8 3 12 4 -1\nstrike3 s3 2 0 4 2 8 3 12 4 -1\nstrike4 s4 2 0 4 2 8 3 12 4 -1\n"
      "wait sw 0 0 19 1 -1\neat se 5 2 -1\nstruggle sg 0 0 9 1 -1\ncrawl sc 0 0 2 2 8 3 9 1 -1\ncarcass sx -1\n",
      {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10, 10});
  Motions kurageMotions(
      "10\ndeadair da 5 2 10 3 -1\ndeadground dg 5 2 10 3 -1\nflyflick ff 5 2 -1\ngroundflick gf 3 2 6 3 -1\n"
      "ground gr 0 0 9 1 -1\nfloat fl 0 0 9 1 -1\nland ld -1\ntakeoff to 4 2 -1\nfall fa 0 0 9 1 -1\n"
      "suck sk 3 2 5 0 19 1 -1\n",
      {20, 20, 15, 12, 10, 10, 8, 20, 10, 20});
  // The legs: hips 30 out at 100 up, knees 45 out at 140, feet 60 out on
  // the floor.
  std::vector<std::string> walkerJoints = {"root", "kosi", "tama1", "tama2"};
  // Runs parallel to walkerJoints, entry for entry. The first four are written out and the loop
  // below appends to both vectors in step, giving 16 joints.
  std::vector<std::array<float, 3>> walkerAt = {{0, 0, 0}, {0, 100, 0}, {0, 100, 0}, {0, 100, 0}};
  const char* legs[4] = {"rhand", "lhand", "rfoot", "lfoot"};
  // Signs of x and z for each leg, in the order of the names above, which puts one leg in each
  // quadrant around the body.
  const float sx[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
  const float sz[4] = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int n = 0; n < 4; ++n) {
    for (int k = 1; k <= 3; ++k) {
      walkerJoints.push_back(std::string(legs[n]) + std::to_string(k) + "jnt");
      // The distance is applied to x and z alike. For n = 0 and k = 2 the joint is "rhand2jnt" at
      // (-45, 140, 45), and a foot at 60 on both axes is about 85 from the root along the
      // diagonal.
      const float out = k == 1 ? 30.0f : k == 2 ? 45.0f : 60.0f;
      const float up = k == 1 ? 100.0f : k == 2 ? 140.0f : 0.0f;
      walkerAt.push_back({sx[n] * out, up, sz[n] * out});
    }
  }
  Family walker{walkerJoints, nullptr, &walkerMotions.mgr, walkerAt};
  std::vector<std::array<float, 3>> neck;
  const std::vector<std::string> snakeJoints = {"root",     "foot_joint1", "leg_joint2", "leg_joint1", "bodyjnt3",
                                                "bodyjnt4", "bodyjnt5",    "bodyjnt6",   "bodyjnt7",   "bodyjnt8",
                                                "kutijnt1", "kamujnt1",    "kamujnt2",   "kamujnt3"};
  // One position per joint name, rising 10 and leaning 8 forward each time: "root" lands at (0,
  // 10, 0) and the fourteenth joint at (0, 140, 104).
  for (std::size_t i = 0; i < snakeJoints.size(); ++i) {
    neck.push_back({0.0f, 10.0f + 10.0f * static_cast<float>(i), 8.0f * static_cast<float>(i)});
  }
  Family snake{snakeJoints, nullptr, &snakeMotions.mgr, neck};
  Family kurage{{"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1"}, nullptr, &kurageMotions.mgr};
  gWalker = &walker;
  gSnake = &snake;
  gKurage = &kurage;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new LedgeMap());
  bench::fieldCells();
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, 600.0f), Vector3f(950.0f, kLedge, -900.0f));
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // Ten columns by ten rows, laid across the ledge's edge: columns 0 to 4 are on the low floor,
    // and column 5 begins at x = 0, on the ledge. Tuff 37 gets x = 180, z = 420 and so height 40.
    const Vector3f at(-450.0f + 90.0f * static_cast<float>(i % 10), 0.0f, 300.0f + 40.0f * static_cast<float>(i / 10));
    t->setPosition(Vector3f(at.x, world.map->getHeight(at), at.z), false);
    // The same triangle that the map's ground query hands out.
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  }
  world.captain->updateCell();
  // Read back after the placing, so each entry already includes the ledge height. Indexed like the
  // tuff manager's slots, which the reset in the run relies on.
  std::vector<Vector3f> homes;
  for (int i = 0; i < kTuffs; ++i) homes.push_back(world.tuffs->getAt(i)->getPosition());

  bench::installProbes<1, 2, 10>();
  Game::GeneralEnemyMgr::setCreator(Game::Damagumo::kType, &make<BenchMgr<Game::Damagumo::Mgr, &gWalker>>);
  Game::GeneralEnemyMgr::setCreator(Game::SnakeWhole::kType, &make<BenchMgr<Game::SnakeWhole::Mgr, &gSnake>>);
  Game::GeneralEnemyMgr::setCreator(Game::Kurage::kType, &make<BenchMgr<Game::Kurage::Mgr, &gKurage>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::Damagumo::kType, kWalkers, nullptr);
  general->addEnemyNum(Game::SnakeWhole::kType, kSnakes, nullptr);
  general->addEnemyNum(Game::Kurage::kType, kKurage, nullptr);
  // Room for the probes is asked for together with the families, ahead of the one allocation,
  // although they are born only for the last run. Kinds and counts match those passed to
  // bearProbes.
  general->addEnemyNum(1, kWalkers, nullptr);
  general->addEnemyNum(2, kSnakes, nullptr);
  general->addEnemyNum(10, kKurage, nullptr);
  general->allocateEnemys(0, 48 << 20);
  Game::EnemyMgrBase* walkers = general->getEnemyMgr(Game::Damagumo::kType);
  Game::EnemyMgrBase* snakes = general->getEnemyMgr(Game::SnakeWhole::kType);
  Game::EnemyMgrBase* bags = general->getEnemyMgr(Game::Kurage::kType);
  if (walkers == nullptr || snakes == nullptr || bags == nullptr) {
    std::fprintf(stderr, "enemy_walker_snake_bench: a family's manager is missing\n");
    return 1;
  }

  std::vector<Game::Damagumo::Obj*> spiders;
  for (int i = 0; i < kWalkers; ++i) {
    // x runs from -100 to 110, so walkers 0 to 3 start west of the edge and 4 to 7 on the ledge.
    // With feet 60 to either side in the model, walkers 2 to 5 straddle it: walker 3 at x = -10
    // has feet at -70 and 50.
    const Vector3f at(-100.0f + 30.0f * static_cast<float>(i), 0.0f, -300.0f + 80.0f * static_cast<float>(i % 2));
    auto* d = static_cast<Game::Damagumo::Obj*>(bear(general, Game::Damagumo::kType, at, 0.0f));
    if (d == nullptr) {
      std::fprintf(stderr, "enemy_walker_snake_bench: a Damagumo's birth failed\n");
      return 1;
    }
    d->mFsm->transit(d, Game::Damagumo::StateID::kLand, nullptr);
    spiders.push_back(d);
  }
  auto* snakeParms = static_cast<Game::SnakeWhole::Parms*>(snakes->mParms);
  // Set on the manager's parameters rather than on a single snake.
  snakeParms->mProperParms.mWaitTime.mValue = 10.0f;
  std::vector<Game::SnakeWhole::Obj*> necks;
  for (int i = 0; i < kSnakes; ++i) {
    const Vector3f at(-600.0f + 400.0f * static_cast<float>(i), 0.0f, -800.0f);
    auto* s = static_cast<Game::SnakeWhole::Obj*>(bear(general, Game::SnakeWhole::kType, at, 0.0f));
    if (s == nullptr) {
      std::fprintf(stderr, "enemy_walker_snake_bench: a SnakeWhole's birth failed\n");
      return 1;
    }
    s->mFsm->transit(s, Game::SnakeWhole::StateID::kWait, nullptr);
    necks.push_back(s);
  }
  std::vector<Game::CollPart*> sucks;
  std::vector<Game::Kurage::Obj*> floaters;
  for (int i = 0; i < kKurage; ++i) {
    const Vector3f at(-450.0f + 100.0f * static_cast<float>(i % 10), 0.0f, 300.0f + 100.0f * static_cast<float>(i / 10));
    auto* k = static_cast<Game::Kurage::Obj*>(bear(general, Game::Kurage::kType, at, 2.0f * kPi * unit()));
    if (k == nullptr) {
      std::fprintf(stderr, "enemy_walker_snake_bench: a Kurage's birth failed\n");
      return 1;
    }
    auto* part = new Game::CollPart(nullptr);
    part->mPartId = FourCharId(makeFourCharId("suck"));
    // A world position, 60 above y = 0. That is 30 below the Kurage's own height of 90 and, over
    // the ledge, 20 above the ground.
    part->mCentre = at + Vector3f(0.0f, 60.0f, 0.0f);
    k->mSuckPart = part;
    k->mPosition.y = 90.0f;
    sucks.push_back(part);
    floaters.push_back(k);
  }
  static_cast<Game::Kurage::Parms*>(bags->mParms)->mProperParms.mSuckChance.mValue = 0.05f;

  long long stepping = 0;
  long long bent = 0;
  int reset = 0;
  bool load = true;
  // Used for all three measurements. It reads load by reference, so clearing that flag turns the
  // same loop into a plain timed tick.
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      if (load) {
        for (Game::SnakeWhole::Obj* s : necks) {
          // A new bend starts as soon as the last one is complete or the joints are in another
          // mode. The sign comes from the parity of the tick on which that happens: +30 on an even
          // tick, -30 on an odd one.
          if (s->mJointMgr->mBendMode != Game::SnakeJointMgr::kBending || s->mJointMgr->mBendRatio >= 1.0f) {
            s->mJointMgr->startBend(tick % 2 == 0 ? 30.0f : -30.0f, 15.0f);
          }
        }
        // A tuff being sucked in stands on its feet again at its place.
        for (int i = 0; i < kTuffs; ++i) {
          Game::Tuff* t = world.tuffs->getAt(i);
          if (t == nullptr || t->getStateID() != Game::TUFF_Suikomi) continue;
          // The tuff is let go before its state and position change, so it is not still attached
          // when it is put back.
          if (t->isStickTo()) t->endStick();
          t->mFsm->transit(t, Game::TUFF_Walk, nullptr);
          t->setPosition(homes[static_cast<std::size_t>(i)], false);
          ++reset;
        }
      }
      // Only this call is timed; the bending and resetting before it and the counting after it
      // stay out of the average.
      total += bench::timedTick(general);
      if (!load) continue;
      for (Game::Damagumo::Obj* d : spiders) {
        for (int s : d->mLegSystem->mLegStates) stepping += s == Game::LegSystem::kStepping ? 1 : 0;
      }
      // Any mode but kOff counts, so the printed average can reach at most 4.0, one for each
      // snake.
      for (Game::SnakeWhole::Obj* s : necks) bent += s->mJointMgr->mBendMode != Game::SnakeJointMgr::kOff ? 1 : 0;
    }
    return total / count;
  };
  const double withLoad = run(ticks);
  // Counted before the families are killed for the second run.
  const int left = live(walkers) + live(snakes) + live(bags);
  // Must be cleared before the enemies are killed: the run follows the spiders and necks pointers
  // while it is set.
  load = false;
  for (Game::EnemyMgrBase* m : {walkers, snakes, bags}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kWalkers}, {2, kSnakes}, {10, kKurage}});
  const double withProbes = run(ticks);

  std::printf("enemy walker snake: %d Damagumo over a ledge, %d SnakeWhole bending, %d Kurage sucking, %d tuffs, "
              "%d ticks\n",
              kWalkers, kSnakes, kKurage, kTuffs, ticks);
  // Dividing by ticks is right for these sums because only the first run, with load set, adds to
  // them.
  std::printf("  (%.1f feet stepping a tick, %.1f necks bending a tick, %d tuffs sucked in and "
              "set down again, %d of %d enemies left)\n",
              static_cast<double>(stepping) / ticks, static_cast<double>(bent) / ticks, reset, left, kWalkers + kSnakes + kKurage);
  bench::printTimes("families", withLoad, without, probes, withProbes);
  // _Exit does not flush stdio buffers, so without this the report could be lost when the output
  // is a pipe or a file.
  std::fflush(stdout);
  // Success means that all 52 probes (8 + 4 + 40) were born, so that the comparison is like for
  // like. The number of enemies left is printed but does not affect the exit code.
  std::_Exit(probes == kWalkers + kSnakes + kKurage ? 0 : 1);
}
