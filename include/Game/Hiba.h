// File: Game/Hiba.h
//
// The fire vent (`Game::Hiba`, type 20): a fixed vent that, after a wait,
// blows fire in a column above itself and burns every captain and
// Tufflet inside it on every tick of the blow. Captains never hurt it;
// Tufflets' hits, presses, hip drops and bombs do, and a vent whose life
// runs out breaks and stays standing broken, invincible, until the level
// ends. Its manager keeps it blowing through cut-scenes. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace efx {
class THibaFire;
}

namespace Game::Hiba {

constexpr int kType = 20;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kAttack = 2;
constexpr int kCount = 3;
}  // namespace StateID

// The motions: the idle (also the break) and the blow.
constexpr int kIdleMotion = 0;
constexpr int kBlowMotion = 1;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mWaitTime;    // fp02
    Parm<float> mFireTime;    // fp01
    Parm<float> mStopTime;    // fp03 (read, not used)
    Parm<float> mLodNear;     // fp90
    Parm<float> mLodMiddle;   // fp91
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
  void doSimulation(float) override {}
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  // Whole until it breaks.
  bool isLiving() override { return mIsIntact; }
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // A captain (or no attacker) does nothing and is refused; anything else
  // takes the damage.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  // Handed to damageCallback and always answered as taken.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void recoverLife() override {}
  virtual void setFSM(FSM* fsm);

  // The fire in the column (every blowing tick); the number burnt.
  int checkFireHit();
  void createFireEffect();
  void fadeFireEffect();
  // The fire's emitters at the rate of the vent's level of detail.
  void updateEffectLod();
  void setLodFromParms();
  Parms::ProperParms& hibaParms() const { return static_cast<Parms*>(parms())->mProperParms; }

  FSM* mFsm = nullptr;
  bool mIsIntact = true;
  float mStateTimer = 0.0f;
  efx::THibaFire mFireEffect;
  ProperAnimator* mProperAnimator = nullptr;
};

// Objects that keep blowing through cut-scenes.
class Mgr : public EnemyMgrBaseAlwaysMovieActor {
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

// Broken: the break step, then nothing.
class StateDead : public EnemyFSMState {
 public:
  StateDead() : EnemyFSMState(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
};

// The wait before a blow; its argument (a float, null for 0) is the time
// already waited.
class StateWait : public EnemyFSMState {
 public:
  StateWait() : EnemyFSMState(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

// The blow: fp01 s of fire, then its motion runs to its end.
class StateAttack : public EnemyFSMState {
 public:
  StateAttack() : EnemyFSMState(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Game::Hiba
