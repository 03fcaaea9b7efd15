// File: Game/Tadpole.h
//
// The tadpole (`Game::Tadpole`, type 27): a harmless water creature. In
// water it swims between random points around its home and flees from
// captains (startled first, splashing and flicking nearby tuffs away,
// then swimming off). Out of water it flops about in hops with a random
// spin, aiming at a point on a circle around its home, until it lands in
// water again. A hip drop kills it at once. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game::Tadpole {

constexpr int kType = 27;
// A splash shows only this near below the surface.
constexpr float kSplashDepth = 22.0f;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kMove = 2;
constexpr int kAmaze = 3;
constexpr int kEscape = 4;
constexpr int kLeap = 5;
constexpr int kCount = 6;
}  // namespace StateID

namespace Motion {
constexpr int kDeath = 0;
constexpr int kWait = 1;
constexpr int kSwim = 2;
constexpr int kStartle = 3;
constexpr int kLeap = 4;
constexpr int kCarcass = 5;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlopSpeed;  // fp01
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
  // Its own splashes only: none from entering or leaving water.
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // Kills it whatever its life, unless petrified.
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(parms())->mProperParms; }
  bool inWater() const { return mWaterBox != nullptr; }
  // The nearest captain within the view angle and distance, or null.
  Creature* seeCaptain();
  // A point on the half of a circle around home away from the tadpole:
  // the home circle while leaping, else between it and the territory.
  void chooseMoveTarget(bool leaping);
  // fp06 on from the tadpole away from the threat, kept inside the
  // territory around home.
  Vector3f getEscapePoint(Creature* threat);
  // The dive splash near the surface, the small one out of water.
  void splash();

  FSM* mFsm = nullptr;
  bool mSpinLeft = true;
  float mStateTimer = 0.0f;
  int mNextState = -1;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  ProperAnimator* mProperAnimator = nullptr;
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

class StateMove : public State {
 public:
  StateMove() : State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateAmaze : public State {
 public:
  StateAmaze() : State(StateID::kAmaze, "amaze") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateEscape : public State {
 public:
  StateEscape() : State(StateID::kEscape, "escape") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateLeap : public State {
 public:
  StateLeap() : State(StateID::kLeap, "leap") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Tadpole
