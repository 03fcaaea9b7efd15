// The carrying, pairing and burrowing enemies under load on a flat
// 2,000-unit field with 100 tuffs: 30 Sarai hovering in the north, each
// carrying two tuffs (one that has dropped its catch is handed two more
// and flies off with them), 30 electric beetles in a pack in the middle,
// all charged at the start, so each looks for a partner among the others
// within 300, and 30 Tobi in the south, five at the start of each of six
// three-stage bridges, eating them (a bridge left without stages is built
// again). Each family has a small model of its own joints. One tick is
// the general enemy manager's animation, entry and simulation passes; the
// bench has no camera, so the culling flag is cleared before each tick. It
// is timed beside the same tick with these enemies removed and then with
// as many probe enemies, in the same run.
//   enemy_worms_vents_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/ElecBug.h"
#include "Game/EnemyMgr.h"
#include "Game/ItemBridge.h"
#include "Game/Navi.h"
#include "Game/Sarai.h"
#include "Game/Tobi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectEskelinU/StubBridge.h"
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

constexpr int kSarai = 30;
constexpr int kBugs = 30;
constexpr int kTobi = 30;
constexpr int kTuffs = 100;
constexpr int kBridges = 6;
constexpr float kSaraiZ = 600.0f;
constexpr float kTobiZ = -700.0f;

Family* gSarai = nullptr;
Family* gBug = nullptr;
Family* gTobi = nullptr;



// A tuff stuck to nothing, or null.
Game::Tuff* freeTuff(Game::TuffMgr* tuffs, int& next) {
  for (int tried = 0; tried < kTuffs; ++tried) {
    Game::Tuff* t = tuffs->getAt(next);
    next = (next + 1) % kTuffs;
    if (t != nullptr && !t->isStickTo()) return t;
  }
  return nullptr;
}

// The Sarai takes two tuffs into its mouths and carries them off.
int handTuffs(Game::Sarai::Obj* s, Game::TuffMgr* tuffs, int& next) {
  int held = 0;
  for (int i = 0; i < 2; ++i) {
    Game::MouthCollPart* mouth = s->getMouthSlots()->getSlot(i);
    Game::Tuff* t = mouth != nullptr && mouth->mStuckCreature == nullptr ? freeTuff(tuffs, next) : nullptr;
    if (t == nullptr) continue;
    Vector3f at;
    mouth->getPosition(at);
    t->setPosition(at, false);
    if (t->startStick(s, mouth)) ++held;
  }
  if (held > 0 && s->mFsm != nullptr) s->mFsm->transit(s, Game::Sarai::StateID::kCatchFly, nullptr);
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(133);

  // The hovering, carrying and walking motions loop; the Sarai's attack
  // dives at key 2 and judges its catch at key 4; the beetle's discharge
  // arcs from key 2; the Tobi bites its bridge at key 2 of its bite.
  Motions saraiMotions(
      "12\nwait sw 0 0 9 1 -1\nmove sm 0 0 9 1 -1\nattack sa 10 2 25 3 40 4 -1\ncatchfly sc 0 0 9 1 -1\n"
      "fallmeck sf 3 2 6 3 9 4 -1\nflick sk 5 2 -1\nfall sl 0 0 9 1 12 2 -1\ndamage sd 0 0 9 1 -1\n"
      "takeoff st 0 0 9 1 -1\nfail sx -1\ndead sy -1\ncarcass sz -1\n",
      {20, 20, 45, 20, 12, 10, 15, 10, 10, 10, 10, 10});
  Motions bugMotions(
      "8\ndead bd -1\nwalk bw 0 0 9 1 -1\nwait bi 0 0 9 1 -1\ncharge bc 0 0 9 1 -1\ndischarge bx 3 2 4 0 9 1 -1\n"
      "reverse br 0 0 9 1 -1\nreturn bt -1\ncarcass bz -1\n",
      {10, 10, 10, 10, 10, 10, 10, 10});
  Motions tobiMotions(
      "10\ndead td -1\npress tp -1\nappear ts -1\ndive tv -1\nwalk tw 0 0 19 1 -1\nfly tf 0 0 19 1 -1\n"
      "bite tb 5 2 -1\nattack ta 3 2 6 3 8 4 -1\neat te 5 2 -1\ncarcass tc -1\n",
      {10, 10, 10, 10, 20, 20, 10, 12, 10, 10});
  // The Sarai's mouths either side of its body.
  Family sarai{{"root", "bodyjnt", "rkamujnt", "lkamujnt"},
               nullptr, &saraiMotions.mgr,
               {{0, 0, 0}, {0, 0, 0}, {8, -5, 10}, {-8, -5, 10}}};
  Family bug{{"root", "body"}, nullptr, &bugMotions.mgr};
  Family tobi{{"root", "kosijnt", "tobinnko", "kamujnt"}, nullptr, &tobiMotions.mgr, {{0, 0, 0}, {0, 5, 0}, {0, 15, 5}, {0, 10, 10}}};
  gSarai = &sarai;
  gBug = &bug;
  gTobi = &tobi;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}});
  bench::fieldCells();
  // The tuffs stand in the Sarai's north; the captain far east.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, 900.0f), Vector3f(950.0f, 0.0f, 0.0f));
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    t->setPosition(Vector3f(-900.0f + 18.0f * static_cast<float>(i), 0.0f, 900.0f), false);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  }
  world.captain->updateCell();
  enemy_test::StubBridges bridges;
  std::vector<Game::ItemBridge::Item*> spans;
  for (int b = 0; b < kBridges; ++b) {
    spans.push_back(bridges.add(Vector3f(-750.0f + 300.0f * static_cast<float>(b), 0.0f, kTobiZ + 150.0f)));
  }

  bench::installProbes<1, 2, 10>();
  Game::GeneralEnemyMgr::setCreator(Game::Sarai::kType, &make<BenchMgr<Game::Sarai::Mgr, &gSarai>>);
  Game::GeneralEnemyMgr::setCreator(Game::ElecBug::kType, &make<BenchMgr<Game::ElecBug::Mgr, &gBug>>);
  Game::GeneralEnemyMgr::setCreator(Game::Tobi::kType, &make<BenchMgr<Game::Tobi::Mgr, &gTobi>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::Sarai::kType, kSarai, nullptr);
  general->addEnemyNum(Game::ElecBug::kType, kBugs, nullptr);
  general->addEnemyNum(Game::Tobi::kType, kTobi, nullptr);
  general->addEnemyNum(1, kSarai, nullptr);
  general->addEnemyNum(2, kBugs, nullptr);
  general->addEnemyNum(10, kTobi, nullptr);
  general->allocateEnemys(0, 32 << 20);
  Game::EnemyMgrBase* saraiMgr = general->getEnemyMgr(Game::Sarai::kType);
  Game::EnemyMgrBase* bugs = general->getEnemyMgr(Game::ElecBug::kType);
  Game::EnemyMgrBase* tobis = general->getEnemyMgr(Game::Tobi::kType);
  if (saraiMgr == nullptr || bugs == nullptr || tobis == nullptr) {
    std::fprintf(stderr, "enemy_worms_vents_bench: a family's manager is missing\n");
    return 1;
  }

  int next = 0;
  std::vector<Game::Sarai::Obj*> flyers;
  for (int i = 0; i < kSarai; ++i) {
    const Vector3f home(-870.0f + 60.0f * static_cast<float>(i), 0.0f, kSaraiZ);
    auto* s = static_cast<Game::Sarai::Obj*>(bear(general, Game::Sarai::kType, home, 0.0f));
    if (s == nullptr) {
      std::fprintf(stderr, "enemy_worms_vents_bench: a Sarai's birth failed\n");
      return 1;
    }
    s->mPosition.y = 100.0f;
    handTuffs(s, world.tuffs, next);
    flyers.push_back(s);
  }
  std::vector<Game::ElecBug::Obj*> pack;
  for (int i = 0; i < kBugs; ++i) {
    const Vector3f at(-150.0f + 60.0f * static_cast<float>(i % 6), 0.0f, -120.0f + 60.0f * static_cast<float>(i / 6));
    auto* b = static_cast<Game::ElecBug::Obj*>(bear(general, Game::ElecBug::kType, at, 2.0f * kPi * unit()));
    if (b == nullptr) {
      std::fprintf(stderr, "enemy_worms_vents_bench: a beetle's birth failed\n");
      return 1;
    }
    b->mChargeTimer = Game::ElecBug::kChargeTime;
    pack.push_back(b);
  }
  std::vector<Game::Tobi::Obj*> worms;
  for (int i = 0; i < kTobi; ++i) {
    const Game::ItemBridge::Item* span = spans[static_cast<std::size_t>(i % kBridges)];
    const Vector3f at = span->getStartPosition() + Vector3f(-60.0f + 30.0f * static_cast<float>(i / kBridges), 0.0f,
                                                            -120.0f);
    auto* w = static_cast<Game::Tobi::Obj*>(bear(general, Game::Tobi::kType, at, 0.0f));
    if (w == nullptr) {
      std::fprintf(stderr, "enemy_worms_vents_bench: a Tobi's birth failed\n");
      return 1;
    }
    worms.push_back(w);
  }

  long long held = 0;
  int handed = 0;
  int rebuilt = 0;
  int discharging = 0;
  bool load = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      if (load) {
        for (Game::Sarai::Obj* s : flyers) {
          const int state = s->getCurrStateID();
          if (s->getHeldNum() == 0 && (state == Game::Sarai::StateID::kMove || state == Game::Sarai::StateID::kWait)) {
            handed += handTuffs(s, world.tuffs, next);
          }
        }
        for (Game::ItemBridge::Item* span : spans) {
          if (span->mStage > 0) continue;
          span->mStage = span->mStageCount;
          for (int i = 0; i < span->mStageCount; ++i) span->mStageLife[i] = 0.0f;
          ++rebuilt;
        }
      }
      total += bench::timedTick(general);
      if (!load) continue;
      for (Game::Sarai::Obj* s : flyers) held += s->getHeldNum();
      for (Game::ElecBug::Obj* b : pack) {
        discharging += b->getCurrStateID() == Game::ElecBug::StateID::kDischarge ? 1 : 0;
      }
    }
    return total / count;
  };
  const double withLoad = run(ticks);
  int bites = 0;
  for (Game::Tobi::Obj* w : worms) bites += w->mBridgeBites;
  const int left = live(saraiMgr) + live(bugs) + live(tobis);
  load = false;
  for (Game::EnemyMgrBase* m : {saraiMgr, bugs, tobis}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kSarai}, {2, kBugs}, {10, kTobi}});
  const double withProbes = run(ticks);

  std::printf("enemy worms vents: %d Sarai carrying tuffs, %d electric beetles pairing, %d Tobi on %d bridges, "
              "%d tuffs, %d ticks\n",
              kSarai, kBugs, kTobi, kBridges, kTuffs, ticks);
  std::printf("  (%.1f tuffs carried a tick, %d handed again, %.1f beetles discharging a tick, %d bridge bites, "
              "%d bridges built again, %d of %d enemies left)\n",
              static_cast<double>(held) / ticks, handed, static_cast<double>(discharging) / ticks, bites, rebuilt,
              left, kSarai + kBugs + kTobi);
  bench::printTimes("families", withLoad, without, probes, withProbes);
  std::fflush(stdout);
  std::_Exit(left == kSarai + kBugs + kTobi && probes == kSarai + kBugs + kTobi ? 0 : 1);
}
