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
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyEffectNode.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyStone.h"
#include "Game/PelletView.h"
#include "sysCommonU/CNode.h"
#include "sysVTU/ShapeAnimation.h"

namespace TSM {
class EnemyBase;
}

namespace Game {

class CollPart;
class EnemyFSMState;
class MouthSlots;
class EnemyMgrBase;
class Navi;
class WaterBox;
struct PelletViewArg;
namespace WalkSmokeEffect {
class Mgr;
}
struct EnemyParmsBase;
namespace EnemyBaseFSM {
class StateMachine;
}

// The last animation key event of an enemy: its frame and type, and
// whether one arrived since the start of this frame's animation step.
struct EnemyAnimKeyEvent : public CNode, public QKRHeapObject {
  EnemyAnimKeyEvent() : CNode("EnemyAnimKeyEvent") {}
  std::int32_t mFrame = 0;
  std::int32_t mType = 0;
  std::int16_t mAnimId = -1;
  std::uint8_t mPending = 0;
};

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

// The enemy kill argument: option bits 28, 29 and 30 suppress the death
// effect, the carcass, and every drop and statistics entry.
struct EnemyKillArg : public CreatureKillArg {
  explicit EnemyKillArg(std::uint32_t options) : mOptions(options) {}
  const char* getName() override { return "EnemyKillArg"; }
  std::uint32_t mOptions;
};

// The kill argument's option bits.
namespace EnemyKillOption {
constexpr std::uint32_t kNoDeathEffect = 0x10000000u;
constexpr std::uint32_t kNoCarcass = 0x20000000u;
constexpr std::uint32_t kQuiet = 0x40000000u;
// Killing every enemy and falling out of the world.
constexpr std::uint32_t kRemove = 0x70000000u;
}  // namespace EnemyKillOption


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
  // Out of reach of the creatures' attacks and the captain's punch while
  // the flying bit is set: in the air, away or lying broken.
  bool isUntouchable() override { return isFlying(); }
  void getLifeGaugeParam(LifeGaugeParam& param) override;
  void getLODSphere(Sys::Sphere& sphere) override { sphere = mLodSphere; }
  void onStickStart(Creature* other) override;
  void onStickEnd(Creature* other) override;
  bool stimulate(Interaction& interaction) override;
  const char* getCreatureName() override { return getEnemyName(); }
  std::int32_t getCreatureID() override { return mCreatureID; }
  void* getSoundObject() override { return mSoundObj; }
  Vector3f* getSoundPosition() override { return &mPosition; }
  // What the sound object reads: culling, the running frame and the rate.
  bool isSoundCulled() override { return sound_culling(); }
  float getSoundAnimFrame() override { return getMotionFrameInt(); }
  float getSoundAnimRate() override { return mAnimator != nullptr ? mAnimator->mFrameRate : 30.0f; }

  // Enemy operations; "family" ones are the families' to override.
  virtual void onConstructPost();
  virtual const char* getEnemyName();
  virtual void birth(const Vector3f& position, float faceDir);
  virtual void setInitialSetting(void* /*setting*/) {}
  virtual void update();
  virtual void doUpdate() = 0;
  virtual void doUpdateCommon();
  virtual void doUpdateCarcass() {}
  // Steps the animator and gives its pose to the model's root joint.
  virtual void updateAnimator();
  virtual void doAnimationCalc();
  // Takes the animation off the model's root joint, so the pose is not
  // calculated while the enemy is culled.
  virtual void doAnimationCulled();
  // The pose while stuck: the base builds it as the free one.
  virtual void doAnimationStick();
  virtual void updateWaterBox() { checkWaterBox(); }
  virtual void changeMaterial() {}
  virtual Vector3f getOffsetForMapCollision() { return Vector3f(0.0f, 0.0f, 0.0f); }
  virtual void initFromParms();
  virtual void initMouthSlots() {}
  virtual void initWalkSmokeEffect() {}
  virtual void createEffects();
  int getEnemyTypeID() override = 0;
  // Applies the damage of the frame once (life never below 0); whether
  // the enemy was damaged.
  virtual bool applyDamage();
  // life + fp31 x max life, at most max life (per frame).
  virtual void recoverLife();
  virtual void addDamage(float damage, float instant);
  // The interaction callbacks (each with the source first).
  virtual bool damageCallback(Creature* source, float damage, CollPart* part);
  virtual bool pressCallback(Creature* /*source*/, float /*damage*/, CollPart* /*part*/) { return false; }
  virtual bool flyCollisionCallback(Creature* /*source*/, float /*value*/, CollPart* /*part*/) { return false; }
  // fp36 whatever the interaction's damage; a downward squash.
  virtual bool hipdropCallback(Creature* source, float damage, CollPart* part);
  virtual bool dropCallback(Creature* /*source*/) { return false; }
  virtual bool earthquakeCallback(Creature* source, float strength);
  virtual bool farmCallback(Creature* /*source*/, float /*value*/) { return false; }
  virtual bool bombCallback(Creature* source, const Vector3f& direction, float damage);
  virtual bool eatWhiteTuffCallback(Creature* source, float damage);
  virtual bool dopeCallback(Creature* source, int kind);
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
  virtual bool acceptDope(Creature* /*source*/, int /*kind*/) { return true; }
  virtual bool onBecomeCarcass() { return true; }
  virtual void startCarcassMotion() { startMotion(0, nullptr); }
  virtual void throwupItem();
  virtual void throwupItemInDeathProcedure() { throwupItem(); }
  virtual void setupPelletViewArg(PelletViewArg& arg);
  virtual void createDeathEffect();
  // Movement hooks.
  virtual void wallCallback(MoveInfo& /*info*/) {}
  void inWaterCallback(WaterBox* water) override;
  void outWaterCallback() override;
  virtual void doSimulationGround(float frameTime);
  virtual void doSimulationFlying(float frameTime);
  virtual void doSimulationStick(float frameTime);
  virtual void createWaterEffect();
  virtual void fadeWaterEffect();
  virtual void updateEffects();
  virtual WalkSmokeEffect::Mgr* getWalkSmokeEffectMgr() { return nullptr; }
  virtual MouthSlots* getMouthSlots() { return nullptr; }
  // The world matrix of a joint of the model (null without one).
  virtual const Matrix34* getJointMatrix(const char* name);
  // A drop-fall bounce off another creature, then the event kept.
  void collisionCallback(CollEvent& event) override {
    createBounceEffect(false);
    setCollEvent(event);
  }
  // Keeps the event and marks it for this frame.
  void setCollEvent(const CollEvent& event) {
    mCollEvent = event;
    mFlagsA |= EnemyFlagA::kCollEvent;
  }
  // Centre = position + map-collision offset, radius fp01.
  void getMapCollisionSphere(Sys::Sphere& sphere);
  virtual void doEffectsSuspend() {}
  virtual void doEffectsResume() {}
  // Copies the event into the key-event record and marks it pending.
  void onKeyEvent(const SysShape::KeyEvent& event) override;

  // Motions on the animator (without one only the stop flag is kept).
  // The listener defaults to the enemy itself.
  virtual void startMotion(int id, SysShape::MotionListener* listener);
  void startMotion(int id) { startMotion(id, nullptr); }
  virtual void startBlendMotion(int animA, int animB, SysShape::BlendFunction* function, float blendTime,
                                SysShape::MotionListener* listener);
  virtual void endBlendMotion();
  virtual void stopMotion();
  virtual void resumeMotion();
  bool isMotionStopped();
  bool isStopMotion() { return isMotionStopped(); }
  void finishMotion();
  bool isFinishMotion();
  void setMotionFrame(float frame);
  float getMotionFrameInt();
  float getMotionLastFrame();
  float getMotionInfoValue();
  int getCurrAnimIndex();
  void setAnimMgr(SysShape::AnimMgr* mgr);
  void setMotionFrameRate(float rate);
  void resetMotionFrameRate();
  void setMotionSound();
  int getMotionKind() const { return static_cast<int>((mFlagsA & EnemyFlagA::kMotionKindMask) >> EnemyFlagA::kMotionKindShift); }
  TSM::EnemyBase* getPSCreature() { return mSoundObj; }
  // The animation-sound part of the sound object; null without one.
  TSM::EnemyBase* getJAIObject() { return mSoundObj; }
  // The battle-sound state; states 0 and 1 cut the battle link, but only
  // while the sound layer has a current scene (without one the link is
  // left alone); 2 makes it.
  void setBattleSoundOff();
  void setBattleSoundPaused();
  void setBattleSoundLinked();
  // Cuts the battle link when the sound layer has a current scene.
  void cutBattleLink();
  bool sound_culling();

  // Damage animation, death and drops.
  void damageAnimation();
  void deathProcedure();
  void setDropCode(std::uint16_t code);
  void releaseDropItem();
  void release();
  void releaseAll();
  void addTekiStat(bool killed);
  void throwupHoney();
  // The carcass pellet ended.
  void viewOnPelletKilled() override;
  void viewStartCarcassMotion() override;
  // Lifted, the carcass plays its motion again.
  void viewStartCarryMotion() override { startCarcassMotion(); }
  // The carcass is the enemy's own model.
  SysShape::Model* viewGetShape() override { return mModel; }
  void viewFinishMotion() override { finishMotion(); }
  void viewResumeMotion() override { resumeMotion(); }

  // Movement, landing and water.
  void simulationStep(float frameTime);
  void doSimulationResting(float frameTime);
  void doSimulationMove(float frameTime);
  void checkWaterBox();
  void landOnFloor(Sys::Triangle* triangle);
  void createBounceEffect(bool onFloor);
  void createDownEffect(const Vector3f& at, float scale);
  void createDownSmokeEffect(const Vector3f& at, float scale);
  // The sounds the enemy tunes itself: the death sound by its type, the
  // burst by its bounding radius, landing and splash by the effect scale.
  void startDeathSe();
  void startScaledSe();
  void startLandingSe(float scale);
  void startSplashSe(float scale);
  void createDownWatEffect(const Vector3f& at, float scale);
  void killByFallOut();
  // Turns toward the target and walks at the speed; the new target
  // velocity's z.
  float walkToTarget(Creature* target, float speed, float turnFactor, float maxTurnDegrees);
  float walkToTarget(const Vector3f& target, float speed, float turnFactor, float maxTurnDegrees);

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
  // Lost when horizontally beyond both distances while within the height
  // (either way), or when the angle from the face direction to it is
  // above the view angle (degrees).
  bool isTargetLost(Creature* target, float distanceA, float distanceB, float height, float viewAngleDegrees);
  // Whether the shake-off counter (the instant damage) passed the
  // threshold of the stuck count; reset returns it to 0 when it did.
  bool isShakeOffTime(bool reset);
  // Whether the enemy stands on a floor.
  bool onFloor() const { return mBounceTriangle != nullptr || mOnFloor != 0; }
  // The manager's block, or the defaults for an object without one.
  EnemyParmsBase* parms() const;
  // The lifecycle machine's current state shown to the families.
  EnemyBaseFSM::StateMachine* getLifecycle() { return mLifecycle; }
  // The lifecycle states' simulation step.
  void moveStep(float frameTime) { simulationStep(frameTime); }
  // The animation step shared by every lifecycle state but the drop waits.
  void sharedAnimation();
  // The entry step of the Appear, Living, Stone, Earthquake and Fit states.
  void livingEntry();
  // The base matrix of the free pose: scale, the summed rotations, position.
  void freePose();
  bool isFlying() const { return (mFlagsA & EnemyFlagA::kFlying) != 0; }

  EnemyMgrBase* mMgr = nullptr;
  EnemyAnimatorBase* mAnimator = nullptr;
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
  // The hits' instant amounts while flags A bit 5 is set: the shake-off
  // counter.
  float mInstantDamage = 0.0f;
  float mDamageAnimTimer = 0.0f;
  float mAppearTimer = 0.0f;
  float mNormalMass = 0.0f;
  float mStoneTimer = 0.0f;
  Sys::Sphere mBoundingSphere;
  Creature* mTargetCreature = nullptr;
  CollEvent mCollEvent;
  Vector3f mMapCollOffset{0.0f, 0.0f, 0.0f};
  EnemyStone::Obj* mStoneObj = nullptr;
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
  // The appear and fit timer the Fit state keeps.
  float mFitTimer = 0.0f;
  // The floor contact of the last move step.
  std::uint8_t mOnFloor = 0;
  // The stop flag of an enemy without an animator.
  std::uint8_t mMotionStopped = 0;
  // Whether the model is hidden (the entry step shows it when visible).
  std::uint8_t mHidden = 1;
  // The model was registered for drawing in this frame's entry step.
  std::uint8_t mEntered = 0;
  // Appear smokes and landing effects made (counted beside the effects).
  int mAppearSmokes = 0;
  int mDownEffects = 0;
  int mDeathEffects = 0;
  int mBurstEffects = 0;
  int mWaterEffects = 0;
  int mWaterFades = 0;
};

// The multi-captain punch rule for captains after the first: with more
// than two captains, captains 2 to 7 by their bit in the enemy's
// further-captain marks; otherwise flags A bit 17. Allowed asks, mark
// records the hit.
bool t2_punch_allowed(EnemyBase* enemy, Navi* navi);
void t2_punch_mark(EnemyBase* enemy, Navi* navi);
// With more than two captains the living one nearest to the object, else
// the active captain; may be null.
Navi* t2_nearest_navi(Creature* object);

}  // namespace Game
