// File: Game/Egg.h
//
// The Egg family (`Game::Egg`, type 37): a motionless egg that tuffs
// attack like an enemy. Hits make it wobble; when its life runs out it
// breaks with an effect and a sound and drops what it held: nectar, two
// nectars, a red or black spray, a group of ten TamagoMushi or, when its
// parameters force it, a number pellet. An egg born falling, or held by
// another creature and let go, breaks when it lands; a falling one also
// breaks on a tuff or a captain. Held eggs take no damage from the first
// hold on. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game {

namespace Egg {

constexpr int kType = 37;

namespace StateID {
constexpr int kWait = 0;
constexpr int kCount = 1;
}  // namespace StateID

// What a broken egg leaves.
namespace Drop {
constexpr int kNumber1 = 0;
constexpr int kNumber5 = 1;
constexpr int kNectar = 2;
constexpr int kTwoNectars = 3;
constexpr int kTamagoMushi = 4;
constexpr int kRedSpray = 5;
constexpr int kBlackSpray = 6;
}  // namespace Drop

struct Parms : public EnemyParmsBase {
  // Chances on one cumulative scale, never normalised: with fp01 at 1.0
  // every egg gives one nectar.
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mNectarRate;       // fp01
    Parm<float> mTwoNectarRate;    // fp02
    Parm<float> mTamagoMushiRate;  // fp03
    Parm<float> mRedSprayRate;     // fp04
    Parm<float> mBlackSprayRate;   // fp05
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
  // Not in the file: 0 lets the chances decide, n selects drop n - 1.
  std::uint8_t mForcedDrop = 0;
  // A spray drop needs its first-time event (29 red, 30 black).
  bool mSprayNeedsFlag = true;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void onStartCapture() override;
  void onEndCapture() override;
  bool isLiving() override { return !isHeld(); }
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void doAnimationCalc() override;
  int getEnemyTypeID() override { return kType; }
  bool pressCallback(Creature*, float, CollPart*) override { return false; }
  float getDownSmokeScale() override { return 0.4f; }
  virtual void setFSM(FSM* fsm);

  Parms* eggParms() const { return static_cast<Parms*>(parms()); }
  bool isHeld() const { return mCaptureMatrix != nullptr; }
  // The contents of a broken egg, born around it; the drop made.
  int dropContents();
  // Drops the contents, makes the break effects and sound, and kills it.
  void breakOpen();

  bool mWasHeld = false;
  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;

 private:
  void birthHoney(std::uint8_t kind, const Vector3f& at, const Vector3f& velocity);
  void birthNumber(int value, const Vector3f& at, const Vector3f& velocity);
  // The life is gone; the wait state breaks it on its next tick.
  void markBroken();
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

// Still, its wobble stopped, until hits set it going or its life runs out.
class StateWait : public EnemyFSMState {
 public:
  StateWait() : EnemyFSMState(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

}  // namespace Egg
}  // namespace Game
