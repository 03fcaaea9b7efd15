// The bomb rock: its object, arming, chain timer, blast and manager.
#include "Game/Bomb.h"

#include <cmath>
#include <cstring>

#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Bomb {

namespace {

// The probe of a placed bomb's floor starts this far above it.
constexpr float kFloorProbe = 20.0f;
constexpr float kDownEffectScale = 0.5f;
constexpr float kWaterEffectScale = 1.3f;
constexpr int kBlastVibration = 12;
constexpr int kBlastRumble = 15;
constexpr int kAllPlayers = 2;

// Compares only the translation column, and exactly: the smallest shift counts as movement, a pure
// rotation does not.
bool sameTranslation(const Matrix34& a, const Matrix34& b) {
  return a.mMatrix[0][3] == b.mMatrix[0][3] && a.mMatrix[1][3] == b.mMatrix[1][3] && a.mMatrix[2][3] == b.mMatrix[2][3];
}

Vector3f translation(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mEnemyDamage(this, makeFourCharId("fp01"), "敵へのダメージ", 250.0f, 0.0f, 2000.0f),
      mBlastHeight(this, makeFourCharId("fp02"), "爆風範囲高さ+-", 50.0f, 0.0f, 50.0f),
      mArmHits(this, makeFourCharId("ip01"), "ダメージリミット", 2, 1, 10),
      mChainTicks(this, makeFourCharId("ip02"), "誘爆リミット", 50, 0, 100) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  // Both pointers name the same animator; the base class works through mAnimator.
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // No state is current until onInit starts Wait; doUpdate checks for that before it runs the
  // machine.
  mCurrentState = nullptr;
}

// Puts the bomb back to an unlit Wait, so an object that is used again keeps nothing of its last
// life. The floor height must be settled before the matrix is built, and the matrix before the
// model is calculated.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mIsReleased = false;
  mChainTimer = 0;
  mChainRanOut = false;
  mStoneHitCount = 0;
  mLightStarted = false;
  mBumped = false;
  mCarrier = nullptr;
  mStateTicks = 0;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  // A placed bomb is set on the floor at once, while a dropped one keeps its height and falls.
  if (!isBirthTypeDrop()) {
    mFlagsA |= EnemyFlagA::kRestingStone;
    if (mapMgr != nullptr) {
      mPosition.y = mapMgr->getHeight(Vector3f(mPosition.x, mPosition.y + kFloorProbe, mPosition.z));
    }
  }
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  mBaseTrMatrix.makeSRT(mScale, mRotation, mPosition);
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->calc();
  }
  // Without the joint the light follows the bomb itself.
  const Matrix34* core = getJointMatrix("core1");
  mLight.mMtx = core != nullptr ? core : &mBaseTrMatrix;
}

void Obj::onKill(CreatureKillArg* arg) {
  // The carrier's pointer to this bomb is cleared before the base kill, so that it is not left
  // holding a dead object.
  if (mCarrier != nullptr && mCarrier->getEnemyTypeID() == kBombOtakaraType) mCarrier->mHeldItem = nullptr;
  mLight.fade();
  EnemyBase::onKill(arg);
}

// Three ways to move: stuck to something, carried in a hand, or free. Only the free bomb goes
// through the base simulation; a held one copies its position from the capture matrix.
void Obj::doSimulation(float frameTime) {
  if (isStickTo()) {
    updateStick();
    updateCell();
  } else if (isHeld()) {
    mPosition = translation(*mCaptureMatrix);
    updateBoundingSphere();
  } else {
    EnemyBase::doSimulation(frameTime);
  }
}

void Obj::onStartCapture() {
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  if (!isHeld()) return;
  mPosition = translation(*mCaptureMatrix);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mFlagsA |= EnemyFlagA::kRestingStone;
  // A carried bomb cannot be hurt, except in versus mode. onEndCapture and startBomb take the
  // protection off again.
  if (gameSystem != nullptr && gameSystem->isVersusMode()) {
    mFlagsA &= ~EnemyFlagA::kInvincible;
  } else {
    mFlagsA |= EnemyFlagA::kInvincible;
  }
  mFlagsA &= ~EnemyFlagA::kCulling;
}

void Obj::onEndCapture() {
  mFlagsA &= ~(EnemyFlagA::kRestingStone | EnemyFlagA::kInvincible);
  // Remembered for the rest of this life: from now on the bomb arms on touching a surface, and
  // StateWait removes it after kReleasedTicks.
  mIsReleased = true;
  clearCapture();
}

// True while the fuse motion runs, unless petrified. A stopped motion is the sign of an unlit bomb
// throughout this class.
bool Obj::isUnderground() {
  if (isPetrified()) return false;
  return !isMotionStopped();
}

bool Obj::isLiving() {
  if (isHeld()) return false;
  return isMotionStopped();
}

void Obj::startBomb() {
  // Works only from Wait, so a bounce and a collision in the same fall cannot start the countdown
  // twice. It goes straight to the Bomb state without the fuse motion of Wait.
  if (getCurrStateID() != StateID::kWait) return;
  mFlagsA &= ~EnemyFlagA::kInvincible;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kBomb, nullptr);
}

void Obj::bounceCallback(Sys::Triangle*) {
  if (mIsReleased) createDownEffect(mPosition, kDownEffectScale);
  if (isBirthTypeDrop() && getCurrStateID() == StateID::kWait) {
    createDownEffect(mPosition, kDownEffectScale);
    startBomb();
  }
}

void Obj::collisionCallback(CollEvent& event) {
  EnemyBase::collisionCallback(event);
  Creature* other = event.mCollidingCreature;
  // Only a dropped bomb that is still waiting reacts, and contact with another enemy does not set
  // it off.
  if (!isBirthTypeDrop() || getCurrStateID() != StateID::kWait || other == nullptr || other->isTeki()) return;
  createDownEffect(mPosition, kDownEffectScale);
  startBomb();
  mBumped = true;
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mPosition.x, mPosition.y + 2.0f, mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 30.0f;
  param.mRadius = 10.0f;
}

// A bomb in a hand casts no shadow of its own.
bool Obj::needShadow() { return EnemyBase::needShadow() && !isHeld(); }

void Obj::doUpdate() {
  // After a bump the push and speed lose a tenth per update: 10 becomes 9, then 8.1. Downward
  // speed is left out, so the bomb still falls normally.
  if (mBumped) {
    mCollisionPush = mCollisionPush * 0.9f;
    mVelocity.x *= 0.9f;
    mVelocity.z *= 0.9f;
    if (mVelocity.y > 0.0f) mVelocity.y *= 0.9f;
  }
  // In the air the target is the present velocity, so nothing slows the bomb; on a surface the
  // target is rest.
  mTargetVelocity = mBounceTriangle == nullptr ? mVelocity : Vector3f(0.0f, 0.0f, 0.0f);
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Recalculates the model and collision parts only if the bomb moved or its motion runs, so a
// resting unlit bomb costs little. A stuck or petrified bomb counts as moved each time.
void Obj::doAnimationCalc() {
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  bool moved = false;
  if (isHeld()) {
    moved = !sameTranslation(mBaseTrMatrix, *mCaptureMatrix);
    if (moved) mBaseTrMatrix = *mCaptureMatrix;
  } else {
    moved = isStickTo() || isPetrified() || !(translation(mBaseTrMatrix) == mPosition);
    if (moved) mBaseTrMatrix.makeSRT(mScale, mRotation, mPosition);
  }
  if (moved || !isMotionStopped()) {
    if (mModel != nullptr && mModel->mModel != nullptr) {
      std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
      mModel->mModel->calc();
    }
    if (mCollTree != nullptr) mCollTree->update();
  }
  // The light starts once, when the burning fuse has brought life below kLightLife. onStoneStart
  // clears the flag, so it can start again after petrification.
  if (!isStickTo() && !isMotionStopped() && !mLightStarted && mLife < kLightLife) {
    mLightStarted = true;
    efx::Arg arg(mPosition);
    mLight.create(&arg);
  }
}

void Obj::doAnimationCulled() {
  // The culled step has to ask this too: it keeps the chain timer running off screen and brings
  // the bomb back to normal updates once it is armed.
  if (isArmed()) {
    mFlagsA &= ~EnemyFlagA::kCulling;
  } else {
    EnemyBase::doAnimationCulled();
  }
}

bool Obj::tickChainTimer() {
  // Zero means that no timer is running, which is why bombCallback never starts it below 1.
  if (mChainTimer == 0) return false;
  ++mChainTimer;
  if (mChainTimer > bombParms().mChainTicks()) {
    mChainTimer = 0;
    mChainRanOut = true;
    return true;
  }
  return false;
}

// Not a plain query: the last line advances the chain timer, so each extra call in an update would
// shorten the delay. The earlier tests return before that tick.
bool Obj::isArmed() {
  if (!isBirthTypeDrop() && mInstantDamage >= static_cast<float>(bombParms().mArmHits())) return true;
  if (mIsReleased && mBounceTriangle != nullptr) return true;
  // A timer that ran out in the culled step still lights the fuse once the
  // bomb is updated again.
  if (mChainRanOut) return true;
  return tickChainTimer();
}

bool Obj::damageCallback(Creature* source, float, CollPart* part) {
  // A thrown bomb cannot be hit until it touches a surface.
  if (mIsReleased && mBounceTriangle == nullptr) return false;
  if (!isPetrified()) {
    // The hit is passed on with zero damage, because life serves as the fuse and is spent by the
    // two states instead.
    EnemyBase::damageCallback(source, 0.0f, part);
    return false;
  }
  if (++mStoneHitCount >= kStoneHits) kill(nullptr);
  return true;
}

bool Obj::bombCallback(Creature* source, const Vector3f&, float damage) {
  if (isHeld() || isPetrified() || source == nullptr || !source->isTeki()) return false;
  if (source->getEnemyTypeID() == kType) {
    // Only the first blast starts the timer; later ones neither restart nor shorten it.
    if (getCurrStateID() == StateID::kWait && mChainTimer == 0) {
      const Vector3f from = source->getPosition();
      const float dx = mPosition.x - from.x;
      const float dz = mPosition.z - from.z;
      const float r = parms()->mGeneral.mAttackHitRange();
      // A nearer bomb goes off sooner; one at (or, through a coarse query,
      // past) the radius waits the whole timer, and a radius of 0 puts
      // every neighbour there, never dividing by it.
      float share = 0.0f;
      if (r > 0.0f) share = 1.0f - (dx * dx + dz * dz) / (r * r);
      if (!(share > 0.0f)) share = 0.0f;
      // The timer counts up, so a high start means a short wait. With a limit of 50, a bomb at
      // half the radius has a share of 0.75 and starts at 38, which takes 13 ticks to pass 50. At
      // the edge it starts at 1 and takes 50.
      mChainTimer = static_cast<int>(static_cast<float>(bombParms().mChainTicks()) * share) + 1;
    }
  } else {
    damageCallback(source, damage, nullptr);
  }
  // Keeps the blast out of the hit total that isArmed compares with mArmHits.
  mInstantDamage = 0.0f;
  return true;
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mLight.fade();
  mLightStarted = false;
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // An unlit bomb must have its motion stopped again, since Wait treats a running motion as a
  // burning fuse.
  if (getCurrStateID() == StateID::kWait && getMotionFrameInt() == 0.0f && !mIsReleased) stopMotion();
  mFlagsA &= ~EnemyFlagA::kInvincible;
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Obj::onMovieBegin(bool) { mLight.setDrawOff(); }

void Obj::onMovieEnd(bool) { mLight.setDrawOn(); }

// Plays the effects first, then sends the blast to every living creature the cell query finds, and
// kills the bomb last because the loop still needs its position and carrier.
void Obj::explode() {
  mStateTicks = 0;
  setBattleSoundPaused();
  Vector3f at = getCommonEffectPos();
  efx::ArgEnemyType arg(at, kType, 1.0f);
  efx::TBombrock().create(&arg);
  ++mExplosions;
  mLight.forceKill();
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kBlastSound);
  if (inWater()) createDownWatEffect(mPosition, kWaterEffectScale);
  if (cameraMgr != nullptr) cameraMgr->startVibration(kBlastVibration, at, kAllPlayers);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(kBlastRumble, &at, kAllPlayers);
  const Vector3f p = mPosition;
  const float height = bombParms().mBlastHeight();
  const EnemyParmsBase::Parms& general = parms()->mGeneral;
  if (cellMgr != nullptr) {
    CellIteratorArg query(Sys::Sphere(p, general.mAttackHitRange()));
    CellIterator it(query);
    for (it.first(); !it.isDone(); it.next()) {
      auto* c = static_cast<Creature*>(*it);
      if (c == this || !c->isAlive()) continue;
      const Vector3f at2 = c->getPosition();
      // Limits the blast to a flat band: with a height of 50, a bomb at y = 100 reaches only
      // creatures between 50 and 150.
      if (at2.y < p.y - height || at2.y > p.y + height) continue;
      if (c->isTeki()) {
        InteractBomb blast(this, bombParms().mEnemyDamage(), Vector3f(0.0f, 0.0f, 0.0f));
        c->stimulate(blast);
      } else if (c->isNavi() || c->isTuff()) {
        Vector3f d = at2 - p;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A creature exactly at the centre has no direction. It gets zero here instead of a
        // division by zero, and is thrown straight up.
        d = length > 0.0f ? d * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
        const float m = c->isTuff() ? kTuffletThrow : kCaptainThrow;
        // A carried bomb names its carrier as the source of the blast, so the hit is credited to
        // it and not to the bomb.
        Creature* sender = mCarrier != nullptr ? static_cast<Creature*>(mCarrier) : this;
        // The sideways part follows the unit direction, while the upward part is always the full
        // m, even for a creature below the bomb.
        InteractBomb blast(sender, general.mAttackDamage(), Vector3f(d.x * m, m, d.z * m));
        c->stimulate(blast);
      }
    }
  }
  kill(nullptr);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("爆弾マネージャ"); }

void Mgr::createParms() { init(new Parms()); }

// The states.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateBomb());
}

void StateWait::init(EnemyBase* enemy, void*) {
  auto* bomb = static_cast<Obj*>(enemy);
  bomb->startMotion(0, nullptr);
  // Holds the motion at its start. This stop marks the bomb as unlit until isArmed resumes it in
  // exec.
  bomb->stopMotion();
  bomb->setBattleSoundPaused();
  bomb->mStateTicks = 0;
}

void StateWait::exec(EnemyBase* enemy) {
  auto* bomb = static_cast<Obj*>(enemy);
  // Counts only updates after a release in which nobody holds the bomb; init clears the count when
  // the bomb is caught again.
  if (bomb->mIsReleased && !bomb->isHeld() && ++bomb->mStateTicks > kReleasedTicks) {
    bomb->kill(nullptr);
    return;
  }
  if (!bomb->isMotionStopped()) {
    // A lit fuse costs one frame time of damage per update, with a sixtieth of a second assumed
    // when there is no system object.
    bomb->addDamage(sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f, 1.0f);
    if (TSM::EnemyBase* sound = bomb->getJAIObject()) sound->startSound(kFuseSound);
  } else if (bomb->isArmed()) {
    // Set as the fuse is lit and cleared again by kGuardEndKey further down.
    bomb->mFlagsA |= EnemyFlagA::kStoneDeferred;
    // Used up here, so that the same expired timer does not arm the bomb a second time.
    bomb->mChainRanOut = false;
    bomb->resumeMotion();
    bomb->mFlagsA &= ~EnemyFlagA::kCulling;
    bomb->setBattleSoundLinked();
  }
  const int key = EnemyTargeting::keyEvent(bomb);
  if (key == SysShape::KeyEvent::kAnimationEnd) {
    transit(bomb, StateID::kBomb, nullptr);
  } else if (key == kGuardEndKey) {
    bomb->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  }
}

void StateBomb::init(EnemyBase* enemy, void*) {
  auto* bomb = static_cast<Obj*>(enemy);
  bomb->mFlagsA &= ~EnemyFlagA::kCulling;
  bomb->startMotion(1, nullptr);
  bomb->setBattleSoundLinked();
  bomb->mStateTicks = 0;
}

void StateBomb::exec(EnemyBase* enemy) {
  auto* bomb = static_cast<Obj*>(enemy);
  if (TSM::EnemyBase* sound = bomb->getJAIObject()) sound->startSound(kFuseSound);
  bomb->addDamage(sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f, 1.0f);
  // A bomb sent here by startBomb may have most of its life left and burns it down first. Only
  // then do the kCountDownTicks updates begin, and the blast follows the last of them.
  if (bomb->mLife > 0.0f) return;
  if (++bomb->mStateTicks >= kCountDownTicks) bomb->explode();
}

}  // namespace Game::Bomb
