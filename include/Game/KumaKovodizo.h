// File: Game/KumaKovodizo.h
//
// The KumaKovodizo (`Game::KumaKovodizo`, type 76): the cub of the
// KumaVodizo. It joins the line of cubs of the nearest living KumaVodizo
// ahead of it and trots to its own place in that line (15 from the parent
// for the first cub, 10 more for each after it), bites the tuffs and
// captains in front of it, eating the tuffs it catches and hitting the
// captains, shakes off clinging tuffs, and dies at once when a tuff lands
// on it. Without a parent it stays where it is and only fights what it
// sees. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/KumaVodizo.h"
#include "Game/WalkSmokeEffect.h"

namespace Game::KumaKovodizo {

constexpr int kType = 76;

namespace StateID {
constexpr int kDead = 0;
constexpr int kPress = 1;
constexpr int kWait = 2;
constexpr int kAttack = 3;
constexpr int kFlick = 4;
constexpr int kWalk = 5;
constexpr int kWalkPath = 6;
constexpr int kCount = 7;
}  // namespace StateID

namespace Motion {
constexpr int kBite = 0;
constexpr int kDeath = 1;
constexpr int kShake = 2;
constexpr int kWalk = 3;
constexpr int kPressed = 4;
constexpr int kCarcass = 5;
constexpr int kWait = 6;
constexpr int kMissedBite = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mPoisonDamage;  // fp01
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
  ~Obj() override = default;

  void onInit(CreatureInitArg* arg) override;
  // Leaves its parent's line first.
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void initMouthSlots() override;
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmoke; }
  int getEnemyTypeID() override { return kType; }
  // Alive, not petrified and neither dead nor squashed already: squashed.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float getDownSmokeScale() override { return 0.4f; }
  virtual void setFSM(FSM* fsm);

  Parms* cubParms() { return static_cast<Parms*>(mParms); }
  // Joins the line of the nearest living KumaVodizo within fp14 and fp15
  // degrees of its facing, or leaves its line without one.
  void findParent();
  // Its place beside the parent (after findParent); false without one.
  bool computeFollowPoint();
  // The nearest captain or tuff in sight (fp12, fp13), stored as target.
  Creature* findTarget();
  bool inBitingPosition(Creature* target);
  // One turn step toward the point (fp08, at most fp28 degrees).
  void turnToward(const Vector3f& point);
  // The state after a bite or a shake-off.
  int chooseNext();
  void bite();
  void shakeOff();

  FSM* mFsm = nullptr;
  // The jaw the shadow follows, bound at init (null: the model lacks it,
  // already reported).
  SysShape::Joint* mJaw = nullptr;
  WalkSmokeEffect::Mgr mWalkSmoke;
  int mNextState = -1;
  MouthSlots mMouthSlots;
  Vector3f mFollowPoint{0.0f, 0.0f, 0.0f};
  VodizoRelation* mRelation = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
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

class StatePress : public State {
 public:
  StatePress() : State(StateID::kPress, "press") {}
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
};

class StateWalk : public State {
 public:
  StateWalk() : State(StateID::kWalk, "walk") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateWalkPath : public State {
 public:
  StateWalkPath() : State(StateID::kWalkPath, "walkpath") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::KumaKovodizo
