// File: Game/Pom.h
//
// The Pom flowers (`Game::Pom`, manager type 82, kinds 3 to 8): a
// coloured flower that opens its bloom and waits; tuffs landing in its
// open mouth are swallowed, and when it has been open long enough or has
// swallowed its fill it closes and shoots them out again as sprouts of its
// own colour. One that has swallowed its capacity withers after its last
// shot. The blue, red, yellow, black and white kinds shoot one sprout a
// tuff; the RandPom (type 8) cycles its colour among the colours met and
// shoots several a tuff. It cannot be hurt and casts no shadow. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

class Q3DMaterial;

namespace Game::Pom {

constexpr int kManagerType = 82;
constexpr int kFirstKind = 3;
constexpr int kRandPom = 8;
constexpr int kKindCount = 6;

namespace StateID {
constexpr int kWait = 0;
constexpr int kDead = 1;
constexpr int kOpen = 2;
constexpr int kClose = 3;
constexpr int kShot = 4;
constexpr int kSwing = 5;
constexpr int kCount = 6;
}  // namespace StateID

namespace Motion {
constexpr int kIdle = 0;
constexpr int kWither = 1;
constexpr int kOpen = 2;
constexpr int kClose = 3;
constexpr int kShoot = 4;
constexpr int kSway = 5;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<int> mCapacity;         // ip01
    Parm<int> mRandCapacity;     // ip11
    Parm<int> mRandMultiplier;   // ip13
    Parm<float> mOpenTime;       // fp01
    Parm<float> mColourTime;     // fp02
    Parm<float> mBlackWhiteRate; // fp03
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
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  // Only bumps by tuffs, captains and enemies are recorded.
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void changeMaterial() override;
  void initMouthSlots() override;
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  int getEnemyTypeID() override { return mTypeId; }
  // A tuff landing in the open mouth is swallowed.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  float getDownSmokeScale() override { return 0.8f; }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(mParms)->mProperParms; }
  void setColour(int colourIndex);
  // The RandPom's colour change among the colours met.
  void cycleColour();
  // The swallowed tuffs come out as sprouts of its colour.
  void shoot();
  void dropInEffect();

  FSM* mFsm = nullptr;
  bool mMouthOpen = false;
  bool mCanSwallow = false;
  int mSwallowCount = 0;
  int mCapacity = 5;
  int mShotMultiplier = 1;
  MouthSlots mMouthSlots;
  int mColourIndex = 0;
  std::int16_t mPetalColour[4] = {0, 0, 0, 0};
  float mOpenTimer = 0.0f;
  float mColourTimer = 0.0f;
  int mTypeId = kFirstKind;
  ProperAnimator* mProperAnimator = nullptr;
  // Sprouts shot (counted beside the items).
  int mSprouts = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  // The kinds in consecutive blocks by their counts, never past the
  // objects made.
  void doAlloc(int count) override;
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
  int getEnemyTypeID() override { return kManagerType; }
  SysShape::Model* createModel() override;
  // The colour and count rules of the story's caves.
  EnemyBase* birth(EnemyBirthArg& arg) override;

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

#define QSTL_POM_STATE(Name, Id, Label)               \
  class Name : public State {                        \
   public:                                           \
    Name() : State(Id, Label) {}                     \
    void init(EnemyBase* enemy, void* arg) override; \
    void exec(EnemyBase* enemy) override;            \
    void cleanup(EnemyBase* enemy) override;         \
  };
QSTL_POM_STATE(StateWait, StateID::kWait, "wait")
QSTL_POM_STATE(StateDead, StateID::kDead, "dead")
QSTL_POM_STATE(StateOpen, StateID::kOpen, "open")
QSTL_POM_STATE(StateClose, StateID::kClose, "close")
QSTL_POM_STATE(StateShot, StateID::kShot, "shot")
QSTL_POM_STATE(StateSwing, StateID::kSwing, "swing")
#undef QSTL_POM_STATE

}  // namespace Game::Pom
