// The thieves and the guns under load on a flat 2,000-unit field with a
// route net of 36 way points (a 6 x 6 grid, 300 apart, each linked to its
// neighbours) and 40 tuffs: 20 MiniHoudai in the south, each firing a full
// volley of three shells at the captain whenever three shells are idle,
// and 20 PanModoki thieves over the net in the north, each asking the
// path finder for its way home again as soon as its last search ended.
// Each family has a small model of its own joints; the thieves' nests
// come with them. One tick is the path finder's step and the general
// enemy manager's animation, entry and simulation passes; the bench has
// no camera, so the culling flag is cleared before each tick. It is timed
// beside the same tick with these enemies removed and then with as many
// probe enemies, in the same run.
//   enemy_thieves_guns_bench [ticks]   (default 2000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/MiniHoudai.h"
#include "Game/Navi.h"
#include "Game/Nest.h"
#include "Game/PanModoki.h"
#include "Game/Pathfinder.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"

namespace {

using bench::BenchMgr;
using bench::Family;
using bench::bear;
using bench::kFrame;
using bench::live;
using bench::make;
using bench::unit;

using floor_world::Motions;

using Clock = std::chrono::steady_clock;
constexpr int kGuns = 20;
constexpr int kThieves = 20;
constexpr int kTuffs = 40;
constexpr int kGrid = 6;
constexpr float kSpacing = 300.0f;

Family* gGun = nullptr;
Family* gThief = nullptr;
Family* gNest = nullptr;



int count(CNode& list) {
  int n = 0;
  for (CNode* c = list.getChild(); c != nullptr; c = c->getNext()) ++n;
  return n;
}

// The grid net as the route file gives it: index, links, position and
// radius of each way point.
std::string gridRoute() {
  auto number = [](float v) { return std::to_string(static_cast<int>(v)); };
  std::string text = std::to_string(kGrid * kGrid) + "\r\n";
  for (int z = 0; z < kGrid; ++z) {
    for (int x = 0; x < kGrid; ++x) {
      const int i = z * kGrid + x;
      std::vector<int> links;
      if (x > 0) links.push_back(i - 1);
      if (x + 1 < kGrid) links.push_back(i + 1);
      if (z > 0) links.push_back(i - kGrid);
      if (z + 1 < kGrid) links.push_back(i + kGrid);
      text += "{\r\n" + std::to_string(i) + "\r\n" + std::to_string(links.size()) + "\r\n";
      for (int l : links) text += std::to_string(l) + "\r\n";
      const float px = -750.0f + kSpacing * static_cast<float>(x);
      const float pz = -750.0f + kSpacing * static_cast<float>(z);
      text += number(px) + " 0 " + number(pz) + " 20\r\n}\r\n";
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(134);

  Motions gunMotions(
      "8\nwalk hw 0 0 19 1 -1\nlost hl -1\nturn ht 0 0 9 1 -1\nattack ha 4 2 6 3 7 4 8 5 -1\n"
      "flick hf 5 2 -1\ndead hd 4 2 6 3 -1\ncarcass hc -1\nrebirth hr 4 2 6 3 -1\n",
      {20, 10, 10, 12, 10, 10, 10, 10});
  Motions thiefMotions(
      "9\ndead pd 2 2 -1\nwalk pw -1\ncarry pc 0 0 9 1 -1\npull pp 0 0 9 1 -1\nappear pa -1\nhide ph 2 2 -1\n"
      "damage pg -1\ncarcass pk -1\nwait pi -1\n",
      {10, 20, 10, 10, 10, 10, 10, 10, 10});
  Family gun{{"root", "kuti", "head", "kosi", "handL", "handR", "sebire1", "sebire2"}, nullptr, &gunMotions.mgr};
  Family thief{{"root", "body", "kamu", "asiL", "asiR"}, nullptr, &thiefMotions.mgr};
  Family nest{{"root"}};
  gGun = &gun;
  gThief = &thief;
  gNest = &nest;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  bench::fieldCells();
  world.placeCreatures(kTuffs, Vector3f(-600.0f, 0.0f, 900.0f), Vector3f(0.0f, 0.0f, -500.0f));
  for (int i = 0; i < kTuffs; ++i) world.tuffs->getAt(i)->updateCell();
  world.captain->updateCell();

  std::string routeText = gridRoute();
  RamStream stream(routeText.data(), static_cast<int>(routeText.size()));
  stream.setTextMode();
  auto* route = new Game::GameRouteMgr();
  route->read(stream);
  world.map->mRouteMgr = route;
  auto* finder = new Game::Pathfinder();
  finder->setup(kThieves, route);
  Game::pathfinder = finder;

  bench::installProbes<1, 2>();
  Game::GeneralEnemyMgr::setCreator(Game::MiniHoudai::kType, &make<BenchMgr<Game::NormMiniHoudai::Mgr, &gGun>>);
  Game::GeneralEnemyMgr::setCreator(Game::PanModoki::kType, &make<BenchMgr<Game::PanModoki::Mgr, &gThief>>);
  Game::GeneralEnemyMgr::setCreator(Game::Nest::kType, &make<BenchMgr<Game::Nest::Mgr, &gNest>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::MiniHoudai::kType, kGuns, nullptr);
  general->addEnemyNum(Game::PanModoki::kType, kThieves, nullptr);
  general->addEnemyNum(1, kGuns, nullptr);
  general->addEnemyNum(2, kThieves, nullptr);
  general->allocateEnemys(0, 48 << 20);
  Game::EnemyMgrBase* guns = general->getEnemyMgr(Game::MiniHoudai::kType);
  Game::EnemyMgrBase* thieves = general->getEnemyMgr(Game::PanModoki::kType);
  Game::EnemyMgrBase* nests = general->getEnemyMgr(Game::Nest::kType);
  if (guns == nullptr || thieves == nullptr || nests == nullptr) {
    std::fprintf(stderr, "enemy_thieves_guns_bench: a family's manager is missing\n");
    return 1;
  }

  std::vector<Game::MiniHoudai::Obj*> gunners;
  for (int i = 0; i < kGuns; ++i) {
    const Vector3f at(-570.0f + 60.0f * static_cast<float>(i), 0.0f, -900.0f);
    auto* g = static_cast<Game::MiniHoudai::Obj*>(bear(general, Game::MiniHoudai::kType, at, 0.0f));
    if (g == nullptr) {
      std::fprintf(stderr, "enemy_thieves_guns_bench: a MiniHoudai's birth failed\n");
      return 1;
    }
    gunners.push_back(g);
  }
  std::vector<Game::PanModokiBase::Obj*> robbers;
  for (int i = 0; i < kThieves; ++i) {
    const int node = 12 + i % 24;
    const Vector3f at(-750.0f + kSpacing * static_cast<float>(node % kGrid) + 10.0f, 0.0f,
                      -750.0f + kSpacing * static_cast<float>(node / kGrid) + 10.0f);
    auto* t = static_cast<Game::PanModokiBase::Obj*>(bear(general, Game::PanModoki::kType, at, 2.0f * 3.1415927f * unit()));
    if (t == nullptr) {
      std::fprintf(stderr, "enemy_thieves_guns_bench: a PanModoki's birth failed\n");
      return 1;
    }
    robbers.push_back(t);
  }
  // Planned from across the net: each thief's home is a far corner.
  for (std::size_t i = 0; i < robbers.size(); ++i) {
    robbers[i]->mHomePosition = i % 2 == 0 ? Vector3f(-750.0f, 0.0f, -750.0f) : Vector3f(750.0f, 0.0f, 750.0f);
    robbers[i]->planPathHome(false);
  }

  long long volleys = 0;
  long long paths = 0;
  bool load = true;
  auto run = [&](int n) {
    double total = 0.0;
    for (int tick = 0; tick < n; ++tick) {
      bench::clearCulling(general);
      if (load) {
        for (Game::MiniHoudai::Obj* g : gunners) {
          if (!g->isAlive() || count(g->mLauncher.mFreeShells) < Game::MiniHoudai::kVolley) continue;
          g->mLauncher.setTarget(world.captain->getPosition());
          g->mLauncher.fire();
          ++volleys;
        }
      }
      const Clock::time_point start = Clock::now();
      if (load) {
        for (Game::PanModokiBase::Obj* t : robbers) {
          if (!t->isAlive()) continue;
          if (t->pollPath()) {
            ++paths;
            t->planPathHome(false);
          }
        }
        finder->update();
      }
      general->doAnimation();
      general->doEntry();
      general->doSimulation(kFrame);
      total += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    return total / n;
  };
  const double withLoad = run(ticks);
  const int left = live(guns) + live(thieves);
  load = false;
  for (Game::EnemyMgrBase* m : {guns, thieves, nests}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kGuns}, {2, kThieves}});
  const double withProbes = run(ticks);

  std::printf("enemy thieves guns: %d MiniHoudai firing volleys, %d PanModoki planning paths over %d way points, "
              "%d tuffs, %d ticks\n",
              kGuns, kThieves, kGrid * kGrid, kTuffs, ticks);
  std::printf("  (%.2f volleys a tick, %.2f paths found a tick, %d of %d enemies left)\n",
              static_cast<double>(volleys) / ticks, static_cast<double>(paths) / ticks, left, kGuns + kThieves);
  bench::printTimes("families", withLoad, without, probes, withProbes);
  std::fflush(stdout);
  std::_Exit(probes == kGuns + kThieves ? 0 : 1);
}
