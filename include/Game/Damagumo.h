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
#include "Game/LegSystem.h"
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

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kLand = 2;
constexpr int kWait = 3;
constexpr int kFlick = 4;
constexpr int kWalk = 5;
constexpr int kCount = 6;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kLand = 1;
constexpr int kWait = 2;
constexpr int kFlick = 3;
}  // namespace Motion

namespace Se {
constexpr std::uint32_t kWeak = 0x5844;
constexpr std::uint32_t kStepUp = 0x5845;
constexpr std::uint32_t kStepUpHurt = 0x5846;
constexpr std::uint32_t kStepUpDying = 0x5847;
constexpr std::uint32_t kWaterStep = 0x3849;
constexpr std::uint32_t kStep = 0x5837;
}  // namespace Se

constexpr int kSwarm = 25;
constexpr float kWeakRatio = 0.35f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mBaseSpeed;   // fp01
    Parm<float> mRiseAccel;   // fp02
    Parm<float> mFallAccel;   // fp03
    Parm<float> mMinSpeed;    // fp04
    Parm<float> mMaxSpeed;    // fp05
    Parm<float> mLift;        // fp06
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

// The body sphere and, per leg, a tube from the hip, an upper and a lower
// tube and three spheres; each leg's four points go to the Obj.
class DamagumoShadowMgr : public QKRHeapObject {
 public:
  explicit DamagumoShadowMgr(Obj* obj);
  // The joints of the body and the legs, as the manager's set-up found
  // them (a leg without all three casts nothing).
  void init();
  void update();

  Matrix34* mBodyJoint = nullptr;
  Obj* mObj;
  Vector3f* mPoints[LegSystem::kLegs][4] = {};
  JointShadowRootNode* mRoot;
  SphereShadowNode* mBody;
  TubeShadowTransNode* mHipTubes[LegSystem::kLegs];
  TubeShadowSetNode* mUpperTubes[LegSystem::kLegs];
  TubeShadowSetNode* mLowerTubes[LegSystem::kLegs];
  SphereShadowNode* mSpheres[LegSystem::kLegs][3];
};

class Obj : public EnemyBase {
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
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  // Presses what stands under a descending foot.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  void setInitialSetting(void*) override {}
  // The machine, the weak check, then the walker, whose body and facing
  // it takes.
  void doUpdate() override;
  void doUpdateCommon() override;
  // The model at the walker's drawn body, posed by the leg hook; then
  // the joint shadows and the material animations.
  void doAnimationCalc() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override;
  Vector3f getThrowupItemVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  // The treasure drops from the dead state instead.
  void throwupItemInDeathProcedure() override {}
  // Only a tuff clinging to a creature hurts it.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  float lifeRatio() const;
  void checkWeak();
  // Seven draws: three smokes at points of three different legs.
  void startSmoke();
  void fadeSmoke();
  void createDeadEffects();
  // The treasure, or the swarm when none is left to drop.
  void dropOnDeath();
  void effectDrawOff();
  void effectDrawOn();
  void updateMaterials();
  // The boss sound object (null without one).
  TSM::EnemyBoss* boss();
  void setBossActive(bool on);
  // The walk target of a frame of walking.
  void chooseWalkTarget();

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  float mTimerLimit = 0.0f;
  int mNextState = -1;
  Vector3f mWalkTarget{0.0f, 0.0f, 0.0f};
  float mShadowScale = 0.0f;
  bool mIsDeadFade = false;
  bool mIsWeak = false;
  LegSystem* mLegSystem = nullptr;
  LegSystemParms* mLegParms = nullptr;
  DamagumoGroundCallBack* mGroundCallBack = nullptr;
  DamagumoShadowMgr* mShadowMgr = nullptr;
  Vector3f mLegPoints[LegSystem::kLegs][4];
  // Resolved at the manager's set-up.
  SysShape::Joint* mBodyJoint = nullptr;
  SysShape::Joint* mLegJoints[LegSystem::kLegs][3] = {};
  SysShape::Joint* mDropJoints[2] = {};
  efx::TDamaFoot mFootEffects[LegSystem::kLegs];
  efx::TDamaFootw mFootWaterEffects[LegSystem::kLegs];
  efx::TDamaSmoke mSmokeEffects[3];
  efx::TDamaHahen mFragmentEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecA mDeadElecAEffects[LegSystem::kLegs][3];
  efx::TDamaDeadElecB mDeadElecBEffects[LegSystem::kLegs][2];
  efx::TDamaDeadHahenA mDeadFragmentAEffects[LegSystem::kLegs][2];
  efx::TDamaDeadHahenB mDeadFragmentBEffects[LegSystem::kLegs];
  efx::TDamaDeadHahenC1 mDeadFragmentC1;
  efx::TDamaDeadHahenC2 mDeadFragmentC2;
  Sys::MatLoopAnimator mMatAnimators[2];
  ProperAnimator* mProperAnimator = nullptr;
  // One-shot effects made (counted beside the effects).
  int mWalkEffects = 0;
  int mWaterWalkEffects = 0;
  int mDeadBombs = 0;
  int mSmokeStarts = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  SysShape::Model* createModel() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  // The body's texture and colour animations.
  void loadTexData() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // The base's, then every object's joints resolved.
  void initObjects() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
  Sys::MatTevRegAnimation* mColourAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define QSTL_DAMAGUMO_STATE(Name, id, label)          \
  class Name : public State {                         \
   public:                                            \
    Name() : State(id, label) {}                      \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };
QSTL_DAMAGUMO_STATE(StateDead, StateID::kDead, "dead")
QSTL_DAMAGUMO_STATE(StateStay, StateID::kStay, "stay")
QSTL_DAMAGUMO_STATE(StateLand, StateID::kLand, "land")
QSTL_DAMAGUMO_STATE(StateWait, StateID::kWait, "wait")
QSTL_DAMAGUMO_STATE(StateFlick, StateID::kFlick, "flick")
QSTL_DAMAGUMO_STATE(StateWalk, StateID::kWalk, "walk")
#undef QSTL_DAMAGUMO_STATE

}  // namespace Game::Damagumo
