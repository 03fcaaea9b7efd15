// File: Game/Pelplant.h
//
// The pellet plant (`Game::Pelplant`, enemy type 0): a stationary plant
// that grows small, middle and big on its timers (or at once on a farm)
// and at the big stage carries a number pellet of 1, 5, 10 or 20 on its
// head, whose colour is fixed or cycles through the tuff colours met. Only
// the big stage can be hurt; at death the pellet falls and the plant
// leaves no carcass. Joint callbacks on the shared model scale its head
// and body for the pellet's size while the plant is the active one. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace Game {

class Pellet;

namespace Pelplant {

namespace StateID {
constexpr int kWaitSmall = 0;
constexpr int kWaitMiddle = 1;
constexpr int kWaitBig = 2;
constexpr int kGrowMiddle = 3;
constexpr int kGrowBig = 4;
constexpr int kDamage = 5;
constexpr int kDead = 6;
constexpr int kWitherBig = 7;
constexpr int kWitherMiddle = 8;
constexpr int kWitherSmall = 9;
constexpr int kCount = 10;
}  // namespace StateID

namespace Motion {
constexpr int kDamaged = 0;
constexpr int kDeath = 1;
constexpr int kGrowMiddle = 2;
constexpr int kGrowBig = 3;
constexpr int kIdleSmall = 4;
constexpr int kIdleMiddle = 5;
constexpr int kIdleBig = 6;
constexpr int kGrowBigLarge = 7;
constexpr int kDeathLarge = 9;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mGrowToMiddle;  // fp01
    Parm<float> mGrowToBig;     // fp02
    Parm<float> mColourTime;    // fp03
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyBlendAnimatorBase {};

// t + 0.5 (1 - t) sin(-6 pi t), within [0, 1].
class BlendAccelerationFunc : public SysShape::BlendFunction {
 public:
  float getValue(float progress) override;
};

class FSM;

class Obj : public EnemyBase {
 public:
  static constexpr std::uint8_t kGrow = 1u << 0;
  static constexpr std::uint8_t kTarget = 1u << 1;

  Obj();

  void birth(const Vector3f& position, float faceDir) override;
  void setInitialSetting(void* setting) override;
  void onInit(CreatureInitArg* arg) override;
  void doUpdate() override;
  void doAnimation() override;
  void doSimulation(float) override {}
  void updateAnimator() override;
  bool isTuffletTarget() override { return (mPlantFlags & kTarget) != 0; }
  void getShadowParam(ShadowParam& param) override;
  // The gauge over the head joint (60 above it), whatever its stage's
  // height.
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  void onStickStart(Creature* other) override;
  bool farmCallback(Creature* source, float power) override;
  int getEnemyTypeID() override { return 0; }

  virtual void setFSM(FSM* fsm);

  Parms* plantParms() { return static_cast<Parms*>(mParms); }
  // The scale of the head, the held pellet and the head part.
  float pelletScale() const;
  // A number pellet of the plant's size on the head (none when one is
  // held).
  void createPellet();
  // The held pellet takes the colour (with the met test: a colour not met
  // gives 1).
  void setPelletColour(int colour, bool metTest);
  // The cycling colour's step (for a plant of colour 3).
  void updateColour();
  // The LOD radius of the big stage by the pellet's size.
  void setBigLodRadius();
  // The plant on the floor under it (active while placed).
  void putOnGround();

  // The plant whose shared model is being calculated (null otherwise).
  static Obj* sActive;

  FSM* mFsm = nullptr;
  float mGrowTimer = 0.0f;
  Matrix34* mHeadMatrix = nullptr;
  std::uint8_t mPlantFlags = 0;
  Pellet* mHeldPellet = nullptr;
  float mColourTimer = 0.0f;
  std::uint8_t mPelletColour = 3;
  std::uint8_t mPelletSize = 1;
  std::int8_t mFarmPower = 0;
  ProperAnimator* mProperAnimator = nullptr;
  // Growth effects made (counted beside the effects): 3 for the first,
  // 4 for the second growth, by pellet size.
  int mGrowEffects = 0;
  std::uint16_t mLastGrowEffect = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  int getEnemyTypeID() override { return 0; }
  void doAlloc(int count) override { mObjs = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new Parms()); }
  void initStoneSetting() override {}
  void createGenerator() override;
  Obj* mObjs = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

class StateWait : public State {
 public:
  StateWait(int id, const char* name, int stage) : State(id, name), mStage(stage) {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  int mStage;
};

class StateGrow : public State {
 public:
  StateGrow(int id, int motion, int next) : State(id, "grow"), mMotion(motion), mNext(next) {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  int mMotion;
  int mNext;
};

class StateDamage : public State {
 public:
  StateDamage() : State(StateID::kDamage, "damage") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateBlendAnim : public State {
 public:
  StateBlendAnim(int id, const char* name, int from, int to, int next)
      : State(id, name), mFrom(from), mTo(to), mNext(next) {}
  int mFrom;
  int mTo;
  int mNext;
};

class StateWither : public StateBlendAnim {
 public:
  using StateBlendAnim::StateBlendAnim;
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  void cleanup(EnemyBase* enemy) override;
};

}  // namespace Pelplant

}  // namespace Game
