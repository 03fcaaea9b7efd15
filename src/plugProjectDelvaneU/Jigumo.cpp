// The trapdoor spider: its object, lair, body on the surface it climbs,
// weaving walk, hits and manager.
#include "Game/Jigumo.h"

#include <cinttypes>
#include <cstring>

#include "Game/AIConstants.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Nest.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/Tyre.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Jigumo {

namespace {

// Runs a spider that lives in a nest, hunts from it and drags prey home over floors and walls. The
// state machine picks what to do; moveToTarget turns that into a facing and a wanted velocity,
// doSimulationGround eases the real velocity towards it, and bodyMatrixStep probes the map, tilts
// the body to the surface and builds the base matrix. doAnimationCalc ties the last part together
// and runs the model, whose mouth joint calls back through sCurrent. The climb counter is shared
// by walking, physics and matrix steps, and the current state decides which hits, effects and
// speeds apply.
constexpr const char* kFile = "jigumo";
constexpr std::uint32_t kBmdFlags = 0x240030u;

const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

float squared3D(const Vector3f& a, const Vector3f& b) {
  const Vector3f d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A zero vector comes back unchanged instead of being divided by its length.
Vector3f normalised(const Vector3f& v) {
  const float length = musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? v * (1.0f / length) : v;
}

Vector3f cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

void setPartCode(EnemyBase* enemy, const char (&part)[5], const char (&code)[5]) {
  // A missing tree or part is passed over, so callers need not check the model's parts.
  if (enemy->mCollTree == nullptr) return;
  if (CollPart* p = enemy->mCollTree->getCollPart(makeFourCharId(part))) p->mAttribute = FourCharId(makeFourCharId(code));
}

CollPart* part(EnemyBase* enemy, const char (&name)[5]) {
  return enemy->mCollTree != nullptr ? enemy->mCollTree->getCollPart(makeFourCharId(name)) : nullptr;
}

bool stoneSleepingState(int id) {
  // States in which turning to stone has to switch life and collision on, and the end of stone
  // switches them off again.
  return id == StateID::kWait || id == StateID::kAppear || id == StateID::kHide || id == StateID::kSearch;
}

// The mouth joint: shrunk while swallowing, widened while holding prey.
int mouthCallback(Q3DJoint* joint, std::uint32_t phase) {
  Obj* spider = Obj::sCurrent;
  // Acts in phase 0 alone. With no current spider the joint keeps its animated matrix.
  if (phase != 0 || spider == nullptr || spider->mModel == nullptr) return 0;
  Matrix34* m = spider->mModel->getMatrix(joint->getJntNo());
  if (m == nullptr) return 0;
  const float s = spider->mSwallow != 0 ? 0.01f : kHeldMouthScale;
  for (int c = 0; c < 3; ++c) {
    // Each axis is brought to length one first, so the result does not depend on the spider's own
    // scale. The position column is left alone.
    const Vector3f axis = normalised(m->getColumn(c)) * s;
    m->mMatrix[0][c] = axis.x;
    m->mMatrix[1][c] = axis.y;
    m->mMatrix[2][c] = axis.z;
  }
  return 0;
}

}  // namespace

// The joint callback gets no owner, so the spider being animated is passed through here. It is set
// and cleared inside doAnimationCalc.
Obj* Obj::sCurrent = nullptr;

bool ConditionHeightCheckTuff::satisfy(Creature* creature) {
  // The kind is checked here because the cast below is valid only for a tuff.
  if (creature == nullptr || creature->isStickTo() || !creature->isTuff()) return false;
  if (!static_cast<Tuff*>(creature)->isTargetable()) return false;
  const float y = creature->getPosition().y;
  return y >= mLow && y <= mHigh;
}

// The two scales bound the random size picked in initFromParms, and the white poison value
// replaces the damage passed to eatWhiteTuffCallback.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mCarrySpeed(this, makeFourCharId("fp01"), "運搬速度", 100.0f, 0.0f, 300.0f),
      mReturnSpeed(this, makeFourCharId("fp02"), "戻り速度", 100.0f, 0.0f, 300.0f),
      mMinScale(this, makeFourCharId("fp03"), "スケール最小", 1.0f, 0.0f, 3.0f),
      mMaxScale(this, makeFourCharId("fp04"), "スケール最大", 1.2f, 0.0f, 3.0f),
      mWhitePoison(this, makeFourCharId("fp05"), "白タフレット", 300.0f, 0.0f, 1000.0f),
      mHiddenTime(this, makeFourCharId("ip01"), "隠れている時間", 30, 0, 120) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // The effects hold pointers to this object's own fields and so follow it without further calls;
  // the object must stay at its address. The water ones follow mEffectPosition, whose height is
  // set to the sea level.
  mAttackBody.setPosition(&mPosition);
  mAttackWaterBody.setPosition(&mEffectPosition);
  mAttackWaterBody.setRotation(&mFaceDir);
  mCarryBody.mPosition = &mPosition;
  mCarryWaterBody.setPosition(&mEffectPosition);
  mCarryWaterBody.setRotation(&mFaceDir);
  mReturnBody.mPosition = &mEffectPosition;
  mAttackEffect = &mAttackBody;
  mAttackWaterEffect = &mAttackWaterBody;
  mCarryEffect = &mCarryBody;
  mCarryWaterEffect = &mCarryWaterBody;
  mReturnSmoke = &mReturnBody;
  setFSM(new FSM());
  sCurrent = nullptr;
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  // The machine is set up for this object before the current state is cleared; onInit then starts
  // the first state.
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  if (mFsm != nullptr) mFsm->start(this, StateID::kAppear, nullptr);
  EnemyBase::onInit(arg);
  fadeWaterEffect();
  mWalkHeading = mFaceDir;
  mClimbCounter = 0;
  mBlend = 0.0f;
  mPauseTimer = 0.0f;
  mPauseLength = 0.0f;
  mWeaveRamp = 0.0f;
  mFallTimer = 0;
  mStuckCheckCounter = 0;
  mSlideStart = Vector3f(0.0f, 0.0f, 0.0f);
  mSwallow = 0;
  mExposed = 0;
  // Starting as paused makes the first toggle in moveToTarget switch to walking. The pause length
  // of 0 keeps this first pause from slowing the spider.
  mPaused = 1;
  mUp = mTargetUp = Vector3f(0.0f, 1.0f, 0.0f);
  mBodyRotation = mTargetRotation = Quat{1.0f, 0.0f, 0.0f, 0.0f};
  mLiftFactor = 1.0f;
  mStuckCheckPosition = mHomePosition;
  mEffectPosition = mPosition;
  mBodyJoint = mModel != nullptr ? mModel->getJoint("body_joint1") : nullptr;
  if (mBodyJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // Starts the state again now that the fields above are reset and the body joint is known.
  if (mFsm != nullptr) mFsm->start(this, StateID::kAppear, nullptr);
  SysShape::Joint* mouth = mModel->getJoint("kamu_joint1");
  // Both the joint and its inner joint are needed, since the callback is hung on the inner one.
  if (mouth == nullptr || mouth->mKitJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mMouthJoint = mModel->getJointIndex("kamu_joint1");
  mouth->mKitJoint->mCallback = &mouthCallback;
  mBodyRadius = mScaleFactor * general(this).mBodyRadius();
}

void Obj::onKill(CreatureKillArg* arg) {
  EnemyBase::onKill(arg);
  // The nest fades with its owner, and the pointer is dropped so that later scale changes do not
  // reach it.
  if (mNest != nullptr) {
    mNest->startFade();
    mNest = nullptr;
  }
}

float Obj::getCellRadius() { return mScaleFactor * general(this).mCellRadius(); }

void Obj::setMouthRadius() {
  float radius = kMouthPerScale * mScaleFactor;
  // Small spiders still get a mouth of at least kMinMouth. Base and current radius are set
  // together so that they agree.
  if (radius < kMinMouth) radius = kMinMouth;
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = radius;
      slot->mRadius = radius;
    }
  }
}

void Obj::setNestScale() {
  if (mNest == nullptr) return;
  mNest->mScaleFactor = mScaleFactor;
  mNest->mScale = mScale;
  if (mNest->mCollTree != nullptr && mNest->mCollTree->mPart != nullptr) mNest->mCollTree->mPart->setScale(mScaleFactor);
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  // Cleared first, so a spider without a nest manager goes on with none; setNestScale and onKill
  // both allow for that.
  mNest = nullptr;
  EnemyMgrBase* nests = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(Nest::kType) : nullptr;
  if (nests != nullptr) {
    EnemyBirthArg arg;
    arg.mPosition = mPosition;
    arg.mFaceDir = mFaceDir;
    EnemyBase* nest = generalEnemyMgr->birth(Nest::kType, arg);
    if (nest == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    nest->init(nullptr);
    mNest = static_cast<Nest::Obj*>(nest);
    mNest->setOwnerType(kType);
    setNestScale();
  }
  setMouthRadius();
}

void Obj::initFromParms() {
  EnemyBase::initFromParms();
  Parms::ProperParms& p = proper();
  // With rand() below 32768, n runs from 0 to 4. With the default scales of 1.0 and 1.2 the sizes
  // are 1.00, 1.04, 1.08, 1.12 and 1.16, so the upper value itself is not reached.
  const int n = static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * 5.0f);
  const float s = p.mMinScale() + static_cast<float>(n) * (p.mMaxScale() - p.mMinScale()) / 5.0f;
  mScaleFactor = s;
  mScale = Vector3f(s, s, s);
  // The nest, mouth and radii depend on the scale, so they are all set again after it is picked.
  setNestScale();
  setMouthRadius();
  mLodSphere.mRadius = general(this).mLodRadius() * s;
  mBodyRadius = general(this).mBodyRadius() * s;
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(1);
  mMouthSlots.setup(0, mModel, "kamu_joint1");
  setMouthRadius();
}

void Obj::createWaterEffect() {
  if (!isMotionStopped()) EnemyBase::createWaterEffect();
}

void Obj::doUpdate() {
  // Stone stops the state machine but keeps its state, so the spider carries on from there
  // afterwards.
  if (isEvent(EnemyFlagA::kPetrified)) return;
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* c = event.mCollidingCreature;
  if (c != nullptr && c->isTeki() && static_cast<EnemyBase*>(c)->getEnemyTypeID() == Nest::kType) {
    // Touching a nest must not shove the spider about, as it goes in and out of its own.
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  }
  EnemyBase::collisionCallback(event);
  // A tuff that touches a petrified spider does one point of damage by contact alone.
  if (isEvent(EnemyFlagA::kPetrified) && c != nullptr && c->isTuff()) damageCallback(c, 1.0f, nullptr);
}

void Obj::getShadowParam(ShadowParam& param) {
  // The shadow lies under the body joint, which animation can carry away from the object's
  // position, but keeps the position's height.
  const Vector3f body = mBodyJoint != nullptr ? mBodyJoint->getWorldMatrix()->getColumn(3) : mPosition;
  param.mPosition = Vector3f(body.x, mPosition.y + 2.0f, body.z);
  param.mNormal = mBaseTrMatrix.getColumn(1);
  param.mHeight = 80.0f;
  param.mRadius = 15.0f * mScaleFactor;
}

Vector3f Obj::getOffsetForMapCollision() {
  if (isEvent(EnemyFlagA::kRestingStone) || isEvent(EnemyFlagA::kStatic)) return Vector3f(0.0f, 0.0f, 0.0f);
  // Moves the probe 2 units along the way of travel. The sign turns while carrying because the
  // spider then walks backwards.
  const float k = mCarry != 0 ? -2.0f : 2.0f;
  return Vector3f(k * sinByTable(mFaceDir), 0.0f, k * cosByTable(mFaceDir));
}

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  param.mPosition = mPosition;
  param.mPosition.y += general(this).mLifeHeight() + kGaugePerScale * mScaleFactor;
  param.mLifeRatio = mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
  param.mSize = 10.0f;
  param.mIsVisible = isEvent(EnemyFlagA::kLifeGauge) && isUpdatable();
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* collPart) {
  // As stone it takes hits in whatever state it was in and from either end.
  if (isEvent(EnemyFlagA::kPetrified)) {
    EnemyBase::damageCallback(source, damage, collPart);
    return true;
  }
  const int id = getCurrStateID();
  if (id != StateID::kCarry && id != StateID::kReturn) return false;
  if (source != nullptr) {
    CollPart* head = part(this, "head");
    CollPart* body = part(this, "body");
    const Vector3f from = source->getPosition();
    const float toHead = head != nullptr ? squared3D(from, head->mCentre) : 0.0f;
    const float toBody = body != nullptr ? squared3D(from, body->mCentre) : 0.0f;
    // Hits count only from the rear: a source 30 from the head and 20 from the body gets through,
    // one nearer the head is refused. Equal distances pass, and a hit without a source skips the
    // test.
    if (toBody > toHead) return false;
  }
  EnemyBase::damageCallback(source, damage, collPart);
  return true;
}

bool Obj::pressCallback(Creature* source, float damage, CollPart* collPart) {
  return isEvent(EnemyFlagA::kPetrified) ? damageCallback(source, damage, collPart) : false;
}

bool Obj::earthquakeCallback(Creature* source, float strength) {
  // Shaking is ignored on a climb, where a jolt would break its hold on the wall.
  if (mEarthquake == 0 || getCurrStateID() == StateID::kFlick || mClimbCounter != 0) return false;
  return EnemyBase::earthquakeCallback(source, strength);
}

bool Obj::eatWhiteTuffCallback(Creature* source, float) {
  return EnemyBase::eatWhiteTuffCallback(source, proper().mWhitePoison());
}

void Obj::setExposedCodes(bool exposed) {
  setPartCode(this, "body", exposed ? "st__" : "____");
  setPartCode(this, "head", exposed ? "_t__" : "____");
}

void Obj::onStoneStart() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  setExposedCodes(true);
  fadeMoveEffect();
  mFlagsA |= EnemyFlagA::kLifeGauge;
  setAlive(true);
  setCollisionActive(true);
  // A hidden spider turned to stone gets a wider body radius, which onStoneEnd sets back.
  if (stoneSleepingState(getCurrStateID())) mBodyRadius = 30.0f * mScaleFactor;
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  // Parts exposed by the spider's own state stay exposed when the stone ends.
  if (mExposed == 0) setExposedCodes(false);
  if (stoneSleepingState(getCurrStateID())) {
    mFlagsA &= ~EnemyFlagA::kLifeGauge;
    setAlive(false);
    setCollisionActive(false);
  }
  mBodyRadius = general(this).mBodyRadius() * mScaleFactor;
  // onStoneStart faded the effects, so the one that fits the current state is started again.
  startMoveEffect();
}

void Obj::doEffectsSuspend() {
  mAttackEffect->setDrawOff();
  mAttackWaterEffect->setDrawOff();
  mCarryEffect->setDrawOff();
  mCarryWaterEffect->setDrawOff();
  mReturnSmoke->setDrawOff();
}

void Obj::doEffectsResume() {
  mAttackEffect->setDrawOn();
  mAttackWaterEffect->setDrawOn();
  mCarryEffect->setDrawOn();
  mCarryWaterEffect->setDrawOn();
  mReturnSmoke->setDrawOn();
}

// Water.
void Obj::inWaterCallback(WaterBox* water) {
  EnemyBase::inWaterCallback(water);
  efx::ArgScale arg(mPosition, mScaleFactor);
  // Swaps the dry effect for the wet one. The return smoke has no wet form and just fades.
  switch (getCurrStateID()) {
    case StateID::kCarry:
      mCarryWaterEffect->create(&arg);
      mCarryEffect->fade();
      break;
    case StateID::kReturn:
      mReturnSmoke->fade();
      break;
    case StateID::kAttack:
      // The height is set before the effect is made, because the wet effect follows this point.
      if (water != nullptr) mEffectPosition.y = water->getSeaLevel();
      mAttackWaterEffect->create(&arg);
      mAttackEffect->fade();
      break;
    default:
      break;
  }
}

void Obj::outWaterCallback() {
  EnemyBase::outWaterCallback();
  efx::ArgScale arg(mPosition, mScaleFactor);
  switch (getCurrStateID()) {
    case StateID::kCarry:
      mCarryEffect->create(&arg);
      mCarryWaterEffect->fade();
      break;
    case StateID::kReturn:
      mReturnSmoke->create(&arg);
      break;
    case StateID::kAttack:
      mAttackEffect->create(&arg);
      mAttackWaterEffect->fade();
      break;
    default:
      break;
  }
}

// Family operations.
float Obj::getMoveSpeed() {
  switch (getCurrStateID()) {
    case StateID::kMiss:
    case StateID::kReturn:
      return proper().mReturnSpeed();
    case StateID::kCarry:
      return proper().mCarrySpeed();
    case StateID::kEat:
      return 0.0f;
    default:
      return general(this).mSpeed();
  }
}

void Obj::startMoveEffect() {
  switch (getCurrStateID()) {
    case StateID::kCarry: {
      // The weave starts from nothing each time and reaches full swing after ten steps of
      // moveToTarget.
      mWeaveRamp = 0.0f;
      efx::ArgScale arg(mPosition, mScaleFactor);
      if (mWaterBox != nullptr) {
        mCarryWaterEffect->create(&arg);
      } else {
        mCarryEffect->create(&arg);
      }
      break;
    }
    case StateID::kReturn:
      if (mWaterBox == nullptr) {
        efx::ArgScale arg(mPosition, 1.625f * mScaleFactor);
        mReturnSmoke->create(&arg);
      }
      break;
    case StateID::kAttack: {
      efx::ArgScale arg(mPosition, mScaleFactor);
      if (mWaterBox != nullptr) {
        mEffectPosition.y = mWaterBox->getSeaLevel();
        mAttackWaterEffect->create(&arg);
      } else {
        mAttackEffect->create(&arg);
      }
      break;
    }
    default:
      break;
  }
}

void Obj::fadeMoveEffect() {
  mAttackEffect->fade();
  mAttackWaterEffect->fade();
  mCarryEffect->fade();
  mCarryWaterEffect->fade();
  mReturnSmoke->fade();
}

void Obj::slideHome(float t) {
  // Past the end the whole position snaps home, height included; before that only x and z slide.
  // At t = 0.25 a quarter of the way is covered.
  if (t > 1.0f) {
    mPosition = mHomePosition;
    return;
  }
  mPosition.x = mSlideStart.x + (mHomePosition.x - mSlideStart.x) * t;
  mPosition.z = mSlideStart.z + (mHomePosition.z - mSlideStart.z) * t;
}

void Obj::boostLunge() {
  const float last = getMotionLastFrame();
  // Acts in the first tenth of the motion: with a last frame of 40 that is frames 0 to 3. The
  // doubling works on the present velocity, so calls in a row build on each other.
  if (last > 0.0f && getMotionFrameInt() / last < 0.1f) {
    mVelocity.x *= 2.0f;
    mVelocity.z *= 2.0f;
  }
}

float Obj::distanceToTargetSq() { return squared3D(mPosition, mTargetPoint); }

Creature* Obj::preySearch(float halfAngle, float range) {
  float best = range * range;
  Tuff* tuff = EnemyFunc::getNearestTuff(this, halfAngle, range, &best);
  float naviBest = range * range;
  Navi* navi = EnemyFunc::getNearestNavi(this, halfAngle, range, &naviBest);
  // A tuff has to be strictly nearer to win; on a tie the navi is taken. With neither in range the
  // result is null.
  if (tuff != nullptr && (navi == nullptr || best < naviBest)) return tuff;
  return navi;
}

float Obj::angleTo(const Vector3f& point) {
  // Zero points along +z, as with mFaceDir, and negative results are shifted up by a full turn.
  float a = atan2ByTable(point.x - mPosition.x, point.z - mPosition.z);
  if (a < 0.0f) a += kTwoPi;
  return a;
}

float Obj::angleDifferenceTo(const Vector3f& point) { return angleDifference(angleTo(point), mFaceDir); }

void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = general(this);
  const float limit = g.mMaxTurnAngle() * kPi / 180.0f;
  // Turns by a share of the remaining angle, cut to the limit on both sides. At a rate of 0.1 and
  // a limit of 5 degrees, a target 90 degrees off gives 9, cut to 5.
  float step = angleDifferenceTo(point) * g.mTurnRate();
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

void Obj::stop() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void Obj::moveToTarget() {
  mEffectPosition = mPosition;
  if (mWaterBox != nullptr) mEffectPosition.y = mWaterBox->getSeaLevel();
  float v = getMoveSpeed();
  const int id = getCurrStateID();
  // The lunge runs straight along the facing, with no weave, turn or pause.
  if (id == StateID::kAttack) {
    mTargetVelocity.x = v * musl_sinf(mFaceDir);
    mTargetVelocity.z = v * musl_cosf(mFaceDir);
    return;
  }
  const EnemyParmsBase::Parms& g = general(this);
  const float d = musl_sqrtf(distanceToTargetSq());
  // The weave's phase comes from the distance to the target, not from time, so the path swings as
  // ground is covered. The territory must not be zero.
  const float w = 360.0f / g.mTerritory() * d * kWeaveFrequency + 180.0f;
  const float amplitude = kWeaveDegrees * sinByTable(w);
  mWeaveRamp += 0.1f;
  if (mWeaveRamp > 1.0f) mWeaveRamp = 1.0f;
  if (id == StateID::kCarry) {
    mPauseTimer += 1.0f;
    const bool loopEnd = mKeyEvent != nullptr && mKeyEvent->mPending != 0 && mKeyEvent->mType == 1;
    // A switch between walking and pausing waits for the motion's loop end and for the drawn time
    // to run out, so the animation does not jump.
    if (loopEnd && mPauseTimer > mPauseLength) {
      // A climbing spider is always put to walking and does not stop on the wall.
      mPaused = mClimbCounter > 0 ? 0 : (mPaused != 0 ? 0 : 1);
      if (mPaused != 0) {
        startMotion(3, nullptr);
        fadeMoveEffect();
      } else {
        startMotion(2, nullptr);
        startMoveEffect();
      }
      mPauseLength = static_cast<float>(qstl::rng::rand()) / 32768.0f * kMaxPause;
      mPauseTimer = 0.0f;
    }
    // The speed falls in a straight line to zero over the pause.
    if (mPaused != 0 && mPauseTimer < mPauseLength) v *= (1.0f - mPauseTimer / mPauseLength) * kPauseSpeed;
    // Each creature hanging on takes a fifth of the speed: three leave 40%, and four or more leave
    // 20%.
    float load = 0.2f * static_cast<float>(stuckCount());
    if (load > 0.8f) load = 0.8f;
    v *= 1.0f - load;
  }
  // The last call left the weave, and a half turn when carrying, in the facing. The bare heading
  // is put back so that turning works from the true course.
  mFaceDir = mWalkHeading;
  if (++mStuckCheckCounter > 60) {
    // Less than 20 units of progress in 61 calls counts as stuck. The spider is shifted a little
    // and made to climb, or lifted twice as hard if it is climbing already.
    if (squared3D(mPosition, mStuckCheckPosition) < 400.0f) {
      const float k = mCarry != 0 ? -2.0f : 2.0f;
      mPosition.x -= k * sinByTable(mFaceDir);
      mPosition.z -= k * cosByTable(mFaceDir);
      if (mClimbCounter == 0) {
        mLiftFactor = 1.0f;
        mClimbCounter = kClimbFrames;
      } else {
        mLiftFactor = 2.0f;
      }
    }
    mStuckCheckPosition = mPosition;
    mStuckCheckCounter = 0;
  }
  turnToward(mTargetPoint);
  mWalkHeading = mFaceDir;
  float omega = amplitude * mWeaveRamp * kPi / 180.0f;
  const float heading = mFaceDir + omega;
  const float limit = g.mMaxTurnAngle();
  if (omega > limit) omega = limit;
  if (omega < -limit) omega = -limit;
  // When carrying, the body faces away from the way it goes and drags its prey, while the velocity
  // below still follows the heading.
  mFaceDir = wrapAngle(mFaceDir + wrapAngle((id == StateID::kCarry ? kPi : 0.0f) + omega));
  mRotation.y = mFaceDir;
  mTargetVelocity.x = v * sinByTable(heading);
  mTargetVelocity.z = v * cosByTable(heading);
}

void Obj::doSimulationGround(float frameTime) {
  // On a climb the ground physics, gravity included, is left out. A quake or fit brings it back.
  if (mClimbCounter > 0 && (mFlagsB & (EnemyFlagB::kEarthquake | EnemyFlagB::kFit)) == 0) {
    doSimulationFlying(frameTime);
    return;
  }
  const float accel = parms()->mProperty.mAccel();
  // Closes a share of the gap to the wanted velocity. With an accel of 0.1 and 1/30 s that is a
  // third; an accel of zero takes the wanted velocity at once.
  const float a = accel != 0.0f ? frameTime / accel : 1.0f;
  mVelocity.x += a * (mTargetVelocity.x - mVelocity.x);
  mVelocity.z += a * (mTargetVelocity.z - mVelocity.z);
  // On tilted ground a push against the surface normal keeps the body in touch with it, except in
  // the lunge.
  if (mUp.y != 1.0f) {
    const float p = getCurrStateID() == StateID::kAttack ? 0.0f : kWallPush;
    mVelocity.x -= mUp.x * p;
    mVelocity.z -= mUp.z * p;
  }
  float g = 1.0f;
  if ((mFlagsB & (EnemyFlagB::kEarthquake | EnemyFlagB::kDropFalling)) != 0) {
    g = 3.0f;
  } else if (getCurrStateID() == StateID::kAttack) {
    g = 2.5f;
  }
  const float gravity = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  mVelocity.y -= frameTime * gravity * g;
}

void Obj::bodyMatrixStep() {
  const float r = general(this).mMapCollRadius();
  // More than 100 above the cave floor, the spider lets go. The fall timer then keeps it out of
  // the climbing branch for a while, even if a wall is near.
  if (gameSystem != nullptr && gameSystem->mIsInCave != 0 && mapMgr != nullptr &&
      mPosition.y - mapMgr->getHeight(mPosition) > 100.0f) {
    mClimbCounter = 0;
    mFallTimer = 30;
  }
  if (mFallTimer > 0) --mFallTimer;
  mMapCollOffset = getOffsetForMapCollision();
  // The sphere is raised by its radius so that its lowest point sits at the position.
  Sys::Sphere sphere(mPosition + mMapCollOffset + Vector3f(0.0f, r, 0.0f), r);
  MoveInfo info(&sphere, &mVelocity, parms()->mProperty.mWallReflection());
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  // The trace serves as a probe: only the triangles and normals it finds are used, and the
  // velocity is put back so that a wall reflection does not enter the spider's motion.
  const Vector3f keep = mVelocity;
  if (mapMgr != nullptr) mapMgr->traceMove(info, sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f);
  mVelocity = keep;
  const bool resting = isEvent(EnemyFlagA::kRestingStone) || isEvent(EnemyFlagA::kStatic);
  const bool wallFound = info.mWallTriangle != nullptr;
  // The first branch stands on the floor. The other climbs, and goes on without a wall in touch
  // until the counter runs out.
  if (getCurrStateID() == StateID::kAttack || mFallTimer != 0 || (!wallFound && mClimbCounter < 1)) {
    if (info.mFloorTriangle != nullptr) mTargetUp = info.mFloorNormal;
    if (resting) mTargetUp = Vector3f(0.0f, 1.0f, 0.0f);
    if (mTargetUp.x != mUp.x || mTargetUp.y != mUp.y || mTargetUp.z != mUp.z) mBlend = 0.0f;
    mUp = mTargetUp;
    // Stronger lift dies away on the floor: from 2.0 it takes 12 steps to fall below 1.1, where it
    // is set to 1.
    mLiftFactor *= 0.95f;
  } else {
    const Vector3f n = info.mWallNormal;
    bool started = false;
    if (wallFound && (n.x != 0.0f || n.y != 0.0f || n.z != 0.0f)) {
      // Read before the counter is refilled, since only a counter of zero marks a new climb.
      started = mClimbCounter == 0;
      mTargetUp = n;
      mClimbCounter = kClimbFrames;
    }
    if (mTargetUp.x != mUp.x || mTargetUp.y != mUp.y || mTargetUp.z != mUp.z) mBlend = 0.0f;
    // Limits how far the up vector can lean, then restores its length, which the change of y has
    // altered.
    if (mTargetUp.y < kClimbMinUp) {
      mTargetUp.y = kClimbMinUp;
      mTargetUp = normalised(mTargetUp);
    }
    mUp = mTargetUp;
    // The tick trace tells the start of each climb up a wall (the wall's
    // normal and the body's up on it) and, below, its end.
    if (started && qstl::harness::tick_trace()) {
      qstl::os::report("spider tick %" PRIu32 " climb %.3f %.3f %.3f up %.3f %.3f %.3f\n",
                       qstl::harness::current_tick(), static_cast<double>(n.x), static_cast<double>(n.y),
                       static_cast<double>(n.z), static_cast<double>(mUp.x), static_cast<double>(mUp.y),
                       static_cast<double>(mUp.z));
    }
    // This direct lift is what carries the spider up the wall.
    if (!resting) mPosition.y += kClimbLift * mLiftFactor;
  }
  if (mLiftFactor < 1.1f) mLiftFactor = 1.0f;
  if (mClimbCounter == 1 && qstl::harness::tick_trace()) {
    qstl::os::report("spider tick %" PRIu32 " climb end\n", qstl::harness::current_tick());
  }
  mClimbCounter = mClimbCounter > 1 ? mClimbCounter - 1 : 0;
  const Vector3f f = normalised(Vector3f(sinByTable(mFaceDir), 0.0f, cosByTable(mFaceDir)));
  const Vector3f u = mUp;
  // Two cross products make three axes at right angles, with up kept exact and the heading bent to
  // fit the surface. Up (0,1,0) and heading (0,0,1) give side (1,0,0) and leave the heading as it
  // was.
  const Vector3f s = normalised(cross(u, f));
  const Vector3f f2 = normalised(cross(s, u));
  Matrix34 basis;
  basis.setColumn(0, s);
  basis.setColumn(1, u);
  basis.setColumn(2, f2);
  basis.setColumn(3, mPosition);
  mTargetRotation.fromMatrix(basis);
  if (mBlend >= 1.0f) {
    mBlend = 0.0f;
    mBodyRotation = mTargetRotation;
  } else {
    // The slerp starts from the present rotation with a growing share, so it speeds up: the first
    // step leaves 90% of the turn, the second 72%, and the tenth finishes it. A changed up vector
    // starts it again.
    mBlend += 0.1f;
    if (mBlend > 1.0f) mBlend = 1.0f;
    Quat blended;
    mBodyRotation.slerp(mTargetRotation, mBlend, blended);
    mBodyRotation = blended;
  }
  mBodyRotation.normalise();
  mBaseTrMatrix.makeQT(mPosition, mBodyRotation);
}

void Obj::doAnimationCalc() {
  MouthCollPart* mouth = mMouthSlots.getSlot(0);
  // Set only while the mouth holds something; otherwise the mouth joint keeps its plain animation.
  if (mouth != nullptr && mouth->mStuckCreature != nullptr) sCurrent = this;
  // Cleared before the animator runs, so an event it raises lasts until the next update reads it,
  // and for that one only.
  if (mKeyEvent != nullptr) mKeyEvent->mPending = 0;
  updateAnimator();
  // A carried spider takes its matrix and position from its holder, and the map probe is skipped.
  if (isCarried()) {
    Matrix34& view = getViewMatrix();
    mBaseTrMatrix = view;
    const Vector3f at = view.getColumn(3);
    onSetPosition(at);
    onSetPositionPost(at);
  } else {
    bodyMatrixStep();
  }
  if (mModel != nullptr && mModel->mModel != nullptr) {
    std::memcpy(mModel->mModel->mBaseMtx, mBaseTrMatrix.mMatrix, sizeof(mBaseTrMatrix.mMatrix));
    mModel->mModel->mBaseScale[0] = mScale.x;
    mModel->mModel->mBaseScale[1] = mScale.y;
    mModel->mModel->mBaseScale[2] = mScale.z;
    // Runs the joints and so the mouth callback, which needs both the base matrix and sCurrent set
    // by now. The collision tree is updated after it.
    mModel->mModel->calc();
  }
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) {
    mBoundingSphere.mPosition = mCollTree->mPart->mCentre;
    mBoundingSphere.mRadius = mCollTree->mPart->mRadius * mScaleFactor;
  }
  if (mCollTree != nullptr) mCollTree->update();
  // Cleared so that another spider's joints do not act on this one.
  sCurrent = nullptr;
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ジグモマネージャ"); }

void Mgr::createParms() { init(new Parms()); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  Tyre::setShapesMode2(mModelData);
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null and is not passed to the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Jigumo
