// File: Game/EnemyBase.h
//
// The base of every enemy (`Game::EnemyBase`): a creature of object type
// 2 that its family manager creates once and reuses. It carries two flag
// words (A: invincible, damage animation, culling, carcass, death effect,
// petrified, static, motion kind, in use..., B: earthquake, fit, falling
// from a drop birth), its life, mass and radii from the family's
// parameter block, its lifecycle machine (drop waits, Appear, Living,
// Stone, Earthquake, Fit; the family's own machine runs inside Living)
// and the per-frame steps its manager runs: update + animation, entry,
// view, simulation, direct draw. The first versions of the kill, damage,
// motion and move steps live here; the families override the hooks marked
// for them. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Creature.h"
#include "Game/EnemyMgrBase.h"
#include "Game/PelletView.h"
#include "sysCommonU/CNode.h"
#include "sysVTU/ShapeAnimation.h"

namespace TSM {
class EnemyBase;
}

namespace Game {

class EnemyFSMState;
class EnemyMgrBase;
struct EnemyParmsBase;
namespace EnemyBaseFSM {
class StateMachine;
}

// The last animation key event of an enemy.
struct EnemyAnimKeyEvent : public QKRHeapObject {
  std::uint8_t mPending = 0;
  int mType = 0;
};

// The enemy kill argument: option bits 28, 29 and 30 suppress the death
// effect, the carcass, and every drop and statistics entry.
struct EnemyKillArg : public CreatureKillArg {
  explicit EnemyKillArg(std::uint32_t options) : mOptions(options) {}
  const char* getName() override { return "EnemyKillArg"; }
  std::uint32_t mOptions;
};

// An effect node an enemy owns; the base's is the water ripple.
struct EnemyEffectNodeBase : public CNode, public QKRHeapObject {
  EnemyEffectNodeBase() : CNode("EnemyEffectNode") {}
  virtual void create(EnemyBase* /*enemy*/) { mActive = 1; }
  virtual void fade(EnemyBase* /*enemy*/) { mActive = 0; }
  std::uint8_t mActive = 0;
};
struct EnemyEffectNodeHamon : public EnemyEffectNodeBase {};

namespace EnemyFlagA {
constexpr std::uint32_t kInvincible = 1u << 0;
constexpr std::uint32_t kDamaged = 1u << 1;
constexpr std::uint32_t kFlying = 1u << 2;
constexpr std::uint32_t kDamageAnim = 1u << 3;
constexpr std::uint32_t kCollEvent = 1u << 4;
constexpr std::uint32_t kInstantDamage = 1u << 5;
constexpr std::uint32_t kCulling = 1u << 6;
constexpr std::uint32_t kCarcass = 1u << 7;
constexpr std::uint32_t kDeathEffect = 1u << 8;
constexpr std::uint32_t kPetrified = 1u << 9;
constexpr std::uint32_t kRestingStone = 1u << 10;
constexpr std::uint32_t kLifeGauge = 1u << 11;
constexpr std::uint32_t kPlatforms = 1u << 12;
constexpr std::uint32_t kSoundCulling = 1u << 13;
constexpr std::uint32_t kWhitePoison = 1u << 14;
constexpr std::uint32_t kFullAnim = 1u << 15;
constexpr std::uint32_t kPunch1 = 1u << 16;
constexpr std::uint32_t kPunch2 = 1u << 17;
constexpr std::uint32_t kStatic = 1u << 18;
constexpr std::uint32_t kSquash = 1u << 19;
constexpr std::uint32_t kStoneRequested = 1u << 20;
constexpr std::uint32_t kStoneDeferred = 1u << 21;
constexpr std::uint32_t kNoStone = 1u << 22;
constexpr std::uint32_t kMotionKindShift = 24;
constexpr std::uint32_t kMotionKindMask = 0xFu << kMotionKindShift;
constexpr std::uint32_t kInUse = 1u << 28;
constexpr std::uint32_t kPushed = 1u << 29;
constexpr std::uint32_t kNotDrawn = 1u << 30;
// What every birth's onInit sets.
constexpr std::uint32_t kDefault = 0x100099E8u;
}  // namespace EnemyFlagA

namespace EnemyFlagB {
constexpr std::uint32_t kEarthquake = 1u << 0;
constexpr std::uint32_t kFit = 1u << 1;
constexpr std::uint32_t kDropFalling = 1u << 4;
constexpr std::uint32_t kDropZeroMass = 1u << 5;
}  // namespace EnemyFlagB

// The lifecycle state ids.
namespace EnemyLifecycle {
constexpr int kDrop = 0;
constexpr int kDropTufflet = 1;
constexpr int kDropBrask = 2;
constexpr int kDropTreasure = 3;
constexpr int kDropEarthquake = 4;
constexpr int kAppear = 5;
constexpr int kLiving = 6;
constexpr int kStone = 7;
constexpr int kEarthquake = 8;
constexpr int kFit = 9;
constexpr int kCount = 10;
}  // namespace EnemyLifecycle

// The petrification of one enemy, as its lifecycle asks it: start (false
// when no piece is free), update, the complete and crumbled reports and
// the cover flag. The first version has no pieces: it starts when the
// manager's layout names one and crumbles once told to.
class EnemyStoneObj : public QKRHeapObject {
 public:
  explicit EnemyStoneObj(int pieces) : mPieces(pieces) {}
  virtual ~EnemyStoneObj() = default;
  virtual bool start() { return mPieceFree ? (mState = 1, true) : false; }
  virtual void update() {}
  virtual bool isComplete() { return mState >= 1; }
  virtual void startCrumble() { mState = mState < 2 ? 2 : mState; }
  virtual bool isCrumbleStarted() { return mState >= 2; }
  virtual bool isCrumbled() { return mState >= 2; }
  virtual bool covers() { return mState == 1; }
  int mPieces;
  // Whether a piece is free for a start.
  bool mPieceFree = true;
  int mState = 0;
};

class EnemyBase : public Creature, public SysShape::MotionListener, public virtual PelletView {
 public:
  EnemyBase();
  ~EnemyBase() override;

  // Creature face.
  Vector3f getPosition() override { return mPosition; }
  void getBoundingSphere(Sys::Sphere& sphere) override { sphere = mBoundingSphere; }
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  void onInitPost(CreatureInitArg* arg) override;
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics& /*graphics*/) override {}
  float getBodyRadius() override;
  float getCellRadius() override;
  float getFaceDir() override { return mFaceDir; }
  void setVelocity(const Vector3f& velocity) override { mVelocity = velocity; }
  Vector3f getVelocity() override { return mVelocity; }
  void getVelocityAt(Vector3f&, Vector3f& out) override { out = mVelocity; }
  void onSetPosition(const Vector3f& position) override { mPosition = position; }
  void onSetPositionPost(const Vector3f&) override { updateBoundingSphere(); }
  void updateTrMatrix() override;
  bool isTeki() override { return true; }
  bool inWater() override { return mWaterBox != nullptr; }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  void getLODSphere(Sys::Sphere& sphere) override { sphere = mLodSphere; }
  void onStickStart(Creature* other) override;
  void onStickEnd(Creature* other) override;
  bool stimulate(Interaction& interaction) override;
  const char* getCreatureName() override { return getEnemyName(); }
  std::int32_t getCreatureID() override { return mCreatureID; }
  void* getSoundObject() override { return mSoundObj; }
  Vector3f* getSoundPosition() override { return &mPosition; }

  // Enemy operations; "family" ones are the families' to override.
  virtual void onConstructPost();
  virtual const char* getEnemyName();
  virtual void birth(const Vector3f& position, float faceDir);
  virtual void setInitialSetting(void* /*setting*/) {}
  virtual void update();
  virtual void doUpdate() = 0;
  virtual void doUpdateCommon();
  virtual void doUpdateCarcass() {}
  virtual void updateAnimator() {}
  virtual void doAnimationCalc();
  virtual void doAnimationCulled() {}
  virtual void doAnimationStick() {}
  virtual void updateWaterBox() {}
  virtual void changeMaterial() {}
  virtual Vector3f getOffsetForMapCollision() { return Vector3f(0.0f, 0.0f, 0.0f); }
  virtual void initFromParms();
  virtual void initMouthSlots() {}
  virtual void initWalkSmokeEffect() {}
  virtual void createEffects();
  virtual int getEnemyTypeID() = 0;
  virtual void applyDamage();
  virtual void recoverLife() {}
  virtual void addDamage(float damage, float instant);
  virtual bool earthquakeCallback(Creature* source, float strength);
  virtual void onStoneStart() { mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
  virtual void onStoneEnd() {}
  virtual void onEarthquakeStart(float strength);
  virtual void onEarthquakeEnd() {}
  virtual void onFitStart() {}
  virtual void onFitEnd() {}
  virtual Vector3f* getFitEffectPos() { return &mBoundingSphere.mPosition; }
  virtual void doStartWaitingBirthTypeDrop() { startWaitingBirthTypeDrop(); }
  virtual void doFinishWaitingBirthTypeDrop() { finishWaitingBirthTypeDrop(); }
  virtual bool isFinishableWaitingBirthTypeDrop();
  virtual void startWaitingBirthTypeDrop() {}
  virtual void finishWaitingBirthTypeDrop();
  virtual float getDownSmokeScale() { return 0.0f; }
  // Position + map-collision offset, raised by fp01.
  virtual Vector3f getCommonEffectPos();
  virtual Vector3f getEffectSyncPos() { return mPosition; }
  virtual Vector3f getThrowupItemPosition() { return mBoundingSphere.mPosition; }
  virtual Vector3f getThrowupItemVelocity() { return Vector3f(0.0f, 200.0f, 0.0f); }
  virtual float getDamageCoeStoneState() { return 1.5f; }
  virtual bool acceptDope() { return true; }
  virtual bool onBecomeCarcass() { return true; }
  void collisionCallback(CollEvent& event) override { setCollEvent(event); }
  // Keeps the event and marks it for this frame.
  void setCollEvent(const CollEvent& event) {
    mCollEvent = event;
    mFlagsA |= EnemyFlagA::kCollEvent;
  }
  // Centre = position + map-collision offset, radius fp01.
  void getMapCollisionSphere(Sys::Sphere& sphere);
  virtual void doEffectsSuspend() {}
  virtual void doEffectsResume() {}
  void onKeyEvent(const SysShape::KeyEvent& /*event*/) override {}
  // The motion steps' first version: the motion id and whether it runs.
  virtual void startMotion(int id) {
    mMotionId = id;
    mMotionStopped = 0;
    mFlagsA = (mFlagsA & ~EnemyFlagA::kMotionKindMask) | (1u << EnemyFlagA::kMotionKindShift);
  }
  virtual void stopMotion() { mMotionStopped = 1; }
  virtual void resumeMotion() { mMotionStopped = 0; }
  virtual bool isStopMotion() { return mMotionStopped != 0; }

  bool isUpdatable();
  void updateBoundingSphere();
  void startEffectNodes();
  void fadeEffectNodes();
  void suspendEffects();
  void resumeEffects();
  void setZeroMass();
  void restoreMass();
  bool isBeforeAppear();
  bool appearByEarthquake();
  int getCurrStateID();
  int getLifecycleStateID();
  bool isBirthTypeDrop() const { return mBirthType >= 1 && mBirthType <= 5; }
  bool isEvent(std::uint32_t bit) const { return (mFlagsA & bit) != 0; }
  // Strictly nearer than the distance and within the angle (degrees) of
  // the face direction.
  bool isTargetInSight(Creature* target, float distance, float angleDegrees);
  // Whether the shake-off hit counter passed the threshold of the stuck
  // count; reset returns it to 0 when it did.
  bool isShakeOffTime(bool reset);
  // Whether the enemy stands on a floor.
  bool onFloor() const { return mBounceTriangle != nullptr || mOnFloor != 0; }
  // The manager's block, or the defaults for an object without one.
  EnemyParmsBase* parms() const;
  // The lifecycle machine's current state shown to the families.
  EnemyBaseFSM::StateMachine* getLifecycle() { return mLifecycle; }
  // The move step's first version: toward the target velocity (the
  // creature property "accel"), gravity unless flying, the floor from the
  // map manager; landing ends a drop fall.
  void moveStep(float frameTime);
  // The animation step shared by every lifecycle state but the drop waits.
  void sharedAnimation();
  // The entry step of the Appear, Living, Stone, Earthquake and Fit states.
  void livingEntry();
  bool isFlying() const { return (mFlagsA & EnemyFlagA::kFlying) != 0; }

  EnemyMgrBase* mMgr = nullptr;
  void* mAnimator = nullptr;
  EnemyAnimKeyEvent* mKeyEvent = nullptr;
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  Vector3f mHomePosition{0.0f, 0.0f, 0.0f};
  Vector3f mRotation{0.0f, 0.0f, 0.0f};
  Vector3f mDamageWobble{0.0f, 0.0f, 0.0f};
  Vector3f mFitWobble{0.0f, 0.0f, 0.0f};
  Vector3f mVelocity{0.0f, 0.0f, 0.0f};
  Vector3f mTargetVelocity{0.0f, 0.0f, 0.0f};
  std::uint32_t mFlagsA = 0;
  std::uint32_t mFlagsB = 0;
  std::uint8_t mPunchMarks = 0;
  std::uint32_t mSavedFlags[2] = {0, 0};
  std::uint8_t mBattleSoundState = 1;
  std::uint8_t mCreatureID = 0xFF;
  std::uint8_t mRecordStats = 0;
  std::int32_t mStuckCount = 0;
  float mScaleFactor = 1.0f;
  float mFaceDir = 0.0f;
  float mLife = 0.0f;
  float mMaxLife = 0.0f;
  float mDamageThisFrame = 0.0f;
  float mInstantDamage = 0.0f;
  float mDamageAnimTimer = 0.0f;
  float mAppearTimer = 0.0f;
  float mNormalMass = 0.0f;
  float mStoneTimer = 0.0f;
  Sys::Sphere mBoundingSphere;
  Creature* mTargetCreature = nullptr;
  CollEvent mCollEvent;
  Vector3f mMapCollOffset{0.0f, 0.0f, 0.0f};
  EnemyStoneObj* mStoneObj = nullptr;
  std::uint16_t mDropCode = 0;
  Creature* mHeldItem = nullptr;
  EnemyPelletInfo mPelletInfo;
  CreatureLODParms mLodParms;
  Sys::Sphere mLodSphere;
  WaterBox* mWaterBox = nullptr;
  EnemyEffectNodeHamon* mRippleNode = nullptr;
  Sys::Triangle* mWall = nullptr;
  TSM::EnemyBase* mSoundObj = nullptr;
  CNode mEffectNodes{"EffectNodes"};
  float mLifetimeTimer = 0.0f;
  float mLifetime = 0.0f;
  std::uint8_t mBirthType = 0;
  EnemyFSMState* mCurrentState = nullptr;
  EnemyBaseFSM::StateMachine* mLifecycle = nullptr;
  // The shake-off hit counter (one a hit while counting).
  float mShakeHitCount = 0.0f;
  // The appear and fit timer the Fit state keeps.
  float mFitTimer = 0.0f;
  // The floor contact of the last move step.
  std::uint8_t mOnFloor = 0;
  // The first version of the motion state.
  int mMotionId = -1;
  std::uint8_t mMotionStopped = 0;
  // Whether the model is hidden (the entry step shows it when visible).
  std::uint8_t mHidden = 1;
  // The model was registered for drawing in this frame's entry step.
  std::uint8_t mEntered = 0;
  // Appear smokes made (the effect comes with the effect framework).
  int mAppearSmokes = 0;
  // Drop falls that ended in a landing effect.
  int mDownEffects = 0;
};

}  // namespace Game
