// The Imomushi's object and manager: its joints, the plant search, the
// climb along the stalk and the crawl on top, eating, the clinging frame
// of its model, the picture book's walk targets, and its effects.
#include "Game/Imomushi.h"

#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ItemPlant.h"
#include "Game/Pellet.h"
#include "Game/ShadowMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game::Imomushi {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Imomushi";

float draw() { return static_cast<float>(qstl::rng::rand()); }

// The creature as a plant item; null for any other creature.
ItemPlant::Item* asPlant(Creature* creature) {
  if (creature == nullptr || creature->mObjectTypeID != ItemPlant::Item::kTypeId) return nullptr;
  return static_cast<ItemPlant::Item*>(creature);
}

bool bearsFruit(Creature* creature) {
  ItemPlant::Item* plant = asPlant(creature);
  return plant != nullptr && plant->isAlive() && plant->hasFruit();
}

bool walking(int id) { return id == StateID::kMove || id == StateID::kGoHome; }

}  // namespace

// mEatTime is counted against frameTime(), while mTranslateLimit and mRotateFactor are applied
// once per call of doAnimationStick and do not scale with the frame time.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mClimbSpeed(this, makeFourCharId("fp01"), "草登り速度", 2.0f, 0.0f, 10.0f),
      mTopSpeed(this, makeFourCharId("fp02"), "種周回速度", 0.3f, 0.0f, 10.0f),
      mEatTime(this, makeFourCharId("fp11"), "実食い時間", 10.0f, 0.0f, 100.0f),
      mTranslateLimit(this, makeFourCharId("fp90"), "Translate補正", 0.75f, 0.0f, 10.0f),
      mRotateFactor(this, makeFourCharId("fp91"), "Rotate補正", 0.05f, 0.0f, 1.0f) {}

Obj::Obj() : mEfxSmoke(&mPosition) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::setupJoints() {
  // A missing joint panics at set-up, so mHeadMatrix can go to the eating effect in onInit
  // untested.
  mHeadMatrix = getJointMatrix("headjnt");
  if (mHeadMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mWaistMatrix = getJointMatrix("koshi1jnt");
  if (mWaistMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mBodyMatrix = getJointMatrix("imomushi");
  if (mBodyMatrix == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  // The life gauge stays off until StateAppear raises it on coming out of the ground.
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge);
  mUnderground = false;
  mNextState = -1;
  mTimer = 0.0f;
  mSmoothing = false;
  mSmoothStarted = false;
  mEfxEat.mMtx = mHeadMatrix;
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    if (mFsm != nullptr) mFsm->start(this, StateID::kZukanStay, nullptr);
    return;
  }
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::onKill(CreatureKillArg* arg) {
  mEfxSmoke.fade();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f waist = mWaistMatrix != nullptr ? mWaistMatrix->getColumn(3) : mPosition;
  param.mPosition = Vector3f(waist.x, waist.y - 5.0f, waist.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  if (isStickTo()) {
    param.mHeight = 0.1f;
    param.mRadius = 0.1f;
    return;
  }
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 50.0f : 15.0f;
  param.mRadius = 7.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

bool Obj::dropCallback(Creature*) {
  const int id = getCurrStateID();
  // It can be shaken off while eating or waiting on top, but not while climbing or when petrified;
  // the transit clears its target through fallEnter.
  if (!isStickTo() || isEvent(EnemyFlagA::kPetrified) || (id != StateID::kWait && id != StateID::kAttack)) {
    return false;
  }
  if (mFsm != nullptr) mFsm->transit(this, StateID::kFallDive, nullptr);
  return true;
}

bool Obj::earthquakeCallback(Creature* source, float strength) {
  if (isStickTo()) return false;
  return EnemyBase::earthquakeCallback(source, strength);
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mEfxSmoke.fade();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  resumeWalkSmoke();
}

void Obj::onEarthquakeStart(float strength) {
  EnemyBase::onEarthquakeStart(strength);
  mEfxSmoke.fade();
}

void Obj::onEarthquakeEnd() {
  EnemyBase::onEarthquakeEnd();
  resumeWalkSmoke();
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  mEfxSmoke.fade();
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  resumeWalkSmoke();
}

void Obj::onMovieBegin(bool) {
  mEfxEat.setDrawOff();
  mEfxSmoke.setDrawOff();
}

void Obj::onMovieEnd(bool) {
  mEfxEat.setDrawOn();
  mEfxSmoke.setDrawOn();
}

void Obj::resumeWalkSmoke() {
  if (walking(getCurrStateID())) createSmoke();
}

void Obj::createSmoke() {
  efx::ArgScale at(mPosition, 1.0f);
  mEfxSmoke.create(&at);
}

void Obj::createAppearEffect() {
  efx::Arg at(mPosition);
  efx::TUjinkoAp_Imo(mBodyMatrix).create(&at);
}

void Obj::createDiveEffect() {
  efx::Arg at(mPosition);
  efx::TUjinkoHd_Imo(mBodyMatrix).create(&at);
}

ItemPlant::Item* Obj::findFruitPlant() {
  if (ItemPlant::mgr == nullptr) return nullptr;
  // Distance is taken on the ground plane from home, not from where the creature stands, so a
  // plant outside its territory is not picked however far it has strayed.
  const float territory = parms()->mGeneral.mTerritory();
  ItemPlant::Item* found[kMaxPlantCandidates] = {};
  int count = 0;
  ItemPlant::mgr->forEach([&](ItemPlant::Item& plant) {
    if (count >= kMaxPlantCandidates || !plant.isAlive() || !plant.hasFruit()) return;
    const Vector3f at = plant.getPosition();
    const float dx = at.x - mHomePosition.x;
    const float dz = at.z - mHomePosition.z;
    if (dx * dx + dz * dz < territory * territory) found[count++] = &plant;
  });
  if (count == 0) return nullptr;
  // Spreads a draw below 32768 evenly over the candidates: with 3 plants and a draw of 20000, 0.61
  // * 3 = 1.83 picks index 1. The clamp below keeps a value that comes out too large inside the
  // array.
  int pick = static_cast<int>(draw() / 32768.0f * static_cast<float>(count));
  if (pick >= count) pick = count - 1;
  return found[pick];
}

void Obj::startClimbSegment(CollPart* part) {
  // The old stick is released in every case, so a null part leaves the creature free. A part that
  // is no tube is stuck to, but keeps the previous direction and length.
  endStick();
  if (part == nullptr) return;
  startStick(mTargetCreature, part);
  if (!part->isTube()) return;
  Sys::Tube tube;
  part->getTube(tube);
  Vector3f along = tube.mEnd - tube.mStart;
  // normalise makes along a unit vector and returns its former length. A tube without length gets
  // 0 rather than a division by zero, and the offset then stands still.
  const float len = normalise(along);
  mClimbDir = along;
  // With a 40 unit tube the factor is 0.025, so a 2 unit step along it adds 0.05 to the offset in
  // doSimulationStick.
  mClimbInvLength = len > 0.0f ? 1.0f / len : 0.0f;
}

void Obj::setClimbVelocity() { mTargetVelocity = mClimbDir * proper().mClimbSpeed(); }

void Obj::crawlOnTop() {
  // Both are taken before endStick so that the creature can go back onto the same part. In between
  // it is unstuck and moved by the flying simulation, and the stick is renewed after the move.
  Creature* holder = mStickTarget;
  CollPart* part = mStickPart;
  endStick();
  mTargetVelocity = mBodyFront * proper().mTopSpeed();
  doSimulationFlying(frameTime());
  mPosition = mPosition + mVelocity;
  if (holder != nullptr) startStick(holder, part);
}

void Obj::eatFruit() {
  ItemPlant::Item* plant = asPlant(mStickTarget);
  if (plant == nullptr || !plant->isAlive() || !plant->hasFruit()) return;
  Pellet* fruit = plant->getNearestFruit(mPosition);
  if (fruit != nullptr) {
    efx::ArgImoEat at(mPosition, fruit->mColour != 0 ? 1 : 0);
    mEfxEat.create(&at);
  }
  // The effect comes with each eat key, but the bite itself only when mTimer, advanced by
  // StateAttack::exec, has passed mEatTime; it then starts again from zero.
  if (mTimer > proper().mEatTime()) {
    InteractEat eat(this);
    plant->stimulate(eat);
    mTimer = 0.0f;
  }
}

bool Obj::hasFruitTarget() { return bearsFruit(mTargetCreature); }

bool Obj::isStuckToDead() { return mStickTarget != nullptr && !mStickTarget->isAlive(); }

void Obj::chooseBookTarget() {
  const float r1 = draw();
  const float r2 = draw();
  // The radius runs from 50 to 200 and the angle from a quarter to three quarters of a turn past
  // the present bearing from home, so the goal lies on the far side of home. Two draws of 16384
  // give 125 units straight across.
  const float radius = 50.0f + r1 * 150.0f / 32768.0f;
  const float angle =
      atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z) + r2 * kPi / 32768.0f + kHalfPi;
  mBookTarget = Vector3f(mHomePosition.x + sinByTable(angle) * radius, mHomePosition.y,
                         mHomePosition.z + cosByTable(angle) * radius);
}

bool Obj::reachedBookTarget() {
  const float dx = mBookTarget.x - mPosition.x;
  const float dz = mBookTarget.z - mPosition.z;
  // 500 is a squared distance, about 22 units.
  return dx * dx + dz * dz < 500.0f;
}

void Obj::doSimulationStick(float frameTime) {
  EnemyBase::doSimulationStick(frameTime);
  // The stick keeps a ratio along a tube: the step along the stalk moves it.
  if (mStickPart != nullptr && mStickPart->isTube()) mStickOffset.y += mVelocity.dot(mClimbDir) * mClimbInvLength;
}

void Obj::doAnimationStick() {
  CollPart* part = mStickPart;
  const float k = proper().mRotateFactor();
  Vector3f side;
  if (part != nullptr && part->mKind != CollPart::kSphere) {
    // On a tube the front leads: it closes a share k of the gap to the climbing direction each
    // call, and the two cross products rebuild an up vector square to it.
    mBodyFront = mBodyFront + (mClimbDir - mBodyFront) * k;
    side = mBodyUp.cross(mBodyFront);
    mBodyUp = mBodyFront.cross(side);
  } else {
    // On a sphere the roles swap: the up vector leans towards the outward normal, and the front is
    // rebuilt square to it.
    Vector3f n = mPosition - (part != nullptr ? part->mCentre : mPosition);
    normalise(n);
    mBodyUp = mBodyUp + n * k;
    side = mBodyUp.cross(mBodyFront);
    mBodyFront = side.cross(mBodyUp);
  }
  normalise(mBodyFront);
  normalise(side);
  normalise(mBodyUp);
  Vector3f at = mPosition;
  if (mSmoothing && mSmoothStarted) {
    const float limit = proper().mTranslateLimit();
    bool limited = false;
    const float target[2] = {mPosition.x, mPosition.z};
    for (int i = 0; i < 2; ++i) {
      // Each axis catches up by at most limit per call. With a limit of 0.75 and a gap of 2, the
      // steps leave 1.25, then 0.5, and the third call lands on the target. When neither axis was
      // limited, smoothing switches itself off.
      const float d = target[i] - mSmoothXZ[i];
      if (musl_fabsf(d) > limit) {
        mSmoothXZ[i] += d > 0.0f ? limit : -limit;
        limited = true;
      } else {
        mSmoothXZ[i] = target[i];
      }
    }
    mSmoothing = limited;
    at.x = mSmoothXZ[0];
    at.z = mSmoothXZ[1];
  }
  if (mSmoothing) mSmoothStarted = true;
  mBaseTrMatrix.setColumn(0, side);
  mBaseTrMatrix.setColumn(1, mBodyUp);
  mBaseTrMatrix.setColumn(2, mBodyFront);
  mBaseTrMatrix.setColumn(3, at);
  mFaceDir = atan2ByTable(mBodyFront.x, mBodyFront.z);
  mRotation.y = mFaceDir;
}

void Obj::updateTrMatrix() {
  if (!isStickTo()) {
    EnemyBase::updateTrMatrix();
    return;
  }
  // Placed on the stalk, the model keeps its clinging frame.
  Vector3f side = mBodyUp.cross(mBodyFront);
  normalise(side);
  Vector3f at = mPosition;
  // Uses the pair that doAnimationStick last wrote without advancing it, so a further call in the
  // same frame moves nothing.
  if (mSmoothing && mSmoothStarted) {
    at.x = mSmoothXZ[0];
    at.z = mSmoothXZ[1];
  }
  mBaseTrMatrix.setColumn(0, side);
  mBaseTrMatrix.setColumn(1, mBodyUp);
  mBaseTrMatrix.setColumn(2, mBodyFront);
  mBaseTrMatrix.setColumn(3, at);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("イモムシマネージャ"); }

void Mgr::initObjects() {
  EnemyMgrBase::initObjects();
  // Joints are looked up once for each object, ahead of the onInit that uses them.
  for (int i = 0; i < mMaxObjects; ++i) mObjects[i].setupJoints();
}

}  // namespace Game::Imomushi
