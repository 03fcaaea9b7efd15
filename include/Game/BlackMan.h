// File: Game/BlackMan.h
//
// The BlackMan (`Game::BlackMan`, type 99): a shadowy figure that rides
// its tyre (type 98) along the map's route graph, crushing tuffs and
// captains on its way. Placed on floors whose cave info carries a
// BlackMan timer, it waits invisible high above its placement until the
// timer runs down and the captains are far enough away, then drops with
// its tyre, lifts and mounts it, and rolls. It can be hurt only while its
// tyre lies knocked over or when it is tired after losing the tyre; with
// the tyre's life gone it lets go and flees on foot. On the floors of the
// cave "y_04" it also drives the music and a one-time cut-scene; on
// "y_01" it has no tyre. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"

#include "efx/efxEnemyBoss.h"
#include "sysVTU/MaterialAnim.h"

class Q3DMaterial;

namespace Game {

namespace Tyre {
class Obj;
}

namespace BlackMan {

namespace StateID {
constexpr int kWalk = 0;
constexpr int kDead = 1;
constexpr int kFreeze = 2;
constexpr int kBend = 3;
constexpr int kEscape = 4;
constexpr int kFall = 5;
constexpr int kFlick = 6;
constexpr int kRecover = 7;
constexpr int kTired = 8;
constexpr int kCount = 9;
}  // namespace StateID

// Fixed values of the family.
constexpr int kRidingWalkMode = 1;
constexpr int kFootWalkMode = 2;
constexpr float kArrivalDistance = 50.0f;
constexpr float kStartHeight = 1100.0f;
constexpr float kDropDelay = 1.25f;
constexpr float kHoldTimer = 1.0f;
constexpr float kFinalFloorRelease = 300.0f;
constexpr float kColourFadeStep = 0.08f;
constexpr float kFallFinishHeight = 10.0f;
constexpr int kDrawBuffer = 8;
// A wheel's circumference: the roll distance is the frame's travel over it.
constexpr float kWheelCircumference = 138.23009f;
constexpr std::uint16_t kNoWayPoint = 0xFFFF;

struct Colour {
  std::uint8_t r, g, b, a;
};

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mPodSpeed;          // fp01
    Parm<float> mEscapeSpeed;       // fp02
    Parm<float> mEscapeTurnRate;    // fp03
    Parm<float> mEscapeMaxTurn;     // fp04
    Parm<float> mStage2Speed;       // fp05
    Parm<float> mStage2TurnRate;    // fp06
    Parm<float> mStage2MaxTurn;     // fp07
    Parm<float> mWalkSpeed;         // fp11
    Parm<int> mStage2Timer;         // ip01
    Parm<int> mBendTimer;           // ip03
    Parm<int> mFreezeTimer;         // ip04
    Parm<int> mEscapeTimer;         // ip05
    Parm<int> mTiredTimer;          // ip06
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doEntry() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void throwupItemInDeathProcedure() override {}
  bool isUnderground() override;
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void doAnimationCalc() override;
  void changeMaterial() override;
  void initFromParms() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return mTyre == nullptr ? &mWalkSmoke : nullptr; }
  void updateEffects() override;
  void createWaterEffect() override;
  int getEnemyTypeID() override { return kEnemyType; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  bool bombCallback(Creature*, const Vector3f&, float) override { return false; }
  void onStoneStart() override;
  void onStoneEnd() override;
  virtual void setFSM(FSM* fsm);

  // The appearance timer (the cave generator sets the floor's value).
  void setTimer(float seconds) { mTimer = seconds; }
  float getTimer() const { return mTimer; }
  void setBodyStickable(bool resetColour = true);
  void setBodyUnstickable();
  void shakeOff();
  bool isTyreDown();
  bool dropDeadTyre();
  bool isLanded();
  bool isFinalFloor();
  // The state operations (Recover).
  void holdTyre();
  void rideOnTyre();
  void recoverFlick();
  void tyrePress();
  void createTyreLandEffect();
  // Effects.
  void createMoveEffect();
  void fadeMoveEffect();
  void createFlickEffect();
  void fadeFlickEffect();
  void createBendEffect();
  void createDeadEffect();
  void createTyreupEffect();
  void createDeadEndEffect();
  void startCaveMusicAfterMovie();
  // The Walk state's step and the route choice.
  void updateWalk();
  void chooseNextWayPoint();
  bool isNearTarget(float limit);
  // Camera shake and rumble at the BlackMan for the player selector 2.
  void shake(int vibration, int rumble);
  Parms::ProperParms& proper() { return static_cast<Parms*>(parms())->mProperParms; }
  void updateColours();
  void updateAppearance();
  Vector3f jointPosition(std::uint16_t index);

  std::int32_t mStateCounter = 0;
  Vector3f mTargetPoint{0.0f, 0.0f, 0.0f};
  std::int32_t mFlickReturnState = -1;
  std::int32_t mWalkMode = kRidingWalkMode;
  std::int32_t mStuckCooldown = 0;
  std::int32_t mStage2Counter = 0;
  std::int32_t mSecondStage = 0;
  std::int32_t mNearCaptainCounter = 0;
  Vector3f mStuckCheckPosition{0.0f, 0.0f, 0.0f};
  Vector3f mChestPoint{0.0f, 0.0f, 0.0f};
  Vector3f mLeftHandPoint{0.0f, 0.0f, 0.0f};
  Vector3f mRightHandPoint{0.0f, 0.0f, 0.0f};
  Vector3f mHandlePoint{0.0f, 0.0f, 0.0f};
  std::int32_t mStuckCheckFrames = 0;
  float mTimer = 10.0f;
  std::uint16_t mCurrWayPoint = kNoWayPoint;
  std::uint16_t mPrevWayPoint = kNoWayPoint;
  std::uint16_t mHomeWayPoint = kNoWayPoint;
  WalkSmokeEffect::Mgr mWalkSmoke;
  FSM* mFsm = nullptr;
  Tyre::Obj* mTyre = nullptr;
  enum Joints { kWaist, kChest, kHandL, kHandR, kFootL, kFootR, kJointCount };
  std::uint16_t mJoints[kJointCount] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  float mSmoothedSpeed = 0.0f;
  float mColourFade = 1.0f;
  Colour mCurrentColour{181, 192, 174, 255};
  Colour mNormalColour{181, 192, 174, 255};
  Colour mSecondColour{48, 63, 87, 0};
  // The model's "kage_mat": colour register 0 takes the current colour, 3 the second.
  Q3DMaterial* mKageMaterial = nullptr;
  // Loops the manager's texture animation over the shared materials.
  Sys::MatLoopAnimator mMatAnimator;
  // The effects live in the object (the enemy heap runs no destructors).
  efx::TKageMove mMoveBody;
  efx::TKageRun mRunBody;
  efx::TKageTyreup mTyreupBody;
  efx::TKageDead1 mDeadBody;
  efx::TKageFlick mFlickBody[2];
  efx::TKageMove* mMoveEffect = nullptr;
  efx::TKageRun* mRunEffect = nullptr;
  efx::TKageTyreup* mTyreupEffect = nullptr;
  efx::TKageDead1* mDeadEffect = nullptr;
  efx::TKageFlick* mFlickEffects[2] = {nullptr, nullptr};
  std::uint8_t mChaseMusicStarted = 0;
  std::uint8_t mTimerReleased = 0;
  std::uint8_t mMovieMusicPending = 0;
  std::uint8_t mMovieRequested = 0;
  ProperAnimator* mProperAnimator = nullptr;
  // Effects made, counted beside the effects themselves.
  int mBendEffects = 0;
  int mDeadEndEffects = 0;

  // The BlackMan whose model is being calculated (the joint callbacks act
  // on it only).
  static Obj* sCurrent;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kEnemyType; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // "kagebozu_model.btk" bound to the model data; a missing file is fatal.
  void loadTexData() override;
  SysShape::Model* createModel() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFreeze : public State {
 public:
  StateFreeze() : State(StateID::kFreeze, "freeze") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateBend : public State {
 public:
  StateBend() : State(StateID::kBend, "bend") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateEscape : public State {
 public:
  StateEscape() : State(StateID::kEscape, "escape") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFall : public State {
 public:
  StateFall() : State(StateID::kFall, "fall") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateRecover : public State {
 public:
  StateRecover() : State(StateID::kRecover, "recover") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTired : public State {
 public:
  StateTired() : State(StateID::kTired, "tired") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mFrames = 0;
};

}  // namespace BlackMan
}  // namespace Game
