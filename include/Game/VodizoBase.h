// File: Game/VodizoBase.h
//
// The Vodizo family's base (`Game::VodizoBase`): a heavy, four-legged
// enemy with a mouth that sleeps at its home point, wakes when disturbed
// (the blue kind only when prey comes near), turns toward the nearest
// tuff or captain, walks after it, bites with five mouth slots, shakes
// off stuck tuffs and walks home to sleep again. The kinds (red, blue,
// yellow and the families built on it) supply the type id, the manager
// name, the body textures and the overridable operations below; they
// share the parameters, the eight-state machine and the animator. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxEnemyFamily.h"

namespace Game::VodizoBase {

namespace StateID {
constexpr int kTurn = 0;
constexpr int kDead = 1;
constexpr int kFlick = 2;
constexpr int kWalk = 3;
constexpr int kAttack = 4;
constexpr int kTurnToHome = 5;
constexpr int kGoHome = 6;
constexpr int kSleep = 7;
constexpr int kCount = 8;
}  // namespace StateID

// The family's motions.
namespace Motion {
constexpr int kBite = 0;
constexpr int kDeath = 1;
constexpr int kShake = 2;
constexpr int kWalk = 3;
constexpr int kSleep = 4;
constexpr int kCarcass = 5;
constexpr int kSettle = 6;
constexpr int kTurn = 7;
constexpr int kEmptyBite = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFootRange;    // fp01
    Parm<float> mWhitePoison;  // fp02
    Parm<float> mWakeDistance; // fp03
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
  void getShadowParam(ShadowParam& param) override;
  void collisionCallback(CollEvent& event) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  void onStoneEnd() override {}
  Vector3f getOffsetForMapCollision() override;
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmoke; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.9f; }

  // Stores the machine, lets it register its states and clears the
  // current state.
  virtual void setFSM(FSM* fsm);
  // Whether the sleeping enemy wakes this frame.
  virtual bool isWakeUp();
  virtual void setAnimationSpeed(float framesPerSecond) { setMotionFrameRate(framesPerSecond); }
  virtual void shakeOffStickers();
  virtual void flickAround();
  // The ground impact under the jaw and its rumble.
  virtual void createImpactEffect();
  virtual int eatTufflets();
  virtual void onSleepEnd() {}
  virtual void onSleepStart() {}
  virtual void createEffect();
  virtual void setupEffect();
  virtual void startSleepEffect();
  virtual void finishSleepEffect();
  virtual void onFlickStart() {}
  virtual void doSpecialKeyEvent() {}

  Parms* vodizoParms() { return static_cast<Parms*>(mParms); }
  // The jaw joint's world translation (the position without the joint).
  Vector3f jawPosition();

  FSM* mFsm = nullptr;
  MouthSlots mMouthSlots;
  SysShape::Joint* mJaw = nullptr;
  float mCautionTimer = 0.0f;
  WalkSmokeEffect::Mgr mWalkSmoke;
  // The sleep bubble (part of the object: the enemy heap goes whole).
  efx::THanachoN mSleepEffectBody;
  efx::THanachoN* mSleepEffect = nullptr;
  // Degrees: 180 while alarmed, else fp13 and fp15.
  float mViewAngle = 0.0f;
  float mSearchAngle = 0.0f;
  ProperAnimator* mProperAnimator = nullptr;
  // Sleep bubbles started and faded (counted beside the effect).
  int mSleepEffectStarts = 0;
  int mSleepEffectFades = 0;
  int mImpactEffects = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return 2; }
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  SysShape::Model* createModel() override;
  // The kind's loaded texture images (32-byte header, then the data).
  virtual void* getMoyouTexture() = 0;
  virtual void* getSwallowTexture() = 0;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateSleep : public State {
 public:
  StateSleep() : State(StateID::kSleep, "sleep") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateCautionBase : public State {
 public:
  using State::State;
  // Resets the caution timer near prey or at low life and sets the view
  // and search angles by it.
  void updateCaution(EnemyBase* enemy);
  int mNextState = -1;
};

class StateTurnBase : public StateCautionBase {
 public:
  using StateCautionBase::StateCautionBase;
  // One turn step toward the point, slowed by tuffs at the feet; whether
  // the point lay within fp21 before the step.
  bool turnToTarget(EnemyBase* enemy, const Vector3f& point);
};

class StateTurn : public StateTurnBase {
 public:
  StateTurn() : StateTurnBase(StateID::kTurn, "turn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDead : public StateCautionBase {
 public:
  StateDead() : StateCautionBase(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateWalk : public StateCautionBase {
 public:
  StateWalk() : StateCautionBase(StateID::kWalk, "Walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateAttack : public StateCautionBase {
 public:
  StateAttack() : StateCautionBase(StateID::kAttack, "Attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;

 private:
  void decide(EnemyBase* enemy);
};

class StateFlick : public StateCautionBase {
 public:
  StateFlick() : StateCautionBase(StateID::kFlick, "Flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateTurnToHome : public StateTurnBase {
 public:
  StateTurnToHome() : StateTurnBase(StateID::kTurnToHome, "TurnToHome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateGoHome : public StateCautionBase {
 public:
  StateGoHome() : StateCautionBase(StateID::kGoHome, "GoHome") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::VodizoBase
