// The forest cave's last families (see ForestCaveScene.h).
#include "plugProjectEskelinU/determinism/ForestCaveScene.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/BigFoot.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/Demon.h"
#include "Game/FireVodizo.h"
#include "Game/EnemyMgr.h"
#include "Game/Ftank.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/LegSystem.h"
#include "Game/Mar.h"
#include "Game/Navi.h"
#include "Game/OniKurage.h"
#include "Game/RuzozeKinds.h"
#include "Game/SeaMgr.h"
#include "Game/SnakeCrow.h"
#include "Game/TamagoMushi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectEskelinU/determinism/SceneCaveSection.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace forest_cave_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTuffs = 25;
// The tufflets the scene puts in play for the kinds: two before the fire
// Tank (one in front of the wall, one behind it), two that cling to the
// Demon, one beside each Ruzoze kind, one that walks into the Fart's gas
// and a blue one in the pond that the FireVodizo goes after.
constexpr int kFlameTuff = 16;
constexpr int kWallTuff = 17;
constexpr int kDemonTuff = 18;
constexpr int kBeetleTuff = 20;
constexpr int kGasTuff = 23;
constexpr int kPondTuff = 24;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

const Vector3f kBagAt(-400.0f, 0.0f, 0.0f);
const Vector3f kFootAt(400.0f, 0.0f, 0.0f);
const Vector3f kCrowAt(0.0f, 0.0f, -500.0f);
const Vector3f kMarAt(0.0f, 0.0f, 500.0f);
const Vector3f kTankAt(-750.0f, 0.0f, 700.0f);
const Vector3f kDemonAt(600.0f, 0.0f, -750.0f);
const Vector3f kSecondCaptainAt(600.0f, 0.0f, -600.0f);
// The FireVodizo sleeps east of the pond; its tufflet stands in the water.
const Vector3f kFireAt(820.0f, 0.0f, 300.0f);
const Vector3f kPondTuffAt(620.0f, 0.0f, 300.0f);
const Vector3f kBeetleAt[3] = {{-850.0f, 0.0f, 300.0f}, {-850.0f, 0.0f, 150.0f}, {-850.0f, 0.0f, 0.0f}};
// The wall before the fire Tank: it stops what moves east through x -550
// between z 600 and 800.
constexpr float kWallX = -550.0f;
constexpr float kWallNear = 600.0f;
constexpr float kWallFar = 800.0f;

// The flat floor with a pond (its surface 20 above the floor) in the
// north-east, where the BigFoot walks, and a stretch of wall in the
// north-west.
struct PondFloor : public floor_world::FloorMap {
  PondFloor() {
    mPond = new Game::AABBWaterBox();
    mPond->create(Vector3f(300.0f, -50.0f, 100.0f), Vector3f(700.0f, 20.0f, 500.0f));
    mPond->update();
    mSeaMgr->addWaterBox(mPond);
  }
  ~PondFloor() override {
    mSeaMgr->removeWaterBox(mPond);
    delete mPond;
  }
  void traceMove(MoveInfo& info, float dt) override {
    const float before = info.mMoveSphere->mPosition.x;
    FloorMap::traceMove(info, dt);
    Sys::Sphere& s = *info.mMoveSphere;
    if (s.mPosition.z < kWallNear || s.mPosition.z > kWallFar) return;
    if (before + s.mRadius <= kWallX && s.mPosition.x + s.mRadius > kWallX) {
      s.mPosition.x = kWallX - s.mRadius;
      if (info.mVelocity->x > 0.0f) info.mVelocity->x = 0.0f;
      info.mWallTriangle = &mWall;
      info.mWallNormal = Vector3f(-1.0f, 0.0f, 0.0f);
    }
  }
  Game::AABBWaterBox* mPond;
  Sys::Triangle mWall;
};

// One generator of an enemy of the type at the place, facing the angle
// (degrees).
std::string teki(int type, float x, float z, float angle = 0.0f) {
  char line[256];
  std::snprintf(line, sizeof line,
                "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
                "%.1f 0.0 %.1f 0.0 %.1f 0.0 {teki} {0005} %d 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n",
                x, z, angle, type);
  return line;
}

// The OniKurage in the west, the BigFoot in the east, the SnakeCrow in
// the south, the Mar in the north; the fire Tank in the north-west before
// its wall, the Demon in the south-east over the second captain, the
// three Ruzoze kinds in the west, the FireVodizo east of the pond facing
// it.
std::string generators() {
  const std::string lines[] = {
      teki(Game::OniKurage::kType, kBagAt.x, kBagAt.z),
      teki(Game::BigFoot::kType, kFootAt.x, kFootAt.z),
      teki(Game::SnakeCrow::kType, kCrowAt.x, kCrowAt.z),
      teki(Game::Mar::kType, kMarAt.x, kMarAt.z),
      teki(Game::Ftank::kType, kTankAt.x, kTankAt.z, 90.0f),
      teki(Game::Demon::kType, kDemonAt.x, kDemonAt.z),
      teki(Game::Ruzozemushi::kType, kBeetleAt[0].x, kBeetleAt[0].z),
      teki(Game::Wealthy::kType, kBeetleAt[1].x, kBeetleAt[1].z),
      teki(Game::Fart::kType, kBeetleAt[2].x, kBeetleAt[2].z),
      teki(Game::FireVodizo::kType, kFireAt.x, kFireAt.z, 270.0f),
  };
  std::string text = "{v0.1} 0 0 0 180.0 " + std::to_string(std::size(lines)) + "\r\n";
  for (const std::string& line : lines) text += line;
  return text;
}

using Family = floor_world::SceneFamily;

Family* gFamilies[100] = {};

template <class Base>
using SceneMgr = floor_world::SceneFamilyMgr<Base>;

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, gFamilies[Type]);
}

// The kinds that ask to be culled again as a state ends (the Tank's
// attack, the Sarai's dive) stay in view: a culled enemy's motion stands
// still, and its next state would read the last one's end.
template <class Obj>
struct Seen : Obj {
  void doUpdate() override {
    Obj::doUpdate();
    this->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
};

template <class Base, class Obj>
class SeenMgr : public SceneMgr<Base> {
 public:
  using SceneMgr<Base>::SceneMgr;
  void doAlloc(int count) override { mSeen = new Seen<Obj>[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mSeen[index]; }
  Seen<Obj>* mSeen = nullptr;
};

template <class Base, class Obj, int Type>
Game::EnemyMgrBase* makeSeen(int objects, std::uint8_t modelType) {
  return new SeenMgr<Base, Obj>(objects, modelType, gFamilies[Type]);
}

using floor_world::stateName;

struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  qstl::rng::srand(6969);
  System* savedSys = sys;
  sys = nullptr;

  Motions bagMotions(
      "10\n"
      "deadair da 5 2 10 3 -1\n"
      "deadground dg 5 2 10 3 -1\n"
      "flyflick ff 5 2 -1\n"
      "groundflick gf 3 2 6 3 -1\n"
      "ground gr 0 0 9 1 -1\n"
      "float fl 0 0 9 1 -1\n"
      "land ld -1\n"
      "takeoff to 4 2 -1\n"
      "fall fa 0 0 9 1 -1\n"
      "suck sk 3 2 5 0 19 1 -1\n",
      {40, 40, 15, 40, 10, 10, 8, 20, 10, 20});
  Motions footMotions("4\ndead bd 3 2 6 3 -1\nland bl 4 2 -1\nwait bw 0 0 9 1 -1\nflick bf 3 2 -1\n",
                      {10, 20, 10, 8});
  std::string crowList =
      "13\ndead sd 2 2 4 3 6 4 8 5 -1\nappear1 sa 3 2 -1\n"
      "appear2 sb 2 2 4 3 6 4 8 5 -1\ndive sv 2 2 4 3 -1\n";
  for (int z = 0; z < 5; ++z)
    crowList += "strike" + std::to_string(z) + " s" + std::to_string(z) + " 2 0 4 2 8 3 12 4 -1\n";
  crowList += "wait sw 0 0 19 1 -1\neat se 5 2 -1\nstruggle sg 0 0 9 1 -1\ncarcass sx -1\n";
  Motions crowMotions(crowList.c_str(), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10});
  Motions marMotions(
      "10\ndeadf md -1\ndeadg mg -1\nflyflick mf 5 2 -1\ngroundflick mk 5 2 -1\n"
      "ground mr 0 0 9 1 -1\nwait mw 0 0 9 1 -1\nland ml -1\ntakeoff mt 5 2 -1\n"
      "fall mx 0 0 9 1 -1\nattack ma 10 2 -1\n",
      {80, 80, 15, 15, 10, 10, 10, 15, 10, 40});
  Motions tamagoMotions("6\ndead d -1\nhide h -1\nwalk w 0 0 19 1 -1\nappear a 5 2 -1\nturn t 0 0 9 1 -1\ncarcass c -1\n",
                        {20, 20, 20, 20, 10, 10});

  Family bag{{"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1", "Proom"},
             nullptr,
             &bagMotions,
             {},
             "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
             "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n"};
  std::vector<std::string> footJoints = {"root", "kosi", "tama1", "tama2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) footJoints.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  // Each leg's hip by the body, its knee out and up, its foot below.
  std::vector<std::array<float, 3>> footBones = {{0, 0, 0}, {0, 120, 0}, {0, 110, 10}, {0, 110, -10}};
  for (const std::array<float, 2>& side : {std::array<float, 2>{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}) {
    footBones.push_back({30 * side[0], 120, 30 * side[1]});
    footBones.push_back({50 * side[0], 40, 50 * side[1]});
    footBones.push_back({20 * side[0], -90, 20 * side[1]});
  }
  Family foot{footJoints, "ooashi_body", &footMotions, footBones};
  Family crow{{"root", "bodyjnt2", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6", "bodyjnt7", "bodyjnt8", "kutijnt1",
               "kamujnt1", "kamujnt2", "kamujnt3"},
              nullptr,
              &crowMotions};
  Family mar{{"root", "hana3", "mune", "head"}, "mat1", &marMotions};
  Family tamago{{"root", "koshijnt"}, nullptr, &tamagoMotions};
  Motions tankMotions(
      "7\ndead td 3 2 -1\nwalk tw 0 0 19 1 -1\nflick tf 10 2 -1\nattack ta 8 2 -1\nturn tt 0 0 11 1 -1\n"
      "wait ti -1\ncarcass tc -1\n",
      {20, 20, 20, 60, 12, 20, 10});
  // The hovering, carrying and struggling motions loop; the attack dives
  // at key 2 and judges its catch at key 4.
  Motions demonMotions(
      "12\nwait dw 0 0 9 1 -1\nmove dm 0 0 9 1 -1\nattack da 10 2 25 3 40 4 -1\ncatchfly dc 0 0 9 1 -1\n"
      "fallmeck df 3 2 6 3 9 4 -1\nflick dk 5 2 -1\nfall dl 0 0 9 1 12 2 -1\ndamage dd 0 0 9 1 -1\n"
      "takeoff dt 0 0 9 1 -1\nfail dx -1\ndead dy -1\ncarcass dz -1\n",
      {20, 20, 45, 20, 12, 10, 15, 10, 10, 10, 10, 10});
  Motions beetleMotions("3\nwalk rw 0 0 9 1 -1\nidle ri 0 0 9 1 -1\nhit rh 2 2 4 3 6 4 -1\n", {10, 10, 10});
  // The Tank's mouth 30 above its feet; the Demon's mouths either side of
  // its body.
  Family tank{{"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"},
              "mat_dokkuri_main",
              &tankMotions,
              {{0, 0, 0}, {0, 30, 0}, {10, 0, -10}, {-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}};
  Family demon{{"root", "bodyjnt", "rkamujnt", "lkamujnt"},
               nullptr,
               &demonMotions,
               {{0, 0, 0}, {0, 0, 0}, {8, -17, 25}, {-8, -17, 25}}};
  Family beetle{{"root", "body"}, "karada", &beetleMotions, {{0, 0, 0}, {0, 5, 0}}};
  // The Vodizo family's motions: the bite's keys at 10 and 15, the sleep
  // loop 72 to 96; its jaw and mouths 40 ahead, its body 30 up.
  Motions fireMotions(
      "9\nbite yb 10 2 15 3 -1\ndead yd 10 2 -1\nflick yf 8 2 -1\nwalk yw 0 0 19 1 -1\n"
      "sleep ys 72 0 80 3 90 4 96 1 -1\ncarcass yc -1\nsettle yt -1\nturn yr 0 0 11 1 -1\nempty ye 5 2 10 3 -1\n",
      {30, 20, 20, 20, 100, 10, 10, 12, 20});
  Family fire{{"root", "ago", "head", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR", "body"},
              nullptr,
              &fireMotions,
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
               {0, 30, 0}},
              "1 45.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n"};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::OniKurage::kType] = &bag;
  gFamilies[Game::BigFoot::kType] = &foot;
  gFamilies[Game::SnakeCrow::kType] = &crow;
  gFamilies[Game::Mar::kType] = &mar;
  gFamilies[Game::TamagoMushi::kType] = &tamago;
  gFamilies[Game::Ftank::kType] = &tank;
  gFamilies[Game::Demon::kType] = &demon;
  gFamilies[Game::Ruzozemushi::kType] = &beetle;
  gFamilies[Game::Wealthy::kType] = &beetle;
  gFamilies[Game::Fart::kType] = &beetle;
  gFamilies[Game::FireVodizo::kType] = &fire;

  Game::Stickers::createStorage();
  floor_world::SceneWorld world({{0, "number1"}}, new PondFloor());
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* game = new Game::GameSystem(nullptr);
  game->init();
  Game::gameSystem = game;
  game->mMode = Game::kModeStory;
  game->mIsInCave = 1;
  auto* honey = new Game::ItemHoney::Mgr();
  honey->alloc(Game::ItemHoney::Mgr::kItemCount);
  Game::ItemHoney::mgr = honey;
  game->setFlag(Game::GameSystem::kPlayActive);
  world.play->mCaveSaveData.mCurrentCave.setText("f_02");
  QKRExpHeap* sectionHeap = nullptr;
  scene_cave::Section* section = scene_cave::enter(game, "f_02", sectionHeap);
  world.play->setDemoFlag(39);

  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  // The tufflets wait far off until the scene puts them in play; the
  // captain stands under the OniKurage.
  world.placeCreatures(kTuffs, Vector3f(-900.0f, 0.0f, -900.0f), kBagAt + Vector3f(10.0f, 0.0f, 5.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  // The second captain stands under the Demon.
  Game::Navi* second = world.navis->birth(1);
  second->setAlive(true);
  second->setPosition(kSecondCaptainAt, false);
  second->updateCell();
  std::vector<Game::Tuff*> tuffs;
  for (int i = 0; i < kTuffs; ++i) {
    Game::Tuff* t = world.tuffs->getAt(i);
    // The kinds' tufflets wait in a second row.
    const Vector3f at = i < kFlameTuff
                            ? t->getPosition()
                            : Vector3f(-900.0f + 30.0f * static_cast<float>(i - kFlameTuff), 0.0f, -850.0f);
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
    tuffs.push_back(t);
  }
  world.readGenerators(generators().c_str());
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::OniKurage::kType, &make<Game::OniKurage::Mgr, Game::OniKurage::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::BigFoot::kType, &make<Game::BigFoot::Mgr, Game::BigFoot::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::SnakeCrow::kType, &make<Game::SnakeCrow::Mgr, Game::SnakeCrow::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Mar::kType, &make<Game::Mar::Mgr, Game::Mar::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::TamagoMushi::kType, &make<Game::TamagoMushi::Mgr, Game::TamagoMushi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Ftank::kType,
                                    &makeSeen<Game::Ftank::Mgr, Game::Ftank::Obj, Game::Ftank::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Demon::kType,
                                    &makeSeen<Game::Demon::Mgr, Game::Demon::Obj, Game::Demon::kType>);
  Game::GeneralEnemyMgr::setCreator(
      Game::Ruzozemushi::kType, &makeSeen<Game::Ruzozemushi::Mgr, Game::Ruzozemushi::Obj, Game::Ruzozemushi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Wealthy::kType,
                                    &makeSeen<Game::Wealthy::Mgr, Game::Wealthy::Obj, Game::Wealthy::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Fart::kType, &makeSeen<Game::Fart::Mgr, Game::Fart::Obj, Game::Fart::kType>);
  Game::GeneralEnemyMgr::setCreator(
      Game::FireVodizo::kType, &makeSeen<Game::FireVodizo::Mgr, Game::FireVodizo::Obj, Game::FireVodizo::kType>);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);

  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::BigFoot::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 150.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mPrivateDistance.mValue = 150.0f;  // fp11
    g.mShakeHitA.mValue = 5;             // ip01: the sixth hit shakes off
    g.mShakeStuck1.mValue = 10;          // ip02: with fewer than ten stuck
    g.mShakeOffRate.mValue = 1.0f;       // fp16: every one
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::SnakeCrow::kType)) {
    auto& p = static_cast<Game::SnakeCrow::Parms*>(m->mParms)->mProperParms;
    p.mStayTime.mValue = 1.0f;       // fp12
    p.mWaitTime.mValue = 2.0f;       // fp11
    p.mForest2Life.mValue = 150.0f;  // fp31: this floor's life
    // fp09: the tufflets set off to its side stay inside wherever it
    // comes up.
    m->mParms->mGeneral.mTerritory.mValue = 300.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Mar::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mAttackHitRange.mValue = 250.0f;  // fp22: the blow reaches the floor
    g.mAttackHitAngle.mValue = 25.0f;   // fp23
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Ftank::kType)) {
    // A flame of 300 that the wall stops near 190, 25 either side; the
    // Tank sees 250 ahead and stays alert.
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = 250.0f;
    g.mAlertTime.mValue = 1.0e9f;
    g.mAttackRange.mValue = 300.0f;
    g.mAttackHitRange.mValue = 25.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Demon::kType)) {
    // It sees 300 within 60 degrees over a territory of 600; tufflets on
    // it always bring it down, and their strikes kill it.
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = 300.0f;
    g.mSightAngle.mValue = 60.0f;
    g.mTerritory.mValue = 600.0f;
    g.mHomeRange.mValue = 300.0f;  // it carries a captain up to 300 from home
    g.mLife.mValue = 40.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    auto& p = static_cast<Game::Sarai::Parms*>(m->mParms)->mProperParms;
    p.mFlickChance1.mValue = 0.0f;  // fp21
    p.mFlickChance5.mValue = 0.0f;  // fp22
  }
  for (int type : {Game::Ruzozemushi::kType, Game::Wealthy::kType, Game::Fart::kType}) {
    if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(type)) {
      // They come out for a tufflet within 100; the Fart gasses 30 about.
      Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
      g.mSightDistance.mValue = 100.0f;
      g.mAttackRange.mValue = 75.0f;     // fp20
      g.mAttackHitRange.mValue = 30.0f;  // fp22
    }
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::FireVodizo::kType)) {
    // Once woken it sees its tufflet 200 off across the water, and walks
    // home within 300.
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSearchDistance.mValue = 300.0f;
    g.mSightDistance.mValue = 300.0f;
    g.mTerritory.mValue = 300.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
  }
  generators->generate();

  Game::EnemyBase* theBag = enemyAt(enemies, Game::OniKurage::kType, 0);
  Game::EnemyBase* theFoot = enemyAt(enemies, Game::BigFoot::kType, 0);
  Game::EnemyBase* theCrow = enemyAt(enemies, Game::SnakeCrow::kType, 0);
  Game::EnemyBase* theMar = enemyAt(enemies, Game::Mar::kType, 0);
  auto* theTank = static_cast<Game::Ftank::Obj*>(enemyAt(enemies, Game::Ftank::kType, 0));
  auto* theDemon = static_cast<Game::Demon::Obj*>(enemyAt(enemies, Game::Demon::kType, 0));
  Game::Ruzoze::Obj* beetles[3] = {
      static_cast<Game::Ruzoze::Obj*>(enemyAt(enemies, Game::Ruzozemushi::kType, 0)),
      static_cast<Game::Ruzoze::Obj*>(enemyAt(enemies, Game::Wealthy::kType, 0)),
      static_cast<Game::Ruzoze::Obj*>(enemyAt(enemies, Game::Fart::kType, 0))};
  auto* theFart = static_cast<Game::Fart::Obj*>(beetles[2]);
  auto* theFire = static_cast<Game::FireVodizo::Obj*>(enemyAt(enemies, Game::FireVodizo::kType, 0));

  Watched watched[] = {{"bag", ""},   {"foot", ""},     {"crow", ""},   {"mar", ""},       {"held", ""},
                       {"tamago", ""}, {"swallowed", ""}, {"blown", ""}, {"footwalk", ""},
                       {"ftank", ""}, {"flame", ""},     {"burnt", ""},  {"demon", ""},     {"carried", ""},
                       {"ruzozemushi", ""}, {"wealthy", ""}, {"fart", ""}, {"honey", ""},  {"gassed", ""},
                       {"firevodizo", ""}, {"fire", ""}};
  auto show = [&](int i, int tick, const std::string& now) {
    if (now == watched[i].last) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s %04d %s", watched[i].name, tick, now.c_str());
    result.trace.push_back(line);
    watched[i].last = now;
  };
  auto enemyNow = [](Game::EnemyBase* e) {
    if (!inUse(e)) return std::string("gone");
    return std::string(stateName(e)) + (e->isCarried() ? " carcass" : "");
  };
  auto place = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &world.map->mTriangle;
    t->updateCell();
  };
  int strikes = 0;
  Game::CollPart loose;
  auto strike = [&](Game::EnemyBase* e, Game::Creature* by, float damage, Game::CollPart* part) {
    Game::InteractAttack hit(by, damage, part);
    if (e->stimulate(hit)) ++strikes;
  };
  int presses = 0;
  auto press = [&](Game::EnemyBase* e, Game::Tuff* by) {
    Game::InteractPress hit(by, 1.0f, &loose);
    if (e->stimulate(hit)) ++presses;
  };
  auto burning = [](Game::Tuff* t) { return t->getStateID() == Game::TUFF_Panic; };
  auto heldByDemon = [&](Game::Creature* c) {
    if (!inUse(theDemon)) return false;
    for (int i = 0; i < theDemon->mMouthSlots.mMax; ++i) {
      Game::MouthCollPart* slot = theDemon->mMouthSlots.getSlot(i);
      if (slot != nullptr && slot->mStuckCreature == c) return true;
    }
    return false;
  };
  bool gasPlaced = false;
  bool demonClung = false;
  auto* bagObj = static_cast<Game::OniKurage::Obj*>(theBag);
  auto* footObj = static_cast<Game::BigFoot::Obj*>(theFoot);

  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The script: three tufflets walk up to the BigFoot and later cling to
    // it and strike it; two stand before the SnakeCrow; three stand before
    // the Mar.
    if (tick == 200) {
      for (int i = 0; i < 3; ++i) place(tuffs[i], kFootAt + Vector3f(30.0f * i, 0.0f, -120.0f));
    }
    if (tick == 300) {
      for (int i = 3; i < 6; ++i) place(tuffs[i], kMarAt + Vector3f(30.0f * (i - 4), 0.0f, 160.0f));
    }
    if (tick == 400) {
      for (int i = 6; i < 8; ++i) place(tuffs[i], kCrowAt + Vector3f(30.0f * (i - 6) - 15.0f, 0.0f, 100.0f));
    }
    if (tick == 450 && inUse(theCrow)) {
      // Off to its side: it turns to them.
      place(tuffs[6], theCrow->getPosition() + Vector3f(100.0f, 0.0f, 0.0f));
      place(tuffs[7], theCrow->getPosition() + Vector3f(95.0f, 0.0f, 10.0f));
    }
    if (tick == 700 && inUse(theFoot)) {
      for (int i = 8; i < 12; ++i) {
        place(tuffs[i], theFoot->getPosition());
        tuffs[i]->startStick(theFoot, nullptr);
      }
    }
    if (tick >= 760 && tick % 20 == 0 && inUse(theFoot) && theFoot->isAlive()) {
      if (!tuffs[12]->isStickTo() && tick % 200 == 0) {
        place(tuffs[12], theFoot->getPosition());
        tuffs[12]->startStick(theFoot, nullptr);
      }
      for (int i = 8; i < 13; ++i) {
        if (tuffs[i]->isStickTo()) strike(theFoot, tuffs[i], 2.0f, &loose);
      }
    }
    // The kinds' script: two tufflets before the fire Tank, one in front
    // of the wall and one behind it; one beside each Ruzoze kind, which
    // then land on them now and again; two thrown onto the Demon as it
    // carries the captain off, striking it.
    if (tick == 100) {
      place(tuffs[kFlameTuff], kTankAt + Vector3f(100.0f, 0.0f, 0.0f));
      place(tuffs[kWallTuff], Vector3f(kWallX + 50.0f, 0.0f, kTankAt.z + 20.0f));
    }
    if (tick == 150) {
      for (int k = 0; k < 3; ++k) place(tuffs[kBeetleTuff + k], kBeetleAt[k] + Vector3f(60.0f, 0.0f, 0.0f));
    }
    if (tick >= 300 && tick % 40 == 0) {
      const int k = tick / 40 % 3;
      if (inUse(beetles[k])) press(beetles[k], tuffs[kBeetleTuff + k]);
    }
    if (!demonClung && tick >= 900 && inUse(theDemon) &&
        theDemon->getCurrStateID() == Game::Sarai::StateID::kCatchFly) {
      demonClung = true;
      for (int i = kDemonTuff; i < kDemonTuff + 2; ++i) {
        place(tuffs[i], theDemon->getPosition());
        tuffs[i]->startStick(theDemon, nullptr);
      }
    }
    if (demonClung && tick % 20 == 0 && inUse(theDemon) && theDemon->isAlive()) {
      for (int i = kDemonTuff; i < kDemonTuff + 2; ++i) {
        if (tuffs[i]->isStickTo()) strike(theDemon, tuffs[i], 5.0f, &loose);
      }
    }
    // A blue tufflet stands in the pond before the FireVodizo; a strike
    // wakes it.
    if (tick == 480) {
      tuffs[kPondTuff]->mColourKind = Game::Tuff::kBlue;
      place(tuffs[kPondTuff], kPondTuffAt);
    }
    if (tick == 500 && inUse(theFire)) strike(theFire, tuffs[kPondTuff], 1.0f, &loose);
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // The captain's own flight stands in: once blown away he is free.
    if (captain->isStickTo() && inUse(theBag)) {
      for (int i = 0; i < Game::OniKurage::Obj::kSlots; ++i) {
        Game::MouthCollPart* slot = bagObj->mMouthSlots.getSlot(i);
        if (slot != nullptr && slot->mStuckCreature == captain && slot->mOffset.y <= -50.0f) {
          captain->endStick();
          captain->setPosition(theBag->getPosition() + Vector3f(60.0f, 0.0f, 0.0f), false);
          captain->updateCell();
        }
      }
    }

    // A tufflet walks into the Fart's first gas.
    if (!gasPlaced && inUse(theFart) && theFart->mGasTimer < Game::Fart::kGasTime) {
      gasPlaced = true;
      place(tuffs[kGasTuff], theFart->mGasOrigin);
    }
    // The second captain's own fall stands in: once no mouth holds him he
    // is free.
    if (second->isStickTo() && !heldByDemon(second)) second->endStick();

    show(0, tick, enemyNow(theBag));
    show(1, tick, enemyNow(theFoot));
    show(2, tick, enemyNow(theCrow));
    show(3, tick, enemyNow(theMar));
    show(4, tick, inUse(theBag) && bagObj->hasNavi() ? "captain" : "-");
    const int tamagos = countInUse(enemies, Game::TamagoMushi::kType);
    show(5, tick, std::to_string(tamagos));
    int swallowed = 0;
    for (int i = 6; i < 8; ++i)
      swallowed += tuffs[i]->getStateID() == Game::TUFF_Swallowed || !tuffs[i]->isAlive() ? 1 : 0;
    show(6, tick, std::to_string(swallowed));
    int blown = 0;
    for (int i = 3; i < 6; ++i) blown += tuffs[i]->getStateID() == Game::TUFF_Blow ? 1 : 0;
    show(7, tick, std::to_string(blown));
    show(8, tick, inUse(theFoot) && footObj->mIsAfterFlick ? "ahead" : "-");
    show(9, tick, enemyNow(theTank));
    std::string flame = "-";
    if (inUse(theTank) && theTank->mIsBreathing) {
      char cut[32];
      std::snprintf(cut, sizeof cut, "cut %.0f", static_cast<double>(theTank->mFire.mABC.mCallBack.mLimit));
      flame = theTank->mBreathLimit < 1.0f ? cut : "open";
    }
    show(10, tick, flame);
    std::string burnt = burning(tuffs[kFlameTuff]) ? "front" : "";
    if (burning(tuffs[kWallTuff])) burnt += burnt.empty() ? "behind" : " behind";
    show(11, tick, burnt.empty() ? "-" : burnt);
    show(12, tick, enemyNow(theDemon));
    show(13, tick, heldByDemon(second) ? "captain" : "-");
    for (int k = 0; k < 3; ++k) {
      std::string now = enemyNow(beetles[k]);
      if (inUse(beetles[k]) && beetles[k]->mHitCount > 0) now += " hit " + std::to_string(beetles[k]->mHitCount);
      show(14 + k, tick, now);
    }
    int drops = 0;
    honey->forEachObject([&](Game::ItemHoney::Item*) { ++drops; });
    show(17, tick, std::to_string(drops));
    show(18, tick, burning(tuffs[kGasTuff]) ? "1" : "0");
    show(19, tick, enemyNow(theFire));
    if (inUse(theFire)) {
      show(20, tick, std::string(theFire->mBurning ? "lit" : "out") + (theFire->mWaterBox != nullptr ? " wet" : ""));
    }

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
      h.mix(static_cast<std::int32_t>(e->mStuckCount));
    });
    if (inUse(theBag)) {
      for (int i = 0; i < Game::OniKurage::Obj::kSlots; ++i) {
        h.mix(static_cast<std::int32_t>(bagObj->mHeldNavi[i] != nullptr ? 1 : 0));
        if (Game::MouthCollPart* slot = bagObj->mMouthSlots.getSlot(i)) h.mix(slot->mOffset);
      }
    }
    if (inUse(theFoot)) {
      if (Game::LegSystem* legs = footObj->mLegSystem) {
        for (int leg = 0; leg < Game::LegSystem::kLegs; ++leg) h.mix(legs->getFootPosition(leg));
      }
    }
    h.mix(captain->getPosition());
    h.mix(second->getPosition());
    if (inUse(theTank)) {
      h.mix(theTank->mBreathRatio);
      h.mix(theTank->mBreathLimit);
    }
    if (inUse(theDemon)) h.mix(static_cast<std::int32_t>(theDemon->getHeldNum()));
    for (Game::Ruzoze::Obj* b : beetles) {
      if (inUse(b)) h.mix(static_cast<std::int32_t>(b->mHitCount));
    }
    if (inUse(theFart)) h.mix(theFart->mGasTimer);
    if (inUse(theFire)) {
      h.mix(static_cast<std::int32_t>(theFire->mBurning ? 1 : 0));
      h.mix(theFire->mFireAnimSpeed);
    }
    h.mix(static_cast<std::int32_t>(drops));
    h.mix(static_cast<std::int32_t>(presses));
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(tamagos));
    h.mix(static_cast<std::int32_t>(strikes));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("strikes " + std::to_string(strikes));
  result.trace.push_back("presses " + std::to_string(presses));

  // Nothing stays stuck to an enemy the heap lets go of.
  for (Game::Tuff* t : tuffs) {
    if (t->isStickTo()) t->endStick();
  }
  if (captain->isStickTo()) captain->endStick();
  if (second->isStickTo()) second->endStick();
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  delete honey;
  Game::ItemHoney::mgr = nullptr;
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  scene_cave::leave(game, section, sectionHeap);
  delete game;
  Game::gameSystem = nullptr;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  for (Family*& f : gFamilies) f = nullptr;
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace forest_cave_scene
