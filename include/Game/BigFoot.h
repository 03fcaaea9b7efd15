// File: Game/BigFoot.h
//
// The BigFoot (`Game::BigFoot`, type 69): the furred long-legged boss on
// the four-legged walker (`Game::LegSystem`), built like the Damagumo: it
// hangs hidden until a captain or a tuff comes near, drops to the floor,
// then stands a fixed five seconds and walks about, pressing whatever
// stands under a descending foot, whose probes settle it on the highest
// ground around it. After shaking clinging tuffs off it takes a short
// walk straight ahead on a second set of step parameters. Only tuffs
// clinging to it hurt it; below 35 % of its life it smokes; dying, its fur
// shrinks away and it drops its treasure or, with none left to drop,
// releases 30 TamagoMushi. Game thread only.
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
#include "efx/efxEnemyBoss.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/MaterialAnim.h"

namespace SysShape {
struct Joint;
}

namespace TSM {
class EnemyBoss;
}

namespace Game::BigFoot {

constexpr int kType = 69;

namespace StateID = WalkerBoss::StateID;

namespace Motion = WalkerBoss::Motion;

namespace Se {
constexpr std::uint32_t kWeak = WalkerBoss::kWeakSe;
constexpr std::uint32_t kStepUp = 0x5848;
constexpr std::uint32_t kStepUpHurt = 0x5849;
constexpr std::uint32_t kStepUpDying = 0x584A;
constexpr std::uint32_t kStepUpAfterFlick = 0x584B;
constexpr std::uint32_t kWaterStep = 0x3849;
constexpr std::uint32_t kStep = 0x5896;
}  // namespace Se

// The boss music's events around the short walk after a shake-off.
namespace BossEvent {
constexpr std::int16_t kFlickWalkEnd = 1;
constexpr std::int16_t kFlick = 2;
constexpr std::int16_t kFlickWalk = 8;
}  // namespace BossEvent

constexpr int kSwarm = 30;
constexpr float kWaitTime = 5.0f;
using WalkerBoss::kWeakRatio;

struct Parms : public EnemyParmsBase {
  // The walker's step set (fp01 to fp06), then its own entries.
  struct ProperParms : public LegStepParms {
    ProperParms();
    Parm<float> mFlickBaseSpeed;   // fp11
    Parm<float> mFlickRiseAccel;   // fp12
    Parm<float> mFlickFallAccel;   // fp13
    Parm<float> mFlickMinSpeed;    // fp14
    Parm<float> mFlickMaxSpeed;    // fp15
    Parm<float> mFlickLift;        // fp16
    Parm<float> mFlickWalkOffset;  // fp17
    Parm<float> mWalkTime;         // fp20
    Parm<float> mFlickWalkTime;    // fp21
  };
  Parms();
  ~Parms() override;
  // A step set whose slowest step (fp04 + fp01, or fp14 + fp11) does not
  // move forward is refused: both keep their defaults, with a report line.
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class Obj;
class FSM;

// Foot effects and sounds as each foot lands and lifts.
class BigFootGroundCallBack : public JointGroundCallBack {
 public:
  explicit BigFootGroundCallBack(Obj* obj);
  void onFootDown(int leg, WaterBox* water) override;
  void onFootUp(int leg, WaterBox* water) override;
  Obj* mObj;
};

// The walker bosses' joint shadows in the BigFoot's shape.
class BigFootShadowMgr : public WalkerBoss::ShadowMgr {
 public:
  explicit BigFootShadowMgr(Obj* obj);
};

class Obj : public WalkerBoss::Obj {
 public:
  Obj();
  ~Obj() override;
  // The body, leg and drop-effect joints of the model, looked up once
  // when the manager sets its objects up; one the model lacks stops the
  // load ("T2Assert" on the line that names it) and stays null.
  void resolveJoints();

  void onInit(CreatureInitArg* arg) override;
  // The furs fade, then the base's.
  void onKill(CreatureKillArg* arg) override;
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
  // The normal step set and a walk time drawn for the walk to come.
  void onWaitStart() override;
  // A fixed five seconds.
  float getWaitTime() override { return kWaitTime; }
  // The boss music's shake-off event.
  void onFlickStart() override;
  // The "(s)" step set and its walk time drawn for the short walk to come.
  void onFlickEnd() override;
  // The furs shrink with the shadow.
  void onDeadFrame() override { setFurScale(mShadowScale); }

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  void setBossActive(bool on);
  // The walk target of a frame of walking: about fp17 ahead after a
  // shake-off (one draw), else toward prey or about home.
  void chooseWalkTarget();
  // The step parameters: the "(s)" set after a shake-off, else the
  // normal one.
  void setLegParms();
  // One draw: a walk time of fp20 (fp21 after a shake-off) x 0.5 to 1.5.
  float drawWalkTime(bool afterFlick);
  void startFurs();
  void fadeFurs();
  void setFurScale(float scale);
  void postBossEvent(std::int16_t event);

  float mWalkTimeLimit = 0.0f;
  bool mIsAfterFlick = false;
  BigFootGroundCallBack* mGroundCallBack = nullptr;
  BigFootShadowMgr* mShadowMgr = nullptr;
  efx::TOdamaFoot mFootEffects[LegSystem::kLegs];
  efx::TDamaFootw mFootWaterEffects[LegSystem::kLegs];
  efx::TOdamaHahen mFragmentEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecA mDeadElecAEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecB mDeadElecBEffects[LegSystem::kLegs][2];
  efx::TOdamaDeadHahenA mDeadFragmentAEffects[LegSystem::kLegs][2];
  efx::TOdamaDeadHahenB mDeadFragmentBEffects[LegSystem::kLegs];
  efx::TOdamaDeadHahenC1 mDeadFragmentC1;
  efx::TOdamaDeadHahenC2 mDeadFragmentC2;
  efx::TOdamaFur1 mBodyFurEffect;
  efx::TOdamaFur2 mLegFurEffects[LegSystem::kLegs];
  Sys::MatLoopAnimator mMatAnimator;
};

class Mgr : public WalkerBoss::Mgr {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The body's colour animation (no texture animation).
  void loadTexData() override;
  // The base's, then every object's joints resolved.
  void initObjects() override;

  Obj* mObjects = nullptr;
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

}  // namespace Game::BigFoot
