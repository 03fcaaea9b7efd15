// File: Game/Jigumo.h
//
// The trapdoor spider (`Game::Jigumo`, type 63). It lives in a lair (an
// enemy nest, type 83) at its home point: hidden, untouchable and left
// out of searches, it waits until a captain or a tuff comes within its
// territory, pops up, looks for prey and either bites from the lair or
// lunges out along the ground. A lunge that swallows tuffs turns into a
// carry: the spider walks backward home, weaving and pausing, drags the
// prey in and eats it; a missed lunge walks back. Outside the lair it can
// be hurt from its body side only, shakes off stuck creatures and climbs
// walls, its body following the surface it stands on. When it dies its
// nest fades away. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "sysCommonU/Quat.h"

#include "efx/efxEnemyFamily.h"

namespace Game {

namespace Nest {
class Obj;
}

namespace Jigumo {

constexpr int kType = 63;

namespace StateID {
constexpr int kWait = 0;
constexpr int kAppear = 1;
constexpr int kHide = 2;
constexpr int kDead = 3;
constexpr int kAttack = 4;
constexpr int kMiss = 5;
constexpr int kReturn = 6;
constexpr int kCarry = 7;
constexpr int kFlick = 8;
constexpr int kEat = 9;
constexpr int kSearch = 10;
constexpr int kSAttack = 11;
constexpr int kSMiss = 12;
constexpr int kCount = 13;
}  // namespace StateID

// Fixed values of the family.
constexpr float kClimbMinUp = 0.75f;
constexpr float kWeaveDegrees = 20.0f;
constexpr float kWeaveFrequency = 0.05f;
constexpr float kWallPush = 30.0f;
constexpr int kClimbFrames = 8;
constexpr float kMaxPause = 35.0f;
constexpr float kPauseSpeed = 0.15f;
constexpr float kClimbLift = 1.0f;
constexpr float kBiteFrame = 13.0f;
constexpr float kMouthPerScale = 18.0f;
constexpr float kMinMouth = 25.0f;
constexpr float kHeldMouthScale = 1.4f;
constexpr float kGaugePerScale = 20.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mCarrySpeed;   // fp01
    Parm<float> mReturnSpeed;  // fp02
    Parm<float> mMinScale;     // fp03
    Parm<float> mMaxScale;     // fp04
    Parm<float> mWhitePoison;  // fp05
    Parm<int> mHiddenTime;     // ip01
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

// A tuff stuck to nothing, catchable, whose height lies in [low, high].
struct ConditionHeightCheckTuff : public EnemyFunc::Condition {
  ConditionHeightCheckTuff(EnemyBase* enemy, float low, float high) : mEnemy(enemy), mLow(low), mHigh(high) {}
  bool satisfy(Creature* creature) override;
  EnemyBase* mEnemy;
  float mLow;
  float mHigh;
};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  float getBodyRadius() override { return mBodyRadius; }
  float getCellRadius() override;
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  bool isTuffletTarget() override { return true; }
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  Vector3f getGoalPos() { return mTargetPoint; }
  void birth(const Vector3f& position, float faceDir) override;
  void doUpdate() override;
  void doAnimationCalc() override;
  void doSimulationGround(float frameTime) override;
  Vector3f getOffsetForMapCollision() override;
  void initFromParms() override;
  void initMouthSlots() override;
  void createWaterEffect() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  bool eatWhiteTuffCallback(Creature* source, float damage) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(14, nullptr); }
  float getDownSmokeScale() override { return 0.65f; }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  // Family operations.
  float getMoveSpeed();
  void moveToTarget();
  void startMoveEffect();
  void fadeMoveEffect();
  void slideHome(float t);
  void boostLunge();
  float distanceToTargetSq();
  // The nearest tuff or captain within the half angle (degrees) and the
  // range: the tuff when strictly nearer.
  Creature* preySearch(float halfAngle, float range);
  float angleTo(const Vector3f& point);
  float angleDifferenceTo(const Vector3f& point);
  void turnToward(const Vector3f& point);
  void stop();
  void setExposedCodes(bool exposed);
  void setMouthRadius();
  void setNestScale();
  void bodyMatrixStep();
  Parms::ProperParms& proper() { return static_cast<Parms*>(parms())->mProperParms; }
  int stuckCount() { return mStuckCount; }

  Vector3f mSlideStart{0.0f, 0.0f, 0.0f};
  Vector3f mTargetPoint{0.0f, 0.0f, 0.0f};
  std::int32_t mNextState = -1;
  MouthSlots mMouthSlots;
  SysShape::Joint* mBodyJoint = nullptr;
  Nest::Obj* mNest = nullptr;
  std::uint8_t mCarry = 0;
  std::uint8_t mSwallow = 0;
  float mWalkHeading = 0.0f;
  float mBodyRadius = 0.0f;
  float mLiftFactor = 1.0f;
  Vector3f mUp{0.0f, 1.0f, 0.0f};
  Vector3f mTargetUp{0.0f, 1.0f, 0.0f};
  Quat mBodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Quat mTargetRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float mBlend = 0.0f;
  std::int32_t mClimbCounter = 0;
  float mPauseTimer = 0.0f;
  float mPauseLength = 0.0f;
  std::uint8_t mPaused = 1;
  float mWeaveRamp = 0.0f;
  std::int32_t mFallTimer = 0;
  Vector3f mStuckCheckPosition{0.0f, 0.0f, 0.0f};
  std::int32_t mStuckCheckCounter = 0;
  std::uint16_t mMouthJoint = 0xFFFF;
  Vector3f mEffectPosition{0.0f, 0.0f, 0.0f};
  // The effects live in the object (the enemy heap runs no destructors).
  efx::TJgmAttack mAttackBody;
  efx::TJgmAttackW mAttackWaterBody;
  efx::TJgmBack mCarryBody;
  efx::TJgmBackW mCarryWaterBody;
  efx::TImoSmoke mReturnBody;
  efx::TJgmAttack* mAttackEffect = nullptr;
  efx::TJgmAttackW* mAttackWaterEffect = nullptr;
  efx::TJgmBack* mCarryEffect = nullptr;
  efx::TJgmBackW* mCarryWaterEffect = nullptr;
  efx::TImoSmoke* mReturnSmoke = nullptr;
  std::uint8_t mExposed = 0;
  std::uint8_t mEarthquake = 1;
  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;

  // The spider whose model is calculated with prey in its mouth.
  static Obj* sCurrent;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAppear : public State {
 public:
  StateAppear() : State(StateID::kAppear, "appear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  std::int32_t mFrames = 0;
};

class StateHide : public State {
 public:
  StateHide() : State(StateID::kHide, "hide") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAttack : public State {
 public:
  StateAttack() : State(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  std::uint8_t mLunging = 0;
  std::uint8_t mTracking = 0;
};

class StateMiss : public State {
 public:
  StateMiss() : State(StateID::kMiss, "miss") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateReturn : public State {
 public:
  StateReturn() : State(StateID::kReturn, "return") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateCarry : public State {
 public:
  StateCarry() : State(StateID::kCarry, "carry") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateEat : public State {
 public:
  StateEat() : State(StateID::kEat, "eat") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateSearch : public State {
 public:
  StateSearch() : State(StateID::kSearch, "search") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  std::int32_t mNextMotion = -1;
};

class StateSAttack : public State {
 public:
  StateSAttack() : State(StateID::kSAttack, "sattack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  std::uint8_t mAte = 0;
  std::uint8_t mBiting = 0;
};

class StateSMiss : public State {
 public:
  StateSMiss() : State(StateID::kSMiss, "smiss") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Jigumo
}  // namespace Game
