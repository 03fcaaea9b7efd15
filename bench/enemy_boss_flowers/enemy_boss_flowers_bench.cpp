// The BigTreasure's attacks and shadows beside the flowers and fliers
// under load on a 2,000-unit flat field with 60 tuffs: one BigTreasure,
// buried in the middle, its electric chain started and linked, its fire
// and gas pools topped up every tick, its 58 shadow nodes made every
// frame; 36 Pom (six of each kind) in a grid in the west; 30 Qurione in
// the east. Each family has a small model of its own joints. One tick is
// the general enemy manager's animation, entry and simulation passes; the
// bench has no camera, so the culling flag is cleared before each tick.
// It is timed beside the same tick with these enemies removed and then
// with as many probe enemies, in the same run.
//   enemy_boss_flowers_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/BigTreasure.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Navi.h"
#include "Game/Pom.h"
#include "Game/Qurione.h"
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

constexpr int kPomKinds = 6;
constexpr int kPomsEach = 6;
constexpr int kQuriones = 30;
constexpr int kTuffs = 60;

// The boss's thirty motions (the shared motion list holds sixteen).
struct BossMotions {
  explicit BossMotions(const std::string& list) {
    std::vector<char> text(list.begin(), list.end());
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    mgr.read(stream);
    int i = 0;
    for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr && i < 30; info = info->getNextInfo(), ++i) {
      motions[i].mFrameMax = 20;
      info->mAnm = &motions[i];
    }
  }
  SysShape::AnimMgr mgr;
  floor_world::Motion motions[30];
};

Family* gBoss = nullptr;
Family* gPom = nullptr;
Family* gQurione = nullptr;



}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(136);

  std::string bossList = "30\n";
  for (int i = 0; i < 30; ++i) bossList += "m" + std::to_string(i) + " m -1\n";
  BossMotions bossMotions(bossList);
  floor_world::Motions pomMotions(
      "6\nidle pi -1\nwither pw -1\nopen po 5 2 -1\nclose pc -1\nshoot ps 5 2 -1\nsway pb -1\n", {10, 10, 10, 10, 10, 10});
  floor_world::Motions qurioneMotions("5\nfly qf 0 0 19 1 -1\ndown qd 5 2 -1\ndead qx -1\nfadein qa -1\nfadeout qo -1\n",
                                      {20, 10, 10, 20, 20});
  Family boss{{"root",          "kosi",         "otakara_elec",     "otakara_fire",     "otakara_gas",
               "otakara_water", "otakara_tobbo", "otakara_elec_eff", "otakara_fire_eff", "otakara_gas_eff",
               "otakara_water_eff", "larm1", "larm2", "larm3", "rarm1", "rarm2", "rarm3", "lantenna1", "lantenna2",
               "rantenna1", "rantenna2"},
              "mat_body",
              &bossMotions.mgr};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) boss.joints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  Family pom{{"root", "jnt_center"}, nullptr, &pomMotions.mgr};
  Family qurione{{"root", "body_jnt2", "water"}, nullptr, &qurioneMotions.mgr};
  gBoss = &boss;
  gPom = &pom;
  gQurione = &qurione;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}, {3, "elec"}, {3, "fire"}, {3, "gas"}, {3, "water"}, {3, "tobbo"}});
  bench::fieldCells();
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, 600.0f), Vector3f(0.0f, 0.0f, 150.0f));
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    const Vector3f at(-300.0f + 60.0f * static_cast<float>(i % 10), 0.0f, -300.0f + 100.0f * static_cast<float>(i / 10));
    t->setPosition(at, false);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  }
  world.captain->updateCell();

  bench::installProbes<1, 2, 10>();
  Game::GeneralEnemyMgr::setCreator(Game::BigTreasure::kType, &make<BenchMgr<Game::BigTreasure::Mgr, &gBoss>>);
  Game::GeneralEnemyMgr::setCreator(Game::Pom::kManagerType, &make<BenchMgr<Game::Pom::Mgr, &gPom>>);
  Game::GeneralEnemyMgr::setCreator(Game::Qurione::kType, &make<BenchMgr<Game::Qurione::Mgr, &gQurione>>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  general->addEnemyNum(Game::BigTreasure::kType, 1, nullptr);
  for (int k = 0; k < kPomKinds; ++k) general->addEnemyNum(3 + k, kPomsEach, nullptr);
  general->addEnemyNum(Game::Qurione::kType, kQuriones, nullptr);
  general->addEnemyNum(1, 1, nullptr);
  general->addEnemyNum(2, kPomKinds * kPomsEach, nullptr);
  general->addEnemyNum(10, kQuriones, nullptr);
  general->allocateEnemys(0, 48 << 20);
  Game::EnemyMgrBase* bosses = general->getEnemyMgr(Game::BigTreasure::kType);
  Game::EnemyMgrBase* poms = general->getEnemyMgr(Game::Pom::kManagerType);
  Game::EnemyMgrBase* fliers = general->getEnemyMgr(Game::Qurione::kType);
  if (bosses == nullptr || poms == nullptr || fliers == nullptr) {
    std::fprintf(stderr, "enemy_boss_flowers_bench: a family's manager is missing\n");
    return 1;
  }
  auto* big = static_cast<Game::BigTreasure::Obj*>(bear(general, Game::BigTreasure::kType, Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
  if (big == nullptr) {
    std::fprintf(stderr, "enemy_boss_flowers_bench: the BigTreasure's birth failed\n");
    return 1;
  }
  int born = 1;
  for (int k = 0; k < kPomKinds; ++k) {
    for (int i = 0; i < kPomsEach; ++i) {
      const Vector3f at(-900.0f + 60.0f * static_cast<float>(i), 0.0f, -400.0f + 150.0f * static_cast<float>(k));
      born += bear(general, 3 + k, at, 0.0f) != nullptr ? 1 : 0;
    }
  }
  for (int i = 0; i < kQuriones; ++i) {
    const Vector3f at(500.0f + 80.0f * static_cast<float>(i % 5), 0.0f, -400.0f + 130.0f * static_cast<float>(i / 5));
    born += bear(general, Game::Qurione::kType, at, 2.0f * kPi * unit()) != nullptr ? 1 : 0;
  }
  const int families = 1 + kPomKinds * kPomsEach + kQuriones;
  if (born != families) {
    std::fprintf(stderr, "enemy_boss_flowers_bench: %d of %d births failed\n", families - born, families);
    return 1;
  }
  Game::BigTreasure::AttackMgr& attacks = *big->mAttackMgr;
  // The chain linked whole at once (its discharge start waits on the one
  // timer the fire and gas reset), then fire and gas under way.
  attacks.startElec();
  while (attacks.mSetting.mLinksMade <= attacks.mSetting.mBallCount) attacks.linkElec();
  attacks.startFire();
  attacks.startGas();

  long long links = 0;
  long long blobs = 0;
  long long puffs = 0;
  long long shadows = 0;
  bool load = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      if (load) {
        // The pools full: every free blob and puff emitted.
        while (attacks.mFireFree.getChild() != nullptr) attacks.emitFire();
        while (attacks.mGasFree.getChild() != nullptr) attacks.emitGas();
      }
      total += bench::timedTick(general);
      if (!load) continue;
      for (CNode* n = attacks.mElecActiveList.getChild(); n != nullptr; n = n->getNext()) {
        links += static_cast<Game::BigTreasure::BigTreasureElecAttack*>(n)->mLink != nullptr ? 1 : 0;
      }
      blobs += attacks.mFireActiveList.getChildCount();
      puffs += attacks.mGasActiveList.getChildCount();
      shadows += big->mJointShadows->mRoot->getChildCount();
    }
    return total / count;
  };
  const double withLoad = run(ticks);
  const int left = live(bosses) + live(poms) + live(fliers);
  load = false;
  attacks.stopAll();
  for (Game::EnemyMgrBase* m : {bosses, poms, fliers}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, 1}, {2, kPomKinds * kPomsEach}, {10, kQuriones}});
  const double withProbes = run(ticks);

  std::printf("enemy boss flowers: 1 BigTreasure attacking, %d Pom, %d Qurione, %d tuffs, %d ticks\n",
              kPomKinds * kPomsEach, kQuriones, kTuffs, ticks);
  std::printf("  (%.1f chain links, %.1f fire blobs, %.1f gas puffs and %.1f shadow nodes a tick, %d of %d enemies left)\n",
              static_cast<double>(links) / ticks, static_cast<double>(blobs) / ticks, static_cast<double>(puffs) / ticks,
              static_cast<double>(shadows) / ticks, left, families);
  bench::printTimes("families", withLoad, without, probes, withProbes);
  std::fflush(stdout);
  std::_Exit(probes == families ? 0 : 1);
}
