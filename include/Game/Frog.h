// File: Game/Frog.h
//
// The frogs (`Game::Frog`, type 17, and its kind `Game::MaroFrog`, type
// 18): a big frog that sits still, looks about for captains and tuffs,
// turns toward the nearest one and leaps onto the spot where it stood. It
// flies on an arc, hangs at the top for a moment and drops straight down,
// crushing every grounded captain and tuff it lands on. Tuffs clinging to
// it make a leap fail now and then and are shaken off at the landing;
// carried too far from home it turns back and hops home. The MaroFrog
// aims its leaps at a captain within its attack range and angle whenever
// one is there. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace efx {
struct TFrogPota;
}

namespace Game {

namespace Frog {

constexpr int kType = 17;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kTurn = 2;
constexpr int kJump = 3;
constexpr int kJumpWait = 4;
constexpr int kFall = 5;
constexpr int kAttack = 6;
constexpr int kFail = 7;
constexpr int kTurnToHome = 8;
constexpr int kGoHome = 9;
constexpr int kCount = 10;
}  // namespace StateID

namespace Motion {
constexpr int kDeath = 0;
constexpr int kIdle = 1;
constexpr int kIdle2 = 2;
constexpr int kHop = 3;
constexpr int kTurn = 4;
constexpr int kJump = 5;
constexpr int kHold = 6;
constexpr int kDrop = 7;
constexpr int kLand = 8;
constexpr int kFail = 9;
constexpr int kCarcass = 10;
}  // namespace Motion

// A hop home that has not arrived after this long makes the spot home.
constexpr float kGiveUpHome = 7.5f;
// Nearly facing: within 10 degrees.
constexpr float kNearlyFacing = 0.17453294f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mAirTime;    // fp01
    Parm<float> mJumpSpeed;  // fp02
    Parm<float> mFailRate;   // fp03
    Parm<float> mDropSpeed;  // fp04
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
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  // Crushes grounded captains and tuffs while falling.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // The leap's arc: steered toward the landing point, rising until it
  // hangs at the top.
  void doSimulationFlying(float frameTime) override;
  Vector3f getCommonEffectPos() override { return mBoundingSphere.mPosition; }
  Vector3f getOffsetForMapCollision() override;
  int getEnemyTypeID() override { return kType; }
  void onStoneStart() override;
  void onStoneEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.62f; }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  Vector3f viewGetCollTreeOffset() override { return Vector3f(20.0f, -15.0f, 0.0f); }
  virtual void setFSM(FSM* fsm);
  // Called right after the landing point of a leap is set.
  virtual void adjustJumpTarget() {}

  Parms* frogParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return frogParms()->mProperParms; }
  // Disturbed this tick (a collision, damage, clinging tuffs): alert
  // again; the alert time runs up to fp29.
  void updateAlertTimer();
  // The nearest captain or tuff within sight: all round while alert,
  // else within fp13.
  Creature* findPrey();
  // Strictly nearer than fp20 and within fp21 degrees of the facing.
  bool inReach(Creature* prey);
  bool nearlyFacing(Creature* prey);
  // The signed angle from the facing to the point.
  float angleTo(const Vector3f& point);
  // One turn step toward the point (by fp08, at most fp28 degrees).
  void turnToward(const Vector3f& point);
  // The take-off at the jump's key event.
  void startJump();
  // The landing: clinging tuffs shaken off, the splash or dust, the
  // camera shake and the rumble.
  void land();
  void landSmall(float scale);
  // Home moves half the home range ahead of the frog.
  void setHomeAhead();
  float homeDistance();
  void fadePota();

  FSM* mFsm = nullptr;
  float mJumpTimer = 0.0f;
  float mAlertTimer = 128.0f;
  Vector3f mTargetPosition{0.0f, 0.0f, 0.0f};
  int mNextState = -1;
  bool mHopInAir = false;
  bool mCrushArmed = false;
  efx::TFrogPota mPotaEffect{&mPosition};
  ProperAnimator* mProperAnimator = nullptr;
  // Landings made (counted beside the effects).
  int mLandings = 0;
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

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateJump : public State {
 public:
  StateJump() : State(StateID::kJump, "jump") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateJumpWait : public State {
 public:
  StateJumpWait() : State(StateID::kJumpWait, "jumpwait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFall : public State {
 public:
  StateFall() : State(StateID::kFall, "fall") {}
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
};

class StateFail : public State {
 public:
  StateFail() : State(StateID::kFail, "fail") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTurnToHome : public State {
 public:
  StateTurnToHome() : State(StateID::kTurnToHome, "turntohome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateGoHome : public State {
 public:
  StateGoHome() : State(StateID::kGoHome, "gohome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Frog

namespace MaroFrog {

constexpr int kType = 18;

class Obj : public Frog::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  // The last living captain (in the captain manager's order) within the
  // attack range and angle becomes the landing point.
  void adjustJumpTarget() override;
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

}  // namespace MaroFrog

}  // namespace Game
