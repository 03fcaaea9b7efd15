// The walking body of captains and tuffs: steering, the map move, the
// walking motion, the head and the fall recovery.
#include "Game/FakeTuff.h"

#include <cstring>

#include "Game/AIConstants.h"
#include "Game/BaseItem.h"
#include "Game/CollPart.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "TSM/Tuff.h"
#include "efx/TTfEffectMgr.h"
#include "qstl/game/navi_rules.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

// Moves, turns and animates a walking body. doAnimation advances the two animators, steers
// mVelocity toward mTargetVelocity, adds gravity and calculates the model; doSimulation then
// carries the body through map and platforms and picks the leg motion from the distance really
// covered. The two halves share mBounceTriangle and mWalkableFloor, which the move sets and the
// next steering reads, and mOldPosition, which the animation half saves and the move measures
// against. The secondary animator drives the root joint and the primary one the upper body, so an
// action can hold the upper body while the legs go on walking.
constexpr const char* kFile = "fakeTuff";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFloorNormalLimit = 0.6f;

float gravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Height is left out, so falling or rising on the spot counts neither as walking speed nor as
// dust-raising movement.
float horizontalDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

// The head's step toward an error: none inside the dead zone, at most a
// tenth of a half turn a tick.
float headStep(float error) {
  // An error under pi/20 (9 degrees) gives no step, which keeps the head from trembling around its
  // target. Beyond that the step is a twentieth of the error: 1.0 radian gives 0.05.
  if (error < 0.0f ? -error < kPi / 20.0f : error < kPi / 20.0f) return 0.0f;
  float step = error * 0.05f;
  if (step > kPi / 10.0f) step = kPi / 10.0f;
  if (step < -kPi / 10.0f) step = -kPi / 10.0f;
  return step;
}

float absolute(float v) { return v < 0.0f ? -v : v; }

FakeTuffParms& defaultParms() {
  // The storage is built on the first call, not at program start. Every body without parameters of
  // its own shares this one object, so a change made through it reaches them all.
  static FakeTuffParms* parms = nullptr;
  if (parms == nullptr) {
    static FakeTuffParms storage;
    parms = &storage;
  }
  return *parms;
}

}  // namespace

SysShape::AnimMgr* FakeTuff::sAnimMgr = nullptr;
FakeTuff* FakeTuff::sHeadOwner = nullptr;

// ---- Parameters ----

FakeTuffParms::Parms::Parms()
    : Parameters("FakeTuff::Parms"),
      mStepStart(this, makeFourCharId("fp01"), "ASIBUMI 開始スピード", 5.0f, 0.0f, 500.0f),
      mWalkStart(this, makeFourCharId("fp02"), "WALK 開始スピード", 8.0f, 0.0f, 500.0f),
      mRunStart(this, makeFourCharId("fp03"), "RUN 開始スピード", 20.0f, 0.0f, 500.0f),
      mEscapeStart(this, makeFourCharId("fp04"), "ESCAPE 開始スピード", 95.0f, 0.0f, 500.0f),
      mWalkMin(this, makeFourCharId("fp04"), "WALK 再生フレーム数(min)", 60.0f, 0.0f, 300.0f),
      mWalkMax(this, makeFourCharId("fp05"), "WALK 再生フレーム数(max)", 90.0f, 0.0f, 300.0f),
      mRunMin(this, makeFourCharId("fp06"), "RUN 再生フレーム数(min)", 40.0f, 0.0f, 300.0f),
      mRunMax(this, makeFourCharId("fp07"), "RUN 再生フレーム数(max)", 60.0f, 0.0f, 300.0f),
      mEscapeMin(this, makeFourCharId("fp08"), "ESCAPE 再生フレーム数(min)", 60.0f, 0.0f, 300.0f),
      mEscapeMax(this, makeFourCharId("fp09"), "ESCAPE 再生フレーム数(max)", 90.0f, 0.0f, 300.0f) {}

void FakeTuffParms::read(Stream& stream) {
  // The base parameters come first in the stream, so the two reads must keep this order.
  CreatureParms::read(stream);
  mFakeTuffParms.read(stream);
}

// ---- Construction and life cycle ----

FakeTuff::FakeTuff() {
  mMoveFlags = 0;
  mCollisionDoneDelegate = nullptr;
  if (shadowMgr != nullptr) shadowMgr->addShadow(this);
  mModel = nullptr;
  mBoundingSphere.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  mBoundingSphere.mRadius = kRadius;
  // -1 means that no upper motion is held, and walking motions may then drive both animators.
  mUpperHoldMotion = -1;
  mMotionSpeed = 30.0f;
  mCollTree = new CollTree();
  mWaterBox = nullptr;
  mCollisionBuffer.alloc(this, 8);
  mLookTarget = nullptr;
  mLookTimer = 0;
  mLookCreature = nullptr;
}

FakeTuff::~FakeTuff() {
  delete mCollTree;
  // Cleared because the base class destructors still run after this body.
  mCollTree = nullptr;
}

FakeTuffParms* FakeTuff::getFakeTuffParms() {
  // The cast is unchecked: whoever sets mParms on such a body must give it a FakeTuffParms.
  return mParms != nullptr ? static_cast<FakeTuffParms*>(mParms) : &defaultParms();
}

void FakeTuff::initFakeTuff() {
  mCollisionDoneDelegate = nullptr;
  mWaterBox = nullptr;
  mWalkableFloor = nullptr;
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mFaceDir = 0.0f;
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  if (shadowMgr != nullptr) shadowMgr->enableShadow(this);
  mMoveFlags = 0;
  mConfinementPart = nullptr;
  mReboundFactor = 0.0f;
  // No room is known until a map move reports one; moveWithMapCollision overwrites this only with
  // an index of zero or more.
  mRoomIndex = -1;
}

void FakeTuff::initMotion() {
  // Both animators use the class-wide sAnimMgr, so it has to be set before this call; startMotion
  // below already asks them for a motion.
  mPrimaryAnimator.mMgr = sAnimMgr;
  mSecondaryAnimator.mMgr = sAnimMgr;
  startMotion(kMotionStand, kMotionStand, nullptr, nullptr);
  if (!mPrimaryAnimator.isValidFor(mModel) || !mSecondaryAnimator.isValidFor(mModel)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  }
}

void FakeTuff::releaseShadow() {
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
}

// ---- Motions ----

int FakeTuff::motionOf(const SysShape::Animator& animator) {
  // -1 stands for no motion, the same value mUpperHoldMotion uses for no hold.
  return animator.mCurrentAnim != nullptr ? animator.mCurrentAnim->mId : -1;
}

bool FakeTuff::allowsLook(int id) {
  // Only during these motions may the head follow a target. lookAt refuses to start in any other,
  // and startMotion drops the target when it enters another.
  return id == 21 || id == 28 || id == 29 || id == 30 || id == 31 || id == 56;
}

bool FakeTuff::isMotion(int id) { return motionOf(mPrimaryAnimator) == id; }

void FakeTuff::resetSecondaryMotion() {
  // A body given no motions (as the captain's start of motions also skips
  // them) has no walking motion to hand to its legs.
  if (mSecondaryAnimator.mMgr == nullptr) return;
  // The motion must be read before startAnim replaces it. Any value but -1 makes startWalkMotion
  // leave the primary animator alone, so the upper body keeps its motion while the legs change
  // theirs.
  mUpperHoldMotion = motionOf(mSecondaryAnimator);
  mSecondaryAnimator.startAnim(kMotionDash, this);
  mSecondaryAnimator.setCurrFrame(10.0f);
}

void FakeTuff::finishMotion() {
  mPrimaryAnimator.mFlags |= SysShape::Animator::kLoopsDisabled;
  mSecondaryAnimator.mFlags |= SysShape::Animator::kLoopsDisabled;
}

void FakeTuff::startMotion(int primaryId, int secondaryId, SysShape::MotionListener* primaryListener,
                           SysShape::MotionListener* secondaryListener) {
  mPrimaryAnimator.startAnim(primaryId, primaryListener);
  mSecondaryAnimator.startAnim(secondaryId, secondaryListener);
  if (!mPrimaryAnimator.isValidFor(mModel) || !mSecondaryAnimator.isValidFor(mModel)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  }
  // A motion started for the whole body ends any hold, so walking motions drive the upper body
  // again.
  mUpperHoldMotion = -1;
  if (!allowsLook(primaryId)) clearLook();
}

// ---- Facing and the head ----

void FakeTuff::turnTo(const Vector3f& target) {
  const float dx = target.x - mPosition.x;
  const float dz = target.z - mPosition.z;
  // With dx as the first argument the angle is measured from +z toward +x, the convention that
  // turnToVelocity and updateLook also follow. The body snaps to it, whereas turnToVelocity eases.
  if (dz != 0.0f) mFaceDir = wrapAngle(atan2ByTable(dx, dz));
}

void FakeTuff::turnToVelocity() {
  if (!isAutoFacing()) return;
  const float t = mTargetVelocity.x * mTargetVelocity.x + mTargetVelocity.z * mTargetVelocity.z;
  // t is a squared speed; at 1 unit per second or less the direction is too weak to turn by, and
  // the facing stays.
  if (t <= 1.0f) return;
  const float goal = atan2ByTable(mTargetVelocity.x, mTargetVelocity.z);
  // Each tick closes 8 * dt of the remaining angle: at 1/30 second that is about 0.27, so a
  // difference of 1.0 radian shrinks to about 0.73.
  mFaceDir = wrapAngle(mFaceDir + angleDifference(goal, mFaceDir) * 0.8f * frameTime() * 10.0f);
}

void FakeTuff::lookAt(Creature* creature) {
  // Only a tree holding a part is drawn from (an item's tree may be empty).
  if (allowsLook(motionOf(mPrimaryAnimator)) && creature != nullptr && creature->mCollTree != nullptr &&
      creature->mCollTree->mPart != nullptr) {
    if (CollPart* part = creature->mCollTree->getRandomCollPart()) {
      // The centre is copied and mLookTarget points at this body's own copy, so the target stays
      // valid whatever becomes of the part. It also does not follow the part; a new call is needed
      // for that.
      mLookPoint = part->mCentre;
      mLookTarget = &mLookPoint;
      mLookCreature = creature;
      mLookTimer = 0;
      return;
    }
  }
  mLookCreature = nullptr;
  clearLook();
}

void FakeTuff::clearLook() {
  mLookTarget = nullptr;
  // With no target, updateLook only eases the head back to the front and sets this to zero once it
  // has arrived.
  mLookTimer = 10;
  mLookCreature = nullptr;
}

void FakeTuff::updateLook() {
  if (mLookTarget == nullptr) {
    // A fifth of the remaining angle goes each tick, and both angles snap to zero once both are
    // under 0.1. From 1.0 radian this takes eleven ticks, as 0.8 to the eleventh power is about
    // 0.086.
    mLookYaw = wrapAngle(mLookYaw + angleDifference(0.0f, mLookYaw) * 0.2f);
    mLookPitch = wrapAngle(mLookPitch + angleDifference(0.0f, mLookPitch) * 0.2f);
    if (absolute(angleDifference(mLookYaw, 0.0f)) < 0.1f && absolute(angleDifference(mLookPitch, 0.0f)) < 0.1f) {
      mLookYaw = 0.0f;
      mLookPitch = 0.0f;
      mLookTimer = 0;
    }
    return;
  }
  const Vector3f from = getPosition();
  const float dx = mLookTarget->x - from.x;
  const float dy = mLookTarget->y - from.y;
  const float dz = mLookTarget->z - from.z;
  const float targetYaw = atan2ByTable(dx, dz);
  const float targetPitch = atan2ByTable(dy, sqrtfSafe(dx * dx + dz * dz));

  // The head never turns through its back: a target past the back is
  // reached the long way round, through the front.
  const float relative = wrapAngle(targetYaw - mFaceDir);
  float yawError;
  if (relative >= kPi && mLookYaw <= kPi) {
    yawError = -((relative - mLookYaw) + kTwoPi);
  } else if (relative < kPi && mLookYaw > kPi) {
    // Head and target lie on opposite sides of the front, and the added full turn makes the error
    // positive. With relative at 0.5 pi and mLookYaw at 1.5 pi the error is pi, so the head steps
    // up through 2 pi, which is the front.
    yawError = (relative - mLookYaw) + kTwoPi;
  } else {
    yawError = angleDifference(targetYaw, wrapAngle(mLookYaw + mFaceDir));
  }
  mLookYaw = wrapAngle(mLookYaw + headStep(yawError));
  // Yaw is held within 120 degrees to either side. Negative angles are stored wrapped, so the
  // other side's bound reads as 240 degrees and each half of the circle needs its own test.
  if (mLookYaw > 2.0f * kPi / 3.0f && mLookYaw < kPi) mLookYaw = 2.0f * kPi / 3.0f;
  if (mLookYaw >= kPi && mLookYaw < 4.0f * kPi / 3.0f) mLookYaw = 4.0f * kPi / 3.0f;

  mLookPitch = wrapAngle(mLookPitch + headStep(angleDifference(targetPitch, mLookPitch)));
  // Pitch is bounded the same way, at 60 degrees up or down.
  if (mLookPitch > kPi / 3.0f && mLookPitch < kPi) mLookPitch = kPi / 3.0f;
  if (mLookPitch >= kPi && mLookPitch < 5.0f * kPi / 3.0f) mLookPitch = 5.0f * kPi / 3.0f;

  // A timer of zero sets no limit on the look. Otherwise it counts down, and on reaching zero the
  // head drops straight to the front with the target gone.
  if (mLookTimer != 0 && --mLookTimer == 0) {
    mLookYaw = 0.0f;
    mLookPitch = 0.0f;
    mLookTarget = nullptr;
  }
}

void FakeTuff::updateLookCreature() {
  // The creature is tested before lookAround runs, so a dead one is let go first.
  if (mLookCreature != nullptr && !mLookCreature->isAlive()) clearLook();
  lookAround();
}

void FakeTuff::headJointCallback(Matrix34& jointMatrix) {
  // Without the controller, or with its neck switch off, the joint keeps its animated matrix.
  if (optimiseController == nullptr || !optimiseController->isTuffNeckOn()) return;
  const float cy = cosByTable(mHeadYaw), sy = sinByTable(mHeadYaw);
  const float cp = cosByTable(-mHeadPitch), sp = sinByTable(-mHeadPitch);
  // Rx(yaw) . Rz(-pitch)
  const float r[3][3] = {{cp, -sp, 0.0f}, {cy * sp, cy * cp, -sy}, {sy * sp, sy * cp, cy}};
  // The result is built in a copy because each element needs the joint's old columns. The copy
  // also keeps the fourth column, so the head turns about its own joint without shifting.
  Matrix34 out = jointMatrix;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out.mMatrix[i][j] = jointMatrix.mMatrix[i][0] * r[0][j] + jointMatrix.mMatrix[i][1] * r[1][j] +
                          jointMatrix.mMatrix[i][2] * r[2][j];
    }
  }
  jointMatrix = out;
}

int FakeTuff::headJointCalc(Q3DJoint* joint, std::uint32_t phase) {
  Q3DMtxBuffer* buffer = q3dCalcState.mMtxBuffer;
  // The joint callback is given no body, so it finds one in sHeadOwner, which doAnimation sets
  // only around calc(). Outside that call, or in a later phase, the matrices stay as they are.
  if (phase != 0 || sHeadOwner == nullptr || joint == nullptr || buffer == nullptr ||
      joint->mJntNo >= buffer->mLayout.jointCount) {
    return 0;
  }
  Matrix34 matrix;
  std::memcpy(matrix.mMatrix, buffer->mJointMtx[joint->mJntNo], sizeof matrix.mMatrix);
  sHeadOwner->headJointCallback(matrix);
  std::memcpy(buffer->mJointMtx[joint->mJntNo], matrix.mMatrix, sizeof matrix.mMatrix);
  // The children are calculated from the turned matrix.
  std::memcpy(q3dCalcState.mMtx, matrix.mMatrix, sizeof q3dCalcState.mMtx);
  return 0;
}

// ---- Steering ----

void FakeTuff::updateVelocity() {
  const float dt = frameTime();
  Vector3f t = mTargetVelocity;
  Vector3f c(0.0f, 0.0f, 0.0f);
  if (mBounceTriangle != nullptr) {
    const Vector3f n = mBounceNormal;
    const float s = length(t);
    // The wanted velocity is laid along the floor by removing its part along the normal, then
    // stretched back to its old length, so a slope does not change the wanted speed.
    t = t - n * t.dot(n);
    normalise(t);
    t = t * s;
    const Vector3f g(0.0f, -dt * gravity(), 0.0f);
    Vector3f along = g - n * g.dot(n);
    const int slide = mBounceTriangle->mCode.getSlideCode();
    if (slide == 0) {
      // On an ordinary floor a body that wants to stand still gets the opposite of gravity's pull
      // along the slope, so it does not creep downhill.
      if (s < 0.1f) c = -along;
    } else {
      float k = 1.0f;
      if (slide == 2) {
        k = 2.5f;
        if (isNavi() && playData != nullptr && playData->hasNaviItem(0, 7)) k = 4.0f;
      }
      // Only the downhill direction is kept, so the push on a sliding floor does not depend on
      // steepness. It is k times gravity: 1 for other slide codes, 2.5 for code 2, and 4 there for
      // a captain with the item.
      normalise(along);
      c = along * (k * gravity() * dt);
    }
  }
  // The velocity closes dt / 0.1 of its gap each tick. At 1/30 second that is a third: from rest
  // with a target of 90 the first tick gives 30, before the slope term.
  const float r = dt / 0.1f;
  mVelocity = mVelocity + (t - mVelocity) * r + c;
}

// ---- The tick ----

void FakeTuff::doAnimation() {
  const float dt = frameTime();
  updateCell();
  // A captain that a cut scene moves loses his detail sooner: his near
  // level needs a screen size above 0.02 and his middle one above 0.015,
  // where the ordinary bounds are 0.01 and 0.009.
  const bool captainInMovie = isNavi() && isMovieMotion();
  CreatureLODParms lodParms;
  lodParms.mNear = captainInMovie ? 0.02f : 0.01f;
  lodParms.mFar = captainInMovie ? 0.015f : 0.009f;
  updateLOD(lodParms);

  float speed;
  if (isMovieMotion()) {
    mMotionSpeed = 30.0f;
    speed = 30.0f;
  } else {
    speed = mMotionSpeed;
  }
  // Speeds are in frames per second, so this becomes the frames to advance now: 30 at 1/30 second
  // is one frame, and two for a doped tuff.
  speed *= dt;
  if (isTuff() && static_cast<Tuff*>(this)->isDoped()) speed *= 2.0f;
  // The menu freeze stops only the animators; steering, gravity and the matrices below still run.
  if (gameSystem == nullptr || gameSystem->mIsMenuFreeze == 0) {
    mPrimaryAnimator.animate(speed);
    mSecondaryAnimator.animate(speed);
  }

  // The joints animate (and collision and plucking follow them) at the
  // near level the layout sees, however wide the window.
  const bool near = (mLayoutLod & 3) == 0;
  if (isTuff() && mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "zama--------n\n");
  } else if (mModel != nullptr && mModel->mJoints != nullptr) {
    const bool animate = !isTuff() || near;
    Q3DJoint* root = mModel->mJointCount > 0 ? mModel->mJoints[0].mKitJoint : nullptr;
    Q3DJoint* upper = mModel->mJointCount > 4 ? mModel->mJoints[4].mKitJoint : nullptr;
    // Joint 0 takes the secondary animator and joint 4 the primary, which separates legs from
    // upper body. A tuff beyond the near level gets no calculator on either, though its animators
    // have still advanced.
    if (root != nullptr) root->mMtxCalc = animate ? mSecondaryAnimator.getCalc() : nullptr;
    if (upper != nullptr) upper->mMtxCalc = animate ? mPrimaryAnimator.getCalc() : nullptr;
  }

  // Saved before the body moves: the walking motion and the dust both compare the new position
  // with this one.
  mOldPosition = mPosition;

  // Steering needs a walkable floor, so a body in the air or on too steep a slope keeps its
  // momentum. In a cut scene only the extras steer themselves.
  if (!(isInMovie() && !isMovieExtra()) && mWalkableFloor != nullptr) {
    if (isVelocitySteering() || mBounceTriangle == nullptr) updateVelocity();
    turnToVelocity();
  }

  Sys::Sphere sphere;
  getBoundingSphere(sphere);
  mWaterBox = checkWater(mWaterBox, sphere);

  // Gravity is added after steering, which would otherwise blend part of it away toward the
  // target. With no map to land on, none is applied.
  if (mapMgr != nullptr) mVelocity.y -= dt * gravity();

  updateTrMatrix();
  // A captain lying as a pellet goes where the tufflets carry him.
  if (isNavi()) {
    Navi* navi = static_cast<Navi*>(this);
    if (navi->isCarried()) {
      // This must follow updateTrMatrix, which could otherwise overwrite the carried matrix. The
      // position is then read back from the matrix, the reverse of the usual direction.
      mBaseTrMatrix = navi->getViewMatrix();
      mPosition = mBaseTrMatrix.getColumn(3);
    }
  }

  // The joint callback reads these copies, so they have to be set before calc().
  mHeadYaw = mLookYaw;
  mHeadPitch = mLookPitch;
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    sHeadOwner = this;
    mModel->mModel->calc();
    sHeadOwner = nullptr;
  }
  // The collision parts are updated after calc(), once the joint matrices for this tick exist, and
  // the delegate runs after that.
  if (mCollTree != nullptr && mModel != nullptr) mCollTree->update();
  if (mCollisionDoneDelegate != nullptr) mCollisionDoneDelegate->invoke();
}

void FakeTuff::updateTrMatrix() {
  // While stuck to something the body's matrix is not rebuilt from mPosition and mFaceDir.
  if (!isTransformUpdate() || isStickTo()) return;
  mBaseTrMatrix.makeSRT(mScale, Vector3f(0.0f, mFaceDir, 0.0f), mPosition);
}

void FakeTuff::doEntry() {
  // Done before the returns below, so joint positions are refreshed even for a body that is not
  // drawn.
  updateJointPositions();
  if (mModel == nullptr) return;
  const bool seen = (mLod & 0x04) != 0;
  if (seen) {
    mModel->showAll();
  } else if (gameSystem != nullptr && gameSystem->isMultiplayerMode()) {
    // In multiplayer an unseen body is still entered, with its shapes hidden; otherwise it is not
    // entered at all.
    mModel->hideAll();
  } else {
    return;
  }
  if (mModel->mModel != nullptr) mModel->mModel->entry();
}

void FakeTuff::doSimulation(float dt) {
  const bool frozen = !isMovieExtra() && isMovieStopped();
  // Both cases drop velocity and push, but only a frozen body stops here. One in a cut scene goes
  // on with zero velocity, so sticking and map contact are still handled.
  if (frozen || isInMovie()) {
    mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    mBoundingSphere.mPosition = mPosition;
    if (frozen) return;
  }
  if (mConfinementPart != nullptr) {
    // A confined body is held by its sphere alone: it skips the map move, the walking motion and
    // the fall check.
    mPosition += mVelocity * dt;
    applyConfinement();
    updateCell();
    mBoundingSphere.mPosition = mPosition;
    return;
  }
  if (isStickTo()) {
    updateStick();
    updateCell();
    mMotionSpeed = 30.0f;
  } else {
    moveWithMapCollision(dt);
    if (isMovieExtra() || !isInMovie()) updateWalkMotion();
  }

  const float v = length(mVelocity);
  const float p = length(mCollisionPush);
  // The move added the push to the velocity, so its length is taken off again here. A speed of 100
  // with a push of 30 is scaled by 0.7. The test also keeps v above zero for the division.
  if (p < v) mVelocity = mVelocity * ((v - p) / v);
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  mBoundingSphere.mPosition = mPosition;

  CheckFallOutArg fallOut;
  fallOut.mKill = 1;
  if (checkFallOut(fallOut) == 1) recoverFromFall();
}

void FakeTuff::recoverFromFall() {
  if (isTuff()) {
    // A fallen tuff only gets its sound here; the repositioning below is for captains.
    if (TSM::Tuff* sound = static_cast<Tuff*>(this)->mSoundObject) sound->startSound(10295, 90, 0);
    return;
  }
  if (!isNavi()) return;
  Onyon* target = nullptr;
  if (ItemOnyon::mgr != nullptr) {
    Onyon* ship = nullptr;
    Onyon* pod = nullptr;
    Onyon* own = nullptr;
    // Team 0 looks for the onyon of colour 1, and team 1 for colour 0.
    const int colour = 1 - t2_navi_team(static_cast<Navi*>(this)->mNaviIndex);
    ItemOnyon::mgr->forEach([&](Onyon& onyon) {
      // The null tests keep the first of each kind that forEach meets.
      if (onyon.mKind == Onyon::kShip && ship == nullptr) ship = &onyon;
      if (onyon.mKind == Onyon::kPod && pod == nullptr) pod = &onyon;
      if (onyon.mKind == Onyon::kOnyon && onyon.mColour == colour && own == nullptr) own = &onyon;
    });
    // The ship is preferred, then the pod, and the captain's own onyon serves only when neither
    // exists.
    target = ship != nullptr ? ship : (pod != nullptr ? pod : own);
  }
  if (target == nullptr) {
    Sys::panic(kFile, __LINE__, "no recover onyon\n");
    return;
  }
  Vector3f at = target->getPosition();
  // He is set 150 units above the target and comes down from there under gravity.
  at.y += 150.0f;
  setPosition(at, false);
}

void FakeTuff::applyConfinement() {
  Vector3f centre = mConfinementPart->mCentre;
  // The body's own radius is taken off, so its whole sphere stays inside the part and not just its
  // centre.
  const float limit = mConfinementPart->mRadius - kRadius;
  Vector3f u = mPosition - centre;
  const float d = length(u);
  if (d <= limit) return;
  normalise(u);
  mPosition = centre + u * limit;
  // Taking away 1.1 times the outward speed leaves a slight rebound: 10 outward becomes 1 inward,
  // while motion along the surface is untouched.
  mVelocity = mVelocity - u * (1.1f * mVelocity.dot(u));
}

void FakeTuff::moveWithMapCollision(float dt) {
  const float r = getMapCollisionRadius();
  Sys::Sphere sphere;
  sphere.mRadius = r;
  // mPosition is at the feet, so the sphere sits one radius higher and touches the ground at that
  // point.
  sphere.mPosition = mPosition + Vector3f(0.0f, r, 0.0f);
  const bool rootMotion = (mMoveFlags & kRootMotion) != 0 && mModel != nullptr;
  Vector3f joint(0.0f, 0.0f, 0.0f);
  if (rootMotion) {
    if (Matrix34* m = mModel->getMatrix(1)) {
      joint = m->getColumn(3);
      // With root motion the animation carries the body away from mPosition, so the sphere is put
      // on the joint. The joint's start is kept to measure the shift afterwards.
      sphere.mPosition = joint;
    }
  }
  Vector3f push = mCollisionPush;
  // Pushes act only sideways; they cannot lift a body or press it into the floor.
  push.y = 0.0f;
  Vector3f moveVelocity = mVelocity + push;

  // The trace works on sphere and moveVelocity through these pointers, so both must outlive info,
  // and their results are read back below.
  MoveInfo info(&sphere, &moveVelocity, mReboundFactor);
  info.mCreature = this;
  info.mWallThreshold = kFloorNormalLimit;
  info.mFloorThreshold = kFloorNormalLimit;
  info.mRoomIndex = -1;
  mWalkableFloor = nullptr;
  // The previous tick's floor, kept so that bounceCallback fires for a map floor on landing and
  // not while the body stays on it.
  const Sys::Triangle* hadFloor = mBounceTriangle;

  if (isMapCollision() && mapMgr != nullptr) {
    mapMgr->traceMove(info, dt);
    mVelocity = moveVelocity;
    // A negative index means the trace found no room, and the last known one is kept.
    if (info.mRoomIndex >= 0) {
      mRoomIndex = static_cast<std::int16_t>(info.mRoomIndex);
      mapMgr->markRoomVisited(info.mRoomIndex);
    }
  } else {
    sphere.mPosition += mVelocity * dt;
  }

  if (info.mFloorTriangle != nullptr && hadFloor == nullptr) bounceCallback(info.mFloorTriangle);
  mBounceTriangle = info.mFloorTriangle;
  if (info.mFloorTriangle != nullptr) mBounceNormal = info.mFloorNormal;
  if (info.mWallTriangle != nullptr) {
    WallEvent event;
    event.mNormal = info.mWallNormal;
    event.mTriangle = info.mWallTriangle;
    wallCallback(event);
  }

  if (platMgr != nullptr) {
    // Platforms are traced second, from where the map move left the sphere. Their floor counts
    // only if the map gave none.
    platMgr->traceMove(info, dt);
    if (mBounceTriangle == nullptr && info.mFloorTriangle != nullptr) {
      bounceCallback(info.mFloorTriangle);
      mBounceTriangle = info.mFloorTriangle;
      mBounceNormal = info.mFloorNormal;
    }
    if (info.mWallTriangle != nullptr) {
      WallEvent event;
      event.mNormal = info.mWallNormal;
      event.mTriangle = info.mWallTriangle;
      wallCallback(event);
    }
  }

  // The floor's normal must rise above 0.6, a slope of up to about 53 degrees. Steeper ground
  // still counts as contact but does not let the body steer.
  if (mBounceTriangle != nullptr && mBounceNormal.y > kFloorNormalLimit) mWalkableFloor = mBounceTriangle;

  if (!rootMotion) {
    mPosition = sphere.mPosition - Vector3f(0.0f, r, 0.0f);
  } else {
    // Only the sideways shift that the trace gave the joint is passed on; the height of mPosition
    // is left as it was.
    mPosition.x += sphere.mPosition.x - joint.x;
    mPosition.z += sphere.mPosition.z - joint.z;
  }

  if (mapMgr != nullptr) {
    Sys::Sphere clamp(mPosition, r);
    mapMgr->constrain(clamp);
    mPosition = clamp.mPosition;
  }

  mBoundingSphere.mPosition = sphere.mPosition;
  mBoundingSphere.mRadius = r;

  // Dust needs dry floor contact and more than one unit of sideways travel this tick.
  if (mBounceTriangle != nullptr && !inWater() && horizontalDistance(mPosition, mOldPosition) > 1.0f) {
    float chance = 1.0f / 30.0f;
    // The more tuffs are alive, the rarer each one's dust, which limits the effects of a crowd.
    // With 100 alive the chance falls from 1/30 to about 1/120 a tick.
    if (isTuff()) chance = 1.0f / 30.0f - 0.025f * static_cast<float>(GameStat::aliveTuffs.total()) / 100.0f;
    if (random01() <= chance && efx::tfEffectMgr != nullptr) {
      if (mBounceTriangle->mCode.mContents == 8) {
        efx::tfEffectMgr->requestWalkDustB(mPosition);
      } else {
        efx::tfEffectMgr->requestWalkDust(mPosition);
      }
    }
  }
}

// ---- The walking motion ----

void FakeTuff::updateWalkMotion() {
  const float dt = frameTime();
  // This is the distance really covered, not mVelocity, so a body walking against a wall slows to
  // a stand.
  const float v = horizontalDistance(mPosition, mOldPosition) / dt;
  const int current = motionOf(mSecondaryAnimator);
  // Only the walking motions are replaced here; with any other motion on the legs the rate returns
  // to 30 and the choice is skipped.
  if (!(current == kMotionStep || (current >= kMotionDash && current <= kMotionStand))) {
    mMotionSpeed = 30.0f;
    return;
  }
  if (motionOf(mPrimaryAnimator) == kMotionForbidden) {
    Sys::panic(kFile, __LINE__, "damedayo!\n");
    return;
  }
  FakeTuffParms::Parms& p = getFakeTuffParms()->mFakeTuffParms;
  // A threshold pair the file made equal (or reversed) gives the low end
  // of the rate instead of a division by zero.
  auto rate = [v](float lo, float hi, float from, float to) {
    // With the default parameters a speed of 14 lies halfway between 8 and 20, so the walk plays
    // at 75, halfway between 60 and 90.
    const float span = to - from;
    return span > 0.0f ? lo + (hi - lo) * (v - from) / span : lo;
  };
  int id;
  float speed;
  if (v < p.mStepStart()) {
    // A body turning on the spot steps at double rate instead of standing while it rotates.
    if (absolute(angleDifference(mFaceDir, mOldFaceDir)) > 0.01f) {
      id = kMotionStep;
      speed = 60.0f;
    } else {
      id = kMotionStand;
      speed = 30.0f;
    }
  } else if (v < p.mWalkStart()) {
    id = kMotionStep;
    speed = 30.0f;
  } else if (v < p.mRunStart()) {
    id = kMotionWalk;
    speed = rate(p.mWalkMin(), p.mWalkMax(), p.mWalkStart(), p.mRunStart());
  } else if (v < p.mEscapeStart()) {
    id = kMotionRun;
    speed = rate(p.mRunMin(), p.mRunMax(), p.mRunStart(), p.mEscapeStart());
  } else {
    id = kMotionDash;
    speed = p.mEscapeMin();
  }

  if (id != current) {
    const bool moving = id == kMotionWalk || id == kMotionRun || id == kMotionDash;
    if ((current == kMotionStand && moving) || (id == kMotionStand && current != kMotionStep)) {
      // Setting off from a stand, or stopping from a moving motion, skips the wait: the count is
      // already full when the same choice comes a second time.
      mWalkMotionCount = 4;
    }
    if (id != mPendingWalkMotion) {
      mPendingWalkMotion = id;
      // A new choice must persist before it is played, so a speed hovering at a threshold does not
      // flicker between motions. A change from walk to run starts on the fifth tick in a row.
      mWalkMotionCount = 0;
      return;
    }
    if (++mWalkMotionCount < 4) return;
    startWalkMotion(id, current);
  }
  mMotionSpeed = speed;
}

void FakeTuff::startWalkMotion(int id, int current) {
  const bool moving = id == kMotionWalk || id == kMotionRun || id == kMotionDash;
  // Only the legs' moving motions report their events to this body; the primary animator gets no
  // listener here, so the same events do not arrive twice.
  SysShape::MotionListener* listener = moving ? this : nullptr;
  if (id == kMotionStand || id == kMotionStep || current == kMotionStand || current == kMotionStep) {
    if (mUpperHoldMotion == -1) mPrimaryAnimator.startAnim(id, nullptr);
    mSecondaryAnimator.startAnim(id, listener);
    return;
  }
  // Between walk, run and dash the frame is carried over so that the stride does not restart. It
  // must be read before startAnim.
  const float secondaryFrame = mSecondaryAnimator.mFrame;
  mSecondaryAnimator.startAnim(id, listener);
  mSecondaryAnimator.setCurrFrame(secondaryFrame);
  if (mUpperHoldMotion == -1) {
    const float primaryFrame = mPrimaryAnimator.mFrame;
    mPrimaryAnimator.startAnim(id, nullptr);
    mPrimaryAnimator.setCurrFrame(primaryFrame);
  }
}

}  // namespace Game
