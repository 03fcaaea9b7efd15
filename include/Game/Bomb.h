// File: Game/Bomb.h
//
// The bomb rock (`Game::Bomb`, type 36): an explosive rock that lies
// unlit until enough attack hits, a holder's throw and landing, or a
// neighbour's blast (a chain) arm it. Armed, its fuse burns (its life
// drains as the timer, a fuse light starts below 4 of it), then the
// count-down runs and it explodes: enemies around take the blast damage,
// captains and Tufflets the attack power and a throw outward, cameras
// shake and pads rumble. Captains and Tufflets carry and throw it; an
// enemy may carry it in its mouth; one dropped from the air explodes when
// it lands or touches a captain or Tufflet. Petrified, it breaks at the
// fifth hit. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace Game::Bomb {

constexpr int kType = 36;
// The carrier kind whose held creature a dying bomb clears.
constexpr int kBombOtakaraType = 93;

namespace StateID {
constexpr int kWait = 0;
constexpr int kBomb = 1;
constexpr int kCount = 2;
}  // namespace StateID

// The fuse motion's key event that ends the spray guard.
constexpr int kGuardEndKey = 2;
// Ticks after a release at which a bomb still unlit is removed.
constexpr int kReleasedTicks = 200;
// Ticks after the life ran out at which the count-down explodes.
constexpr int kCountDownTicks = 10;
// Hits that break a petrified bomb.
constexpr int kStoneHits = 5;
// Life left at which the fuse light starts.
constexpr float kLightLife = 4.0f;
// The throw of the blast on a Tufflet and on a captain.
constexpr float kTuffletThrow = 200.0f;
constexpr float kCaptainThrow = 100.0f;
constexpr int kFuseSound = 0x5009;
constexpr int kBlastSound = 0x5800;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mEnemyDamage;  // fp01
    Parm<float> mBlastHeight;  // fp02
    Parm<int> mArmHits;        // ip01
    Parm<int> mChainTicks;     // ip02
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
  void doSimulation(float frameTime) override;
  void onStartCapture() override;
  void onEndCapture() override;
  bool isUnderground() override;
  bool isLiving() override;
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void doAnimationCalc() override;
  void doAnimationCulled() override;
  int getEnemyTypeID() override { return kType; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature*, float, CollPart*) override { return false; }
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  // The fuse light is hidden through a cut-scene.
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;
  virtual void setFSM(FSM* fsm);

  // Lights the fuse of a bomb a runner carries: from its wait the fuse
  // burns, no longer invincible (nothing once it burns).
  void ignite() { startBomb(); }
  // Lights the count-down of a drop-born bomb in its wait.
  void startBomb();
  // Whether the fuse may light: enough hits on a placed bomb, a released
  // one on the ground, or the chain timer run out.
  bool isArmed();
  // Advances a running chain timer; true when it ran out.
  bool tickChainTimer();
  // The blast at the end of the count-down; the bomb is killed.
  void explode();
  bool isHeld() const { return mCaptureMatrix != nullptr; }
  bool isPetrified() const { return (mFlagsA & EnemyFlagA::kPetrified) != 0; }
  Parms::ProperParms& bombParms() { return static_cast<Parms*>(parms())->mProperParms; }

  bool mIsReleased = false;
  int mChainTimer = 0;
  // The chain timer ran out and the fuse has not lit since.
  bool mChainRanOut = false;
  int mStoneHitCount = 0;
  bool mLightStarted = false;
  bool mBumped = false;
  EnemyBase* mCarrier = nullptr;
  FSM* mFsm = nullptr;
  // The states' tick counter.
  int mStateTicks = 0;
  // The effects live in the object (the enemy heap runs no destructors).
  efx::TBombrockLight mLight;
  ProperAnimator* mProperAnimator = nullptr;
  // Explosions made, counted beside the effects.
  int mExplosions = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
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

class StateWait : public EnemyFSMState {
 public:
  StateWait() : EnemyFSMState(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateBomb : public EnemyFSMState {
 public:
  StateBomb() : EnemyFSMState(StateID::kBomb, "bomb") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Game::Bomb
