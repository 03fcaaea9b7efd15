// File: Game/ShijimiChou.h
//
// The ShijimiChou family (`Game::ShijimiChou`, type 77): butterflies in
// swarms of one undrawn leader and its followers. A swarm hovers where it
// was born, flies about once a tuff comes near (or its partner enemy
// wakes), then leaves rising toward a point behind the nearest captain.
// Attacks never hurt a butterfly: a tuff stuck to one makes it fall, and
// on the ground it dies and may leave a honey drop of its colour. Game
// thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "TSM/Cluster.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/Geometry.h"

class Q3DMaterial;

namespace Game {

namespace ShijimiChou {

constexpr int kType = 77;

namespace StateID {
constexpr int kWait = 0;
constexpr int kFly = 1;
constexpr int kFall = 2;
constexpr int kDead = 3;
constexpr int kLeave = 4;
constexpr int kRest = 5;
constexpr int kCount = 6;
}  // namespace StateID

// How a swarm was born.
namespace GroupMode {
constexpr int kGenerator = 0;
constexpr int kEnemy = 1;
constexpr int kPlant = 2;
constexpr int kPartner = 3;
}  // namespace GroupMode

namespace ColorKind {
constexpr int kNormal = 0;
constexpr int kRed = 1;
constexpr int kBlack = 2;
}  // namespace ColorKind

// The colour a swarm member takes from its draw: a follower is red below
// the red rate, black below the red and black rates together, else
// normal; a leader is black below one half, else red.
int followerColour(float draw, float redRate, float blackRate);
int leaderColour(float draw);

struct Parms : public EnemyParmsBase {
  struct ProperParms : public Parameters {
    ProperParms();
    Parm<float> mFlightPeriod;       // fp01
    Parm<float> mPlantFlightPeriod;  // fp08
    Parm<float> mHoneyRate;          // fp02
    Parm<float> mFlightHeight;       // fp03
    Parm<float> mFlapRate;           // fp04
    Parm<float> mFlapHeight;         // fp05
    Parm<float> mRedRate;            // fp06
    Parm<float> mBlackRate;          // fp07
  };
  void read(Stream& stream) override {
    EnemyParmsBase::read(stream);
    mProperParms.read(stream);
  }
  ProperParms mProperParms;
  // Fixed values no file sets.
  std::uint8_t mGroupSize = 25;
  std::uint8_t mDefaultFollowLeader = 0;
  float mFollowOffsetFactor = 4.0f;
  float mLeaveSpeedFactor = 0.8f;
  float mScaleMax = 1.0f;
  float mScaleMin = 1.0f;
  float mSwayStep = 0.3f;
  float mMaxFallSpeed = 70.0f;
  float mSwayAmplitude = 5.0f;
};

class ProperAnimator : public EnemyAnimator {};

class FSM;

class Obj : public EnemyBase {
 public:
  Obj();

  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void setInitialSetting(void*) override {}
  void doDirectDraw(Graphics&) override {}
  void initFromParms() override;
  void doEntry() override;
  void doUpdate() override;
  void doAnimationCalc() override;
  void doAnimationCulled() override;
  void doSimulation(float frameTime) override;
  void collisionCallback(CollEvent& event) override;
  bool ignoresCollisionWith(Creature* other) override;
  void getShadowParam(ShadowParam& param) override;
  void changeMaterial() override;
  void wallCallback(MoveInfo& info) override;
  bool damageCallback(Creature*, float, CollPart*) override { return false; }
  bool pressCallback(Creature*, float, CollPart*) override { return false; }
  bool hipdropCallback(Creature*, float, CollPart*) override { return false; }
  bool earthquakeCallback(Creature*, float) override { return false; }
  void onStoneStart() override;
  void doEffectsSuspend() override;
  void doEffectsResume() override;
  void startCarcassMotion() override { startMotion(0, nullptr); }
  int getEnemyTypeID() override { return kType; }
  virtual void setFSM(FSM* fsm);

  Parms* shijimiParms() const { return static_cast<Parms*>(parms()); }
  Parms::ProperParms& proper() const { return shijimiParms()->mProperParms; }
  bool isLeader() const { return mLeader == this; }
  bool isFollower() const { return mLeader != nullptr && mLeader != this; }

  // The swarm's steps.
  void flyStep();
  void restFlyStep();
  void setRandomTarget();
  void setTargetNearLeader();
  bool isFlightTimerRunning();
  void updateLeader();
  void setupLeader();
  void startDownEffect();
  void dropHoney();
  bool checkLanded();
  void fallSway();
  bool approachPartner();
  void followPartner();
  bool leavePartner();
  void checkLeaderMoved();
  void setLeaveTarget();
  void leaveStep();
  // The flight period of the swarm's mode.
  float flightLimit();
  void readPartnerSphere(Sys::Sphere& sphere);

  std::int32_t mColorKind = ColorKind::kNormal;
  std::int32_t mGroupMode = GroupMode::kGenerator;
  std::int32_t mFlightTimer = 0;
  EnemyBase* mPartner = nullptr;
  Vector3f mFallStart{0.0f, 0.0f, 0.0f};
  FSM* mFsm = nullptr;
  Obj* mLeader = nullptr;
  Q3DMaterial* mWingMaterial = nullptr;
  float mFlapPhase = 0.0f;
  float mFlapValue = 0.0f;
  float mGroundHeight = 0.0f;
  Vector3f mTargetPos{0.0f, 0.0f, 0.0f};
  Sys::Sphere mPartnerSphere;
  std::uint8_t mIsHit = 0;
  std::uint8_t mHitWall = 0;
  float mSwayAngle = 0.0f;
  std::int32_t mFollowerCount = 0;
  std::int32_t mFollowLeader = 0;
  float mHomeHeight = 0.0f;
  // The effect lives in the object (the enemy heap runs no destructors).
  efx::TChouDown mDownEffectBody;
  efx::TChouDown* mDownEffect = nullptr;
  TSM::Cluster* mClusterSound = nullptr;
  ProperAnimator* mProperAnimator = nullptr;
  // The wing colours changeMaterial gave (TEV colour 0 and constant 0).
  std::int16_t mWingTev[4] = {0, 0, 0, 0};
  std::uint8_t mWingKonst[4] = {0, 0, 0, 0};
  // Hit effects made, counted beside the effects.
  int mHitEffects = 0;
  int mDownEffectStarts = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override;
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override;
  int getEnemyTypeID() override { return kType; }
  EnemyBase* birth(EnemyBirthArg& arg) override;
  // The base's, then the shared display lists single-buffered.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  // Every butterfly's wing material has its own difference display list.
  SysShape::Model* createModel() override;

  // A swarm around the leader: up to count - 1 followers.
  void createGroup(Obj* leader, int count);
  Obj* birthGroupFromEnemy(EnemyBirthArg& arg, int count);
  Obj* birthGroupFromPlant(EnemyBirthArg& arg, int count);
  Obj* birthGroupWithPartner(EnemyBirthArg& arg, EnemyBase* partner, int count, bool keepPosition);
  Parms* shijimiParms() const { return static_cast<Parms*>(mParms); }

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

class StateWait : public State {
 public:
  StateWait() : State(StateID::kWait, "wait") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mCounter = 0;
};

class StateFly : public State {
 public:
  StateFly() : State(StateID::kFly, "fly") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mCounter = 0;
};

class StateFall : public State {
 public:
  StateFall() : State(StateID::kFall, "fall") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mCounter = 0;
};

class StateDead : public State {
 public:
  StateDead() : State(StateID::kDead, "dead") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateLeave : public State {
 public:
  StateLeave() : State(StateID::kLeave, "leave") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
};

class StateRest : public State {
 public:
  StateRest() : State(StateID::kRest, "rest") {}
  void init(EnemyBase* enemy, void* arg) override;
  void exec(EnemyBase* enemy) override;
  std::int32_t mCounter = 0;
  std::int32_t mApproachCounter = 0;
  std::int32_t mLimit = 0;
  std::uint8_t mFirst = 0;
  std::uint8_t mLanded = 0;
  std::uint8_t mStopped = 0;
};

}  // namespace ShijimiChou
}  // namespace Game
