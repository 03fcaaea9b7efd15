// The field hazards' scene (see HazardScene.h).
#include "plugProjectEskelinU/determinism/HazardScene.h"
#include "plugProjectGorvathU/determinism/FloorWorld.h"
#include "plugProjectGorvathU/determinism/SceneFamilies.h"
#include "plugProjectGorvathU/determinism/SceneWorld.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/CellPyramid.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/SeaMgr.h"
#include "Game/Tank.h"
#include "Game/Wtank.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/rng.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/scene_run.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace hazard_scene {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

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

// The Wtank west of the wall facing north, the captain east of it.
const char* kGenerators =
    "{v0.1} 0 0 0 180.0 1\r\n"
    "{v0.3} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
    "-200.0 0.0 0.0 0.0 0.0 0.0 {teki} {0005} 25 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {????} {_eof}\r\n";

Motions* gTankMotions = nullptr;
void* gTankTexture = nullptr;

// The Tank's model: its mouth joint 30 above its feet.
QKRArchive* tankModel() {
  test_support::Q3DModelWriter model;
  model.joint_names = {"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"};
  model.joints = static_cast<std::uint16_t>(model.joint_names.size());
  model.joint_translations = {{0, 0, 0}, {0, 30, 0}, {10, 0, -10}, {-10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  model.material_names = {"mat_dokkuri_main"};
  test_support::RarcWriter writer("model");
  writer.add("enemy.bmd", model.build());
  const std::vector<std::uint8_t> image = writer.build();
  auto* copy = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[image.size()];
  std::memcpy(copy, image.data(), image.size());
  return QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), nullptr, 1);
}

// The scene has no viewports: a hazard is never culled, as one in view.
template <class Base>
class InView : public Base {
 public:
  void doUpdate() override {
    Base::doUpdate();
    this->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  }
};

// The water kind with its model, motions and body from memory.
class SceneWtankMgr : public Game::Wtank::Mgr {
 public:
  using Game::Wtank::Mgr::Mgr;
  void doAlloc(int count) override { mSceneObjs = new InView<Game::Wtank::Obj>[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mSceneObjs[index]; }
  InView<Game::Wtank::Obj>* mSceneObjs = nullptr;
  using Game::Wtank::Mgr::loadModelData;
  void loadModelData() override { Game::EnemyMgrBase::loadModelData(tankModel()); }
  void loadAnimData() override { mAnimMgr = &gTankMotions->mgr; }
  void loadTexData() override { mChangeTexture = gTankTexture; }
};

Game::EnemyMgrBase* makeWtank(int objects, std::uint8_t modelType) { return new SceneWtankMgr(objects, modelType); }

const char* stateName(Game::EnemyBase* e) {
  return e != nullptr && e->mCurrentState != nullptr ? e->mCurrentState->mName : "-";
}

void* textureImage() {
  auto* image = new (QKRHeap::getCurrentHeap(), 32) std::uint8_t[64];
  std::memset(image, 0x33, 64);
  const std::uint8_t header[32] = {0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 32};
  std::memcpy(image, header, sizeof header);
  return image;
}

// The horizontal distance.
float flat(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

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
  gTankMotions = &tankMotions;

  Game::Stickers::createStorage();
  auto* map = new HazardMap();
  floor_world::SceneWorld world({{0, "number1"}, {1, "Wtank"}}, map);
  auto* pond = new Game::AABBWaterBox();
  pond->create(Vector3f(200.0f, -50.0f, 200.0f), Vector3f(400.0f, 5.0f, 400.0f));
  map->mSeaMgr->addWaterBox(pond);
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* cells = new Game::CellPyramid();
  cells->create(rect, 100.0f);
  Game::cellMgr = cells;
  world.placeCreatures(0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* captain = world.captain;
  captain->updateCell();
  gTankTexture = textureImage();
  world.readGenerators(kGenerators);
  Game::GeneratorMgr* generators = world.generators;
  Game::GeneralEnemyMgr::setCreator(Game::Wtank::kType, &makeWtank);
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  generators->registerUse();
  enemies->allocateEnemys(0, -1);
  generators->generate();

  Game::EnemyMgrBase* tanks = enemies->getEnemyMgr(Game::Wtank::kType);
  auto* tank = tanks != nullptr ? static_cast<Game::Tank::Obj*>(tanks->getEnemy(0)) : nullptr;
  if (tank != nullptr) {
    tank->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    Game::EnemyParmsBase::Parms& g = tank->parms()->mGeneral;
    g.mLife.mValue = 60.0f;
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
    tank->mLife = tank->mMaxLife = 60.0f;
  }

  struct Watched {
    const char* name;
    Game::EnemyBase* enemy;
    std::string last;
  };
  std::vector<Watched> watched = {{"wtank", tank, ""}};
  bool walled = false;
  int punches = 0;
  // The captain waits east of the wall, then walks round its north end
  // to the Tank and punches it from close by.
  const Vector3f round(-60.0f, 0.0f, 200.0f);
  bool rounded = false;
  for (int tick = 0; tick < ticks; ++tick) {
    const std::uint32_t before = qstl::rng::get_sim_state();
    Hash h;
    const bool tankAlive = tank != nullptr && tank->isEvent(Game::EnemyFlagA::kInUse) && tank->isAlive();
    if (tankAlive && tick >= 300) {
      const Vector3f at = captain->getPosition();
      const Vector3f goal = rounded ? tank->getPosition() : round;
      const float d = flat(goal, at);
      if (!rounded && d < 5.0f) rounded = true;
      if (d > (rounded ? 40.0f : 2.0f)) {
        const float step = 2.0f / d;
        captain->setPosition(at + Vector3f((goal.x - at.x) * step, 0.0f, (goal.z - at.z) * step), false);
        captain->updateCell();
      } else if (rounded && tick % 20 == 0) {
        Game::InteractAttack punch(captain, 6.0f, nullptr);
        punches += tank->stimulate(punch) ? 1 : 0;
      }
    }
    enemies->doAnimation();
    enemies->doEntry();
    enemies->doSimulation(kFrame);
    if (tank != nullptr && !walled && tank->mBreathLimit < 1.0f) {
      walled = true;
      char line[96];
      std::snprintf(line, sizeof line, "wtank %04d jet stops at %.1f", tick, 250.0f * tank->mBreathLimit);
      result.trace.push_back(line);
    }
    for (Watched& w : watched) {
      Game::EnemyBase* e = w.enemy;
      const bool inUse = e != nullptr && e->isEvent(Game::EnemyFlagA::kInUse);
      const std::string now = inUse ? std::string(stateName(e)) + (e->isCarried() ? " carcass" : "") : "gone";
      if (now != w.last) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %04d %s", w.name, tick, now.c_str());
        result.trace.push_back(line);
        w.last = now;
      }
      if (!inUse) continue;
      h.mix(static_cast<std::int32_t>(e->getEnemyTypeID()));
      h.mix(e->mPosition);
      h.mix(e->mFaceDir);
      h.mix(static_cast<std::int32_t>(e->getCurrStateID()));
      h.mix(e->mLife);
    }
    h.mix(captain->getPosition());
    h.mix(static_cast<std::int32_t>(punches));
    h.mix(floor_world::drawsBetween(before, qstl::rng::get_sim_state()));
    result.digests.push_back(h.value);
  }
  result.trace.push_back("punches " + std::to_string(punches));

  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::cellMgr = nullptr;
  delete cells;
  world.end();
  Game::GeneralEnemyMgr::clearCreators();
  Game::Stickers::destroyStorage();
  gTankMotions = nullptr;
  gTankTexture = nullptr;
  sys = savedSys;
  result.panics = gPanics;
  Sys::setPanicHook(previous);
  return result;
}

std::string print(const Result& result) { return test_support::traceText(result); }

}  // namespace hazard_scene
