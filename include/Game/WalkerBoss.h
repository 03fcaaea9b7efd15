// File: Game/WalkerBoss.h
//
// The long-legged bosses' base (`Game::WalkerBoss`) on the four-legged
// walker (`Game::LegSystem`): the boss hangs hidden until a captain or a
// tuff comes near, drops to the floor, then stands and walks about,
// pressing whatever stands under a descending foot. Only tuffs clinging to
// it hurt it; below 35 % of its life it smokes; it dies in a burst. The
// kinds (the Damagumo and the BigFoot) give their parameters, set-up,
// effects, ground callback, joint shadows, materials, walk target and
// walk, and the hooks below; they share the six states but the walk, the
// stamp, the damage rule, the weak smoke, the walker's step each frame and
// the manager's model. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/JointShadowNodes.h"
#include "Game/LegSystem.h"
#include "efx/efxEnemyFamily.h"

namespace SysShape {
struct Joint;
}

namespace TSM {
class EnemyBoss;
}

class QAISound;

namespace Game::WalkerBoss {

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

// The sound of its turning weak.
constexpr std::uint32_t kWeakSe = 0x5844;
constexpr float kWeakRatio = 0.35f;

class FSM;
class Obj;

// A sound at a point of the world (a foot's), while a sound scene plays;
// the started sound, or null (no scene, or the scene refused it).
QAISound* startSeAt(std::uint32_t id, const Vector3f& at);

// A kind's joint shadows: the body sphere's radius (times the shadow's
// scale), lift and drop below the body joint, the hip tube's extents, and
// the three leg spheres' radii (times the scale) and lifts.
struct ShadowShape {
  float mBodyRadius;
  float mBodyLift;
  float mBodyDrop;
  float mHipExtentA;
  float mHipExtentB;
  float mSphereSizes[3];
  float mSphereLifts[3];
};

// The body sphere and, per leg, a tube from the hip, an upper and a lower
// tube and three spheres; each leg's four points go to the Obj.
class ShadowMgr : public QKRHeapObject {
 public:
  // The kind's shape (static, never copied).
  ShadowMgr(Obj* obj, const ShadowShape& shape);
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
  const ShadowShape& mShape;
};

class Obj : public EnemyBase {
 public:
  // The walker and its step parameters.
  Obj();
  ~Obj() override;

  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  // Presses what stands under a descending foot.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  // The machine, the weak check, then the walker, whose body and facing
  // it takes.
  void doUpdate() override;
  void doUpdateCommon() override;
  // The model at the walker's drawn body, posed by the leg hook; then
  // the joint shadows and the material animations.
  void doAnimationCalc() override;
  Vector3f getThrowupItemVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  // The treasure drops from the dead state instead.
  void throwupItemInDeathProcedure() override {}
  // Only a tuff clinging to a creature hurts it.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }
  virtual void setFSM(FSM* fsm);

  // The kind's hooks.
  virtual JointGroundCallBack* getGroundCallBack() = 0;
  virtual void updateJointShadows() = 0;
  virtual void updateMaterials() = 0;
  virtual void createDeadEffects() = 0;
  // The treasure, or the swarm when none is left to drop.
  virtual void dropOnDeath() = 0;
  virtual void effectDrawOff() = 0;
  virtual void effectDrawOn() = 0;
  // A landing key past the touch-down; whether it was the kind's.
  virtual bool onLandKey(int) { return false; }
  // The wait's start, and how long it stands.
  virtual void onWaitStart() = 0;
  virtual float getWaitTime() = 0;
  // The shake-off's start, its key, and its end.
  virtual void onFlickStart() {}
  virtual void onFlickKey() {}
  virtual void onFlickEnd() {}
  // Each frame of the death, before its key event.
  virtual void onDeadFrame() {}

  float lifeRatio() const;
  void checkWeak();
  // Seven draws: three smokes at points of three different legs.
  void startSmoke();
  void fadeSmoke();
  // The boss sound object (null without one).
  TSM::EnemyBoss* boss();

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  int mNextState = -1;
  Vector3f mWalkTarget{0.0f, 0.0f, 0.0f};
  float mShadowScale = 0.0f;
  bool mIsDeadFade = false;
  bool mIsWeak = false;
  LegSystem* mLegSystem = nullptr;
  LegSystemParms* mLegParms = nullptr;
  Vector3f mLegPoints[LegSystem::kLegs][4];
  // Resolved at the manager's set-up.
  SysShape::Joint* mBodyJoint = nullptr;
  SysShape::Joint* mLegJoints[LegSystem::kLegs][3] = {};
  SysShape::Joint* mDropJoints[2] = {};
  efx::TDamaSmoke mSmokeEffects[3];
  EnemyAnimator* mProperAnimator = nullptr;
  // One-shot effects made (counted beside the effects).
  int mWalkEffects = 0;
  int mWaterWalkEffects = 0;
  int mDeadBombs = 0;
  int mSmokeStarts = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  using EnemyMgrBase::EnemyMgrBase;
  SysShape::Model* createModel() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
};

// The kind's machine registers these states and its walk.
class FSM : public EnemyStateMachine {};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define QSTL_WALKER_BOSS_STATE(Name, id, label)       \
  class Name : public State {                         \
   public:                                            \
    Name() : State(id, label) {}                      \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };
QSTL_WALKER_BOSS_STATE(StateDead, StateID::kDead, "dead")
QSTL_WALKER_BOSS_STATE(StateStay, StateID::kStay, "stay")
QSTL_WALKER_BOSS_STATE(StateLand, StateID::kLand, "land")
QSTL_WALKER_BOSS_STATE(StateWait, StateID::kWait, "wait")
QSTL_WALKER_BOSS_STATE(StateFlick, StateID::kFlick, "flick")
#undef QSTL_WALKER_BOSS_STATE

}  // namespace Game::WalkerBoss
