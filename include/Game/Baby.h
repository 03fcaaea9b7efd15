// File: Game/Baby.h
//
// The Baby (`Game::Baby`, type 31): the small enemy the Queen gives birth
// to. It slides out of the Queen's rear to a stop, then chases the
// nearest tufflet or captain in sight and bites: captains in front of it
// are hit, tufflets caught in its mouth swallowed and those in its mouth
// killed. A press or a hip drop crushes it. It leaves no carcass but, by
// chance, honey. In the picture book it wanders around its home instead.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxQueen.h"

namespace Game {

namespace Baby {

constexpr int kType = 31;
constexpr float kMouthRadius = 20.0f;

namespace StateID {
constexpr int kDead = 0;
constexpr int kPress = 1;
constexpr int kBorn = 2;
constexpr int kMove = 3;
constexpr int kAttack = 4;
constexpr int kCount = 5;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kPress = 1;
constexpr int kMove = 2;
constexpr int kAttack = 3;
constexpr int kMiss = 4;
constexpr int kBorn = 5;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mWhiteTuffDamage;  // fp01
    Parm<float> mHoneyChance;      // fp11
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

  // The base's; no carcass; the wander point where it stands; "move" at a
  // random frame in the picture book (one draw), else "born".
  void onInit(CreatureInitArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // One mouth on "kamu", 20 across.
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  // Crushed, unless petrified, being born or already dying.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override;
  // A petrified newborn walks on.
  void onStoneEnd() override;
  void doEffectsSuspend() override { mBornEffect.setDrawOff(); }
  void doEffectsResume() override { mBornEffect.setDrawOn(); }
  virtual void setFSM(FSM* fsm);

  Parms* babyParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return babyParms()->mProperParms; }
  // Honey by chance (one draw), popping straight up.
  void dropHoney();
  int countMouthCaught();
  // Stands still; in the picture book circles home at 50 to 150.
  void wander();

  FSM* mFsm = nullptr;
  MouthSlots mMouthSlots;
  Vector3f mWanderTarget{0.0f, 0.0f, 0.0f};
  efx::TBabyBorn mBornEffect;
  ProperAnimator* mProperAnimator = nullptr;
  // Honey drops made (counted beside the items).
  int mHoneyDrops = 0;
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

class StatePress : public State {
 public:
  StatePress() : State(StateID::kPress, "press") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateBorn : public State {
 public:
  StateBorn() : State(StateID::kBorn, "born") {}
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

}  // namespace Baby

}  // namespace Game
