// File: Game/Ujib.h
//
// The Ujib (`Game::Ujib`, type 13): the male of the two Ujinko worms. On
// the ground it is the Tobi: it hides at its home, comes out for a
// captain or tuff in sight or a built stage of its bridge, bites captains
// and tuffs, eats the tuffs it caught, bites its bridge's front stage
// away, goes home and dives. It never flies, however hurt. A tuff
// pressing or hip-dropping on it while it walks, bites or eats squashes
// it. Its motions are the Ujia's archive, listed under its own name.
// Game thread only.
#pragma once

#include <cstdint>

#include "Game/BurrowWorm.h"
#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"

namespace Game::Ujib {

constexpr int kType = 13;

namespace StateID {
using namespace BurrowWorm::StateID;
constexpr int kAttack1 = 10;
constexpr int kAttack2 = 11;
constexpr int kEat = 12;
constexpr int kCount = 13;
}  // namespace StateID

namespace Motion {
using namespace BurrowWorm::Motion;
constexpr int kAttack1 = 5;
constexpr int kAttack2 = 6;
constexpr int kEat = 7;
constexpr int kCarcass = 8;
}  // namespace Motion

constexpr float kMouthRadius = 15.0f;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mWhiteTuff;    // fp01
    Parm<float> mBridgePower;  // fp02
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
  void doUpdate() override;
  // One mouth on "kamujnt", 15 across; a model without it is a fatal
  // report.
  void initMouthSlots() override;
  int getEnemyTypeID() override { return kType; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  float bridgePower() override { return proper().mBridgePower(); }
  float whiteTuffDamage() override { return proper().mWhiteTuff(); }

  Parms* ujibParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return ujibParms()->mProperParms; }

  MouthSlots mMouthSlots;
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

}  // namespace Game::Ujib
