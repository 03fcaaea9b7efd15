// File: Game/Sokkuri.h
//
// The Sokkuri (`Game::Sokkuri`, type 79): a small shy creature hiding in
// plain sight. It sits still and hidden (underground, shadowless, sprays
// without effect) until a captain comes into sight, then unfolds and runs
// about in random zigzags on land or swims in water, pausing now and
// then, until it is back near home with no captain in sight, where it
// hides again. A tuff landing on it kills it at once; too many clinging
// tuffs are shaken off. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"

namespace SysShape {
struct Joint;
}

namespace Game::Sokkuri {

constexpr int kType = 79;

namespace StateID {
constexpr int kDead = 0;
constexpr int kPress = 1;
constexpr int kStay = 2;
constexpr int kAppear = 3;
constexpr int kDisappear = 4;
constexpr int kWait = 5;
constexpr int kMoveGround = 6;
constexpr int kMoveWater = 7;
constexpr int kFlick = 8;
constexpr int kCount = 9;
}  // namespace StateID

namespace Motion {
constexpr int kRun = 0;
constexpr int kUnfold = 1;
constexpr int kPause = 2;
constexpr int kFold = 3;
constexpr int kDeath = 4;
constexpr int kSquashed = 5;
constexpr int kSwim = 6;
constexpr int kShake = 7;
constexpr int kCarcass = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mRunTimeMax;     // fp01
    Parm<float> mRunTimeMin;     // fp02
    Parm<float> mRunTurnMax;     // fp03
    Parm<float> mRunTurnMin;     // fp04
    Parm<float> mPauseChance;    // fp11
    Parm<float> mPauseTimeMax;   // fp12
    Parm<float> mPauseTimeMin;   // fp13
    Parm<float> mWaterSpeed;     // fp21
    Parm<float> mWaterTurnRate;  // fp22
    Parm<float> mWaterMaxTurn;   // fp23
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
  void setInitialSetting(void*) override {}
  void onStoneEnd() override {}
  bool isUnderground() override { return mIsHidden; }
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  // The carcass's offset: toward "leaf_joint1" once dead.
  Vector3f getOffsetForMapCollision() override;
  void createWaterEffect() override;
  int getEnemyTypeID() override { return kType; }
  // A tuff landing on a living, unpetrified one: squashed.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  void onStoneStart() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  // Runs straight away from the wall.
  void wallCallback(MoveInfo& info) override;
  float getDownSmokeScale() override { return 0.55f; }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() { return static_cast<Parms*>(mParms)->mProperParms; }
  // A captain in sight (a tuff in the picture book).
  bool isSomeoneNear();
  // Near home with nobody in sight.
  bool shouldHide();
  void updateMoveSpeed();
  // A new run: its timer's random start and its heading.
  void pickRun();
  // Home when strayed beyond fp09; the speed toward its medium's.
  void moveStep();
  void landingEffect(float smokeScale, float splashScale);
  // The deep-water hiding bubbles.
  void hidingBubbles();

  FSM* mFsm = nullptr;
  // The leaf the carcass is carried from, bound at init (null: the model
  // lacks it, already reported).
  SysShape::Joint* mLeaf = nullptr;
  bool mIsHidden = true;
  float mStateTimer = 0.0f;
  int mNextState = -1;
  float mMoveSpeed = 0.0f;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  ProperAnimator* mProperAnimator = nullptr;
  // Landing smokes, splashes and bubbles made (counted beside the effects).
  int mSmokes = 0;
  int mSplashes = 0;
  int mBubbles = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override = default;
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Parms()); }
  int getEnemyTypeID() override { return kType; }
  // Every shape drawn in mode 2.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
  // Dead at no life, else the shake-off when it is time; whether it left.
  bool commonChecks(EnemyBase* enemy);
};

#define QSTL_SOKKURI_STATE(Name, Id, Label)                  \
  class Name : public State {                          \
   public:                                             \
    Name() : State(Id, Label) {}                       \
    void init(EnemyBase* enemy, void* arg) override;   \
    void exec(EnemyBase* enemy) override;              \
    void cleanup(EnemyBase* enemy) override;           \
  };
QSTL_SOKKURI_STATE(StateDead, StateID::kDead, "dead")
QSTL_SOKKURI_STATE(StatePress, StateID::kPress, "press")
QSTL_SOKKURI_STATE(StateStay, StateID::kStay, "stay")
QSTL_SOKKURI_STATE(StateAppear, StateID::kAppear, "appear")
QSTL_SOKKURI_STATE(StateDisappear, StateID::kDisappear, "disappear")
QSTL_SOKKURI_STATE(StateWait, StateID::kWait, "wait")
QSTL_SOKKURI_STATE(StateMoveGround, StateID::kMoveGround, "moveground")
QSTL_SOKKURI_STATE(StateMoveWater, StateID::kMoveWater, "movewater")
QSTL_SOKKURI_STATE(StateFlick, StateID::kFlick, "flick")
#undef QSTL_SOKKURI_STATE

}  // namespace Game::Sokkuri
