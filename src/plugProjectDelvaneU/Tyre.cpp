// The tyre: its object, wheels, crushing, manager and four states.
#include "Game/Tyre.h"

#include "Game/BlackMan.h"
#include "Game/CameraMgr.h"
#include "Game/CollPart.h"
#include "Game/CreatureStick.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/TyreShadowMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyBoss.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace Tyre {

namespace {

constexpr const char* kFile = "tyre";
constexpr std::uint32_t kBmdFlags = 0x21240030u;
constexpr float kNoDirection = -1000.0f;
constexpr int kLandSound = 22902;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// Squared distance on the ground plane, with height ignored, so callers compare it with a squared
// range: offsets 3 and 4 give 25.
float squared2D(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// m = m x rotation about x (the wheel's axle) or y (the steering).
void rotateX(Matrix34& m, float a) {
  const float s = sinByTable(a);
  const float c = cosByTable(a);
  for (int r = 0; r < 3; ++r) {
    // Both old values are read before either is written, because each new column mixes the two.
    // Column 3, the translation, is left alone, so the wheel spins in place.
    const float y = m.mMatrix[r][1];
    const float z = m.mMatrix[r][2];
    m.mMatrix[r][1] = y * c + z * s;
    m.mMatrix[r][2] = z * c - y * s;
  }
}

void rotateY(Matrix34& m, float a) {
  const float s = sinByTable(a);
  const float c = cosByTable(a);
  for (int r = 0; r < 3; ++r) {
    const float x = m.mMatrix[r][0];
    const float z = m.mMatrix[r][2];
    m.mMatrix[r][0] = x * c - z * s;
    m.mMatrix[r][2] = x * s + z * c;
  }
}

// Brings a heading difference into -pi to pi, so a turn across the seam stays small: 3.0 - (-3.0)
// = 6.0 becomes about -0.283.
float wrapPi(float d) {
  while (d > kPi) d -= kTwoPi;
  while (d < -kPi) d += kTwoPi;
  return d;
}

// The joint callbacks receive no tyre, so they find it through sCurrent. A null result, for
// another phase or outside a tyre's doAnimationCalc(), makes the callback do nothing.
Matrix34* currentJointMatrix(Q3DJoint* joint, std::uint32_t phase) {
  if (phase != 0 || Obj::sCurrent == nullptr || Obj::sCurrent->mModel == nullptr) return nullptr;
  return Obj::sCurrent->mModel->getMatrix(joint->getJntNo());
}

int frontWheelCallback(Q3DJoint* joint, std::uint32_t phase) {
  if (Matrix34* m = currentJointMatrix(joint, phase)) Obj::sCurrent->frontWheel(*m);
  return 0;
}

int backWheelCallback(Q3DJoint* joint, std::uint32_t phase) {
  if (Matrix34* m = currentJointMatrix(joint, phase)) Obj::sCurrent->backWheel(*m);
  return 0;
}

// Sets the six collision parts' attribute code.
void setPartCodes(EnemyBase* tyre, std::uint32_t code) {
  // A tyre without a collision tree, or without one of the parts, is tolerated; the parts that
  // exist still get the code.
  if (tyre->mCollTree == nullptr) return;
  static constexpr std::uint32_t kParts[6] = {makeFourCharId("tyr1"), makeFourCharId("tyr2"), makeFourCharId("tyr3"),
                                              makeFourCharId("tyr4"), makeFourCharId("tyr5"), makeFourCharId("tyr6")};
  for (std::uint32_t id : kParts) {
    if (CollPart* part = tyre->mCollTree->getCollPart(id)) part->mAttribute = FourCharId(code);
  }
}

// Sends the crush (the attack power, fp24).
void press(Obj* tyre, Creature* c) {
  InteractPress press(tyre, general(tyre).mAttackDamage(), nullptr);
  c->stimulate(press);
}

bool onGround(Creature* c) { return c->mBounceTriangle != nullptr; }

}  // namespace

// Points to the tyre whose joints are being calculated, and is null between calculations. It is
// shared by all tyres, so their animation calculations must not overlap.
Obj* Obj::sCurrent = nullptr;

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"), mRollSpeed(this, makeFourCharId("fp01"), "回転スピード", 0.5f, 0.0f, 100.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  for (int i = 0; i < 2; ++i) {
    // The smoke keeps pointers to the tyre's position and heading rather than copies, so it
    // follows the tyre without being updated. The ripple below is tied to mRipplePoint in the same
    // way.
    mSmokeBody[i].mPosition = &mPosition;
    mSmokeBody[i].mRotation = &mFaceDir;
    mSmoke[i] = &mSmokeBody[i];
  }
  mShadowMgr = new TyreShadowMgr(this);
  mRippleBody.setPosition(&mRipplePoint);
  mRipple = &mRippleBody;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state doUpdate() does nothing; onInit() starts the machine in Land.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  setBattleSoundOff();
  setZeroMass();
  mFlagsA &= ~EnemyFlagA::kCulling;
  if (mFsm != nullptr) mFsm->start(this, StateID::kLand, nullptr);
  sCurrent = nullptr;
  if (mModel == nullptr) {
    Sys::panic(kFile, __LINE__, "no model\n");
    return;
  }
  mFrontJoint = mModel->getJointIndex("tyrefront");
  mBackJoint = mModel->getJointIndex("tyreback");
  SysShape::Joint* front = mModel->getJoint("tyrefront");
  SysShape::Joint* back = mModel->getJoint("tyreback");
  if (front == nullptr || back == nullptr || front->mKitJoint == nullptr || back->mKitJoint == nullptr) {
    Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", front == nullptr ? "tyrefront" : "tyreback");
    return;
  }
  // Hooks the wheel code into the model's joint calculation. Both joints must exist by now, which
  // is why the checks above return early.
  front->mKitJoint->mCallback = &frontWheelCallback;
  back->mKitJoint->mCallback = &backWheelCallback;
  mPrevFaceDir = mFaceDir;
  mSteerAngle = 0.0f;
  mRollAngle = 0.0f;
  // The back wheel keeps a height of its own, which backWheel() moves toward the floor separately
  // from the body; it starts level with the tyre.
  mBackWheelHeight = mPosition.y;
  mClimbFrames = 0;
  mClimbStep = 0.0f;
  if (shadowMgr != nullptr) shadowMgr->disableSimpleShadow(this);
  mShadowMgr->init();
  mReleased = 0;
  mRipplePoint = mPosition;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::inWaterCallback(WaterBox* water) {
  EnemyBase::inWaterCallback(water);
  // Smoke is for dry ground: it fades on entering water and returns on leaving, but only in the
  // Move state.
  fadeSmokeEffect();
}

void Obj::outWaterCallback() {
  EnemyBase::outWaterCallback();
  if (getCurrStateID() == StateID::kMove) createSmokeEffect();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = mPosition;
  param.mPosition.y += 2.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 20.0f;
  param.mRadius = 10.0f;
}

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  EnemyBase::getLifeGaugeParam(param);
  if (mModel == nullptr || mBackJoint == SysShape::Model::kNoJoint) return;
  if (Matrix34* m = mModel->getMatrix(mBackJoint)) {
    // Centres the gauge between the base position and the back joint on the ground plane; the
    // height is kept. A base x of 100 and a joint x of 60 give 80.
    param.mPosition.x = (param.mPosition.x + m->mMatrix[0][3]) * 0.5f;
    param.mPosition.z = (param.mPosition.z + m->mMatrix[2][3]) * 0.5f;
  }
}

// Decides several things at once: a down tyre can take damage, no longer crushes on contact, and
// can be set moving by startRide().
bool Obj::isDown() {
  const int id = getCurrStateID();
  return id == StateID::kFreeze || id == StateID::kDead;
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  // Damage needs a down tyre that has been released by startRide(). The rest after the first
  // landing is therefore immune, while a later Freeze, such as one caused by an earthquake, is
  // not.
  if (isEvent(EnemyFlagA::kPetrified) || !isDown() || mReleased == 0) return false;
  return EnemyBase::damageCallback(source, damage, part);
}

bool Obj::earthquakeCallback(Creature*, float) {
  // An earthquake stops a tyre in Move; in the other states it has no effect. The return value is
  // false either way.
  if (getCurrStateID() == StateID::kMove && mFsm != nullptr) mFsm->transit(this, StateID::kFreeze, nullptr);
  return false;
}

void Obj::onStoneStart() {
  // Petrification halts the tyre at once: speeds, roll distance and any pending push are cleared,
  // and a climb over a pellet loses its flying flag. The parts then become stickable.
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mRollDistance = 0.0f;
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mFlagsA &= ~EnemyFlagA::kFlying;
  setStickable();
  fadeSmokeEffect();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  setUnstickable();
  if (getCurrStateID() == StateID::kMove) createSmokeEffect();
}

void Obj::startRide() {
  // Stays set until the next onInit(), so from here on damageCallback() can let hits through
  // whenever the tyre is down.
  mReleased = 1;
  if (isDown() && mFsm != nullptr) mFsm->transit(this, StateID::kMove, nullptr);
  mFlagsA &= ~EnemyFlagA::kRestingStone;
}

void Obj::fadeInShadow() {
  // Adds elapsed seconds, so a shadow starting at 0 takes one second to reach full strength.
  // Without sys it assumes a thirtieth of a second per call.
  mShadowAlpha += sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f;
  if (mShadowAlpha > 1.0f) mShadowAlpha = 1.0f;
}

void Obj::createSmokeEffect() {
  // The water check sits here so that callers, such as StateMove::init(), need not test for it.
  if (inWater()) return;
  ++mSmokeOn;
  mSmoke[0]->create(nullptr);
  mSmoke[1]->create(nullptr);
}

void Obj::fadeSmokeEffect() {
  mSmoke[0]->fade();
  mSmoke[1]->fade();
}

void Obj::setStickable() { setPartCodes(this, makeFourCharId("st__")); }

void Obj::setUnstickable() {
  setPartCodes(this, makeFourCharId("____"));
  // Changing the codes is paired with shaking off those already attached, at rate 1.0 and with
  // zero damage.
  EnemyFunc::flickStickTuff(this, 1.0f, general(this).mShakeOffForce(), 0.0f, kNoDirection);
}

const Vector3f Obj::jointPosition(std::uint16_t index) {
  // Falls back to the tyre's own position if the model, the joint or its matrix is absent, so
  // effects still have a place to appear.
  Matrix34* m = mModel != nullptr && index != SysShape::Model::kNoJoint ? mModel->getMatrix(index) : nullptr;
  return m != nullptr ? m->getColumn(3) : mPosition;
}

void Obj::createDeadEffect() {
  efx::TKageTyredead back;
  efx::Arg atBack(jointPosition(mBackJoint));
  back.create(&atBack);
  efx::TKageTyredead front;
  efx::Arg atFront(jointPosition(mFrontJoint));
  front.create(&atFront);
  ++mDeadEffects;
  // doAnimationCalc() updates the shadow only while this is 1, so the shadow stops being updated
  // from here on.
  mShadowShown = 0;
}

void Obj::createLandEffect(const Vector3f& at) {
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kLandSound);
  WaterBox* water = mWaterBox;
  // The tyre's own water box comes first; otherwise water is sought within 80 units of the landing
  // point. Finding any selects the splash instead of the dry landing effect. The sound plays in
  // both cases.
  if (water == nullptr && mapMgr != nullptr) water = mapMgr->findWater(Sys::Sphere(at, 80.0f));
  if (water == nullptr) {
    efx::TKageRecov recov;
    efx::Arg arg(at);
    recov.create(&arg);
    ++mLandEffects;
    return;
  }
  efx::TKchApWat splash;
  efx::ArgRotYScale arg(at, mFaceDir, 0.8f);
  splash.create(&arg);
  ++mSplashEffects;
}

// Crushes what lies under the landing tyre, then shakes off those nearby and those attached. Tuffs
// must be alive and on the ground to be pressed; for a Navi, range alone decides. Returns the
// number of presses sent.
int Obj::landingPress() {
  if (cameraMgr != nullptr) cameraMgr->startVibration(15, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(13, &mPosition, 2);
  const float range2 = kPressRange * kPressRange;
  int pressed = 0;
  if (tuffMgr != nullptr) {
    for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
      Tuff* tuff = tuffMgr->get(at);
      if (!tuff->isAlive() || !onGround(tuff)) continue;
      if (squared2D(tuff->getPosition(), mPosition) < range2) {
        press(this, tuff);
        ++pressed;
      }
    }
  }
  if (naviMgr != nullptr) {
    for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi != nullptr && squared2D(navi->getPosition(), mPosition) < range2) {
        press(this, navi);
        ++pressed;
      }
    }
  }
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kNoDirection);
  return pressed;
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* c = event.mCollidingCreature;
  // Drops the push from another enemy before the base handler runs, and does so even when the tyre
  // is down or petrified.
  if (c != nullptr && c->isTeki()) mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
  EnemyBase::collisionCallback(event);
  if (isDown() || c == nullptr || isEvent(EnemyFlagA::kPetrified)) return;
  // An airborne Tuff or Navi that is stuck to nothing is not crushed here; it falls through to the
  // checks below.
  if ((c->isTuff() || c->isNavi()) && (onGround(c) || c->isStickTo())) {
    press(this, c);
    return;
  }
  if (c->isTeki()) {
    // Any enemy the tyre touches gets a bomb hit of 10000, except the BlackMan type, to which the
    // rider belongs.
    if (static_cast<EnemyBase*>(c)->getEnemyTypeID() != BlackMan::kEnemyType) {
      InteractBomb bomb(this, 10000.0f, Vector3f(0.0f, 0.0f, 0.0f));
      c->stimulate(bomb);
    }
  } else if (c->isPellet()) {
    Pellet* pellet = static_cast<Pellet*>(c);
    PelletConfig* config = pellet->getConfig();
    const float height = config != nullptr ? config->mParms.mHeight() : pellet->getPelletHeight();
    mFlagsA |= EnemyFlagA::kFlying;
    mClimbFrames = kClimbFrames;
    // Spreads the climb over kClimbFrames steps, whose sum is the pellet's height times
    // kClimbFactor. doAnimationCalc() adds one step per call, and kFlying stays set meanwhile.
    mClimbStep = height / static_cast<float>(kClimbFrames) * kClimbFactor;
    mBumpedPellet = 1;
  }
  // Tuffs attached to the thing that was hit are crushed too, if they are within kPressRange of
  // the tyre's centre on the ground plane.
  Stickers stickers(c);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* stuck = stickers.get(at);
    if (stuck != nullptr && stuck->isTuff() && squared2D(stuck->getPosition(), mPosition) < kPressRange * kPressRange) {
      press(this, stuck);
    }
  }
}

void Obj::doAnimationCalc() {
  sCurrent = this;
  // With two frames left, two calls raise the tyre and the third clears kFlying. Petrification
  // cancels the rest of the climb.
  if (isEvent(EnemyFlagA::kPetrified) || mClimbFrames < 1) {
    mFlagsA &= ~EnemyFlagA::kFlying;
    mClimbFrames = 0;
  } else {
    mPosition.y += mClimbStep;
    --mClimbFrames;
  }
  // The wheel callbacks run inside this call, so sCurrent must be set before it and the climb
  // already added to the position.
  EnemyBase::doAnimationCalc();
  sCurrent = nullptr;
  if (mShadowShown == 1) {
    mShadowMgr->mScale = mShadowAlpha;
    mShadowMgr->update();
  }
}

void Obj::frontWheel(Matrix34& m) {
  // While the handle is held, the wheel's position comes from mHandlePosition and replaces the
  // animated one; its rotation is kept.
  if (mHandleHeld != 0) m.setColumn(3, mHandlePosition);
  // A heading change beyond the threshold, either way, adds to the steering angle up to
  // kSteerLimit. A smaller one lets the wheel relax by kSteerRelax per call, stopping at zero so
  // that it cannot swing past straight.
  const float d = wrapPi(mFaceDir - mPrevFaceDir);
  if (d > kSteerThreshold) {
    mSteerAngle += kSteerGain * d;
    if (mSteerAngle > kSteerLimit) mSteerAngle = kSteerLimit;
  } else if (d < -kSteerThreshold) {
    mSteerAngle += kSteerGain * d;
    if (mSteerAngle < -kSteerLimit) mSteerAngle = -kSteerLimit;
  } else if (mSteerAngle > 0.0f) {
    mSteerAngle -= kSteerRelax;
    if (mSteerAngle < 0.0f) mSteerAngle = 0.0f;
  } else if (mSteerAngle < 0.0f) {
    mSteerAngle += kSteerRelax;
    if (mSteerAngle > 0.0f) mSteerAngle = 0.0f;
  }
  if (mModel != nullptr) {
    if (SysShape::Joint* left = mModel->getJoint("tyreFL")) mLeftHandle = left->getWorldMatrix()->getColumn(3);
    if (SysShape::Joint* right = mModel->getJoint("TyreFR")) mRightHandle = right->getWorldMatrix()->getColumn(3);
  }
  // Steering goes first, so the roll turns about the already steered axle. In the other order the
  // steering axis would tilt round with the rolling wheel.
  rotateY(m, mSteerAngle);
  rotateX(m, mRollAngle);
}

void Obj::backWheel(Matrix34& m) {
  const float x = m.mMatrix[0][3];
  const float y = m.mMatrix[1][3];
  const float z = m.mMatrix[2][3];
  // Probes from 100 units above the wheel, so the floor is still found when the wheel has sunk
  // below it or the ground rises.
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(Vector3f(x, y + 100.0f, z)) : 0.0f;
  // On the ground the wheel drops 5 per call until the floor catches it. During a climb it rises 2
  // per call, but only while the body is more than 10 above it, so the back follows the front with
  // a lag.
  if (!isFlying()) {
    mBackWheelHeight -= 5.0f;
  } else if (mPosition.y > mBackWheelHeight + 10.0f) {
    mBackWheelHeight += 2.0f;
  }
  // Landing snaps to the floor slightly early. With the floor at 0 and the wheel at 6, one drop
  // gives 1, which is within 2 and becomes 0; in other states that wheel would need a second drop.
  const float limit = getCurrStateID() == StateID::kLand ? floor + 2.0f : floor;
  if (mBackWheelHeight <= limit) {
    mBackWheelHeight = floor;
    // The pending flag limits this effect to one per landing, and the body must also be less than
    // 50 above the floor.
    if (mPosition.y < floor + 50.0f && mLandEffectPending != 0) {
      createLandEffect(Vector3f(x, floor, z));
      mLandEffectPending = 0;
    }
    if (onFloor()) {
      mRipplePoint = Vector3f(x, floor, z);
      // Water is looked up again on each grounded call. Losing it fades the ripple, gaining it
      // creates one, and staying in it only moves the point.
      if (mWheelWater != nullptr) {
        mWheelWater = mapMgr != nullptr ? mapMgr->findWater(Sys::Sphere(mRipplePoint, 80.0f)) : nullptr;
        if (mWheelWater == nullptr) mRipple->fade();
      } else if (mapMgr != nullptr) {
        mWheelWater = mapMgr->findWater(Sys::Sphere(mRipplePoint, 80.0f));
        if (mWheelWater != nullptr) {
          efx::ArgEnemyType arg(mRipplePoint, getEnemyTypeID(), mScaleFactor);
          mRipple->create(&arg);
          mRipplePoint.y = mWheelWater->getSeaLevel();
        }
      }
    }
  }
  // The wheel's offset from the body is held within 50 either way, so a large gap cannot tear it
  // off the model: wheel at 0 and body at 80 gives -50, not -80.
  float lift = mBackWheelHeight - mPosition.y;
  if (lift < -50.0f) lift = -50.0f;
  if (lift > 50.0f) lift = 50.0f;
  m.mMatrix[1][3] += lift;
  rotateX(m, mRollAngle);
}

void Obj::roll() {
  const float x = mRollDistance * rollSpeed();
  // Smooths the roll by feeding back the last step. From rest with x at 0.6 the steps are 0.12,
  // 0.096 and 0.1008, settling at x / 6 = 0.1. The step is never negative, so the angle only grows
  // until it wraps.
  mRollStep = 0.2f * musl_fabsf(x - mRollStep);
  mRollAngle += mRollStep;
  if (mRollAngle > kTwoPi) mRollAngle -= kTwoPi;
}

// The manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("タイヤマネージャ"); }

void Mgr::createParms() {
  Parms* parms = new Parms();
  init(parms);
}

void setShapesMode2(Q3DModelData* data) {
  if (data == nullptr) return;
  Q3DShapeTable& shapes = data->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) {
      Sys::panic(kFile, __LINE__, "no shape %d\n", i);
      return;
    }
    // Clears the whole four-bit field before setting one bit, so the field ends as 2 whatever it
    // held: 0x1003 becomes 0x2003.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  // Must follow the base load, which provides mModelData; null data is ignored.
  setShapesMode2(mModelData);
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource yields null without calling the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

// The states.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateMove());
  registerState(new StateLand());
  registerState(new StateFreeze());
  registerState(new StateDead());
}

void StateMove::init(EnemyBase* enemy, void*) {
  enemy->startMotion(0, nullptr);
  obj(enemy)->setUnstickable();
  obj(enemy)->createSmokeEffect();
}

void StateMove::exec(EnemyBase* enemy) {
  obj(enemy)->roll();
  if (enemy->mLife <= 0.0f && enemy->isEvent(EnemyFlagA::kInvincible)) transit(enemy, StateID::kDead, nullptr);
}

// Pairs with the smoke created in init, so whichever state follows Move need not fade it.
void StateMove::cleanup(EnemyBase* enemy) { obj(enemy)->fadeSmokeEffect(); }

void StateLand::init(EnemyBase* enemy, void*) {
  enemy->startMotion(0, nullptr);
  // The forced shadow lasts for the fall; exec takes it back once the tyre is on the floor.
  if (shadowMgr != nullptr) shadowMgr->setForceVisible(enemy, true);
}

void StateLand::exec(EnemyBase* enemy) {
  if (!enemy->onFloor()) return;
  Obj* tyre = obj(enemy);
  // The first exec on the floor does the crushing and leaves the state, so it happens once per
  // landing.
  tyre->landingPress();
  tyre->createLandEffect(enemy->mPosition);
  if (shadowMgr != nullptr) shadowMgr->setForceVisible(enemy, false);
  transit(enemy, StateID::kFreeze, nullptr);
}

void StateFreeze::init(EnemyBase* enemy, void*) {
  enemy->stopMotion();
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mFlagsA |= EnemyFlagA::kRestingStone;
  obj(enemy)->setStickable();
}

void StateFreeze::exec(EnemyBase* enemy) {
  // Zeroed again on each exec, so speed given to the tyre from elsewhere since init does not carry
  // on.
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (enemy->mLife <= 0.0f && enemy->isEvent(EnemyFlagA::kInvincible)) transit(enemy, StateID::kDead, nullptr);
  // Follows the rider: kRestingStone is off while the rider has its earthquake flag and on
  // otherwise. Without a rider the flag stays as it was.
  if (BlackMan::Obj* rider = obj(enemy)->mRider) {
    if ((rider->mFlagsB & EnemyFlagB::kEarthquake) != 0) {
      enemy->mFlagsA &= ~EnemyFlagA::kRestingStone;
    } else {
      enemy->mFlagsA |= EnemyFlagA::kRestingStone;
    }
  }
}

void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(1, nullptr);
  enemy->deathProcedure();
  obj(enemy)->createDeadEffect();
}

void StateDead::exec(EnemyBase* enemy) {
  // The effects already ran in init; the tyre itself remains until its death motion has ended.
  if (EnemyTargeting::keyEvent(enemy) == SysShape::KeyEvent::kAnimationEnd) enemy->kill(nullptr);
}

}  // namespace Tyre
}  // namespace Game
