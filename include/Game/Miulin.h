// File: Game/Miulin.h
//
// The Miulin (`Game::Miulin`, type 54): a walking enemy that waits on the
// spot, turns toward captains and tuffs it notices and walks or dashes
// after them, and stamps the ground in front of itself, burying the tuffs
// and hurting the captains there, before it flicks everything around. It
// wanders about its home within its territory and walks home when it
// strays too far or has walked too long without a target. Five
// ShijimiChou butterflies come with it at its birth. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxBase.h"

namespace SysShape {
struct Joint;
}

namespace efx {
// The dust of the Miulin's stamp.
struct TMiuAttack : TSimple2 {
  TMiuAttack() : TSimple2(503, 504) {}
};
}  // namespace efx

namespace Game {

namespace Miulin {

constexpr int kType = 54;
// The butterflies that come with a Miulin, and how high above it.
constexpr int kButterflies = 5;
constexpr float kButterflyHeight = 80.0f;

namespace StateID {
constexpr int kWait = 0;
constexpr int kWalk = 1;
constexpr int kAttackStart = 2;
constexpr int kAttacking = 3;
constexpr int kAttackEnd = 4;
constexpr int kTurn = 5;
constexpr int kFlick = 6;
constexpr int kDead = 7;
constexpr int kCount = 8;
}  // namespace StateID

namespace Motion {
constexpr int kAttackStart = 0;
constexpr int kAttacking = 1;
constexpr int kAttackEnd = 2;
constexpr int kDead = 3;
constexpr int kFlick = 4;
constexpr int kWalk = 5;
constexpr int kCarcass = 6;
constexpr int kWait = 7;
constexpr int kTurn = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<int> mReturnCount;      // ip01
    Parm<float> mPressAngle;     // fp03
    Parm<float> mDashSpeed;      // fp04
    Parm<float> mDashAnimSpeed;  // fp05
    Parm<float> mTurnEndAngle;   // fp06
    Parm<float> mDashAngle;      // fp07
    Parm<float> mAttackAhead;    // fp08
  };
  Parms();
  ~Parms() override;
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
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void getShadowParam(ShadowParam& param) override;
  // The Miulin is not pushed.
  void applyImpulse(Vector3f&, Vector3f&) override {}
  Vector3f getGoalPos() const { return mTargetPos; }
  // Then its butterflies, when the section has their manager.
  void birth(const Vector3f& position, float faceDir) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  int getEnemyTypeID() override { return kType; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void wallCallback(MoveInfo& info) override;
  float getDownSmokeScale() override { return 0.85f; }
  virtual void setFSM(FSM* fsm);

  Parms* miulinParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return miulinParms()->mProperParms; }

  // Something near, low life or a recent cause: searches all round.
  bool isAlerted();
  // No search for a while after a wall, or far out on the way home
  // unless it was hit meanwhile.
  bool isSearchBlocked();
  // The nearest captain within the search angle, or a nearer tuff within
  // the angle limit; whether one was found.
  bool searchTarget();
  bool waitSearch();
  bool isOutOfTerritory();
  void goHome();
  void walkStep();
  // One turn step toward the target (scaled by factor); the angle left
  // before the step.
  float turnToTarget(float factor);
  bool isTargetPointNear(float radius);
  void chooseNewTarget();
  // Search or a new wandering point, then a tenth of a turn step; whether
  // the angle left still calls for a turn.
  bool decideTurn();
  bool isTargetInAttackZone();
  // The stamp in front: buries the tuffs, hurts the captains, flicks
  // everything around, the effect and the rumble.
  void stamp();
  // The stamp effect at the offset turned with the facing.
  void createStampEffect(const Vector3f& offset);
  void createDeathSmoke() { createDownEffect(mPosition, 0.9f); }
  // The rumble of the stamp at its centre.
  void startStampRumble();
  // The signed angle from the facing to the point.
  float angleTo(const Vector3f& point);

  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  Vector3f mTargetPos{0.0f, 0.0f, 0.0f};
  int mNextState = -1;
  SysShape::Joint* mWaistJoint = nullptr;
  int mWallTimer = 0;
  Vector3f mLastCheckPos{0.0f, 0.0f, 0.0f};
  int mStuckCounter = 0;
  bool mReturning = false;
  float mAlertTimer = 0.0f;
  // The centre of the last stamp (the rumbles sit there).
  Vector3f mStampCentre{0.0f, 0.0f, 0.0f};
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  // Stamps made, stamp effects made and where the last stamp rumble was
  // asked (kept beside the effects).
  int mStamps = 0;
  int mStampEffects = 0;
  Vector3f mRumbleAt{0.0f, 0.0f, 0.0f};
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }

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
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  int mWalkTicks = 0;
  int mReturnCounter = 0;
};

class StateAttackStart : public State {
 public:
  StateAttackStart() : State(StateID::kAttackStart, "attackstart") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateAttacking : public State {
 public:
  StateAttacking() : State(StateID::kAttacking, "attackind") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  bool mTurning = false;
};

class StateAttackEnd : public State {
 public:
  StateAttackEnd() : State(StateID::kAttackEnd, "attackend") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Miulin

}  // namespace Game
