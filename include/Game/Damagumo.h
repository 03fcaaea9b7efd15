// File: Game/Damagumo.h
//
// The Damagumo (`Game::Damagumo`, type 56): a boss whose round body hangs
// high on four long legs that the four-legged walker (`Game::LegSystem`)
// steps one after another. It hangs hidden until a captain or a tuff
// comes within fp11, drops to the floor, then stands and walks toward
// tuffs in sight or about its home, pressing whatever stands under a
// descending foot. Only tuffs clinging to it hurt it (a quarter while it
// is petrified); below 35 % of its life it smokes and sheds fragments;
// dying, it drops its treasure or, with none left to drop, releases 25
// ShijimiChou. Its legs, body and effects carry joint shadows that follow
// the walker. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/JointShadowNodes.h"
#include "Game/LegStepParms.h"
#include "Game/LegSystem.h"
#include "Game/WalkerBoss.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/MaterialAnim.h"

namespace SysShape {
struct Joint;
}

namespace TSM {
class EnemyBoss;
}

namespace Game::Damagumo {

constexpr int kType = 56;

namespace StateID = WalkerBoss::StateID;

namespace Motion = WalkerBoss::Motion;

namespace Se {
constexpr std::uint32_t kWeak = WalkerBoss::kWeakSe;
constexpr std::uint32_t kStepUp = 0x5845;
constexpr std::uint32_t kStepUpHurt = 0x5846;
constexpr std::uint32_t kStepUpDying = 0x5847;
constexpr std::uint32_t kWaterStep = 0x3849;
constexpr std::uint32_t kStep = 0x5837;
}  // namespace Se

constexpr int kSwarm = 25;
using WalkerBoss::kWeakRatio;

struct Parms : public EnemyParmsBase {
  // The walker's step set (fp01 to fp06), then its own entries.
  struct ProperParms : public LegStepParms {
    ProperParms();
  };
  Parms();
  ~Parms() override;
  // A block whose slowest step (fp04 + fp01) does not move forward is
  // refused: both keep their defaults, with a report line.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class Obj;
class FSM;

// Foot effects and sounds as each foot lands and lifts.
class DamagumoGroundCallBack : public JointGroundCallBack {
 public:
  explicit DamagumoGroundCallBack(Obj* obj);
  void onFootDown(int leg, WaterBox* water) override;
  void onFootUp(int leg, WaterBox* water) override;
  Obj* mObj;
};

// The walker bosses' joint shadows in the Damagumo's shape.
class DamagumoShadowMgr : public WalkerBoss::ShadowMgr {
 public:
  explicit DamagumoShadowMgr(Obj* obj);
};

class Obj : public WalkerBoss::Obj {
 public:
  Obj();
  ~Obj() override;
  // The body, leg and drop-effect joints of the model, looked up once
  // when the manager sets its objects up; one the model lacks stops the
  // load ("T2Assert" on the line that names it) and stays null.
  void resolveJoints();

  // The base's, then its boss sound object switched off and engaged.
  void onConstructPost() override;
  void onInit(CreatureInitArg* arg) override;
  bool needShadow() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override;
  void onStoneStart() override;
  void onStoneEnd() override;

  JointGroundCallBack* getGroundCallBack() override { return mGroundCallBack; }
  void updateJointShadows() override;
  void updateMaterials() override;
  void createDeadEffects() override;
  void dropOnDeath() override;
  void effectDrawOff() override;
  void effectDrawOn() override;
  // The keys past the touch-down land one leg each.
  bool onLandKey(int key) override;
  // One draw: it stands 1.75 to 3.5 s.
  void onWaitStart() override;
  float getWaitTime() override { return mTimerLimit; }
  // The boss music's shake-off event.
  void onFlickKey() override;

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  void setBossActive(bool on);
  // The walk target of a frame of walking.
  void chooseWalkTarget();

  float mTimerLimit = 0.0f;
  DamagumoGroundCallBack* mGroundCallBack = nullptr;
  DamagumoShadowMgr* mShadowMgr = nullptr;
  efx::TDamaFoot mFootEffects[LegSystem::kLegs];
  efx::TDamaFootw mFootWaterEffects[LegSystem::kLegs];
  efx::TDamaHahen mFragmentEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecA mDeadElecAEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecB mDeadElecBEffects[LegSystem::kLegs][2];
  efx::TDamaDeadHahenA mDeadFragmentAEffects[LegSystem::kLegs][2];
  efx::TDamaDeadHahenB mDeadFragmentBEffects[LegSystem::kLegs];
  efx::TDamaDeadHahenC1 mDeadFragmentC1;
  efx::TDamaDeadHahenC2 mDeadFragmentC2;
  Sys::MatLoopAnimator mMatAnimators[2];
};

class Mgr : public WalkerBoss::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The body's texture and colour animations.
  void loadTexData() override;
  // The base's, then every object's joints resolved.
  void initObjects() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mColourAnimation = nullptr;
};

class FSM : public WalkerBoss::FSM {
 public:
  void init(EnemyBase* enemy) override;
};

using WalkerBoss::State;
using WalkerBoss::StateDead;
using WalkerBoss::StateFlick;
using WalkerBoss::StateLand;
using WalkerBoss::StateStay;
using WalkerBoss::StateWait;

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Damagumo
