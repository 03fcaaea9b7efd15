// File: Game/KovodizoBase.h
//
// The Kovodizo family's base (`Game::KovodizoBase`): a small mouthed
// enemy that idles at home, notices a tuff or captain within its view
// distance in any direction, turns toward it, walks after it, bites with
// one mouth slot, shakes off stuck tuffs, walks home, can be pressed flat
// by a landing tuff, and after death runs a short finishing state that
// leaves its carcass (and, the first time in story play, starts a
// five-second section timer). Before the story's demo flag 35 it cannot
// move. The kinds (red, blue, yellow and the families built on it) add a
// type id, a manager name and a body texture. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"

namespace Game::KovodizoBase {

namespace StateID {
constexpr int kWait = 0;
constexpr int kDead = 1;
constexpr int kTurn = 2;
constexpr int kWalk = 3;
constexpr int kAttack = 4;
constexpr int kFlick = 5;
constexpr int kTurnToHome = 6;
constexpr int kGoHome = 7;
constexpr int kPress = 8;
constexpr int kDemo = 9;
constexpr int kCount = 10;
}  // namespace StateID

namespace Motion {
constexpr int kBite = 0;
constexpr int kDeath = 1;
constexpr int kShake = 2;
constexpr int kWalk = 3;
constexpr int kPressed = 4;
constexpr int kCarcass = 5;
constexpr int kIdle = 6;
constexpr int kTurn = 7;
constexpr int kEmptyBite = 8;
}  // namespace Motion

// Wait's start argument that starts the idle at a random frame: the
// character codes of "rand".
constexpr std::uint32_t kRandomStart = 0x72616E64u;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mIdleTime;     // fp01
    Parm<float> mWhitePoison;  // fp02
    Parm<float> mTurnEndAngle; // fp03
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
  void birth(const Vector3f& position, float faceDir) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void bounceCallback(Sys::Triangle* triangle) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  void getShadowParam(ShadowParam& param) override;
  Vector3f getOffsetForMapCollision() override;
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return mHasFeet ? &mWalkSmoke : nullptr; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void onStoneStart() override { EnemyBase::onStoneStart(); }
  void onStoneEnd() override {}
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.4f; }

  virtual void setFSM(FSM* fsm);
  virtual void setAnimationSpeed(float framesPerSecond) { setMotionFrameRate(framesPerSecond); }
  virtual void onFlickSettle() {}
  virtual void onFlickShake() {}

  Parms* kovodizoParms() { return static_cast<Parms*>(mParms); }
  Vector3f jawPosition();
  // The jaw joint; a model without it is a fatal report.
  void findJaw();
  // One turn step toward an angle difference.
  void turnStep(float difference);

  FSM* mFsm = nullptr;
  MouthSlots mMouthSlots;
  SysShape::Joint* mJaw = nullptr;
  float mCautionTimer = 0.0f;
  WalkSmokeEffect::Mgr mWalkSmoke;
  bool mHasFeet = false;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return 1; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  SysShape::Model* createModel() override;
  // The kind's loaded body texture image (32-byte header, then the data).
  virtual void* getBodyTexture() = 0;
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

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTurn : public State {
 public:
  StateTurn() : State(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  int mNextState = -1;
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "Walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  int mNextState = -1;
};

class StateAttack : public State {
 public:
  StateAttack() : State(StateID::kAttack, "Attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "Flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  int mReturnState = -1;
};

class StateTurnToHome : public State {
 public:
  StateTurnToHome() : State(StateID::kTurnToHome, "TurnToHome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateGoHome : public State {
 public:
  StateGoHome() : State(StateID::kGoHome, "GoHome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
  int mNextState = -1;
};

class StatePress : public State {
 public:
  StatePress() : State(StateID::kPress, "press") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDemo : public State {
 public:
  StateDemo() : State(StateID::kDemo, "demo") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::KovodizoBase
