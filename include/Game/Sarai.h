// File: Game/Sarai.h
//
// The Sarai (`Game::Sarai`, type 23): a flying enemy that hovers at a
// set height over the floor near its home, swoops on a tuff standing on
// the floor ahead of it, catches up to two in its two mouths, carries
// them off and lets them fall from the air. Tuffs clinging to its body
// make it shake them off in the air or fall to the floor, where it
// struggles until it takes off again. Its kinds (the Demon) replace the
// four family operations after setFSM: how many clinging tuffs count,
// whom it hunts, how it catches and its search delay. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game {

namespace Sarai {

constexpr int kType = 23;

namespace StateID {
constexpr int kDead = 0;
constexpr int kFall = 1;
constexpr int kDamage = 2;
constexpr int kTakeOff = 3;
constexpr int kFlick = 4;
constexpr int kWait = 5;
constexpr int kMove = 6;
constexpr int kAttack = 7;
constexpr int kFail = 8;
constexpr int kCatchFly = 9;
constexpr int kFallMeck = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
constexpr int kWait = 0;
constexpr int kMove = 1;
constexpr int kAttack = 2;
constexpr int kCatchFly = 3;
constexpr int kFallMeck = 4;
constexpr int kFlick = 5;
constexpr int kFall = 6;
constexpr int kDamage = 7;
constexpr int kTakeOff = 8;
constexpr int kFail = 9;
constexpr int kDead = 10;
constexpr int kCarcass = 11;
}  // namespace Motion

constexpr float kMouthRadius = 15.0f;
// The attack's mark that its dive touched the floor.
constexpr float kDiveLanded = 30.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlightHeight;     // fp01
    Parm<float> mHoldHeight;       // fp02
    Parm<float> mDecideHeight;     // fp03
    Parm<float> mMoveSpeed;        // fp04
    Parm<float> mHoldSpeed;        // fp05
    Parm<float> mWaitTime;         // fp06
    Parm<float> mClimbGain0;       // fp11
    Parm<float> mClimbGain5;       // fp12
    Parm<float> mFlickChance1;     // fp21
    Parm<float> mFlickChance5;     // fp22
    Parm<float> mStruggleTime;     // fp23
    Parm<float> mDiveGain;         // fp31
    Parm<float> mAfterDiveDamp;    // fp32
    Parm<float> mFallMeckSpeed;    // fp41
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
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // The two mouths: "rkamujnt" and "lkamujnt", 15 across each; a model
  // without either joint is a fatal report.
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  // Stops and lets go of what its mouths hold.
  void onStoneStart() override;
  // Takes off again unless it was dead, falling or struggling.
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.65f; }
  virtual void setFSM(FSM* fsm);

  // The family operations its kinds replace, in this order.
  // The tuffs clinging to the body (stuck, but not in a mouth).
  virtual int getClingNum();
  // The first tuff, in the tuff manager's order, on the floor within
  // sight; none beyond the territory from home.
  virtual Creature* searchTarget();
  // Tuffs within reach of a free mouth are swallowed; how many.
  virtual int catchTarget();
  virtual void setSearchTimer(float) {}

  Parms* saraiParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return saraiParms()->mProperParms; }
  // Steers the climb toward its flight height; the height above the
  // floor.
  float updateFlightHeight();
  // The mouths that hold a creature.
  int getHeldNum();
  // A point on the half circle beyond home, as far as the wander ring.
  void chooseWanderTarget();
  // What clinging tuffs make it do: flick, fall, or -1 for nothing.
  int decideShakeOff();
  void flickHeldCreatures();
  void fallMeckHeldCreatures();
  void createFallDownEffect();
  // One turn step toward the point without moving.
  void turnToward(const Vector3f& point);
  float floorHeight();
  // The "bodyjnt" joint's position; a model without it is a fatal report.
  Vector3f bodyPosition();

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  MouthSlots mMouthSlots;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  // Kept by the kinds; the Sarai only hands values on.
  float mSearchTimer = 0.0f;
  ProperAnimator* mProperAnimator = nullptr;
  // Fall-down effects made (counted beside the effects).
  int mFallDowns = 0;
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

class StateFall : public State {
 public:
  StateFall() : State(StateID::kFall, "fall") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDamage : public State {
 public:
  StateDamage() : State(StateID::kDamage, "damage") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTakeOff : public State {
 public:
  StateTakeOff() : State(StateID::kTakeOff, "takeoff") {}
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

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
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

class StateCatchFly : public State {
 public:
  StateCatchFly() : State(StateID::kCatchFly, "catchfly") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFallMeck : public State {
 public:
  StateFallMeck() : State(StateID::kFallMeck, "fallmeck") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Sarai

}  // namespace Game
