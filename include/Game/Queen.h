// File: Game/Queen.h
//
// The Queen (`Game::Queen`, type 30): a boss that lies at its home asleep
// or waiting, gives birth to Babies while their living count allows,
// struggles while creatures are stuck to it and throws them off, then
// rolls sideways across its arena crushing what lies in its way, back and
// forth until its roll time has passed and it rests near home again. In
// one cave each crash against the arena's edge brings down a row of
// Rocks. Only tufflets hurt it. Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/JointShadowNodes.h"
#include "efx/efxQueen.h"
#include "sysVTU/MaterialAnim.h"

namespace Game {

namespace Queen {

constexpr int kType = 30;
// The Rocks of the rock fall.
constexpr int kRockType = 19;
// Where a rolling Queen's music goes, and where it comes back to.
constexpr std::int16_t kRollMusic = 8;
constexpr std::int16_t kRestMusic = 1;
constexpr std::int16_t kFlickMusic = 2;
// The crash against the arena's edge.
constexpr std::uint32_t kCrashSound = 0x58BA;

namespace StateID {
constexpr int kDead = 0;
constexpr int kSleep = 1;
constexpr int kWait = 2;
constexpr int kDamage = 3;
constexpr int kFlick = 4;
constexpr int kRolling = 5;
constexpr int kBorn = 6;
constexpr int kCount = 7;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kSleep = 1;
constexpr int kWait = 2;
constexpr int kDamage = 3;
constexpr int kFlick = 4;
constexpr int kRollLeft = 5;
constexpr int kRollRight = 6;
constexpr int kBorn = 7;
constexpr int kCarcass = 8;
}  // namespace Motion

// The rolling state's argument that picks the left roll (motion 5).
extern const char* const kRollLeftArg;

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mRollTime;       // fp01
    Parm<float> mBirthInterval;  // fp02
    Parm<float> mForestLife;     // fp11
    Parm<int> mBirthMax;         // ip01
    Parm<int> mBirthMin;         // ip02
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

class Obj;

// One flat disc under a joint: the joint's world matrix times its local
// one gives the disc's radius (the length of its z axis) and its place,
// set 1.5 above the floor.
struct QueenShadowNode : public JointShadowNode {
  QueenShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void update();
  Matrix34* mJoint = nullptr;
  Matrix34 mLocal;
};

class QueenShadowMgr : public QKRHeapObject {
 public:
  static constexpr int kNodes = 6;
  explicit QueenShadowMgr(Obj* owner);
  // Binds the six joints; a model without one is the fatal report.
  void init();
  void update();

  Obj* mOwner;
  JointShadowRootNode* mRoot;
  QueenShadowNode* mNodes;
};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  void setInitialSetting(void*) override {}
  void getShadowParam(ShadowParam& param) override;
  // A rolling Queen that is not petrified passes through captains and
  // enemies.
  bool ignoresCollisionWith(Creature* other) override;
  void doUpdate() override;
  // The base's, then whether creatures cling, told to the boss sound.
  void doUpdateCommon() override;
  void doAnimationCalc() override;
  // Births, the first state and the life: the picture book and the one
  // forest cave start it asleep without births.
  void initFromParms() override;
  int getEnemyTypeID() override { return kType; }
  // Tufflets alone hurt it: a fifth while it flicks, a tenth asleep.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool earthquakeCallback(Creature*, float) override { return false; }
  void onStoneStart() override;
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.25f; }
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  virtual void setFSM(FSM* fsm);

  Parms* queenParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return queenParms()->mProperParms; }

  void updateBirthTimer();
  // The Baby manager's living objects (0 without the manager).
  int countLivingBabies();
  bool isBirthDue();
  bool isHitSinceMark();
  void startBossSound();
  void wakeBossSound();
  void setRollBgm();
  void clearRollBgm();
  void setFlickBgm();
  void startRollEffects();
  void finishRollEffects(bool crash);
  void fadeRollEffects();
  void restoreShadowsForDeath();
  // A Baby launched backward out of the rear ("body_end").
  void birthBaby();
  // In cave "l_02" of the story a row of seven Rocks 225 ahead of home
  // (seven draws, whether or not each is born).
  void fallRocks();
  // Presses everything alive in the box ahead of its facing.
  void pressFront();
  // Throws off what is stuck to its parts.
  void flickStuck(float angle);
  // Which way the next roll goes (one draw unless it aims at a captain).
  bool isRollLeft();
  // The signed distance from home across the roll.
  float rollDistance();

  FSM* mFsm = nullptr;
  std::uint8_t mBirthEnabled = 1;
  std::uint8_t mBirthAllowed = 0;
  std::uint8_t mIsRolling = 0;
  std::uint8_t mAimAtCaptain = 0;
  std::uint8_t mBossSoundStarted = 0;
  std::uint8_t mRollBgmOn = 0;
  float mStateTimer = 0.0f;
  float mBirthTimer = 0.0f;
  float mShakeMark = 0.0f;
  std::int32_t mNextState = -1;
  QueenShadowMgr* mShadowMgr = nullptr;
  Sys::MatLoopAnimator mMatAnimator;
  efx::TQueenLay mEfxLay;
  efx::TQueenRollCR mEfxRollCR;
  efx::TQueenRollCL mEfxRollCL;
  efx::TQueenRoll mEfxRoll;
  efx::TQueenCrashR mEfxCrashR;
  efx::TQueenCrashL mEfxCrashL;
  efx::TQueenCrashRock mEfxCrashRock;
  efx::TQueenDamage mEfxDamage;
  efx::TQueenFlick mEfxFlick;
  efx::TQueenDead mEfxDead;
  efx::TQueenWakeup mEfxWakeup;
  efx::TQueenHanacho mEfxHanacho;
  ProperAnimator* mProperAnimator = nullptr;
  // What the states did, counted beside the effects: Babies born, Rocks
  // fallen, creatures pressed.
  int mBabiesBorn = 0;
  int mRocksFallen = 0;
  int mPressed = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  ~Mgr() override;
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  SysShape::Model* createModel() override;
  // Every material's mode drawn in its second band.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  // The texture animation; a missing one is a fatal report.
  void loadTexData() override;

  Obj* mObjects = nullptr;
  Sys::MatTexAnimation* mTexAnimation = nullptr;
};

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define QUEEN_STATE(Class, Id, Name)                  \
  class Class : public State {                        \
   public:                                            \
    Class() : State(StateID::Id, Name) {}             \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };

QUEEN_STATE(StateDead, kDead, "dead")
QUEEN_STATE(StateSleep, kSleep, "sleep")
QUEEN_STATE(StateWait, kWait, "wait")
QUEEN_STATE(StateDamage, kDamage, "damage")
QUEEN_STATE(StateFlick, kFlick, "flick")
QUEEN_STATE(StateRolling, kRolling, "rolling")
QUEEN_STATE(StateBorn, kBorn, "born")

#undef QUEEN_STATE

}  // namespace Queen

}  // namespace Game
