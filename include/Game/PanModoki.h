// File: Game/PanModoki.h
//
// The PanModoki thieves (`Game::PanModoki`, type 38, and the large
// `Game::OoPanModoki`, type 40): they come up out of their nest (a
// `Game::Nest`, type 83, born with them), wander the route, grab a pellet
// of their size in the mouth, drag it home along a path the path finder
// makes, fighting the tufflets that pull it the other way, and sink into
// the nest with it. Treasures stay in the nest and are flung back out
// around home when the thief dies; other loot is gone. Only a press, the
// goal's suck, bombs and blows while petrified hurt it. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/WalkSmokeEffect.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/Matrix34.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class Pellet;
struct PathNode;
namespace Nest {
class Obj;
}

namespace PanModokiBase {

constexpr int kSmallType = 38;
constexpr int kLargeType = 40;
// The treasures a nest keeps.
constexpr int kStolenMax = 15;
// The waypoints linked to one (outgoing and incoming) a wander looks at.
constexpr int kLinkMax = 16;
// The stick slot a thief holds a pellet by.
constexpr int kHoldSlot = 9999;
// The claimant id of thieves in a pellet's move arbiter.
constexpr int kClaimant = 2;
// The path search flags (first search, retry).
constexpr std::uint8_t kSearchFlags = 0xC3;
constexpr std::uint8_t kRetryFlags = 0xC2;
constexpr std::uint32_t kTreasureBackSound = 0x5810;
constexpr std::uint32_t kContainerSound = 0x598A;
constexpr std::uint32_t kPullSound = 0x598B;

namespace StateID {
constexpr int kDead = 0;
constexpr int kWalk = 1;
constexpr int kBack = 2;
constexpr int kPulled = 3;
constexpr int kAppear = 4;
constexpr int kHide = 5;
constexpr int kDamage = 6;
constexpr int kWait = 7;
constexpr int kStick = 8;
constexpr int kSucked = 9;
constexpr int kCarryEnd = 10;
constexpr int kCount = 11;
}  // namespace StateID

namespace Motion {
constexpr int kDead = 0;
constexpr int kWalk = 1;
constexpr int kCarry = 2;
constexpr int kPull = 3;
constexpr int kAppear = 4;
constexpr int kHide = 5;
constexpr int kDamage = 6;
constexpr int kCarcass = 7;
constexpr int kWait = 8;
}  // namespace Motion

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mNestScale;       // fp00
    Parm<float> mWalkAnimSpeed;   // fp16
    Parm<float> mSharpTurnRate;   // fp02
    Parm<float> mSharpTurnMax;    // fp05
    Parm<float> mCarrySpeed;      // fp03
    Parm<float> mContainerDamage; // fp04
    Parm<float> mPressDamage;     // fp06
    Parm<float> mWaitTime;        // fp14
    Parm<float> mHideTime;        // fp15
    Parm<int> mKindBoundary;      // ip01
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
  // Fixed: a press lets the motion end first; the carry's slope and stuck
  // corrections; how far a held pellet's hold point may sit above the
  // thief.
  bool mPressAfterMotion = false;
  bool mCarryCorrection = true;
  float mHoldHeightMargin = 20.0f;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doAnimation() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  bool isUnderground() override { return !isEvent(EnemyFlagA::kPetrified); }
  bool isLiving() override { return isEvent(EnemyFlagA::kPetrified); }
  void bounceCallback(Sys::Triangle* triangle) override;
  void collisionCallback(CollEvent& event) override;
  void getShadowParam(ShadowParam& param) override;
  bool needShadow() override;
  void applyImpulse(Vector3f&, Vector3f&) override {}
  bool ignoresCollisionWith(Creature* other) override { return other != nullptr && other == mTargetCreature; }
  void birth(const Vector3f& position, float faceDir) override;
  void setInitialSetting(void*) override {}
  void doUpdate() override;
  void updateTrMatrix() override;
  void initFromParms() override;
  void initMouthSlots() override;
  void initWalkSmokeEffect() override;
  WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() override { return &mWalkSmokeMgr; }
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override {
    return pressCallback(source, damage, part);
  }
  void onStoneStart() override;
  void onStoneEnd() override;
  void startCarcassMotion() override { startMotion(Motion::kCarcass, nullptr); }
  void onMovieBegin(bool actor) override;
  void onMovieEnd(bool actor) override;

  virtual void onAppearStart() {}
  virtual void onHideEffect() {}
  virtual void shakeOnContainerHit();
  virtual void walkStep();
  virtual bool isTargetClass(int minCarriers, int boundary) = 0;
  virtual void setFSM(FSM* fsm);

  Parms* panParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return panParms()->mProperParms; }
  bool isLarge() { return getEnemyTypeID() == kLargeType; }

  // The pellet held (an enemy's carcass pellet for an enemy), or null.
  Pellet* getHeldPellet();
  void initHomeWayPoint();
  void chooseNextWayPoint(bool stuck);
  bool checkReach(float radius);
  Pellet* searchPellet();
  bool canGrab(Pellet* pellet);
  void grabPellet();
  bool canKeepClaim();
  void carryStep(float factor);
  void planPathHome(bool retry);
  bool pollPath();
  bool followPathHome();
  void releasePath();
  void holdPelletInMouth();
  void absorbHeldPellet();
  void checkPelletAtGoal();
  void releasePellet();
  void dropStolenItems();
  void detachNest();
  // Where the thief holds the pellet (its matrix over the grab angle).
  Vector3f getHoldPoint();
  // Lets go of the held creature: no stick, no claim, forgotten.
  void letGoOfTarget();
  // The lost-pellet test of the drag states; whether it let go.
  bool checkLostPellet();
  void turnToFace(const Vector3f& point, float rate, float maxDegrees);
  void createAppearEffect();
  void createHideEffect();
  void fadeHideEffect();
  void createSmokeEffect();
  void fadeSmokeEffect();
  void createPanDownEffect() { createDownEffect(mPosition, mDownEffectScale); }
  // The slope corrections against the floor under the thief, with the
  // decay of a flat floor.
  void slopeCorrection(float decay);

  FSM* mFsm = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  Vector3f mMoveTarget{0.0f, 0.0f, 0.0f};
  float mCarryDirection = 0.0f;
  MouthSlots mMouthSlots;
  SysShape::Joint* mBodyJoint = nullptr;
  SysShape::Joint* mBiteJoint = nullptr;
  float mGrabSideOffset = 0.0f;
  float mGrabAngle = 0.0f;
  std::int16_t mHomeWayPoint = -1;
  std::int16_t mCurrentWayPoint = -1;
  std::int16_t mPreviousWayPoint = -1;
  std::uint32_t mPathHandle = 0;
  bool mPathReady = false;
  bool mContainerHit = false;
  WalkSmokeEffect::Mgr mWalkSmokeMgr;
  // Held here, so nothing outlives the enemy heap.
  efx::TPanHide mHideEffect;
  efx::TPanSmoke mSmokeEffect;
  int mEscapeTimer = 0;
  Vector3f mStuckSample{0.0f, 0.0f, 0.0f};
  int mStuckSampleCount = 0;
  int mNearTargetCount = 0;
  bool mCarryStuck = false;
  float mSlopeWiggleX = 0.0f;
  float mSlopeWiggleZ = 0.0f;
  float mGrabRadius = 20.0f;
  float mShadowSize = 15.0f;
  float mDownEffectScale = 0.6f;
  float mEffectScale = 1.0f;
  int mNextState = -1;
  Matrix34 mMouthMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  Nest::Obj* mNest = nullptr;
  float mCarryStrength = 0.0f;
  // The path home, first node first.
  PathNode* mPathNodes = nullptr;
  int mStolenCount = 0;
  Pellet* mStolenItems[kStolenMax] = {};
  // Made beside the effects: appear effects, treasures given back.
  int mAppearEffects = 0;
  int mTreasuresBack = 0;
};

class Mgr;

class FSM : public EnemyStateMachine {
 public:
  void init(EnemyBase* enemy) override;
};

class State : public EnemyFSMState {
 public:
  using EnemyFSMState::EnemyFSMState;
};

#define PANMODOKI_STATE(Name, id, text)                 \
  class Name : public State {                          \
   public:                                             \
    Name() : State(id, text) {}                        \
    void init(EnemyBase* enemy, void* arg) override;   \
    void exec(EnemyBase* enemy) override;              \
    void cleanup(EnemyBase* enemy) override;           \
    int mCounter = 0;                                  \
    float mEntryX = 0.0f;                              \
    float mEntryZ = 0.0f;                              \
  };
PANMODOKI_STATE(StateDead, StateID::kDead, "dead")
PANMODOKI_STATE(StateWalk, StateID::kWalk, "walk")
PANMODOKI_STATE(StateBack, StateID::kBack, "back")
PANMODOKI_STATE(StatePulled, StateID::kPulled, "pulled")
PANMODOKI_STATE(StateAppear, StateID::kAppear, "appear")
PANMODOKI_STATE(StateHide, StateID::kHide, "hide")
PANMODOKI_STATE(StateDamage, StateID::kDamage, "damage")
PANMODOKI_STATE(StateWait, StateID::kWait, "wait")
PANMODOKI_STATE(StateStick, StateID::kStick, "stick")
PANMODOKI_STATE(StateSucked, StateID::kSucked, "sucked")
PANMODOKI_STATE(StateCarryEnd, StateID::kCarryEnd, "carryend")
#undef PANMODOKI_STATE

}  // namespace PanModokiBase

namespace PanModoki {
constexpr int kType = PanModokiBase::kSmallType;
class Obj : public PanModokiBase::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  float getDownSmokeScale() override { return 0.6f; }
  bool isTargetClass(int minCarriers, int boundary) override { return minCarriers < boundary; }
};
class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  Obj* mObjects = nullptr;
};
}  // namespace PanModoki

namespace OoPanModoki {
constexpr int kType = PanModokiBase::kLargeType;
class Obj : public PanModokiBase::Obj {
 public:
  Obj();
  int getEnemyTypeID() override { return kType; }
  float getDownSmokeScale() override { return 1.0f; }
  bool isTargetClass(int minCarriers, int boundary) override { return minCarriers >= boundary; }
  // Only black tufflets press it.
  bool pressCallback(Creature* source, float damage, CollPart* part) override;
  void onAppearStart() override;
  void onHideEffect() override;
};
class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  // The large kind's model loads with its own flags, and every shape then
  // loads its texture matrices in mode 2.
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
  using EnemyMgrBase::loadModelData;
  void loadModelData() override;
  Obj* mObjects = nullptr;
};
}  // namespace OoPanModoki

}  // namespace Game
