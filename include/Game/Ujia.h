// File: Game/Ujia.h
//
// The Ujia (`Game::Ujia`, type 12): the female of the two Ujinko worms.
// It hides in the ground at its home like the Tobi, but has no mouth and
// never attacks: a built stage of its bridge brings it out at once (also
// in the picture book) and straight onto the bridge, whose front stage it
// bites away; a captain or tuff in sight only wakes it, and it follows
// that creature until it loses it, then goes home and dives. A tuff
// pressing or hip-dropping on it while it walks or bites squashes it.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/BurrowWorm.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"

namespace Game::Ujia {

constexpr int kType = 12;

namespace StateID {
using namespace BurrowWorm::StateID;
constexpr int kAttack1 = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
using namespace BurrowWorm::Motion;
constexpr int kAttack1 = 5;
constexpr int kCarcass = 6;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mBridgePower;  // fp01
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

class Obj : public BurrowWorm::Obj {
 public:
  Obj();
  ~Obj() override;

  void getShadowParam(ShadowParam& param) override { setGroundShadow(param, 15.0f, 8.0f); }
  int getEnemyTypeID() override { return kType; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float bridgePower() override { return proper().mBridgePower(); }

  Parms* ujiaParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return ujiaParms()->mProperParms; }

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

// Move: onto the bridge while it has a stage, else after the creature
// that woke it until it is lost, then home.
class StateMove : public BurrowWorm::State {
 public:
  StateMove() : BurrowWorm::State(StateID::kMove, "move") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Game::Ujia
