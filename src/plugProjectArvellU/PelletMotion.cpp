// The pellet's physical side: placement and the dynamic particles, the
// orientation, the once-a-frame movement as a rigid body or as a simple
// sphere, the landing sounds, the shadow, capture and the return of a
// pellet that fell out of the world.
#include <cmath>
#include <cstring>

#include "Game/AIConstants.h"
#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemHole.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"

#include "Game/MoviePlayer.h"
#include "Game/PlatMgr.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/ObjBase.h"
#include "TSM/Otakara.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr float kTwoPi = 6.2831855f;

float gravity() { return aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity; }

// The sphere moved through the map, then the platforms.
void traceSphere(MoveInfo& info, float dt) {
  // Without a map the sphere moves freely: a velocity of 60 over 1/30 second shifts it by 2.
  if (mapMgr != nullptr) {
    mapMgr->traceMove(info, dt);
  } else {
    info.mMoveSphere->mPosition += *info.mVelocity * dt;
  }
  Sys::Triangle* mapFloor = info.mFloorTriangle;
  const Vector3f mapNormal = info.mFloorNormal;
  // Both traces report through the same field. Clearing it shows whether the platforms found a
  // floor of their own, which then wins; otherwise the map's floor and normal are put back.
  info.mFloorTriangle = nullptr;
  if (platMgr != nullptr) platMgr->traceMove(info, dt);
  if (info.mFloorTriangle == nullptr && mapFloor != nullptr) {
    info.mFloorTriangle = mapFloor;
    info.mFloorNormal = mapNormal;
  }
}

// Applies the 3x3 part alone and leaves out the translation column, so it suits offsets and
// directions, not points.
Vector3f rotated(const Matrix34& m, const Vector3f& v) {
  return Vector3f(m.mMatrix[0][0] * v.x + m.mMatrix[0][1] * v.y + m.mMatrix[0][2] * v.z,
                  m.mMatrix[1][0] * v.x + m.mMatrix[1][1] * v.y + m.mMatrix[1][2] * v.z,
                  m.mMatrix[2][0] * v.x + m.mMatrix[2][1] * v.y + m.mMatrix[2][2] * v.z);
}

// An open way point at least 70 (horizontally) from every exit hole and
// geyser.
struct ClearOfWaysOut : public Condition<WayPoint> {
  bool satisfy(WayPoint* point) override {
    if (point->isFlag(WayPoint::kClosed)) return false;
    bool clear = true;
    auto away = [&](Creature& item) {
      const Vector3f at = item.getPosition();
      const float dx = at.x - point->mPosition.x;
      const float dz = at.z - point->mPosition.z;
      // Squared distances avoid a square root. With a clearance of 70 the limit is 4900: offsets
      // of 40 and 50 give 4100 and fail, while 50 and 50 give 5000 and pass.
      if (dx * dx + dz * dz < Pellet::kFallOutClearance * Pellet::kFallOutClearance) clear = false;
    };
    if (ItemHole::mgr != nullptr) ItemHole::mgr->forEach([&](ItemHole::Item& hole) { away(hole); });
    if (ItemBigFountain::mgr != nullptr) {
      ItemBigFountain::mgr->forEach([&](ItemBigFountain::Item& geyser) { away(geyser); });
    }
    return clear;
  }
};

}  // namespace

void Pellet::postConstruct() {
  // Without the sound manager no sound object is made, so mSoundObj can stay null for the pellet's
  // whole life. The second test keeps a repeated call from making another one.
  if (TSM::ObjMgr::sInstance != nullptr && mSoundObj == nullptr) mSoundObj = new TSM::EventBase(this);
}

void Pellet::startSound(std::uint32_t id) {
  if (mSoundObj == nullptr) {
    Sys::panic(kFile, __LINE__, "(%s) no mSoundCreature\n", getCreatureName());
    return;
  }
  // The id and the count are recorded before the test for a silent world, so they track requests,
  // not sounds actually heard.
  mLastSoundId = id;
  ++mSoundStarts;
  // A world run without the sound layer (no sound scenes) stays silent.
  if (TSSystem::SceneMgr::sInstance == nullptr) return;
  static_cast<TSM::CreatureObj*>(mSoundObj)->play(id);
}

void Pellet::onKeyEvent(const SysShape::KeyEvent& event) {
  // A put-down pellet's carry animation ran out: it starts again, playing
  // if the pellet was lifted meanwhile, else held at its first frame.
  if (event.mType != SysShape::KeyEvent::kAnimationEnd || mAnimStopRequested == 0) return;
  mAnimStopRequested = 0;
  mAnimator.startAnim(0, this);
  // The speed is in animation frames per game frame: at 1/30 second per frame it is 1.
  mAnimSpeed = isLifted() ? 30.0f * frameTime() : 0.0f;
}

void Pellet::getLODSphere(Sys::Sphere& sphere) {
  sphere.mPosition = mPosition;
  // A pellet with a view uses its bounding radius, any other its cell radius.
  sphere.mRadius = mView != nullptr ? mBoundingRadius : mCellRadius;
}

void Pellet::refreshLOD() {
  CreatureLODParms parms;
  updateLOD(parms);
  if (isInMovie()) {
    // The bits are added after updateLOD so that its result cannot drop them. They include 0x04,
    // which doEntry and needShadow test, so a pellet in a cut scene counts as visible whatever
    // updateLOD found.
    mLod = static_cast<std::uint8_t>(mLod | 0x34);
    mLayoutLod = static_cast<std::uint8_t>(mLayoutLod | 0x34);
  }
}

// ---- Placement and particles ----

void Pellet::setupParticles() {
  // onPlace runs this at every placement, so the old particles are released before new ones are
  // allocated.
  releaseParticles();
  PelletConfig* config = getConfig();
  if (config == nullptr) return;
  const int n = config->mParms.mNumParticles();
  const float r = config->mParms.mRadius();
  const float h = config->mParms.mHeight();
  const char* type = PelletConfig::valueOr(config->mParms.mParticleType, "");
  const bool simple = std::strcmp(type, "simple") == 0;
  // A pellet that is not simple gets one more particle, at the centre: n = 4 makes five.
  const int count = simple ? n : n + 1;
  if (count <= 0 || !allocParticles(count)) {
    mCentreOffset = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  Vector3f sum(0.0f, 0.0f, 0.0f);
  DynParticle* p = mParticles;
  for (int i = 0; i < count && p != nullptr; ++i, p = p->mNext) {
    // This branch also covers n = 0, where the centre particle is the only one, so the division by
    // n below is never reached with zero.
    if (!simple && i == n) {
      p->mLocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
      p->mRadius = h * 0.5f;
    } else {
      const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
      // Small particles are set low, so that they reach the bottom edge. With radius 20 and height
      // 30, l is capped at 10, the ring has radius 10 and y is -(15 - 10) = -5, so the lowest
      // point is -15, half the height.
      if (simple && r < h) {
        const float l = h * 0.5f < 10.0f ? h * 0.5f : 10.0f;
        p->mLocalPosition = Vector3f((r - l) * sinByTable(a), -(h * 0.5f - l), (r - l) * cosByTable(a));
        p->mRadius = l;
      } else {
        // The ring is pulled in by the particle radius so that its outer edge meets the config
        // radius: for radius 20 and height 10 it is 15, plus particles of radius 5.
        p->mLocalPosition = Vector3f((r - h * 0.5f) * sinByTable(a), 0.0f, (r - h * 0.5f) * cosByTable(a));
        p->mRadius = h * 0.5f;
      }
    }
    sum += p->mLocalPosition;
  }
  // The mean of the particle centres. updateTrMatrix takes it off again so that the model lines up
  // with the body.
  mCentreOffset = sum * (1.0f / static_cast<float>(count));
}

void Pellet::onSetPosition(const Vector3f& position) {
  mPosition = position;
  onPlace(position);
}

void Pellet::onPlace(const Vector3f& position) {
  // This comes first because the next line chooses the start position by whether the pellet is
  // captured.
  placeInMound();
  mRigid.initPosition(mCaptureMatrix != nullptr ? mPosition : position);
  updateTrMatrix();
  setupParticles();
  updateParticlePositions();
  mRigid.mInverseMass = 1.0f;
  mMass = mVsKind == 1 ? 0.1f : 0.0f;
  PelletConfig* config = getConfig();
  if (config == nullptr) return;
  // The inertia of a solid cylinder of the config's size (the body keeps
  // its inverse). A zero scaling or size leaves the unit inertia.
  const float scaling = config->mParms.mInertiaScaling();
  if (scaling == 0.0f) return;
  // Scaling divides both lengths, so the inertia falls with its square. Radius 20, height 12 and
  // scaling 2 become 10 and 6, giving 36/12 + 100/4 = 28 for the side axes and 50 for the upright
  // axis.
  const float r = config->mParms.mRadius() / scaling;
  const float h = config->mParms.mHeight() / scaling;
  const float side = h * h / 12.0f + r * r / 4.0f;
  const float axis = r * r / 2.0f;
  const float rows[3] = {side, axis, side};
  for (int row = 0; row < 3; ++row) {
    if (rows[row] <= 0.0f) continue;
    for (int c = 0; c < 3; ++c) mRigid.mBodyInverseInertia.mMatrix[row][c] /= rows[row];
  }
}

void Pellet::updateTrMatrix() {
  mBaseTrMatrix.makeQT(mPosition, mRigid.mStates[0].mOrientation);
  const Vector3f shift = rotated(mBaseTrMatrix, mCentreOffset);
  // Moves the origin back by the turned centre offset, so that mPosition marks the centre of the
  // particles and not the model's origin.
  for (int row = 0; row < 3; ++row) mBaseTrMatrix.mMatrix[row][3] -= (&shift.x)[row];
}

void Pellet::setOrientation(const Matrix34& matrix) {
  Matrix34 rotation = matrix;
  // The translation is dropped because only the turn is wanted; the position stays as it was.
  for (int row = 0; row < 3; ++row) rotation.mMatrix[row][3] = 0.0f;
  Quat q;
  q.fromMatrix(rotation);
  // Every integration state gets the same orientation, so that none keeps the old one.
  for (RigidBody::State& state : mRigid.mStates) state.mOrientation = q;
  mRigid.computeMatrix(0);
  updateTrMatrix();
  float c = matrix.mMatrix[0][0];
  // Rounding can push the cosine slightly past 1, where the arc cosine is not defined.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  float angle = musl_acosf(c);
  // The arc cosine covers half a turn, and the sign of this element picks the other half. A cosine
  // of 0 with -1 here gives minus a quarter turn, which the loops below bring to three quarters.
  if (matrix.mMatrix[0][2] < 0.0f) angle = -angle;
  while (angle < 0.0f) angle += kTwoPi;
  while (angle >= kTwoPi) angle -= kTwoPi;
  mFaceDir = angle;
}

void Pellet::setOrientationAngle(float angle) {
  mFaceDir = angle;
  Matrix34 turn;
  turn.makeRT(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, angle, 0.0f));
  // The product goes into a copy because every element of the old rotation is still being read.
  // The copy also carries the translation over unchanged.
  Matrix34 out = mBaseTrMatrix;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.mMatrix[r][c] = mBaseTrMatrix.mMatrix[r][0] * turn.mMatrix[0][c] +
                          mBaseTrMatrix.mMatrix[r][1] * turn.mMatrix[1][c] +
                          mBaseTrMatrix.mMatrix[r][2] * turn.mMatrix[2][c];
    }
  }
  mBaseTrMatrix = out;
}

int Pellet::getUpSide() {
  if (mDynamicsMode == kDynamicsNever) return 0;
  const float up = mBaseTrMatrix.mMatrix[1][1];
  // The value is the cosine of the tilt, so 0.5 means 60 degrees: 0 is upright, 1 is upside down
  // and 2 is on its side. Pellets that never use dynamics report upright.
  if (up > 0.5f) return 0;
  if (up < -0.5f) return 1;
  return 2;
}

// ---- The frame ----

void Pellet::doAnimation() {
  // While a film hides the pellets, this skips the movement too, so a pellet outside the film
  // stands still.
  if (pelletMgr != nullptr && pelletMgr->mMovieHidden && !isInMovie()) return;
  updateMotion();
  const float dt = frameTime();
  if (getStateID() == PELSTATE_Zukan) {
    if (mAnimator.mMgr != nullptr) mAnimator.animate(mAnimSpeed * dt);
  } else if (mCaptureMatrix == nullptr) {
    // Frames per frame of play here (the carry animation's 30 × frame
    // time is 30 a second); the picture book's speed above is per second.
    if (mAnimator.mMgr != nullptr && mView == nullptr) mAnimator.animate(mAnimSpeed);
    // updateMotion leaves its result in the body, so the position is taken from there before the
    // matrix and the particles follow it. A captured pellet skips this.
    mPosition = mRigid.mStates[0].mPosition;
    updateTrMatrix();
    updateParticlePositions();
  }
  if (mModel != nullptr && mView == nullptr) {
    if (mAnimator.mMgr != nullptr && mModel->mJointCount > 0 && mModel->mJoints[0].mKitJoint != nullptr) {
      // The animator's calculator is handed to the root joint here, before calc runs on the model.
      mModel->mJoints[0].mKitJoint->mMtxCalc = mAnimator.getCalc();
    }
    if (mPMotionCount > 0 && mPMotionAnimator.mMgr != nullptr) {
      for (int i = 0; i < mPMotionCount; ++i) mPMotionAnimator.animate(30.0f * dt);
      SysShape::Joint* joint = mModel->getJoint("pmotion");
      if (joint != nullptr && joint->mKitJoint != nullptr) joint->mKitJoint->mMtxCalc = mPMotionAnimator.getCalc();
    }
    if (mModel->mModel != nullptr) {
      // The scale goes into a copy. getUpSide and getShadowParam read the columns of mBaseTrMatrix
      // as unit vectors, which scaling would spoil.
      Matrix34 shown = mBaseTrMatrix;
      for (int r = 0; r < 3; ++r) {
        shown.mMatrix[r][0] *= mScale.x;
        shown.mMatrix[r][1] *= mScale.y;
        shown.mMatrix[r][2] *= mScale.z;
      }
      std::memcpy(mModel->mModel->mBaseMtx, shown.mMatrix, sizeof(shown.mMatrix));
      mModel->mModel->calc();
    }
  }
  // The collision parts are updated last, once the model's joints have been calculated for this
  // frame.
  if (mCollTree != nullptr) mCollTree->update();
}

void Pellet::doEntry() {
  if (pelletMgr != nullptr && pelletMgr->mMovieHidden && !isInMovie()) return;
  if (mCaptureMatrix != nullptr || mModel == nullptr || mView != nullptr) return;
  if ((mLod & 0x04) != 0) {
    mModel->showAll();
    onEntryShape();
  } else {
    // In these modes a pellet out of view is still entered, with its shapes hidden; in the others
    // the entry is skipped altogether.
    const bool hides = gameSystem != nullptr && (gameSystem->isVersusMode() || gameSystem->mMode == 3);
    if (!hides) return;
    mModel->hideAll();
  }
  entryShape();
}

void Pellet::entryShape() {
  if (mModel != nullptr && mModel->mModel != nullptr) mModel->mModel->entry();
}

void Pellet::updateMotion() {
  const float dt = frameTime();
  PelletConfig* config = getConfig();
  const float h = config != nullptr ? config->mParms.mHeight() : mHeight;
  // 1. Water, and the pickup lock.
  Sys::Sphere water{Vector3f(mPosition.x, mPosition.y - h, mPosition.z), h};
  // The sphere hangs below the pellet with its top at mPosition: for a height of 10 it reaches
  // down 20.
  mWaterBox = checkWater(mWaterBox, water);
  mInWater = mWaterBox != nullptr ? 1 : 0;
  if (mCarryWait > 0) --mCarryWait;
  // 2. The sound object; in the story a treasure or item lying free hums
  // until the area's last treasure is in (the game scene's event counter
  // runs from then on), except while a cut scene plays.
  if (mSoundObj != nullptr) static_cast<TSM::Creature*>(mSoundObj)->frameUpdate();
  if (isTreasureOrItem() && !isLifted() && gameSystem != nullptr && gameSystem->isMode(kModeStory) &&
      !(moviePlayer != nullptr && moviePlayer->isPlaying()) && TSSystem::SceneMgr::sInstance != nullptr) {
    auto* scene = static_cast<TSM::SceneBase*>(TSSystem::SceneMgr::sInstance->getCurrentScene());
    if (scene != nullptr && scene->isGameScene() && !static_cast<TSM::Scene_Game*>(scene)->isEventCounterRunning()) {
      startSound(kTreasureHum);
    }
  }
  // 3. The arbiter's direction moves a held pellet over the ground.
  Vector3f direction;
  if (mStickerHead == nullptr) {
    // With nobody holding on, the arbiter is reset so that old directions do not move the pellet
    // when it is next held.
    mMoveArbiter.reset();
  } else if (mMoveArbiter.getDirection(direction)) {
    // Only the horizontal part is replaced, so falling goes on as before.
    setVelocity(Vector3f(direction.x, getVelocity().y, direction.z));
  }
  // 4. Stuck on the ground: a push toward the stickers; lifted below the
  // minimum: put down in the same frame.
  if (!isLifted()) {
    // Ten counts trigger one push, at a speed of 30 toward the mean position of the stickers. The
    // counter then starts again, so that the push is not repeated every frame.
    if (mStuckCounter > 9) {
      Vector3f mean(0.0f, 0.0f, 0.0f);
      int count = 0;
      for (Creature* s = mStickerHead; s != nullptr; s = s->mNextStick) {
        mean += s->getPosition();
        ++count;
      }
      if (count > 0) {
        Vector3f toward = mean * (1.0f / static_cast<float>(count)) - mPosition;
        normalise(toward);
        setVelocity(getVelocity() + toward * 30.0f);
      }
      mStuckCounter = 0;
    }
  } else if (getCarryPower() < getMinCarry()) {
    // Too few carriers end the carry motion and drop the arbiter's direction. The pellet is also
    // stopped, unless the carry lock is on.
    endCarryMotion(false);
    mMoveArbiter.reset();
    if (mCarryLock == 0) setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  }
  // 5. The collision parts and the cell position, so that the state's
  // frame sees where the pellet is now.
  if (mCollTree != nullptr) mCollTree->update();
  if (isAlive()) updateCell();
  // 6. The state's frame.
  if (mFsm != nullptr) mFsm->exec(this);
  // 7. Shown or held: nothing moves.
  if (getStateID() == PELSTATE_Zukan || !isAlive() || mCaptureMatrix != nullptr) {
    // These conditions are read after the state's frame, which may have changed them. The level of
    // detail is still refreshed because doEntry and needShadow depend on it.
    refreshLOD();
    return;
  }
  refreshLOD();
  // 8. Which movement (by the level the layout sees: the window's width
  // must not choose it).
  bool rigid = mDynamicsMode == kDynamicsAlways || (mDynamicsMode == kDynamicsLOD && (mLayoutLod & 0x01) != 0);
  mSimulate = rigid ? 1 : 0;
  const float speed = length(getVelocity());
  // The push is copied because the field is cleared before the step ends, ready to gather the next
  // frame's pushes.
  const Vector3f push = mCollisionPush;
  if (rigid) {
    // 9. The rigid body.
    mRigid.clearForces(0);
    if (!isLiftedOrLocked() && config != nullptr) applyFriction(config->mParms.mFriction());
    // Gravity is divided by the inverse mass, which multiplies it by the mass, so every pellet
    // falls at the same rate.
    mRigid.mStates[0].mForce += Vector3f(0.0f, -gravity() / mRigid.mInverseMass, 0.0f);
    bool skip = false;
    if (getStateID() == PELSTATE_Normal && mResting != 0 && !isLiftedOrLocked() && speed < 10.0f &&
        length(mRigid.mStates[0].mAngularVelocity) < 100.0f) {
      // A slow, resting pellet is probed for a floor from its centre down to its full height: with
      // height 20, the probe's centre is 10 below and its radius 10. If a floor is still there the
      // simulation is skipped; if it has gone, the pellet falls again.
      Sys::Sphere probe{mRigid.mStates[0].mPosition - Vector3f(0.0f, h * 0.5f, 0.0f), h * 0.5f};
      Vector3f fall(0.0f, -gravity(), 0.0f);
      MoveInfo info(&probe, &fall, 0.0f);
      info.mCreature = this;
      info.mWallThreshold = kMoveWallThreshold;
      info.mFloorThreshold = kMoveFloorThreshold;
      traceSphere(info, dt);
      skip = info.mFloorTriangle != nullptr;
    }
    if (!skip) {
      if (!isLiftedOrLocked() && isPushable()) mRigid.mStates[0].mVelocity += push;
      const Vector3f before = mRigid.mStates[0].mPosition;
      // Two half steps keep each integration step small: a frame of 1/30 second runs as two of
      // 1/60.
      simulate(dt * 0.5f);
      simulate(dt * 0.5f);
      mResting = mTouched;
      Sys::Sphere body{before, h * 0.5f};
      // The trace expects a velocity, so the distance covered is divided by the time: 2 units in
      // 1/30 second give 60. A zero dt gives no movement instead of a division by zero.
      Vector3f moved = (mRigid.mStates[0].mPosition - before) * (dt > 0.0f ? 1.0f / dt : 0.0f);
      MoveInfo info(&body, &moved, 0.0f);
      info.mCreature = this;
      info.mWallThreshold = kMoveWallThreshold;
      info.mFloorThreshold = kMoveFloorThreshold;
      traceSphere(info, dt);
      // Walls correct the body sideways, while the height stays with the simulation. The matrix is
      // computed again because the position has changed.
      mRigid.mStates[0].mPosition.x = body.mPosition.x;
      mRigid.mStates[0].mPosition.z = body.mPosition.z;
      mRigid.computeMatrix(0);
      updateWallCounter(info);
    }
    const float e = length(push);
    const float v = length(mRigid.mStates[0].mVelocity);
    // Takes the strength of the push off the speed again and keeps the direction: a push of 10 at
    // speed 40 scales by 30/40 and leaves 30. A push as strong as the speed or stronger changes
    // nothing.
    if (e < v && v > 0.0f) mRigid.mStates[0].mVelocity *= (v - e) / v;
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    onSimulated(v);
  } else {
    // 10. The simple sphere.
    Vector3f velocity = getVelocity();
    const bool held = isLiftedOrLocked();
    // A held pellet that touched a floor in the last frame gets no gravity, so it is not pressed
    // into the ground while carried.
    if (!(held && mFloorContact != 0)) velocity.y -= gravity() * dt;
    if (mVsKind != 1 && !held) velocity += push;
    const float lift = isLifted() ? kLiftHeight : 0.0f;
    // A lifted pellet floats above the ground, so the sphere is traced at ground level and the
    // lift is added back afterwards.
    Sys::Sphere sphere{Vector3f(mPosition.x, mPosition.y - lift, mPosition.z), h * 0.5f};
    MoveInfo info(&sphere, &velocity, 0.0f);
    info.mCreature = this;
    info.mWallThreshold = kMoveWallThreshold;
    info.mFloorThreshold = kMoveFloorThreshold;
    traceSphere(info, dt);
    if (info.mFloorTriangle != nullptr) {
      if (mBouncedOnce == 0) bounceCallback(info.mFloorTriangle);
      if (!held) {
        const Vector3f n = info.mFloorNormal;
        const Vector3f g(0.0f, -gravity() * dt, 0.0f);
        // The first term brakes motion along the floor: at 1/30 second a sideways speed of 30
        // loses a third and becomes 20. The last term takes out gravity's pull along a slope, so a
        // free pellet does not creep downhill.
        velocity = velocity - (velocity - n * n.dot(velocity)) * (10.0f * dt) - (g - n * n.dot(g));
      }
      mFloorContact = 1;
    } else {
      mFloorContact = 0;
    }
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    mPosition = Vector3f(sphere.mPosition.x, sphere.mPosition.y + lift, sphere.mPosition.z);
    // The body must follow, because doAnimation copies its position back into mPosition and would
    // otherwise undo the move.
    mRigid.mStates[0].mPosition = mPosition;
    setVelocity(velocity);
    updateWallCounter(info);
    onSimulated(length(velocity));
  }
}

void Pellet::updateWallCounter(const MoveInfo& info) {
  if (!isLifted()) {
    mWallCounter = 0;
    return;
  }
  Vector3f heading = getVelocity();
  heading.y = 0.0f;
  normalise(heading);
  // A wall counts unless its normal lies within 60 degrees of the heading. The counter rises by 2
  // and falls by 1, so it still grows when the pellet is blocked every other frame. It stays
  // between 0 and 101.
  if (info.mWallTriangle != nullptr && info.mWallNormal.dot(heading) <= 0.5f) {
    if (mWallCounter <= 99) mWallCounter += 2;
  } else if (mWallCounter > 0) {
    --mWallCounter;
  }
}

void Pellet::bounceCallback(Sys::Triangle*) {
  if (mBouncedOnce != 0) return;
  PelletConfig* config = getConfig();
  const float p = config != nullptr ? config->mParms.mPRadius() : mPRadius;
  // The size is an offset added to the sound ids: a radius of 10 or less gives 0, 25 gives 1 and
  // 40 gives 2.
  const std::uint32_t size = p > 30.0f ? 2u : (p > 10.0f ? 1u : 0u);
  if (mInWater != 0) {
    mBouncedOnce = 1;
    // The dive at the water's surface, as wide as the pellet's ring.
    Vector3f surface = mPosition;
    if (mWaterBox != nullptr) surface.y = mWaterBox->getSeaLevel();
    efx::TScaledSimple<3> dive(633, 634, 635);
    efx::ArgScale arg(surface, p);
    dive.create(&arg);
    if (mSoundObj != nullptr) startSound(kSplashSound + size);
    onFirstBounce();
  } else {
    mBouncedOnce = 1;
    // A carcass landing on dry ground uses up its first bounce without a sound or onFirstBounce.
    // In water it goes through the full branch above.
    if (getKind() == PelletList::kCarcass) return;
    if (mSoundObj != nullptr) startSound(kLandSound + size);
    onFirstBounce();
  }
}

void Pellet::doSimulation(float) {
  if (!isAlive() || mCaptureMatrix != nullptr) return;
  CheckFallOutArg arg;
  if (checkFallOut(arg) != 2) return;
  RouteMgr* routes = mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr;
  // If there are no routes, or no way point meets the condition, the pellet is left where it is.
  if (routes == nullptr) return;
  ClearOfWaysOut clear;
  WPSearchArg search(mPosition, &clear, false, 0.0f);
  WayPoint* point = routes->getNearestWayPoint(search);
  if (point == nullptr) return;
  Vector3f at = point->mPosition;
  // The pellet is set above the ground at the way point and falls the rest. Its velocity is
  // cleared so that the speed of the long fall is not kept.
  at.y = mapMgr->getHeight(at) + kFallOutDrop;
  setPosition(at, false);
  setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
}

// ---- Shadow ----

void Pellet::enableShadow() {
  // The flag is kept even when there is no shadow manager to tell.
  mShadowOn = 1;
  if (shadowMgr != nullptr) shadowMgr->enableShadow(this);
}

void Pellet::disableShadow() {
  mShadowOn = 0;
  if (shadowMgr != nullptr) shadowMgr->disableShadow(this);
}

void Pellet::getShadowParam(ShadowParam& param) {
  PelletConfig* config = getConfig();
  const float h = config != nullptr ? config->mParms.mHeight() : mHeight;
  const float p = config != nullptr ? config->mParms.mPRadius() : mPRadius;
  const Vector3f up(mBaseTrMatrix.mMatrix[0][1], mBaseTrMatrix.mMatrix[1][1], mBaseTrMatrix.mMatrix[2][1]);
  // The shadow starts at whichever flat face points down: for an upright pellet of height 20 that
  // is 10 below its centre.
  param.mPosition = up.y > 0.0f ? mPosition - up * (h * 0.5f) : mPosition + up * (h * 0.5f);
  param.mPosition.y += 0.2f;
  param.mNormal = up;
  param.mHeight = 90.0f;
  // The radius shrinks with the tilt: it is full when upright or upside down and 0 when the pellet
  // lies exactly on its side.
  param.mRadius = std::fabs(up.y) * p;
}

bool Pellet::needShadow() {
  // Within a cut scene only its actors on screen cast one.
  const bool cutScene = moviePlayer != nullptr && moviePlayer->isPlaying();
  if (!cutScene) return true;
  return isInMovie() && (mLod & 0x04) != 0;
}

// ---- Capture ----

void Pellet::onStartCapture() {
  if (mCaptureMatrix != nullptr) {
    const Vector3f at(mCaptureMatrix->mMatrix[0][3], mCaptureMatrix->mMatrix[1][3], mCaptureMatrix->mMatrix[2][3]);
    mPosition = at;
    // Body and pellet are both moved to the capture point, so that they agree when onEndCapture
    // reads the body's position.
    mRigid.mStates[0].mPosition = at;
  }
  setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  if (mCollTree != nullptr) mCollTree->update();
  disableShadow();
}

void Pellet::onUpdateCapture(Matrix34&) {
  // doAnimation does not advance the animation of a captured pellet, so it is done here.
  if (mAnimator.mMgr != nullptr) mAnimator.animate(mAnimSpeed);
  if (mCollTree != nullptr) mCollTree->update();
  // Set again at each update and counted down in updateMotion, so the pickup lock runs on for
  // about 90 frames after the last update.
  if (mVsKind == 0) mCarryWait = 90;
}

void Pellet::onEndCapture() {
  mDugOut = 1;
  enableShadow();
  // The position is copied first because setPosition may change the body it comes from, and
  // onCaptureEnd needs the same point.
  const Vector3f at = mRigid.mStates[0].mPosition;
  setPosition(at, false);
  onCaptureEnd(at);
  // A pellet without dynamics could not right itself, so it is stood upright here, which also sets
  // its facing angle to 0.
  if (mDynamicsMode == kDynamicsNever) setOrientation(Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
}

}  // namespace Game
