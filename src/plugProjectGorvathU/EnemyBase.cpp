// The enemy object: construction, birth, the per-frame steps, culling and
// the first versions of the kill, damage and move steps.
#include "Game/EnemyBase.h"

#include <cmath>
#include <cstring>

#include "Game/AIConstants.h"
#include "Game/CollPart.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyInfo.h"
#include "Game/EnemyParmsBase.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/IntConversion.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {
constexpr const char* kFile = "src/plugProjectGorvathU/enemyBase";
}

// Never returns null: an enemy without its own parameters gets one shared set of defaults. Writing
// through the result could therefore change the values of several enemies.
EnemyParmsBase* EnemyBase::parms() const {
  static EnemyParmsBase defaults;
  return mParms != nullptr ? static_cast<EnemyParmsBase*>(mParms) : &defaults;
}

// Builds the parts that last as long as the enemy and signs it in with the shadow and life gauge
// managers where these exist. Values that belong to a single life are set in onInit and birth.
EnemyBase::EnemyBase() {
  mObjectTypeID = 2;
  mCollisionBuffer.alloc(this, 8);
  mKeyEvent = new EnemyAnimKeyEvent();
  mLifecycle = new EnemyBaseFSM::StateMachine();
  if (mLifecycle != nullptr) mLifecycle->init(this);
  if (shadowMgr != nullptr) shadowMgr->addShadow(this);
  if (lifeGaugeMgr != nullptr) lifeGaugeMgr->addEnemy(this);
}

// The enemy heap goes in one piece; nothing here is freed singly.
EnemyBase::~EnemyBase() = default;

void EnemyBase::onConstructPost() {
  const EnemyInfo* info = EnemyInfoFunc::findInfoById(getEnemyTypeID());
  // An enemy type without an info record is given category 5.
  const int category = info != nullptr ? (info->mCategory & 0xFF) : 5;
  mSoundObj = TSM::createEnemySound(this, category, getEnemyTypeID());
  createEffects();
}

void EnemyBase::createEffects() {
  mRippleNode = new EnemyEffectNodeHamon();
  if (mRippleNode != nullptr) mEffectNodes.add(mRippleNode);
}

// Gives an empty string rather than null for an unknown type.
const char* EnemyBase::getEnemyName() {
  const char* name = EnemyInfoFunc::getEnemyName(getEnemyTypeID());
  return name != nullptr ? name : "";
}

// Wipes the state of a former life, since the object can be started again.
void EnemyBase::onInit(CreatureInitArg*) {
  clearStick();
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  mDamageThisFrame = 0.0f;
  mInstantDamage = 0.0f;
  mStoneTimer = 0.0f;
  mSavedFlags[0] = 0;
  mSavedFlags[1] = 0;
  mPunchMarks = 0;
  mWaterBox = nullptr;
  // Assigned, not merged: flags set before this point are lost.
  mFlagsA = EnemyFlagA::kDefault;
  mFlagsB = 0;
}

// Starts the lifecycle. Birth types 1 to 5 map to states 0 to 4, so type 3 starts in state 2; type
// 0 and static enemies start as living. An unknown type panics and leaves the lifecycle unstarted.
void EnemyBase::onInitPost(CreatureInitArg*) {
  int start = EnemyLifecycle::kLiving;
  if (mBirthType >= 1 && mBirthType <= 5) {
    if ((mFlagsA & EnemyFlagA::kStatic) == 0) start = mBirthType - 1;
  } else if (mBirthType != 0) {
    Sys::panic(kFile, __LINE__, "Unknown birth type:%d", mBirthType);
    return;
  }
  if (mLifecycle != nullptr) mLifecycle->start(this, start, nullptr);
  // The picture book shows its enemy posed and in its water at once.
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    doAnimationCalc();
    updateWaterBox();
  }
}

// Places the enemy and resets its motion, body and timers. The order counts: the model is
// computed, then the collision tree, and then the bounding sphere, which copies its centre from
// the tree.
void EnemyBase::birth(const Vector3f& position, float faceDir) {
  mFlagsA |= EnemyFlagA::kInUse;
  mRecordStats = 1;
  setPosition(position, false);
  mHomePosition = position;
  mTargetCreature = nullptr;
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mFaceDir = faceDir;
  mRotation = Vector3f(0.0f, faceDir, 0.0f);
  mBounceTriangle = nullptr;
  mOnFloor = 0;
  mStuckCount = 0;
  mHeldItem = nullptr;
  if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->calc();
  if (mCollTree != nullptr) mCollTree->update();
  updateBoundingSphere();
  mFlagsA &= ~EnemyFlagA::kCollEvent;
  // Life is filled to its maximum here, which fits the full ratio of 1.0 given to the gauge below.
  initFromParms();
  if (shadowMgr != nullptr) shadowMgr->enableShadow(this);
  if (lifeGaugeMgr != nullptr) lifeGaugeMgr->activeLifeGauge(this, 1.0f);
  // Born hidden; livingEntry shows the model once it is found visible.
  mHidden = 1;
  if (mModel != nullptr) mModel->hideAll();
  mBattleSoundState = 1;
  mLifetimeTimer = 0.0f;
  mLifetime = 0.0f;
  mAppearTimer = 0.0f;
  mFitTimer = 0.0f;
}

void EnemyBase::initFromParms() {
  EnemyParmsBase* p = parms();
  if (p == nullptr) return;
  mLife = mMaxLife = p->mGeneral.mLife();
  // mNormalMass keeps the parameter's mass so that restoreMass can bring it back after
  // setZeroMass.
  mMass = mNormalMass = p->mGeneral.mMass();
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mBoundingSphere.mRadius = mCollTree->mPart->mRadius;
  mLodSphere.mRadius = p->mGeneral.mLodRadius();
}

float EnemyBase::getBodyRadius() { return parms() != nullptr ? parms()->mGeneral.mBodyRadius() : 40.0f; }

float EnemyBase::getCellRadius() { return parms() != nullptr ? parms()->mGeneral.mCellRadius() : 40.0f; }

// Rotation and position only; freePose is the version that also applies the scale.
void EnemyBase::updateTrMatrix() {
  const Vector3f angles = mRotation + mDamageWobble + mFitWobble;
  mBaseTrMatrix.makeRT(mPosition, angles);
}

// Without a collision part only the centre follows the enemy and the radius keeps its last value.
// The LOD sphere shares the centre but has a radius of its own, from the parameters.
void EnemyBase::updateBoundingSphere() {
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) {
    mBoundingSphere.mPosition = mCollTree->mPart->mCentre;
    mBoundingSphere.mRadius = mCollTree->mPart->mRadius;
  } else {
    mBoundingSphere.mPosition = mPosition;
  }
  mLodSphere.mPosition = mBoundingSphere.mPosition;
}

// Decides whether the pose is computed this frame; animation, view calculation and drawing all ask
// it. Carried enemies, those with culling off and those falling from a drop count even when out of
// view.
bool EnemyBase::isUpdatable() {
  if (isCarried()) return true;
  if ((mFlagsA & EnemyFlagA::kCulling) == 0) return true;
  // Seen through the layout, never the widened window: the animation's
  // key events and the joints steer the enemy.
  if ((mLayoutLod & 0x0C) != 0) return true;
  return (mFlagsB & EnemyFlagB::kDropFalling) != 0;
}

void EnemyBase::update() {
  if (mLifecycle != nullptr) mLifecycle->update(this);
}

void EnemyBase::doAnimation() {
  if (mLifecycle != nullptr) mLifecycle->animation(this);
}

void EnemyBase::doEntry() {
  // Cleared on each pass; livingEntry sets it again for an enemy that is entered for drawing.
  mEntered = 0;
  if (mLifecycle != nullptr) mLifecycle->entry(this);
}

void EnemyBase::doSetView(int viewportNo) {
  if (mModel != nullptr) mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
}

void EnemyBase::doViewCalc() {
  if (mModel != nullptr && isUpdatable()) mModel->viewCalc();
}

void EnemyBase::doSimulation(float frameTime) {
  if (mLifecycle != nullptr) mLifecycle->simulation(this, frameTime);
}

// Refreshes cell and LOD, then animates fully or in the culled way. Full animation needs both an
// updatable enemy and the kFullAnim flag.
void EnemyBase::sharedAnimation() {
  if ((mFlagsA & EnemyFlagA::kInUse) == 0) return;
  // Taken before updateLOD, because the comparison with the value after it shows whether the enemy
  // has just come into view or left it. Effects are started or faded only on that change, not on
  // every frame.
  const bool before = isUpdatable();
  updateCell();
  updateLOD(mLodParms);
  const bool now = isUpdatable();
  if (now) {
    if ((mFlagsA & EnemyFlagA::kFullAnim) != 0) {
      doAnimationCalc();
    } else {
      doAnimationCulled();
    }
    if (!before) startEffectNodes();
  } else {
    doAnimationCulled();
    if (before) fadeEffectNodes();
  }
}

void EnemyBase::doAnimationCalc() {
  // Cleared before the animator moves on, so an event of the previous step is not handled twice.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  if (mAnimator != nullptr && mSoundObj != nullptr &&
      (mAnimator->getAnimator().mFlags & SysShape::Animator::kEndReported) != 0) {
    // Once the animation has reported its end, the sound object lets go of it.
    mSoundObj->setAnimSound(nullptr, 0, 0, 0);
  }
  // A carried enemy takes its matrix from the carried view, and its position follows from that
  // matrix; otherwise the matrix is built from the enemy's own position and rotation.
  if (isCarried()) {
    Matrix34& view = getViewMatrix();
    mBaseTrMatrix = view;
    // The fourth column of the matrix holds the translation.
    const Vector3f at(view.mMatrix[0][3], view.mMatrix[1][3], view.mMatrix[2][3]);
    mPosition = at;
    onSetPositionPost(at);
  } else if (isStickTo()) {
    doAnimationStick();
  } else {
    freePose();
  }
  if (mModel != nullptr && mModel->mModel != nullptr) {
    // The model works from its own copy of the matrix, so it has to be copied before calc; the
    // collision tree is updated after that.
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr) mCollTree->update();
}

// The wobbles are added for the picture only; mRotation itself is not changed.
void EnemyBase::freePose() { mBaseTrMatrix.makeSRT(mScale, mRotation + mDamageWobble + mFitWobble, mPosition); }

// The base version poses a stuck enemy like a free one.
void EnemyBase::doAnimationStick() { freePose(); }

// Chooses whether the model is shown and whether it counts as entered. In single view an unseen
// enemy keeps its mHidden and is not entered; when carried or with two views, mHidden is set anew
// each time and the enemy is entered even if unseen.
void EnemyBase::livingEntry() {
  // One the window's widened sides alone see is not animated (nor its
  // joints computed): not drawn there either.
  const bool visible = (mLod & 0x04) != 0 && isUpdatable();
  const bool twoViews = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  const bool drawn = (mFlagsA & EnemyFlagA::kNotDrawn) == 0;
  if (isCarried() || twoViews) {
    if (visible) {
      // Once the stone is fitted over a petrified enemy, the stone hides the enemy's own model.
      const bool covered = (mFlagsA & EnemyFlagA::kPetrified) != 0 && mStoneObj != nullptr &&
                           mStoneObj->isFlag(EnemyStone::Obj::kFitted);
      mHidden = covered ? 1 : 0;
      changeMaterial();
    } else {
      mHidden = 1;
    }
    if (drawn) mEntered = 1;
  } else if (visible) {
    mHidden = 0;
    changeMaterial();
    if (drawn) mEntered = 1;
  }
  if (mModel != nullptr) {
    if (mHidden != 0) {
      mModel->hideAll();
    } else {
      mModel->showAll();
    }
  }
}

// Lets a waiting enemy fall. The falling flag also keeps isUpdatable true, so it is animated while
// out of view. A flying enemy is left as it is.
void EnemyBase::finishWaitingBirthTypeDrop() {
  if (isFlying()) return;
  mFlagsB |= EnemyFlagB::kDropFalling | EnemyFlagB::kDropZeroMass;
  mMass = 0.0f;
  mScale = Vector3f(1.0f, 1.0f, 1.0f);
}

bool EnemyBase::isFinishableWaitingBirthTypeDrop() { return EnemyBaseFSM::isPlainDropTriggered(this); }

// Only a living enemy on the floor that is not flying, static or tied up with stone reacts.
bool EnemyBase::earthquakeCallback(Creature*, float strength) {
  constexpr std::uint32_t kBlocked =
      EnemyFlagA::kPetrified | EnemyFlagA::kStatic | EnemyFlagA::kStoneDeferred | EnemyFlagA::kNoStone;
  if (!onFloor() || mLife <= 0.0f || isFlying() || !isAlive() || (mFlagsA & kBlocked) != 0) return false;
  // The shake is taken, but the quake's source is told nothing.
  if (mLifecycle != nullptr) mLifecycle->transit(this, EnemyLifecycle::kEarthquake, &strength);
  return false;
}

void EnemyBase::onEarthquakeStart(float strength) {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  const float r = static_cast<float>(qstl::rng::rand()) / 32768.0f;
  // The hop is straight up, with a random share so that enemies do not leap alike: strength 1 and
  // r 0.5 give 50 + 200 = 250.
  mVelocity.y = r * 100.0f + strength * 200.0f;
}

void EnemyBase::startEffectNodes() {
  for (CNode* node = mEffectNodes.getChild(); node != nullptr;) {
    // The next node is fetched first, so the walk goes on even if the call takes its node out of
    // the list.
    CNode* next = node->getNext();
    static_cast<EnemyEffectNodeBase*>(node)->create(this);
    node = next;
  }
}

void EnemyBase::fadeEffectNodes() {
  for (CNode* node = mEffectNodes.getChild(); node != nullptr;) {
    CNode* next = node->getNext();
    static_cast<EnemyEffectNodeBase*>(node)->fade(this);
    node = next;
  }
}

// Before the appear state there are no effects to stop, so the call does nothing; resumeEffects
// uses the same test to stay in step.
void EnemyBase::suspendEffects() {
  if (getLifecycleStateID() < EnemyLifecycle::kAppear) return;
  fadeEffectNodes();
  doEffectsSuspend();
}

void EnemyBase::resumeEffects() {
  if (getLifecycleStateID() < EnemyLifecycle::kAppear) return;
  startEffectNodes();
  doEffectsResume();
}

// The static flag does more than the zero mass: it also blocks the earthquake and makes onInitPost
// ignore the birth type.
void EnemyBase::setZeroMass() {
  mFlagsA |= EnemyFlagA::kStatic;
  mMass = 0.0f;
}

void EnemyBase::restoreMass() {
  mFlagsA &= ~EnemyFlagA::kStatic;
  mMass = mNormalMass;
  // A push gathered while static is dropped, or the enemy would jump as soon as it has mass again.
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
}

// Without a lifecycle the answer is -1, which is none of the states that onInitPost can start.
int EnemyBase::getLifecycleStateID() { return mLifecycle != nullptr ? mLifecycle->getCurrID() : -1; }

bool EnemyBase::isBeforeAppear() { return getLifecycleStateID() < EnemyLifecycle::kAppear; }

bool EnemyBase::appearByEarthquake() {
  // This test also covers a missing lifecycle, whose -1 does not match, so the pointer can be used
  // below.
  if (getLifecycleStateID() != EnemyLifecycle::kDropEarthquake) return false;
  mLifecycle->transit(this, EnemyLifecycle::kAppear, nullptr);
  return true;
}

int EnemyBase::getCurrStateID() { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

// True if the target is nearer than distance in all three dimensions and within angleDegrees to
// either side of the facing direction; the full cone is twice that angle.
bool EnemyBase::isTargetInSight(Creature* target, float distance, float angleDegrees) {
  if (target == nullptr) return false;
  const Vector3f d = target->getPosition() - getPosition();
  const float length = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written as a negation so that a length that is not a number is refused too.
  if (!(length < distance)) return false;
  // With x first and z second, angle 0 looks along positive z, as mFaceDir does.
  float direction = atan2Radian(d.x, d.z);
  if (direction < 0.0f) direction += kTwoPi;
  float face = mFaceDir;
  if (!std::isfinite(face)) return false;
  if (face < 0.0f || face >= kTwoPi) {
    // Bounds the value before the conversion to int below; a facing angle this large is refused
    // rather than reduced.
    if (face > 1.0e6f || face < -1.0e6f) return false;
    // Takes off whole turns: 7.0 becomes about 0.717.
    face -= kTwoPi * static_cast<float>(static_cast<int>(face / kTwoPi));
    if (face < 0.0f) face += kTwoPi;
  }
  float difference = direction - face;
  // Takes the short way round: a direction of 350 degrees and a face of 10 differ by 340, which
  // becomes -20 and lies within a limit of 30.
  if (difference > kPi) difference -= kTwoPi;
  if (difference <= -kPi) difference += kTwoPi;
  const float limit = angleDegrees * kPi / 180.0f;
  return musl_fabsf(difference) <= limit;
}

// The target must not be null. The flat distances are compared as squares, which saves the root.
bool EnemyBase::isTargetLost(Creature* target, float distanceA, float distanceB, float height,
                             float viewAngleDegrees) {
  const Vector3f d = target->getPosition() - getPosition();
  const float flat = d.x * d.x + d.z * d.z;
  if (flat > distanceA * distanceA && flat > distanceB * distanceB && musl_fabsf(d.y) < height) return true;
  const float angle = angleDifference(wrapAngle(atan2Radian(d.x, d.z)), mFaceDir);
  // The factor is 1/180, so this turns degrees into radians: 90 becomes about 1.57.
  return musl_fabsf(angle) > viewAngleDegrees * (0.0055555557f * kPi);
}

// Tells whether the recent damage is enough for the enemy to shake off those stuck to it. The
// count of stuck creatures picks the threshold, and the hits must exceed it. With reset the damage
// starts again from zero, but only when the answer is true.
bool EnemyBase::isShakeOffTime(bool reset) {
  EnemyParmsBase* p = parms();
  if (p == nullptr) return false;
  // Rounds halves away from zero: with a threshold of 10, damage of 10.4 counts as 10 and is not
  // enough, while 10.5 counts as 11 and is.
  const float rounded = mInstantDamage >= 0.0f ? mInstantDamage + 0.5f : mInstantDamage - 0.5f;
  const int hits = static_cast<std::uint8_t>(toIntSaturated(rounded));
  const EnemyParmsBase::Parms& g = p->mGeneral;
  int threshold = g.mShakeHitD();
  // The limits are tried from the first to the third, so they should rise; a count at or above the
  // third keeps the D threshold.
  if (mStuckCount < g.mShakeStuck1()) {
    threshold = g.mShakeHitA();
  } else if (mStuckCount < g.mShakeStuck2()) {
    threshold = g.mShakeHitB();
  } else if (mStuckCount < g.mShakeStuck3()) {
    threshold = g.mShakeHitC();
  }
  if (hits <= threshold) return false;
  if (reset) mInstantDamage = 0.0f;
  return true;
}

void EnemyBase::getLifeGaugeParam(LifeGaugeParam& param) {
  const bool cutScene = gameSystem != nullptr && gameSystem->mIsMoviePause != 0;
  param.mIsVisible = !cutScene && (mFlagsA & EnemyFlagA::kLifeGauge) != 0 && (mLod & 0x04) != 0;
  // For a hidden gauge the other fields are not written, so the caller must look at mIsVisible
  // first.
  if (!param.mIsVisible) return;
  param.mPosition = mPosition;
  param.mPosition.y += parms() != nullptr ? parms()->mGeneral.mLifeHeight() : 50.0f;
  // A maximum of zero gives an empty gauge instead of a division by zero.
  param.mLifeRatio = mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
  param.mSize = 10.0f;
}

// The top of the sphere that getMapCollisionSphere describes: same centre, raised by its radius.
Vector3f EnemyBase::getCommonEffectPos() {
  Vector3f at = mPosition + mMapCollOffset;
  at.y += parms()->mGeneral.mMapCollRadius();
  return at;
}

void EnemyBase::getMapCollisionSphere(Sys::Sphere& sphere) {
  sphere.mPosition = mPosition + mMapCollOffset;
  sphere.mRadius = parms()->mGeneral.mMapCollRadius();
}

// Only creatures that answer isTuff are counted, and onStickEnd uses the same test so that the
// count comes back to zero. isShakeOffTime chooses its threshold by it.
void EnemyBase::onStickStart(Creature* other) {
  if (other != nullptr && other->isTuff()) ++mStuckCount;
}

void EnemyBase::onStickEnd(Creature* other) {
  if (other != nullptr && other->isTuff()) --mStuckCount;
}

// Null if the model, the name or the joint is missing, so callers have to check.
const Matrix34* EnemyBase::getJointMatrix(const char* name) {
  if (mModel == nullptr || name == nullptr) return nullptr;
  SysShape::Joint* joint = mModel->getJoint(name);
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

// The common part goes first; if it refuses, the enemy's own part is not run.
bool EnemyBase::stimulate(Interaction& interaction) {
  return interaction.actCommon(this) && interaction.actEnemy(this);
}

}  // namespace Game
