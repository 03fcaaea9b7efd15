// File: Game/TamagoMushi.h
//
// The TamagoMushi family (`Game::TamagoMushi`, type 68): small enemies in
// groups. A group waits hidden around its leader; when a tuff or a
// captain comes near, the leader calls its followers out of the ground
// and each emerges after a delay of its own, the leader startling the
// tuffs nearby. Out of the ground it wanders with a wobbling gait for a
// limited time, then burrows back and is gone. Attacks never lower its
// life; a tuff's press, hip drop or earthquake, or a bomb, kills it.
// Groups thrown out by other enemies fly, land, hop once and wander. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game {

namespace TamagoMushi {

constexpr int kType = 68;

namespace StateID {
constexpr int kWalk = 0;
constexpr int kTurn = 1;
constexpr int kAppear = 2;
constexpr int kHide = 3;
constexpr int kDead = 4;
constexpr int kWait = 5;
constexpr int kCount = 6;
}  // namespace StateID

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mLifeTime;      // fp01
    Parm<float> mNoticeRange;   // fp02
    Parm<float> mHoneyRate;     // fp03
    Parm<int> mWalkMin;         // ip01
    Parm<int> mWalkMax;         // ip02
    Parm<int> mAppearMin;       // ip03
    Parm<int> mAppearMax;       // ip04
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
  // Fixed values no file sets.
  float mWobbleAmplitude = 40.0f;  // degrees
  float mWobbleStep = 0.3f;
  float mHopHeight = 50.0f;
  float mHopSpeed = 80.0f;
  float mInitialTargetDistance = 80.0f;
  float mAstonishValue = 30.0f;
  float mAstonishRadius = 150.0f;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void setInitialSetting(void*) override {}
  void doDirectDraw(Graphics&) override {}
  void doUpdate() override;
  void doAnimationCalc() override;
  void getShadowParam(ShadowParam& param) override;
  bool isTuffletTarget() override { return true; }
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature* source, float strength) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  int getEnemyTypeID() override { return kType; }
  void startCarcassMotion() override { startMotion(5, nullptr); }
  float getDownSmokeScale() override { return 0.35f; }
  virtual void setFSM(FSM* fsm);

  Parms* tamagoParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return tamagoParms()->mProperParms; }
  bool isLeader() const { return mLeader == nullptr || mLeader == this; }
  // The group's root: the leader reached along the leader links.
  Obj* root();

  void setInitialTarget();
  void dropHoney();
  void astonishTuffs();
  void walkWobble();
  void steerInAir();
  void setRandomTarget();
  bool turnToTarget();
  bool isNearTarget(float radius);
  void initWalk();
  void setLeader(Obj* leader);
  void startGroupWait();
  bool isGroupNoticed();
  void callFollowers();
  void createAppearEffect();
  void createHideEffect();
  // A tuff is startled unless it panics or flies already.
  void astonish(Creature* tuff);

  std::int32_t mWalkTimer = 0;
  std::int32_t mLifeFrames = 0;
  float mTurnFactor = 1.0f;
  float mSpeedFactor = 1.0f;
  float mWobbleFactor = 1.0f;
  float mWobbleRamp = 0.0f;
  Vector3f mTargetPos{0.0f, 0.0f, 0.0f};
  float mBaseDir = 0.0f;
  std::uint8_t mGroupAppeared = 0;
  Obj* mLeader = nullptr;
  SysShape::Joint* mWaistJoint = nullptr;
  float mWobblePhase = 0.0f;
  std::uint8_t mBouncePending = 0;
  std::int32_t mHitCount = 0;
  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  // Tuffs startled, hops, appear and hide effects made (counted beside
  // the effects).
  int mAstonished = 0;
  int mHops = 0;
  int mAppearEffects = 0;
  int mHideEffects = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override;
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  EnemyBase* birth(EnemyBirthArg& arg) override;

  Obj* birthGroup(EnemyBirthArg& arg, int count, const Vector3f& velocity);
  void birthFollowers(Obj* leader, int count, bool jump);
  Obj* birthScatterGroup(EnemyBirthArg& arg, int count, const Vector3f& velocity, float spread);
  void birthScatterFollowers(Obj* leader, int count, bool jump, float spread);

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

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mCounter = 0;
  std::int32_t mDuration = 0;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateAppear : public State {
 public:
  StateAppear() : State(StateID::kAppear, "appear") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::uint8_t mTriggered = 0;
  std::int32_t mCounter = 0;
  std::int32_t mDelay = 0;
  float mSoundFrame = 0.0f;
  std::uint8_t mSoundPending = 0;
};

class StateHide : public State {
 public:
  StateHide() : State(StateID::kHide, "hide") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "Wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace TamagoMushi
}  // namespace Game
