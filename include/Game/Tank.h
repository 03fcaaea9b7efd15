// File: Game/Tank.h
//
// The Tank family (`Game::Tank`): an enemy that keeps near its home,
// waits, turns about and walks around its territory, and breathes a long
// jet from its mouth at the captains and tuffs in front of it. The jet
// grows to its full range in half a second, stops at the first wall it
// meets and hurts everything inside it every tick. The family holds all
// of the behaviour (seven states, the targeting, the jet's reach and hit
// test); the breath's look, its interaction and its sounds belong to the
// kinds through the family's own operations, which are empty here. The
// water kind is `Game::Wtank`, the fire kind `Game::Ftank`. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"

namespace SysShape {
struct Joint;
}

namespace Game::Tank {

// The type the family itself answers (the fire kind's).
constexpr int kType = 24;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kMoveTurn = 3;
constexpr int kChaseTurn = 4;
constexpr int kAttack = 5;
constexpr int kFlick = 6;
constexpr int kCount = 7;
}  // namespace StateID

namespace Motion {
constexpr int kDeath = 0;
constexpr int kWalk = 1;
constexpr int kShake = 2;
constexpr int kAttack = 3;
constexpr int kTurn = 4;
constexpr int kWait = 5;
constexpr int kCarcass = 6;
}  // namespace Motion

// The attack motion's key that starts the jet (and the shake-off's
// flick).
constexpr int kActionKey = 2;

// The standard block and an empty "TankParms" block.
struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms() : Parameters("TankParms") {}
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

  // The base's, the initial values, the mouth joint "hoppe",
  // setupEffect, then "wait".
  void onInit(CreatureInitArg* arg) override;
  // killEffect, then the base's.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  // Below the body's centre, 2.5 above the feet.
  void getShadowParam(ShadowParam& param) override;
  // The alert timer, the mouth, then the state's step.
  void doUpdate() override;
  void changeMaterial() override = 0;
  // The centre of the bounding sphere.
  Vector3f getCommonEffectPos() override { return mBoundingSphere.mPosition; }
  // Zero while alive; a carcass's sphere follows the body's centre.
  Vector3f getOffsetForMapCollision() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  int getEnemyTypeID() override { return kType; }
  // A petrification or a fit stops the jet's effect; its end restarts it
  // while breathing (the jet then grows again from nothing).
  void onStoneStart() override;
  void onStoneEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.55f; }
  // Cut-scenes hide the kind's effects and show them again.
  void doEffectsSuspend() override { effectDrawOff(); }
  void doEffectsResume() override { effectDrawOn(); }

  // Stores the machine, registers its seven states and clears the
  // current state.
  virtual void setFSM(FSM* fsm);

  // The kinds' operations, in this order (empty here).
  virtual void createEffect() {}
  virtual void setupEffect() {}
  virtual void startEffect() {}
  virtual void finishEffect() {}
  virtual void killEffect() {}
  virtual void effectDrawOn() {}
  virtual void effectDrawOff() {}
  // Whether the creature took the breath.
  virtual bool interactBreath(Creature* /*creature*/) { return false; }
  virtual void setEffectCutDistance(float /*distance*/) {}
  virtual void startAttackSe() {}
  virtual void keepBreathSe() {}

  // 180 degrees while alert (the alert timer below fp29), else fp13.
  float getViewAngle();
  // Collisions, damage and stuck tuffs make the Tank alert again.
  void updateAlertTimer();
  // From the mouth joint's world matrix (kept when it has none).
  void updateMouthPosition();
  // The captains and tuffs inside the jet: without doHit the first one
  // becomes the target (whether there was one); with it every one gets
  // the kind's breath (true).
  bool checkBreathTarget(bool doHit);
  // Grows the jet along the direction from the origin by 2 x the frame
  // time of the range a tick, stopping it at the first wall a sphere
  // traced ahead of it meets; the reach of this tick.
  float getBreathReach(const Vector3f& direction, const Vector3f& origin, float range);

  // What the states share.
  // The nearest captain or tuff in view (getViewAngle, fp12), stored as
  // the target; the alert timer starts again when one is found.
  Creature* search();
  // The nearest captain or tuff in view, not kept.
  Creature* peek();
  // The lost-target test (fp11, fp12, fp25 and the view angle).
  bool isLost(Creature* target);
  // One turn step toward the point; the remaining angle before the step
  // (radians, absolute).
  float turnToward(const Vector3f& point);

  FSM* mFsm = nullptr;
  SysShape::Joint* mMouthJoint = nullptr;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  Vector3f mMouthPosition{0.0f, 0.0f, 0.0f};
  Vector3f mMouthDirection{0.0f, 0.0f, 0.0f};
  float mBreathRatio = 0.0f;
  float mBreathLimit = 1.0f;
  float mAlertTimer = 0.0f;
  float mMoveTimer = 0.0f;
  float mWanderAngle = 0.0f;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  bool mIsBreathing = false;
  ProperAnimator* mProperAnimator = nullptr;
};

// A kind's manager shares the model and motions of the other kind's
// manager when that one has loaded them.
class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return kType; }
  // The body material records its texture per object.
  SysShape::Model* createModel() override;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  void loadAnimData() override;
  // The kind's body texture image (a 32-byte header, then its data).
  virtual void* getChangeTexture() = 0;
};

// The manager of a kind with objects of its own (`KindObj`), the family's
// parameters and the body texture its `loadTexData` sets.
template <class KindObj>
class KindMgr : public Mgr {
 public:
  using Mgr::Mgr;
  void doAlloc(int count) override { mObjs = new KindObj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new Parms()); }
  void* getChangeTexture() override { return mChangeTexture; }

  KindObj* mObjs = nullptr;
  void* mChangeTexture = nullptr;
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
  void cleanup(EnemyBase* enemy) override;
};

class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateMoveTurn : public State {
 public:
  StateMoveTurn() : State(StateID::kMoveTurn, "moveturn") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateChaseTurn : public State {
 public:
  StateChaseTurn() : State(StateID::kChaseTurn, "chaseturn") {}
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

class StateFlick : public State {
 public:
  StateFlick() : State(StateID::kFlick, "flick") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Tank
