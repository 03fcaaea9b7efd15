// The last kinds under load: 20 fire Tanks in a row breathing their
// flames at a wall between them and a tuff each, 20 Demons hovering over
// four captains who walk about beneath them, 30 Ruzoze kinds (ten
// Ruzozemushi, Wealthy and Fart) coming out, running about near the
// captains and going back in, and 20 FireVodizo in a row south of them,
// struck awake now and again, walking through a pond to the captains
// (their fire out in it, lit again past it) and back home to sleep, their
// fire's texture and colour animations playing, on a flat 2,000-unit
// field. Each family has
// a small model of its own joints. One tick is the general enemy
// manager's animation, entry and simulation passes; the bench has no
// camera, so the culling flag is cleared before each tick. It is timed
// beside the same tick with the kinds removed and then with as many probe
// enemies, in the same run.
//   enemy_kinds_bench [ticks]   (default 2000)
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/Demon.h"
#include "Game/FireVodizo.h"
#include "Game/Interaction.h"
#include "Game/SeaMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/Ftank.h"
#include "Game/Navi.h"
#include "Game/RuzozeKinds.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "bench/enemy_bench.h"
#include "bench/game_kit.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/q3d_anim_writer.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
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

constexpr int kTanks = 20;
constexpr int kDemons = 20;
constexpr int kEachRuzoze = 10;
constexpr int kCaptains = 4;
constexpr int kFires = 20;
// The FireVodizo sleep in a row at z 600; the pond lies between them and
// the captains.
constexpr float kFireZ = 600.0f;
// The wall stands across the field at x = 0; the Tanks face it from the
// west, their tuffs stand behind it.
constexpr float kTankX = -150.0f;
constexpr float kTuffX = 60.0f;

Family* gTank = nullptr;
Family* gDemon = nullptr;
Family* gRuzoze = nullptr;
Family* gFire = nullptr;

// A Tank asks to be culled again as each attack ends: kept as one in view.
using TankMgr = bench::SeenMgr<Game::Ftank::Mgr, Game::Ftank::Obj, &gTank>;

// A copy of the file in the current kit heap, as a loaded file is.
void* heapCopy(const std::vector<std::uint8_t>& file) {
  auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[file.size()];
  std::memcpy(copy, file.data(), file.size());
  return copy;
}

// The FireVodizo's manager with the bench's model and motions and fire
// animations of 90 frames on its body material.
class FireMgr : public BenchMgr<Game::FireVodizo::Mgr, &gFire> {
 public:
  using BenchMgr<Game::FireVodizo::Mgr, &gFire>::BenchMgr;
  void loadTexData() override {
    if (mModelData == nullptr) return;
    SysShape::Model::enableMaterialAnimStatic(mModelData, 0);
    const std::vector<std::uint8_t> tex = test_support::sample_material_animation("btp1", 90, gFire->material);
    const std::vector<std::uint8_t> colour = test_support::sample_material_animation("brk1", 90, gFire->material);
    mTexAnimation = new Sys::MatTexAnimation();
    mTexAnimation->attachResource(heapCopy(tex), static_cast<std::uint32_t>(tex.size()), mModelData);
    mColourAnimation = new Sys::MatTevRegAnimation();
    mColourAnimation->attachResource(heapCopy(colour), static_cast<std::uint32_t>(colour.size()), mModelData);
  }
};

bool inUse(Game::EnemyBase* e) { return e->isEvent(Game::EnemyFlagA::kInUse); }

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 2000;
  bench::start_game_kit(128u << 20, &bench::ignorePanic);
  qstl::rng::srand(139);

  Motions tankMotions(
      "7\ndead d -1\nwalk w 0 0 19 1 -1\nflick f 10 2 -1\nattack a 8 2 -1\nturn t 0 0 11 1 -1\nwait i -1\n"
      "carcass c -1\n",
      {20, 20, 20, 60, 12, 20, 10});
  // The hovering, carrying and struggling motions loop; the attack dives
  // at key 2 and judges its catch at key 4.
  Motions demonMotions(
      "12\nwait sw 0 0 9 1 -1\nmove sm 0 0 9 1 -1\nattack sa 10 2 25 3 40 4 -1\ncatchfly sc 0 0 9 1 -1\n"
      "fallmeck sf 3 2 6 3 9 4 -1\nflick sk 5 2 -1\nfall sl 0 0 9 1 12 2 -1\ndamage sd 0 0 9 1 -1\n"
      "takeoff st 0 0 9 1 -1\nfail sx -1\ndead sy -1\ncarcass sz -1\n",
      {20, 20, 45, 20, 12, 10, 15, 10, 10, 10, 10, 10});
  Motions ruzozeMotions("3\nwalk rw 0 0 9 1 -1\nidle ri 0 0 9 1 -1\nhit rh 2 2 4 3 6 4 -1\n", {10, 10, 10});
  // The Tank's mouth joint 30 above its feet; the Demon's mouths either
  // side of its body.
  Family tank{{"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"},
              "mat_dokkuri_main",
              &tankMotions.mgr,
              {{0, 0, 0}, {0, 30, 0}, {10, 0, -10}, {-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}};
  Family demon{{"root", "bodyjnt", "rkamujnt", "lkamujnt"},
               nullptr,
               &demonMotions.mgr,
               {{0, 0, 0}, {0, 0, 0}, {8, -5, 10}, {-8, -5, 10}}};
  Family ruzoze{{"root", "body"}, "karada", &ruzozeMotions.mgr, {{0, 0, 0}, {0, 5, 0}}};
  // The Vodizo family's motions; the FireVodizo's jaw and mouths 40
  // ahead, its body 30 up.
  Motions fireMotions(
      "9\nbite yb 10 2 15 3 -1\ndead yd 10 2 -1\nflick yf 8 2 -1\nwalk yw 0 0 19 1 -1\n"
      "sleep ys 72 0 80 3 90 4 96 1 -1\ncarcass yc -1\nsettle yt -1\nturn yr 0 0 11 1 -1\nempty ye 5 2 10 3 -1\n",
      {30, 20, 20, 20, 100, 10, 10, 12, 20});
  Family fire{{"root", "ago", "head", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR", "body"},
              "yaki_mat",
              &fireMotions.mgr,
              {{0, 0, 0},
               {0, 20, 40},
               {0, 30, 30},
               {0, 20, 40},
               {5, 20, 40},
               {-5, 20, 40},
               {0, 25, 40},
               {0, 15, 40},
               {-20, 0, 0},
               {20, 0, 0},
               {0, 30, 0}}};
  gTank = &tank;
  gDemon = &demon;
  gRuzoze = &ruzoze;
  gFire = &fire;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new bench::WallMap());
  bench::fieldCells();
  // A tuff behind the wall in front of each Tank; four captains in the
  // east under the Demons and among the beetles.
  world.placeCreatures(kTanks, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(500.0f, 0.0f, 0.0f));
  for (int i = 0; i < kTanks; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    t->setPosition(Vector3f(kTuffX, 0.0f, -780.0f + 80.0f * static_cast<float>(i)), false);
    t->updateCell();
  }
  delete world.navis;
  world.navis = new Game::NaviMgr(kCaptains);
  Game::naviMgr = world.navis;
  std::vector<Game::Navi*> captains;
  for (int i = 0; i < kCaptains; ++i) {
    Game::Navi* n = world.navis->birth(i);
    n->setAlive(true);
    n->setPosition(Vector3f(300.0f + 150.0f * static_cast<float>(i), 0.0f, -300.0f + 150.0f * static_cast<float>(i)),
                   false);
    n->updateCell();
    captains.push_back(n);
  }
  world.captain = captains[0];
  // The pond across the FireVodizo's way to the captains.
  auto* pond = new Game::AABBWaterBox();
  pond->create(Vector3f(150.0f, -50.0f, 420.0f), Vector3f(850.0f, 20.0f, 540.0f));
  pond->update();
  world.map->mSeaMgr->addWaterBox(pond);
  void* texture = floor_world::textureImage();
  for (Family* f : {&tank, &demon, &ruzoze, &fire}) f->texture = texture;

  bench::installProbes<1, 2, 3, 4>();
  Game::GeneralEnemyMgr::setCreator(Game::Ftank::kType, &make<TankMgr>);
  Game::GeneralEnemyMgr::setCreator(Game::Demon::kType, &make<BenchMgr<Game::Demon::Mgr, &gDemon>>);
  Game::GeneralEnemyMgr::setCreator(Game::Ruzozemushi::kType,
                                    &make<BenchMgr<Game::Ruzozemushi::Mgr, &gRuzoze>>);
  Game::GeneralEnemyMgr::setCreator(Game::Wealthy::kType, &make<BenchMgr<Game::Wealthy::Mgr, &gRuzoze>>);
  Game::GeneralEnemyMgr::setCreator(Game::Fart::kType, &make<BenchMgr<Game::Fart::Mgr, &gRuzoze>>);
  Game::GeneralEnemyMgr::setCreator(Game::FireVodizo::kType, &make<FireMgr>);
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  const int ruzozeTypes[3] = {Game::Ruzozemushi::kType, Game::Wealthy::kType, Game::Fart::kType};
  general->addEnemyNum(Game::Ftank::kType, kTanks, nullptr);
  general->addEnemyNum(Game::Demon::kType, kDemons, nullptr);
  for (int type : ruzozeTypes) general->addEnemyNum(type, kEachRuzoze, nullptr);
  general->addEnemyNum(1, kTanks, nullptr);
  general->addEnemyNum(2, kDemons, nullptr);
  general->addEnemyNum(Game::FireVodizo::kType, kFires, nullptr);
  general->addEnemyNum(3, 3 * kEachRuzoze, nullptr);
  general->addEnemyNum(4, kFires, nullptr);
  general->allocateEnemys(0, 32 << 20);
  Game::EnemyMgrBase* tanks = general->getEnemyMgr(Game::Ftank::kType);
  Game::EnemyMgrBase* demons = general->getEnemyMgr(Game::Demon::kType);
  Game::EnemyMgrBase* beetles[3] = {general->getEnemyMgr(ruzozeTypes[0]), general->getEnemyMgr(ruzozeTypes[1]),
                                    general->getEnemyMgr(ruzozeTypes[2])};
  Game::EnemyMgrBase* fires = general->getEnemyMgr(Game::FireVodizo::kType);
  if (tanks == nullptr || demons == nullptr || beetles[0] == nullptr || beetles[1] == nullptr ||
      beetles[2] == nullptr || fires == nullptr) {
    std::fprintf(stderr, "enemy_kinds_bench: a kind's manager is missing\n");
    return 1;
  }
  {
    // A flame of 300 that the wall stops near 150, 25 either side; a Tank
    // sees 400 ahead and stays alert.
    Game::EnemyParmsBase::Parms& g = tanks->mParms->mGeneral;
    g.mSightDistance.mValue = 400.0f;
    g.mAlertTime.mValue = 1.0e9f;
    g.mAttackRange.mValue = 300.0f;
    g.mAttackHitRange.mValue = 25.0f;
    // The Demons see 300 within 60 degrees over a territory of 600.
    Game::EnemyParmsBase::Parms& d = demons->mParms->mGeneral;
    d.mSightDistance.mValue = 300.0f;
    d.mSightAngle.mValue = 60.0f;
    d.mTerritory.mValue = 600.0f;
    // The beetles come out for captains within 200 and gas 30 about.
    for (Game::EnemyMgrBase* b : beetles) {
      b->mParms->mGeneral.mPrivateDistance.mValue = 200.0f;
      b->mParms->mGeneral.mAttackRange.mValue = 75.0f;
      b->mParms->mGeneral.mAttackHitRange.mValue = 30.0f;
    }
    // Woken, a FireVodizo sees the captains 700 off across the pond and
    // goes as far as 800 from home.
    Game::EnemyParmsBase::Parms& f = fires->mParms->mGeneral;
    f.mSearchDistance.mValue = 700.0f;
    f.mSightDistance.mValue = 700.0f;
    f.mTerritory.mValue = 800.0f;
  }

  for (int i = 0; i < kTanks; ++i) {
    if (bear(general, Game::Ftank::kType, Vector3f(kTankX, 0.0f, -780.0f + 80.0f * static_cast<float>(i)),
             kPi / 2.0f) == nullptr) {
      std::fprintf(stderr, "enemy_kinds_bench: a Tank's birth failed\n");
      return 1;
    }
  }
  for (int i = 0; i < kDemons; ++i) {
    const Vector3f home(250.0f + 30.0f * static_cast<float>(i), 0.0f, -400.0f + 40.0f * static_cast<float>(i));
    if (bear(general, Game::Demon::kType, home, unit() * 2.0f * kPi) == nullptr) {
      std::fprintf(stderr, "enemy_kinds_bench: a Demon's birth failed\n");
      return 1;
    }
  }
  std::vector<Game::FireVodizo::Obj*> fireVodizo;
  for (int i = 0; i < kFires; ++i) {
    const Vector3f home(200.0f + 30.0f * static_cast<float>(i), 0.0f, kFireZ);
    auto* f = static_cast<Game::FireVodizo::Obj*>(bear(general, Game::FireVodizo::kType, home, kPi));
    if (f == nullptr) {
      std::fprintf(stderr, "enemy_kinds_bench: a FireVodizo's birth failed\n");
      return 1;
    }
    fireVodizo.push_back(f);
  }
  Game::CollPart struck;
  // A beetle comes out somewhere about the captains; a new one wherever
  // one went in.
  int appeared = 0;
  auto bearBeetle = [&](int type) {
    const Vector3f at(250.0f + 500.0f * unit(), 0.0f, -400.0f + 800.0f * unit());
    if (bear(general, type, at, unit() * 2.0f * kPi) != nullptr) ++appeared;
  };
  for (int type : ruzozeTypes) {
    for (int i = 0; i < kEachRuzoze; ++i) bearBeetle(type);
  }

  int breaths = 0;
  int held = 0;
  int putOut = 0;
  int relit = 0;
  bool kinds = true;
  auto run = [&](int count) {
    double total = 0.0;
    for (int tick = 0; tick < count; ++tick) {
      bench::clearCulling(general);
      if (kinds) {
        for (int k = 0; k < 3; ++k) {
          for (int i = live(beetles[k]); i < kEachRuzoze; ++i) bearBeetle(ruzozeTypes[k]);
        }
        // A captain carried off is let go, so the Demons keep searching.
        for (Game::Navi* n : captains) {
          if (n->isStickTo() && unit() < 0.01f) n->endStick();
        }
        // A sleeping FireVodizo is struck awake now and again.
        for (Game::FireVodizo::Obj* f : fireVodizo) {
          if (inUse(f) && f->getCurrStateID() == Game::VodizoBase::StateID::kSleep && unit() < 0.005f) {
            Game::InteractAttack hit(captains[0], 1.0f, &struck);
            f->stimulate(hit);
          }
        }
      }
      bool lit[kFires] = {};
      for (int i = 0; kinds && i < kFires; ++i) lit[i] = fireVodizo[i]->mBurning;
      total += bench::timedTick(general);
      if (!kinds) continue;
      for (int i = 0; i < tanks->getMaxObjects(); ++i) {
        breaths += static_cast<Game::Tank::Obj*>(tanks->getEnemy(i))->mIsBreathing ? 1 : 0;
      }
      for (Game::Navi* n : captains) held += n->isStickTo() ? 1 : 0;
      for (int i = 0; i < kFires; ++i) {
        putOut += lit[i] && !fireVodizo[i]->mBurning ? 1 : 0;
        relit += !lit[i] && fireVodizo[i]->mBurning ? 1 : 0;
      }
    }
    return total / count;
  };
  const double withKinds = run(ticks);
  const int tanksLeft = live(tanks);
  const int demonsLeft = live(demons);
  const int firesLeft = live(fires);
  kinds = false;
  for (Game::Navi* n : captains) {
    if (n->isStickTo()) n->endStick();
  }
  for (Game::EnemyMgrBase* m : {tanks, demons, beetles[0], beetles[1], beetles[2], fires}) m->killAll(nullptr);
  const double without = run(ticks);

  const int probes = bench::bearProbes(general, {{1, kTanks}, {2, kDemons}, {3, 3 * kEachRuzoze}, {4, kFires}});
  const double withProbes = run(ticks);

  std::printf(
      "enemy kinds: %d fire Tanks at a wall, %d Demons over %d captains, %d Ruzoze kinds, %d FireVodizo, %d ticks\n",
      kTanks, kDemons, kCaptains, 3 * kEachRuzoze, kFires, ticks);
  std::printf("  (%.1f Tank breath ticks a tick, %.2f captains held a tick, %d beetles came out, %d Tanks and %d "
              "Demons left)\n",
              static_cast<double>(breaths) / ticks, static_cast<double>(held) / ticks, appeared, tanksLeft,
              demonsLeft);
  std::printf("  (%d FireVodizo fires put out, %d lit again, %d FireVodizo left)\n", putOut, relit, firesLeft);
  bench::printTimes("kinds", withKinds, without, probes, withProbes);
  std::fflush(stdout);
  world.map->mSeaMgr->removeWaterBox(pond);
  const bool whole = tanksLeft == kTanks && demonsLeft == kDemons && firesLeft == kFires &&
                     probes == kTanks + kDemons + 3 * kEachRuzoze + kFires;
  std::_Exit(whole ? 0 : 1);
}
