// File: Game/GasHiba.h
//
// The gas vent (`Game::GasHiba`, type 21): a fixed vent that, after a
// wait, blows poison gas in a column above itself; the gas hurts every
// captain and Tufflet inside it from fp03 s after the blow starts. Only
// attackers within the column's height hurt it; a vent whose life runs
// out breaks and stays standing broken, invincible. Above ground in the
// story a vent under a bridge with no built stage, or under a standing
// gate, is no target yet (it still blows) until the cover goes. Its
// manager keeps it blowing through cut-scenes. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "efx/efxEnemyFamily.h"

namespace efx {
class TGasuHiba;
}

namespace Game {

class ItemGate;
namespace ItemBridge {
class Item;
}

namespace GasHiba {

constexpr int kType = 21;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWait = 1;
constexpr int kAttack = 2;
constexpr int kCount = 3;
}  // namespace StateID

constexpr int kIdleMotion = 0;
constexpr int kBlowMotion = 1;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    // At 0 or below the timer never ends a blow: its motion does.
    Parm<float> mWaitTime;     // fp02
    Parm<float> mGasTime;      // fp01
    Parm<float> mAttackStart;  // fp03
    Parm<float> mStopTime;     // fp04 (read, not used)
    Parm<float> mLodNear;      // fp90
    Parm<float> mLodMiddle;    // fp91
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
  // Out from under its cover and not broken.
  bool isLiving() override { return mIsExposed; }
  void getShadowParam(ShadowParam& param) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  int getEnemyTypeID() override { return kType; }
  // Taken (true) only from an attacker other than a captain whose height
  // above the vent is below fp20 and above -fp21.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  // Handed to damageCallback and always answered as taken.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  bool bombCallback(Creature* source, const Vector3f& direction, float damage) override;
  void recoverLife() override {}
  virtual void setFSM(FSM* fsm);

  // The gas in the column; the number reached.
  int checkGasHit();
  // Outside caves the gas takes its open-air colours.
  void createGasEffect();
  void fadeGasEffect();
  void updateEffectLod();
  void setLodFromParms();
  // The cover: looked for once, at the first wait tick, in story play
  // above ground only (a bridge within 75 across and 25 in height first,
  // else a gate); without one the vent is exposed.
  void initCoverSearch();
  void searchCover();
  // Exposed once the cover bridge has a built stage, or, without a bridge,
  // once the cover gate is down; exposed for good.
  void updateExposure();
  Parms::ProperParms& gasParms() const { return static_cast<Parms*>(parms())->mProperParms; }

  FSM* mFsm = nullptr;
  bool mNeedCoverSearch = true;
  bool mIsExposed = false;
  float mStateTimer = 0.0f;
  ItemBridge::Item* mCoverBridge = nullptr;
  ItemGate* mCoverGate = nullptr;
  efx::TGasuHiba mGasEffect;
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

// The blow: fp01 s of gas (hurting after fp03 s), then its motion runs to
// its end; with fp02 at 0 or below only the motion ends it.
class StateAttack : public EnemyFSMState {
 public:
  StateAttack() : EnemyFSMState(StateID::kAttack, "attack") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace GasHiba
}  // namespace Game
