// File: Game/Tobi.h
//
// The Tobi (`Game::Tobi`, type 14): the burrowing worm that flies. It
// hides in the ground at its home, comes out for a captain or tuff in
// sight or a built stage of its bridge, bites captains and tuffs and eats
// the tuffs it caught, bites its bridge's front stage away, goes home and
// dives. Badly hurt it takes off, hovers over its territory, invincible,
// while it heals, and lands once healed; a thrown tuff that hits it in
// flight kills it. A tuff pressing or hip-dropping on it while it walks
// or bites squashes it. Game thread only.
#pragma once

#include <cstdint>

#include "Game/BurrowWorm.h"
#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"

namespace Game::Tobi {

constexpr int kType = 14;

namespace StateID {
using namespace BurrowWorm::StateID;
constexpr int kFly = 10;
constexpr int kAttack1 = 11;
constexpr int kAttack2 = 12;
constexpr int kEat = 13;
constexpr int kCount = 14;
}  // namespace StateID

namespace Motion {
using namespace BurrowWorm::Motion;
constexpr int kFly = 5;
constexpr int kAttack1 = 6;
constexpr int kAttack2 = 7;
constexpr int kEat = 8;
constexpr int kCarcass = 9;
}  // namespace Motion

constexpr float kMouthRadius = 15.0f;
// Life regained each recovery step in flight, as a share of full life.
constexpr float kFlightRecovery = 0.001f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mTakeOffLife;   // fp01
    Parm<float> mLandLife;      // fp02
    Parm<float> mFlightHeight;  // fp03
    Parm<float> mWhiteTuff;     // fp11
    Parm<float> mBridgePower;   // fp12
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

class Obj : public BurrowWorm::Obj {
 public:
  Obj();
  ~Obj() override;

  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // One mouth on "kamujnt", 15 across; a model without it is a fatal
  // report.
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  // A thrown tuff that hits it in flight kills it.
  bool flyCollisionCallback(Creature* source, float value, CollPart* part) override;
  void onStoneStart() override;
  void onStoneEnd() override;
  void onFitStart() override;
  void onFitEnd() override;
  // In flight fp00 x 0.001 a step, up to fp00; otherwise the base's.
  void recoverLife() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }

  float bridgePower() override { return proper().mBridgePower(); }
  float whiteTuffDamage() override { return proper().mWhiteTuff(); }
  // Life below the take-off share (fp01) of full life.
  bool isTakeOffLife() override;
  // A new point over the territory once the last is as good as reached;
  // the height fp03 over the floor below it.
  void updateFlyTarget();

  Parms* tobiParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return tobiParms()->mProperParms; }

  MouthSlots mMouthSlots;
  Vector3f mFlyTarget{0.0f, 0.0f, 0.0f};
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

// Fly: up to the flight height, wandering over the territory until
// healed past the landing share (fp02).
class StateFly : public BurrowWorm::State {
 public:
  StateFly() : BurrowWorm::State(StateID::kFly, "fly") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Tobi
