// The field hazards' scene (see HazardScene.h).
#include "plugProjectEskelinU/determinism/HazardScene.h"
#include "plugProjectEskelinU/RuzozeProbe.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneFamilyMgr.h"
#include "plugProjectGorvathU/determinism/SceneEnemies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/Egg.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PlantsMgr.h"
#include "Game/Rock.h"
#include "Game/SeaMgr.h"
#include "Game/ShijimiChou.h"
#include "Game/TamagoMushi.h"
#include "Game/Tank.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/Wtank.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/rng.h"
#include "support/scene_run.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace hazard_scene {

namespace {

using floor_world::countInUse;
using floor_world::enemyAt;
using floor_world::forEachEnemy;
using floor_world::inUse;

constexpr float kFrame = 1.0f / 60.0f;
// The captain's walk a tick.
constexpr float kStep = 2.0f;

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

using floor_world::Hash;
using floor_world::Motions;

// The floor with a wall across x = kWallX (from z = -kWallHalf to
// kWallHalf) that stops what moves east into it, and a water box.
struct HazardMap : public floor_world::FloorMap {
  static constexpr float kWallX = -100.0f;
  static constexpr float kWallHalf = 150.0f;
  void traceMove(MoveInfo& info, float dt) override {
    const float before = info.mMoveSphere->mPosition.x;
    FloorMap::traceMove(info, dt);
    Sys::Sphere& s = *info.mMoveSphere;
    if (before + s.mRadius <= kWallX && s.mPosition.x + s.mRadius > kWallX && s.mPosition.z > -kWallHalf &&
        s.mPosition.z < kWallHalf) {
      s.mPosition.x = kWallX - s.mRadius;
      if (info.mVelocity->x > 0.0f) info.mVelocity->x = 0.0f;
      info.mWallTriangle = &mWall;
      info.mWallNormal = Vector3f(-1.0f, 0.0f, 0.0f);
    }
  }
  Sys::Triangle mWall;
};

// The hazards' places: the Wtank west of the wall facing north, the
// captain east of it; the plants and the egg north-east of him, the
// bombs south-east, the beetle and the rock south, on his way round the
// wall's south end.
const Vector3f kTankAt(-200.0f, 0.0f, 0.0f);
const Vector3f kButterflyPlantAt(60.0f, 0.0f, 60.0f);
const Vector3f kCloverAt(120.0f, 0.0f, 60.0f);
const Vector3f kEggAt(180.0f, 0.0f, 60.0f);
const Vector3f kBombAt(180.0f, 0.0f, -100.0f);
const Vector3f kBeetleAt(60.0f, 0.0f, -220.0f);
const Vector3f kRockAt(-40.0f, 0.0f, -230.0f);

// The records: the Wtank; the dandelion whose pellet info (colour 0, size
// 1) carries butterflies, a clover and a margaret without; two bombs 25
// apart; an egg; a falling rock; the beetle (made by the probe kind).
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 9\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-200.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 25 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "60.0 0.0 60.0 0.0 0.0 0.0 {teki} {0005} 46 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "120.0 0.0 60.0 0.0 0.0 0.0 {teki} {0005} 47 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "60.0 0.0 160.0 0.0 0.0 0.0 {teki} {0005} 87 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "180.0 0.0 -100.0 0.0 0.0 0.0 {teki} {0005} 36 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "205.0 0.0 -100.0 0.0 0.0 0.0 {teki} {0005} 36 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "180.0 0.0 60.0 0.0 0.0 0.0 {teki} {0005} 37 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-40.0 0.0 -230.0 0.0 0.0 0.0 {teki} {0005} 19 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "60.0 0.0 -220.0 0.0 0.0 0.0 {teki} {0005} 9 0 1 0.0 1 0.0 0.0 0 3 1 1 1 0.0 {????} {_eof}\r\n";

// A family's model (its joints, at most one material, and where the
// joints stand) and its motions, from memory.
using Family = floor_world::SceneFamily;

// The families by type; a scene's manager reads its family from here.
Family* gFamilies[100] = {};
void* gTankTexture = nullptr;

template <class Base>
class SceneMgr : public floor_world::SceneFamilyMgr<Base> {
 public:
  SceneMgr(int objects, std::uint8_t modelType, int type)
      : floor_world::SceneFamilyMgr<Base>(objects, modelType, gFamilies[type]) {}
  // No disc: the Tank's body comes from memory, the others load none.
  void loadTexData() override {
    if constexpr (requires { this->mChangeTexture; }) this->mChangeTexture = gTankTexture;
  }
};

template <class Base, int Type>
Game::EnemyMgrBase* make(int objects, std::uint8_t modelType) {
  return new SceneMgr<Base>(objects, modelType, Type);
}

// Without viewports nothing is seen: the Tank, which asks to be culled
// again as its attack ends, is kept as one in view (the others are
// uncovered before each tick).
class InViewWtank : public Game::Wtank::Obj {
 public:
  void doUpdate() override {
    Game::Wtank::Obj::doUpdate();
    mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
};

class SceneWtankMgr : public SceneMgr<Game::Wtank::Mgr> {
 public:
  using SceneMgr<Game::Wtank::Mgr>::SceneMgr;
  void doAlloc(int count) override { mSceneObjs = new InViewWtank[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mSceneObjs[index]; }
  InViewWtank* mSceneObjs = nullptr;
};

Game::EnemyMgrBase* makeWtank(int objects, std::uint8_t modelType) {
  return new SceneWtankMgr(objects, modelType, Game::Wtank::kType);
}

using floor_world::stateName;
using floor_world::textureImage;

// The horizontal distance.
using floor_world::flat;

// What the scene watches: a name and what it shows now.
struct Watched {
  const char* name;
  std::string last;
};

}  // namespace

Result run(int ticks) {
  Result result;
  gPanics = 0;
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  qstl::rng::srand(8484);
  System* savedSys = sys;
  sys = nullptr;

  Motions tankMotions(
      "7\ndead d -1\nwalk w 0 0 19 1 -1\nflick f 10 2 -1\nattack a 8 2 -1\nturn t 0 0 11 1 -1\nwait i -1\n"
      "carcass c -1\n",
      {20, 20, 20, 60, 12, 20, 10});
  Motions plantMotions("1\nsway s -1\n", {30});
  Motions chouMotions("3\ncarcass c -1\ndead d -1\nfly f 0 0 19 1 -1\n", {10, 20, 20});
  Motions bombMotions("2\nfuse f 5 2 -1\ncount c -1\n", {20, 10});
  Motions eggMotions("1\nwobble w -1\n", {10});
  Motions tamagoMotions("6\ndead d -1\nhide h -1\nwalk w 0 0 19 1 -1\nappear a 5 2 -1\nturn t 0 0 9 1 -1\ncarcass c -1\n",
                        {20, 20, 20, 20, 10, 10});
  Motions rockMotions("2\nbreak b -1\nroll r 0 0 19 1 -1\n", {10, 20});
  Motions beetleMotions("3\nwalk w 0 0 9 1 -1\nidle i 0 0 9 1 -1\nhit h 2 2 4 3 6 4 -1\n", {10, 10, 12});
  // The Tank's mouth joint 30 above its feet.
  Family tank{{"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"},
              "mat_dokkuri_main",
              &tankMotions,
              {{0, 0, 0}, {0, 30, 0}, {10, 0, -10}, {-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}};
  Family plant{{"root", "stem"}, nullptr, &plantMotions};
  Family chou{{"root", "body"}, "mat_shijimi_hane_v", &chouMotions};
  Family bomb{{"root", "core1"}, nullptr, &bombMotions};
  Family egg{{"root"}, nullptr, &eggMotions};
  Family tamago{{"root", "koshijnt"}, nullptr, &tamagoMotions};
  Family rock{{"root"}, nullptr, &rockMotions};
  Family beetle{{"root", "body"}, "karada", &beetleMotions};
  for (Family*& f : gFamilies) f = nullptr;
  gFamilies[Game::Wtank::kType] = &tank;
  gFamilies[Game::Tanpopo::kType] = gFamilies[Game::Clover::kType] = gFamilies[Game::Margaret::kType] = &plant;
  gFamilies[Game::ShijimiChou::kType] = &chou;
  gFamilies[Game::Bomb::kType] = &bomb;
  gFamilies[Game::Egg::kType] = &egg;
  gFamilies[Game::TamagoMushi::kType] = &tamago;
  gFamilies[Game::Rock::kType] = &rock;
  gFamilies[Game::Ruzoze::kType] = &beetle;

  Game::Stickers::createStorage();
  auto* map = new HazardMap();
  floor_world::SceneWorld world({{0, "number1"}}, map);
  auto* pond = new Game::AABBWaterBox();
  pond->create(Vector3f(200.0f, -50.0f, 200.0f), Vector3f(400.0f, 5.0f, 400.0f));
  map->mSeaMgr->addWaterBox(pond);
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  auto* honey = new Game::ItemHoney::Mgr();
  honey->alloc(Game::ItemHoney::Mgr::kItemCount);
  Game::ItemHoney::mgr = honey;
  // Two tuffs far off, thrown later: one onto the beetle, one under the
  // rock.
  // The tuffs' motions (none moves them: the scene does).
  std::string tuffList = "80\n";
  for (int i = 0; i < 80; ++i) tuffList += "m" + std::to_string(i) + " m -1\n";
  Motions tuffMotions(tuffList.c_str(), {});
  SysShape::AnimMgr* savedTuffMotions = Game::FakeTuff::sAnimMgr;
  Game::FakeTuff::sAnimMgr = &tuffMotions.mgr;
  world.placeCreatures(2, Vector3f(600.0f, 0.0f, -600.0f), Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  Game::Tuff* tuffs[2] = {world.tuffs->getAt(0), world.tuffs->getAt(1)};
  for (Game::Tuff* t : tuffs) {
    const Vector3f at = t->getPosition();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
  }
  gTankTexture = textureImage();
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::Wtank::kType, &makeWtank);
  Game::GeneralEnemyMgr::setCreator(Game::Tanpopo::kType, &make<Game::Tanpopo::Mgr, Game::Tanpopo::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Clover::kType, &make<Game::Clover::Mgr, Game::Clover::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Margaret::kType, &make<Game::Margaret::Mgr, Game::Margaret::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::ShijimiChou::kType,
                                    &make<Game::ShijimiChou::Mgr, Game::ShijimiChou::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Bomb::kType, &make<Game::Bomb::Mgr, Game::Bomb::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Egg::kType, &make<Game::Egg::Mgr, Game::Egg::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::TamagoMushi::kType,
                                    &make<Game::TamagoMushi::Mgr, Game::TamagoMushi::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Rock::kType, &make<Game::Rock::Mgr, Game::Rock::kType>);
  Game::GeneralEnemyMgr::setCreator(Game::Ruzoze::kType, &make<RuzozeProbe::Mgr, Game::Ruzoze::kType>);
  RuzozeProbe::config() = RuzozeProbe::Config();
  RuzozeProbe::log().clear();
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);

  // The families' parameters, before the births read them.
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Wtank::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 72.0f;  // twelve punches
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mSightDistance.mValue = 400.0f;  // fp12
    g.mSightAngle.mValue = 60.0f;      // fp13
    g.mAlertTime.mValue = 3.0f;        // fp29
    g.mAttackRange.mValue = 250.0f;    // fp20
    g.mAttackHitRange.mValue = 25.0f;  // fp22
    g.mAttackDamage.mValue = 5.0f;     // fp24
    g.mTurnRate.mValue = 0.2f;         // fp08
    g.mMaxTurnAngle.mValue = 10.0f;    // fp28
    g.mShakeHitA.mValue = 3;           // ip01: the fourth punch shakes off
    g.mShakeStuck1.mValue = 1;         // ip02
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Egg::kType)) {
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 10.0f;  // two punches
    g.mLifeRecoverRate.mValue = 0.0f;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Bomb::kType)) {
    // A fuse of 1 s, a blast of 60 round and 30 up and down, a chain timer
    // of 30 ticks, lit at the second punch.
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mLife.mValue = 1.0f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mAttackHitRange.mValue = 60.0f;
    g.mAttackDamage.mValue = 5.0f;
    auto& b = static_cast<Game::Bomb::Parms*>(m->mParms)->mProperParms;
    b.mBlastHeight.mValue = 30.0f;
    b.mChainTicks.mValue = 30;
    b.mArmHits.mValue = 2;
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Rock::kType)) {
    // It wakes for a creature within 40, appears 80 above its spot, grows
    // in a third of a second and falls at 240 a second.
    Game::EnemyParmsBase::Parms& g = m->mParms->mGeneral;
    g.mSightDistance.mValue = 40.0f;    // fp12
    g.mSearchDistance.mValue = 240.0f;  // fp14
    g.mSearchHeight.mValue = 80.0f;     // fp26
    g.mSearchAngle.mValue = 3.0f;       // fp15
    g.mAttackDamage.mValue = 10.0f;     // fp24
  }
  if (Game::EnemyMgrBase* m = enemies->getEnemyMgr(Game::Ruzoze::kType)) {
    m->mParms->mGeneral.mSightDistance.mValue = 90.0f;  // fp12
  }
  generators->generate();

  Game::EnemyBase* wtank = enemyAt(enemies, Game::Wtank::kType);
  auto* jetTank = static_cast<Game::Tank::Obj*>(wtank);
  Game::EnemyBase* plants[3] = {enemyAt(enemies, Game::Tanpopo::kType), enemyAt(enemies, Game::Clover::kType),
                                enemyAt(enemies, Game::Margaret::kType)};
  Game::EnemyBase* bombs[2] = {enemyAt(enemies, Game::Bomb::kType, 0), enemyAt(enemies, Game::Bomb::kType, 1)};
  Game::EnemyBase* theEgg = enemyAt(enemies, Game::Egg::kType);
  Game::EnemyBase* theRock = enemyAt(enemies, Game::Rock::kType);
  Game::EnemyBase* theBeetle = enemyAt(enemies, Game::Ruzoze::kType);
  
  Watched watched[] = {{"wtank", ""}, {"tanpopo", ""}, {"clover", ""}, {"margaret", ""}, {"bomb0", ""},
                       {"bomb1", ""}, {"egg", ""},     {"rock", ""},   {"beetle", ""},   {"tuff0", ""},
                       {"tuff1", ""}, {"butterflies", ""}, {"nectar", ""}, {"pellets", ""}};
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

  bool walled = false;
  int punches = 0;
  int stage = 0;
  int stageTicks = 0;
  int stagePunches = 0;
  auto next = [&]() {
    ++stage;
    stageTicks = 0;
    stagePunches = 0;
  };
  // One step toward the point; true once within `near` of it.
  auto walkTo = [&](const Vector3f& goal, float near) {
    const Vector3f at = captain->getPosition();
    const float d = flat(goal, at);
    if (d <= near) {
      captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      return true;
    }
    const bool arrives = d - near <= kStep;
    const float step = (arrives ? d - near : kStep) / d;
    const Vector3f move((goal.x - at.x) * step, 0.0f, (goal.z - at.z) * step);
    captain->setPosition(at + move, false);
    captain->mVelocity = move * 60.0f;
    captain->updateCell();
    return arrives;
  };
  // A punch every 20 ticks.
  auto punch = [&](Game::EnemyBase* e) {
    if (stageTicks % 20 != 0) return;
    Game::InteractAttack blow(captain, 6.0f, nullptr);
    if (e->stimulate(blow)) ++punches;
    ++stagePunches;
  };
  // A tuff thrown onto the point lands there.
  auto land = [&](Game::Tuff* t, const Vector3f& at) {
    t->setPosition(at, false);
    t->mBounceTriangle = &map->mTriangle;
    t->updateCell();
  };

  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    // No viewport: every hazard is in view, updated every tick.
    forEachEnemy(enemies, [](Game::EnemyBase* e) {
      e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
      e->mLayoutLod = static_cast<std::uint8_t>(e->mLayoutLod | 0x04);
    });
    // The captain: he watches the Tank breathe at the wall, walks through
    // the dandelion and the clover, punches the egg open, lights a bomb,
    // throws a tuff onto the beetle and one under the rock, goes round the
    // wall's south end and punches the Tank to death.
    ++stageTicks;
    switch (stage) {
      case 0:
        if (tick >= 120) next();
        break;
      case 1:
        if (walkTo(Vector3f(40.0f, 0.0f, 60.0f), 0.0f)) next();
        break;
      case 2:
        if (walkTo(kEggAt, 20.0f)) next();
        break;
      case 3:
        if (inUse(theEgg) && stageTicks < 600) {
          punch(theEgg);
        } else {
          next();
        }
        break;
      case 4:
        if (walkTo(kBombAt, 20.0f)) next();
        break;
      case 5:
        if (stagePunches < 2) {
          punch(bombs[0]);
        } else {
          next();
        }
        break;
      case 6:
        if (walkTo(Vector3f(100.0f, 0.0f, -20.0f), 0.0f)) next();
        break;
      case 7:
        if ((!inUse(bombs[0]) && !inUse(bombs[1])) || stageTicks > 600) next();
        break;
      case 8:
        if (walkTo(kBeetleAt, 70.0f)) next();
        break;
      case 9: {
        const int s = inUse(theBeetle) ? theBeetle->getCurrStateID() : -1;
        if (s == Game::Ruzoze::StateID::kMove || s == Game::Ruzoze::StateID::kWait) {
          land(tuffs[0], theBeetle->getPosition());
          Game::InteractPress press(tuffs[0], 10.0f, nullptr);
          theBeetle->stimulate(press);
          next();
        } else if (stageTicks > 600) {
          next();
        }
        break;
      }
      case 10:
        if (stageTicks > 120) next();
        break;
      case 11:
        if (walkTo(Vector3f(40.0f, 0.0f, -280.0f), 0.0f)) {
          land(tuffs[1], kRockAt);
          next();
        }
        break;
      case 12:
        if (!inUse(theRock) || stageTicks > 600) next();
        break;
      case 13:
        if (walkTo(Vector3f(-130.0f, 0.0f, -180.0f), 0.0f)) next();
        break;
      case 14:
        if (!inUse(wtank) || !wtank->isAlive()) {
          next();
        } else if (walkTo(wtank->getPosition(), 40.0f)) {
          punch(wtank);
        }
        break;
      default:
        captain->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    // What the collision pass would report: the captain walking through a
    // plant, the falling rock meeting the tuff under it.
    for (Game::EnemyBase* p : plants) {
      if (p != nullptr) p->mLayoutLod = static_cast<std::uint8_t>(p->mLayoutLod | 0x04);
      if (inUse(p) && flat(p->getPosition(), captain->getPosition()) < 15.0f) {
        Game::CollEvent event;
        event.mCollidingCreature = captain;
        p->collisionCallback(event);
      }
    }
    if (inUse(theRock) && theRock->getCurrStateID() == Game::Rock::StateID::kFall && tuffs[1]->isAlive() &&
        flat(theRock->getPosition(), tuffs[1]->getPosition()) < 25.0f &&
        theRock->getPosition().y - tuffs[1]->getPosition().y < 25.0f) {
      Game::CollEvent event;
      event.mCollidingCreature = tuffs[1];
      theRock->collisionCallback(event);
    }

    if (jetTank != nullptr && !walled && jetTank->mBreathLimit < 1.0f) {
      walled = true;
      char line[96];
      std::snprintf(line, sizeof line, "wtank %04d jet stops at %.1f", tick, 250.0f * jetTank->mBreathLimit);
      result.trace.push_back(line);
    }
    show(0, tick, enemyNow(wtank));
    for (int i = 0; i < 3; ++i) {
      const auto* p = static_cast<Game::Plants::Obj*>(plants[i]);
      show(1 + i, tick, !inUse(plants[i]) ? "gone" : p->mIsSwaying ? "sway" : "still");
    }
    show(4, tick, enemyNow(bombs[0]));
    show(5, tick, enemyNow(bombs[1]));
    show(6, tick, enemyNow(theEgg));
    show(7, tick, enemyNow(theRock));
    show(8, tick, enemyNow(theBeetle));
    for (int i = 0; i < 2; ++i) show(9 + i, tick, tuffs[i]->mCurrentState != nullptr ? tuffs[i]->mCurrentState->mName : "-");
    show(11, tick, std::to_string(countInUse(enemies, Game::ShijimiChou::kType)));
    int nectar = 0;
    honey->forEachObject([&](Game::ItemHoney::Item*) { ++nectar; });
    show(12, tick, std::to_string(nectar));
    int pellets = 0;
    Game::pelletMgr->forEach([&](Game::Pellet& p) { pellets += p.mListKind == 0 ? 1 : 0; });
    show(13, tick, std::to_string(pellets));

    forEachEnemy(enemies, [&](Game::EnemyBase* e) {
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
    });
    h.mix(captain->getPosition());
    for (Game::Tuff* t : tuffs) {
      h.mix(t->getPosition());
      h.mix(static_cast<std::int32_t>(t->getStateID()));
    }
    h.mix(static_cast<std::int32_t>(nectar));
    h.mix(static_cast<std::int32_t>(pellets));
    h.mix(static_cast<std::int32_t>(punches));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("punches " + std::to_string(punches));
  std::string calls = "beetle calls";
  for (const std::string& c : RuzozeProbe::log()) calls += " " + c;
  result.trace.push_back(calls);

  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::ItemHoney::mgr = nullptr;
  delete honey;
  // The world's creatures leave their cells as they go: the cells after them.
  world.end();
  Game::cellMgr = nullptr;
  delete cells;
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  for (Family*& f : gFamilies) f = nullptr;
  gTankTexture = nullptr;
  RuzozeProbe::log().clear();
  Game::FakeTuff::sAnimMgr = savedTuffMotions;
  sys = savedSys;
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace hazard_scene
