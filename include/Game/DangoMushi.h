// File: Game/DangoMushi.h
//
// The DangoMushi (`Game::DangoMushi`, type 94): a giant armoured crawler
// with one big right claw. It lies hidden until a captain or a tuff comes
// near, climbs out and wanders about its home; a creature in front of it
// makes it curl into a ball and roll after the captain, crushing what it
// rolls over. A head-on crash into a wall brings rocks down round the
// captain and sometimes an egg at its home, and leaves it on its back,
// the only time its body can be hurt; righting itself it throws off the
// clinging tuffs, turns round and swipes with its claw. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxEnemyBoss.h"
#include "sysVTU/MaterialAnim.h"

namespace SysShape {
class Joint;
}

namespace Game::DangoMushi {

constexpr int kType = 94;

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kAppear = 2;
constexpr int kWait = 3;
constexpr int kMove = 4;
constexpr int kAttack = 5;
constexpr int kTurn = 6;
constexpr int kRecover = 7;
constexpr int kFlick = 8;
constexpr int kCount = 9;
}  // namespace StateID

namespace Motion {
constexpr int kEmerge = 0;
constexpr int kWait = 1;
constexpr int kWalk = 2;
constexpr int kRoll = 3;
constexpr int kClaw = 4;
constexpr int kOnBack = 5;
constexpr int kRecover = 6;
constexpr int kDeath = 7;
constexpr int kCarcass = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mRollSpeed;     // fp01
    Parm<float> mRollTurnRate;  // fp02
    Parm<float> mRollMaxTurn;   // fp03
    Parm<float> mOnBackTime;    // fp10
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyBlendAnimatorBase {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override = default;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  // Crushing while rolling, the claw while it swings.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  // The base answer, or while its shadow grows before it climbs out.
  bool needShadow() override;
  void doUpdate() override;
  void doUpdateCommon() override;
  // A blend moves at twice the motions' rate.
  void updateAnimator() override;
  void changeMaterial() override;
  Vector3f getCommonEffectPos() override { return mPosition + Vector3f(0.0f, 30.0f, 0.0f); }
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmoke; }
  int getEnemyTypeID() override { return kType; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature*, float) override { return false; }
  void onStoneStart() override;
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.2f; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  // The crash.
  void wallCallback(MoveInfo& info) override;
  float getDownSmokeScale() override { return 1.3f; }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(mParms)->mProperParms; }
  // The nearest captain or tuff in sight (none in the picture book).
  Creature* findTarget();
  bool inStrikingPosition(Creature* target);
  // One turn step toward the point; the angle to it before the step.
  float turnToward(const Vector3f& point, float rate, float maxDegrees);
  void forward(float speed);
  void stopMoving();
  void pickWanderTarget();
  bool wanderTargetReached();
  void setCurled(bool curled);
  void updateCollisionRadius();
  void updateHandSmoke();
  // Opens the body to sticking tuffs (false) or shuts it, striking them.
  void shutBody(bool shut);
  void clawHit(Creature* creature);
  void rollStep();
  // The rocks round the captain and perhaps an egg at home.
  void dropRocksAndEgg();
  bool isClawInWall();
  // Blended from the current motion when asked and it has not ended.
  void startMotionBlended(int motion, bool blend);
  // The boss sound object (null when the enemy has none).
  void bossEvent(int event);
  void landingSmoke();
  void shake(int camera, int rumble);
  // The model's joint of that name; a model without it is the fatal
  // report "T2Assert", then null.
  SysShape::Joint* joint(const char* name);

  FSM* mFsm = nullptr;
  // The joints the claw, the effects and the shadow follow, bound at
  // init (null: the model lacks it, already reported).
  SysShape::Joint* mHand = nullptr;
  SysShape::Joint* mArm = nullptr;
  SysShape::Joint* mStomach = nullptr;
  SysShape::Joint* mWorldRoot = nullptr;
  bool mIsRolling = false;
  bool mIsClawActive = false;
  bool mIsCurled = false;
  bool mIsHandDown = false;
  float mStateTimer = 0.0f;
  float mAppearRatio = 0.0f;
  int mNextState = -1;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  Vector3f mLastVelocity{0.0f, 0.0f, 0.0f};
  WalkSmokeEffect::Mgr mWalkSmoke;
  Sys::MatLoopAnimator mMaterialAnimator;
  efx::TDangoWallBreak mWallBreakEffect;
  efx::TDangoAttack2 mClawEffect;
  efx::TDangoRun mRunEffect;
  ProperAnimator* mProperAnimator = nullptr;
  // Rocks and eggs dropped at the last crash, crashes made.
  int mRocksDropped = 0;
  int mEggsDropped = 0;
  int mCrashes = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
  int getEnemyTypeID() override { return kType; }
  SysShape::Model* createModel() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  // The colour animation "dangomushi.brk"; without it the game stops.
  void loadTexData() override;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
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

#define QSTL_DANGO_STATE(Name, Id, Label)             \
  class Name : public State {                        \
   public:                                           \
    Name() : State(Id, Label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
QSTL_DANGO_STATE(StateDead, StateID::kDead, "dead")
QSTL_DANGO_STATE(StateStay, StateID::kStay, "stay")
QSTL_DANGO_STATE(StateAppear, StateID::kAppear, "appear")
QSTL_DANGO_STATE(StateWait, StateID::kWait, "wait")
QSTL_DANGO_STATE(StateMove, StateID::kMove, "move")
QSTL_DANGO_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_DANGO_STATE(StateTurn, StateID::kTurn, "turn")
QSTL_DANGO_STATE(StateRecover, StateID::kRecover, "recover")
QSTL_DANGO_STATE(StateFlick, StateID::kFlick, "flick")
#undef QSTL_DANGO_STATE

}  // namespace Game::DangoMushi
