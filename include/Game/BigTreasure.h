// File: Game/BigTreasure.h
//
// The BigTreasure (`Game::BigTreasure`, type 73): a four-legged boss that
// waits buried, comes out when captains or tuffs come near and walks on
// the four-legged walker (`Game::LegSystem`). It carries four element
// treasures (electric, fire, gas, water), each with its own hit points and
// its own attack, and the tobbo treasure, released when it dies. While
// any element treasure is carried its body takes no damage: tuffs must
// knock the treasures off first. Its body-shaped shadow is a joint-shadow
// set (`Game::BigTreasureJointShadows`); its attacks are pools of nodes
// (`AttackMgr`). Game thread only.
#pragma once

#include <cstdint>

#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyStateMachine.h"
#include "Game/JointShadowNodes.h"
#include "Game/LegStepParms.h"
#include "Game/LegSystem.h"
#include "efx/efxBigTreasure.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/ObjectMgr.h"

namespace TSM {
class EnemyBoss;
}

namespace Sys {
struct Triangle;
}

namespace Game {

class Pellet;

namespace BigTreasure {
class Obj;
}

// A tuff alive, targetable and not stuck to the creature.
struct ConditionNotStickClient : public Condition<Creature> {
  explicit ConditionNotStickClient(Creature* client) : mClient(client) {}
  bool satisfy(Creature* creature) override;
  Creature* mClient;
};

// The boss's body-shaped shadow: two discs under the body, tubes and
// discs along the legs, a disc under each carried element treasure, and
// the arms and antennae. It writes the boss's body point and leg points.
class BigTreasureJointShadows : public QKRHeapObject {
 public:
  static constexpr int kNodes = 58;

  explicit BigTreasureJointShadows(BigTreasure::Obj* owner);
  // The joints ("T2Assert" for one the model lacks).
  void bindJoints();
  void setBodyPoint(Vector3f* point) { mBodyPointOut = point; }
  void setLegPoint(int leg, int index, Vector3f* point) { mLegPointOut[leg][index] = point; }
  void update();

  Matrix34* mBody = nullptr;
  Matrix34* mTreasureJoints[4] = {};
  Matrix34* mLeftArm[3] = {};
  Matrix34* mRightArm[3] = {};
  Matrix34* mLeftAntenna[2] = {};
  Matrix34* mRightAntenna[2] = {};
  BigTreasure::Obj* mOwner;
  Vector3f* mBodyPointOut = nullptr;
  Vector3f* mLegPointOut[4][4] = {};
  JointShadowRootNode* mRoot;
  SphereShadowNode* mBodyFront;
  SphereShadowNode* mBodyRear;
  TubeShadowSetNode* mLegTubes[4][4];
  SphereShadowNode* mLegSpheres[3][4];
  SphereShadowNode* mTreasureSpheres[4];
  TubeShadowPosNode* mArmTubes[2][4];
  TubeShadowPosNode* mAntennaTubes[2][5];
  SphereShadowNode* mArmSpheres[2][2];
  SphereShadowNode* mAntennaSpheres[2];
};

namespace BigTreasure {

constexpr int kType = 73;
constexpr int kElements = 4;
constexpr int kTobbo = 4;
constexpr float kTreasureLife = 6000.0f;
constexpr float kHealthyLife = 3000.0f;

namespace Element {
constexpr int kElec = 0;
constexpr int kFire = 1;
constexpr int kGas = 2;
constexpr int kWater = 3;
}  // namespace Element

namespace StateID {
constexpr int kDead = 0;
constexpr int kStay = 1;
constexpr int kLand = 2;
constexpr int kWait = 3;
constexpr int kItemWait = 4;
constexpr int kFlick = 5;
constexpr int kPreAttack = 6;
constexpr int kAttack = 7;
constexpr int kPutItem = 8;
constexpr int kDropItem = 9;
constexpr int kWalk = 10;
constexpr int kItemWalk = 11;
constexpr int kCount = 12;
}  // namespace StateID

namespace Motion {
constexpr int kLand = 0;
constexpr int kLandBare = 1;
constexpr int kItemWait = 2;
constexpr int kFirePreAttack = 3;
constexpr int kWaterPreAttack = 15;
constexpr int kGasPreAttack = 18;
constexpr int kElecPreAttack = 21;
constexpr int kDropItem = 24;
constexpr int kWait = 25;
constexpr int kFlick = 26;
constexpr int kDead = 27;
constexpr int kItemWalk = 28;
constexpr int kWalk = 29;
}  // namespace Motion

namespace Se {
constexpr std::uint32_t kFootUp = 22857;
constexpr std::uint32_t kFootDown = 22856;
constexpr std::uint32_t kFootWater = 14409;
constexpr std::uint32_t kTreasureLost = 22863;
constexpr std::uint32_t kLastTreasureLost = 22811;
constexpr std::uint32_t kWaitKey = 22862;
constexpr std::uint32_t kFireTail = 20818;
constexpr std::uint32_t kFireHead = 20817;
constexpr std::uint32_t kFire = 20816;
constexpr std::uint32_t kGasStream = 20822;
constexpr std::uint32_t kGas = 20821;
constexpr std::uint32_t kWaterShot = 22868;
constexpr std::uint32_t kWaterBurst = 22867;
constexpr std::uint32_t kBallBounce = 22876;
constexpr std::uint32_t kBallEnd = 22877;
constexpr std::uint32_t kChainEnd = 20827;
constexpr std::uint32_t kChainLink = 20826;
}  // namespace Se

struct Parms : public EnemyParmsBase {
  // One electric set: bounce, friction, speeds, discharge start, chain
  // interval and ball count.
  struct ElecSet {
    ElecSet(Parameters* p, int set, float bounce, float friction, float xzBase, float xzRand,
            float yBase, float yRand, float discharge, float chain, int balls);
    Parm<float> mBounce, mFriction, mSpeedXZBase, mSpeedXZRand, mSpeedYBase, mSpeedYRand, mDischargeStart,
        mChainInterval;
    Parm<int> mBallCount;
  };
  // The walker's step set (fp01 to fp06), then its own entries.
  struct ProperParms : public LegStepParms {
    ProperParms();
    Parm<float> mPreElec;     // fp10
    Parm<float> mPreFire;     // fp11
    Parm<float> mPreFireHurt; // fp31
    Parm<float> mPreGas;      // fp12
    Parm<float> mPreWater;    // fp13
    Parm<float> mAttackTimes[4];  // fp20 to fp23
    ElecSet mElec[4];             // fe00.. fe30..
    Parm<int> mElecPattern;       // fe99
    Parm<float> mFireScale;       // ff00
    Parm<float> mFireScaleHurt;   // ff10
    Parm<int> mFirePattern;       // fg99
    Parm<float> mGasTurn;         // fg00
    Parm<float> mGasTurnHurt;     // fg10
    Parm<float> mGasReverse1;     // fg30
    Parm<float> mGasReverse2;     // fg40
    Parm<int> mGasPattern;        // fg99
    Parm<float> mWaterInterval, mWaterAngle, mWaterDistance;           // fw00 fw01 fw02
    Parm<float> mWaterIntervalHurt, mWaterAngleHurt, mWaterDistanceHurt;  // fw10 fw11 fw12
    Parm<int> mWaterPattern;      // fw99
  };
  Parms();
  ~Parms() override;
  void read(Stream& stream) override;
  ProperParms mProperParms;
};

class ProperAnimator : public EnemyBlendAnimatorBase {};

class FSM;

// The walker's foot events.
class BigTreasureGroundCallBack : public JointGroundCallBack {
 public:
  explicit BigTreasureGroundCallBack(Obj* obj);
  void onFootDown(int leg, WaterBox* water) override;
  void onFootUp(int leg, WaterBox* water) override;
  Obj* mObj;
};

// What an attack start copies from the parameters.
struct AttackSetting {
  float mBounce = 0.75f;
  float mFriction = 0.65f;
  float mSpeedXZBase = 100.0f;
  float mSpeedXZRand = 220.0f;
  float mSpeedYBase = 170.0f;
  float mSpeedYRand = 200.0f;
  float mDischargeStart = 2.7f;
  float mChainInterval = 0.1f;
  int mBallCount = 15;
  int mLinksMade = 0;
  float mFireScale = 1.0f;
  bool mGasTurnPlus = true;
  int mGasStreams = 3;
  float mGasTurnSpeed = 0.02f;
  float mGasReverseTime = 30.0f;
  float mWaterInterval = 0.5f;
  float mWaterAngleJitter = 0.25f;
  float mWaterDistanceJitter = 50.0f;
};

// Every attack node is a tree node: a list is a root and its children.
struct AttackNode : public CNode, public QKRHeapObject {
  AttackNode(Obj* owner, AttackSetting* setting) : mOwner(owner), mSetting(setting) {}
  Obj* mOwner;
  AttackSetting* mSetting;
};

struct BigTreasureFireAttack : public AttackNode {
  using AttackNode::AttackNode;
  void start(const Vector3f& direction, const Vector3f& from);
  Vector3f centre() const;
  bool update();
  float mProgress = 0.0f;
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  Vector3f mStart{0.0f, 0.0f, 0.0f};
};

struct BigTreasureGasAttack : public AttackNode {
  using AttackNode::AttackNode;
  void start(const Vector3f& direction, const Vector3f& from);
  Vector3f centre() const;
  bool update();
  float mProgress = 0.0f;
  Vector3f mDirection{0.0f, 0.0f, 0.0f};
  Vector3f mStart{0.0f, 0.0f, 0.0f};
};

struct BigTreasureWaterAttack : public AttackNode {
  BigTreasureWaterAttack(Obj* owner, AttackSetting* setting) : AttackNode(owner, setting), mEffect(&mPosition) {}
  void start(const Vector3f& position, const Vector3f& velocity);
  bool update();
  void burst();
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  efx::TOootaWbomb mEffect;
};

struct BigTreasureElecAttack : public AttackNode {
  BigTreasureElecAttack(Obj* owner, AttackSetting* setting)
      : AttackNode(owner, setting), mBallEffect(&mPosition), mGlow(&mPosition) {}
  void start(const Vector3f& velocity, const Vector3f& position, bool thrown);
  void update();
  void end();
  // The discharge along the link: creatures on the line are shocked.
  void discharge();
  bool mThrown = false;
  Sys::Triangle* mGround = nullptr;
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  BigTreasureElecAttack* mLink = nullptr;
  efx::TOootaElec mLinkEffect;
  efx::TOootaElecparts mBallEffect;
  efx::TOootaPhouden mGlow;
};

// A flat disc on the ground under a water bomb or an electric ball.
struct AttackShadowNode : public JointShadowNode {
  AttackShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void update();
  const Vector3f* mFollowed = nullptr;
  float mRadius = 0.0f;
};

class AttackMgr : public QKRHeapObject {
 public:
  static constexpr int kFirePool = 8;
  static constexpr int kGasPool = 200;
  static constexpr int kWaterPool = 16;
  static constexpr int kElecPool = 17;
  static constexpr int kShadows = 16;
  static constexpr int kTargets = 256;

  explicit AttackMgr(Obj* owner);
  void reset();
  void update();
  void startElec();
  void startFire();
  void startGas();
  void startWater();
  void stopAll();

  void updateFire();
  void updateGas();
  void updateWater();
  void updateElec();
  void readFireEmitter();
  void emitFire();
  void readGasEmitter();
  void emitGas();
  void readWaterEmitter();
  void shootWater();
  void linkElec();
  void stopElec();
  void attachShadow(const Vector3f* position, float radius);
  void releaseShadow(const Vector3f* position);
  // The hit rule: the element's interaction, a captain that refuses it
  // flicked with the chance, else attacked.
  void hit(Creature* creature, Interaction& element, float flickChance, int kind);

  bool mElecActive = false;
  bool mFireActive = false;
  bool mGasActive = false;
  bool mWaterActive = false;
  Obj* mOwner;
  float mTimer = 0.0f;
  float mPhaseTimer = 0.0f;
  CNode mFireActiveList{"fire"};
  CNode mFireFree{"fire free"};
  efx::TOootaFire mFireEffect;
  Vector3f mFireDirection{0.0f, 0.0f, 0.0f};
  Vector3f mFireOrigin{0.0f, 0.0f, 0.0f};
  Vector3f mFireHeadSound{0.0f, 0.0f, 0.0f};
  Vector3f mFireTailSound{0.0f, 0.0f, 0.0f};
  CNode mGasActiveList{"gas"};
  CNode mGasFree{"gas free"};
  float mGasAngles[4] = {};
  Vector3f mGasOrigin{0.0f, 0.0f, 0.0f};
  Vector3f mGasSounds[4];
  efx::TOootaGas mGasEffects[4];
  CNode mWaterActiveList{"water"};
  CNode mWaterFree{"water free"};
  Vector3f mWaterOrigin{0.0f, 0.0f, 0.0f};
  CNode mElecActiveList{"elec"};
  CNode mElecFree{"elec free"};
  efx::TOootaElecLeg mLegEffects[4][3];
  efx::TOootaElecAttack1 mElecAttack1;
  efx::TOootaElecAttack2 mElecAttack2;
  int mChainSounds[3] = {};
  JointShadowRootNode* mShadowRoot = nullptr;
  AttackShadowNode* mShadows[kShadows];
  AttackSetting mSetting;
  // Node starts refused by an empty pool, shots and bursts made.
  int mExhausted = 0;
  int mWaterShots = 0;
  int mWaterBursts = 0;
  // Captains and tuffs hit by each element, the last discharge's push.
  int mHits[kElements] = {};
  Vector3f mLastKnockBack{0.0f, 0.0f, 0.0f};
};

class Obj : public EnemyBase {
 public:
  Obj();
  ~Obj() override;

  void onConstructPost() override;
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void doDirectDraw(Graphics&) override {}
  void setInitialSetting(void*) override {}
  void inWaterCallback(WaterBox*) override {}
  void outWaterCallback() override {}
  // The death path drops nothing by itself.
  void throwupItemInDeathProcedure() override {}
  void getShadowParam(ShadowParam& param) override;
  void doUpdate() override;
  void doUpdateCommon() override;
  void updateAnimator() override;
  void doAnimationCalc() override;
  void changeMaterial() override;
  int getEnemyTypeID() override { return kType; }
  Vector3f getThrowupItemPosition() override;
  Vector3f getThrowupItemVelocity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
  bool damageCallback(Creature* source, float damage, CollPart* part) override;
  bool hipdropCallback(Creature* source, float damage, CollPart* part) override;
  void onStoneStart() override { mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
  void onStoneEnd() override;
  float getDamageCoeStoneState() override { return 0.5f; }
  void doEffectsSuspend() override { setEffectsDraw(false); }
  void doEffectsResume() override { setEffectsDraw(true); }
  virtual void setFSM(FSM* fsm);

  Parms::ProperParms& proper() const { return static_cast<Parms*>(parms())->mProperParms; }
  TSM::EnemyBoss* boss();
  void bossEvent(int phase);

  // Treasures.
  bool hasTreasure() const;
  int getTreasureCount() const;
  bool hasTreasureOf(int element) const { return mTreasures[element] != nullptr; }
  bool isTreasureHealthy(int element) const { return mTreasureLife[element] > kHealthyLife; }
  void birthTreasures();
  bool damageTreasure(int element, float damage);
  void checkTreasureLoss();
  void updateTreasureParts();
  void updateTreasures();
  void releaseTobboTreasure();
  // The treasure phase of the boss music by the element treasures carried.
  void requestTreasureBgm();
  int treasurePhase() const;

  // Colours.
  void setAttackColour(bool on);
  void updateEyeSteps();
  void updateColours();

  // The walker.
  const Vector3f& getLegPoint(int leg, int index) const { return mLegPoints[leg][index]; }
  const Vector3f& getWalkerBodyPosition() const { return mWalker->getDrawnBodyPosition(); }
  void setWalkTarget(const Vector3f& point) { mWalker->setWalkTarget(point); }
  void startWalker() { mWalker->startWalking(); }
  void startWalk() { mWalker->startStepping(); }
  void stopWalk() { mWalker->stopStepping(); }
  void stopWalker() { mWalker->halt(); }
  bool isWalkFinished() const { return mWalker->isCycleFinished(); }
  void setLegsAnimated() { mWalker->fixOrientation(); }
  void clearLegsAnimated() { mWalker->releaseOrientation(); }
  void keepLegScale() { mWalker->keepJointScale(); }

  // Behaviour.
  void startBlendTo(int motion, bool blend);
  void finishBlend();
  int getCurrentMotion();
  bool isAttackReady();
  void chooseWalkTarget();
  void chooseAttackElement();
  int getPreAttackMotion();
  int getAttackMotion();
  int getPutItemMotion();
  int getFireDirectionMotion();
  float getPreAttackTime();
  float getAttackTime();
  void resetAttackTimer();
  void shakeOff();
  bool startFindTobinMovie();
  void createLandingEffects();
  void createStartLegEffects(int leg);
  void footLanding(int leg);
  void setEffectsDraw(bool on);

  FSM* mFsm = nullptr;
  float mStateTimer = 0.0f;
  float mAttackTimer = 0.0f;
  int mNextState = -1;
  Vector3f mWalkTarget{0.0f, 0.0f, 0.0f};
  float mShadowScale = 1.0f;
  bool mAttackGlow = false;
  bool mTreasureWobble[kElements] = {};
  LegSystem* mWalker = nullptr;
  LegSystemParms* mWalkerParms = nullptr;
  BigTreasureGroundCallBack* mGroundCallBack = nullptr;
  BigTreasureJointShadows* mJointShadows = nullptr;
  AttackMgr* mAttackMgr = nullptr;
  Vector3f mBodyPoint{0.0f, 0.0f, 0.0f};
  Vector3f mLegPoints[LegSystem::kLegs][4];
  Pellet* mTreasures[5] = {};
  float mTreasureLife[kElements] = {};
  float mWobbleAngle[kElements] = {};
  CollPart* mTreasureParts[kElements] = {};
  int mAttackElement = -1;
  std::int16_t mBodyColourTarget[4] = {};
  std::int16_t mBodyColour[4] = {};
  int mEyePhase = 1;
  float mEyeSteps[6] = {};
  Vector3f mEye1Colours[2];
  Vector3f mEye2Colours[2];
  Vector3f mEye1Colour{0.0f, 0.0f, 0.0f};
  Vector3f mEye2Colour{0.0f, 0.0f, 0.0f};

  efx::TOootaFoot mFootDust[LegSystem::kLegs];
  efx::TDamaFootw mFootSplash[LegSystem::kLegs];
  efx::TDamaSmoke mTreasureSmoke[kElements];
  efx::TOootaStartOta mStartTreasure[kElements];
  efx::TOootaStartLeg mStartLeg[LegSystem::kLegs][3];
  efx::TOootaDeadLeg mDeadLeg[LegSystem::kLegs][4];
  efx::TOootaChangeLeg mChangeLeg[LegSystem::kLegs][4];
  efx::TOootaStartBody mStartBody;
  efx::TOootaDeadBody mDeadBody;
  efx::TOootaDeadAwa mDeadAwa;
  efx::TOootaChangeBody mChangeBody;
  efx::TOootaParticle mHomeParticle;
  ProperAnimator* mProperAnimator = nullptr;
  // Counted beside the effects: smoke starts, music phases asked for,
  // treasure-part updates, change-effect starts.
  int mSmokeStarts = 0;
  int mTreasureBgmRequests = 0;
  int mPartUpdates = 0;
  int mChangeEffects = 0;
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
};

#define QSTL_BIGTREASURE_STATE(Name, id, label)       \
  class Name : public State {                         \
   public:                                            \
    Name() : State(id, label) {}                      \
    void init(EnemyBase* enemy, void* arg) override;  \
    void exec(EnemyBase* enemy) override;             \
    void cleanup(EnemyBase* enemy) override;          \
  };
QSTL_BIGTREASURE_STATE(StateDead, StateID::kDead, "dead")
QSTL_BIGTREASURE_STATE(StateStay, StateID::kStay, "stay")
QSTL_BIGTREASURE_STATE(StateLand, StateID::kLand, "land")
QSTL_BIGTREASURE_STATE(StateWait, StateID::kWait, "wait")
QSTL_BIGTREASURE_STATE(StateItemWait, StateID::kItemWait, "itemwait")
QSTL_BIGTREASURE_STATE(StateFlick, StateID::kFlick, "flick")
QSTL_BIGTREASURE_STATE(StatePreAttack, StateID::kPreAttack, "preattack")
QSTL_BIGTREASURE_STATE(StateAttack, StateID::kAttack, "attack")
QSTL_BIGTREASURE_STATE(StatePutItem, StateID::kPutItem, "putitem")
QSTL_BIGTREASURE_STATE(StateDropItem, StateID::kDropItem, "dropitem")
QSTL_BIGTREASURE_STATE(StateWalk, StateID::kWalk, "walk")
QSTL_BIGTREASURE_STATE(StateItemWalk, StateID::kItemWalk, "itemwalk")
#undef QSTL_BIGTREASURE_STATE

}  // namespace BigTreasure
}  // namespace Game
