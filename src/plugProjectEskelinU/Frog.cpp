// The frogs: the frog and its MaroFrog kind, their leap and its arc, the
// crush, the landings, their managers and their parameter block.
#include "Game/Frog.h"

#include "Game/AIConstants.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game {

namespace Frog {

namespace {

// Carries the frog's leap from take-off to landing, and the tests of sight, reach and facing that
// aim it. startJump sets off toward mTargetPosition, doSimulationFlying trims the speed by the air
// time left in mJumpTimer, collisionCallback presses what it meets while mCrushArmed is set, and
// land or landSmall ends it. mAlertTimer, restarted by hits and clinging Tuffs, widens the sight
// for a while. The MaroFrog adds its own choice of target and uses the same parameter block.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr std::uint32_t kJumpSound = 0x5825;
constexpr std::uint32_t kJumpWaterSound = 0x582C;
constexpr std::uint32_t kLandSound = 0x5827;
constexpr std::uint32_t kLandWaterSound = 0x582D;

void startSound(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(id);
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("FrogParms"),
      mAirTime(this, makeFourCharId("fp01"), "空中時間", 1.5f, 0.0f, 5.0f),
      mJumpSpeed(this, makeFourCharId("fp02"), "ジャンプ速度", 400.0f, 0.0f, 1000.0f),
      mFailRate(this, makeFourCharId("fp03"), "失敗確率", 0.2f, 0.0f, 1.0f),
      mDropSpeed(this, makeFourCharId("fp04"), "落下初速度", 300.0f, 0.0f, 500.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // No state is current until onInit starts one; doUpdate runs no state before that.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mJumpTimer = 0.0f;
  // Starts high so that, with an alert time below 128, a new frog is calm and uses its normal
  // sight angle.
  mAlertTimer = 128.0f;
  mNextState = -1;
  mHopInAir = false;
  mCrushArmed = false;
  mPotaEffect.mPosition = &mPosition;
  // Started last, so nothing the wait sets on entry is overwritten by the resets above.
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  fadePota();
  EnemyBase::onKill(arg);
}

void Obj::fadePota() { mPotaEffect.fade(); }

void Obj::doUpdate() {
  updateAlertTimer();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::updateAlertTimer() {
  if (isEvent(EnemyFlagA::kCollEvent | EnemyFlagA::kDamaged) || mStuckCount > 0) mAlertTimer = 0.0f;
  // Counting stops once the alert time is reached. While a Tuff clings, the line above resets the
  // timer at each update, so the alert cannot run out.
  if (mAlertTimer < parms()->mGeneral.mAlertTime()) mAlertTimer += frameTime();
}

Creature* Obj::findPrey() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // While alert the angle is 180 instead of the set one, so prey behind the frog counts too.
  const float angle = mAlertTimer < g.mAlertTime() ? 180.0f : g.mSightAngle();
  return EnemyFunc::getNearestTuffOrNavi(this, angle, g.mSightDistance());
}

// Signed and in radians: adding the result to mFaceDir turns the frog to the point.
float Obj::angleTo(const Vector3f& point) {
  return angleDifference(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
}

// The distance includes height, so prey far above is out of reach even when close on the flat. The
// angle parameter is in degrees and is converted for the comparison.
bool Obj::inReach(Creature* prey) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f d = prey->getPosition() - mPosition;
  if (!(musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < g.mAttackRange())) return false;
  return musl_fabsf(angleTo(prey->getPosition())) <= g.mAttackAngle() * kDegree;
}

bool Obj::nearlyFacing(Creature* prey) { return musl_fabsf(angleTo(prey->getPosition())) <= kNearlyFacing; }

// Turns by a share of the angle left, up to a limit: 90 degrees off, with a rate of 0.1 and a
// limit of 5, the step is 9 cut to 5. Near the target the share is smaller than the limit, so the
// turn eases out.
void Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float step = angleTo(point) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * kDegree;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

// mTargetPosition must be set before this call, as the direction and speed come from it.
void Obj::startJump() {
  mFlagsA |= EnemyFlagA::kFlying;
  mJumpTimer = 0.0f;
  const float airTime = proper().mAirTime();
  const float dx = mTargetPosition.x - mPosition.x;
  const float dz = mTargetPosition.z - mPosition.z;
  const float d = musl_sqrtf(dx * dx + dz * dz);
  // No air time gives no way across: the frog leaps straight up.
  if (d > 0.0f && airTime > 0.0f) {
    // Twice the average speed, because the flight slows evenly to 0: 300 units in 1.5 seconds
    // start at 400, not 200.
    const float speed = 2.0f * d / airTime;
    mVelocity.x = dx / d * speed;
    mVelocity.z = dz / d * speed;
  } else {
    mVelocity.x = 0.0f;
    mVelocity.z = 0.0f;
  }
  mVelocity.y = proper().mJumpSpeed();
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), 0.0f, g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), 0.0f, g.mShakeOffDamage(), -1000.0f);
  startSound(this, inWater() ? kJumpWaterSound : kJumpSound);
}

void Obj::doSimulationFlying(float frameTimeStep) {
  const float remaining = proper().mAirTime() - mJumpTimer;
  if (remaining > 0.0f) {
    const float dx = mTargetPosition.x - mPosition.x;
    const float dz = mTargetPosition.z - mPosition.z;
    const float d = musl_sqrtf(dx * dx + dz * dz);
    // The same rule for the rest of the way: in that leap of 300 units, halfway through the time
    // 75 units and 0.75 seconds remain, which gives 200.
    const float needed = 2.0f * d / remaining;
    const float speed = musl_sqrtf(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z);
    // Speed is only ever brought down to what is needed. A frog that has become slower keeps its
    // velocity and may come down short of the target.
    if (!(speed < needed)) {
      // On the target itself d is 0, and dividing by it would give no valid direction.
      if (needed > 0.0f) {
        mVelocity.x = dx / d * needed;
        mVelocity.z = dz / d * needed;
      } else {
        mVelocity.x = 0.0f;
        mVelocity.z = 0.0f;
      }
    }
  } else {
    // Once the air time is up there is no sideways movement, so the frog stays above the spot it
    // has reached.
    mVelocity.x = 0.0f;
    mVelocity.z = 0.0f;
  }
  const float gravity = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  mVelocity.y -= frameTimeStep * gravity;
  // Gravity ends the climb but starts no fall here: with a jump speed of 400 and a gravity of 800,
  // the rise stops after half a second and the speed then stays at 0.
  if (mVelocity.y <= 0.0f) mVelocity.y = 0.0f;
  // Turns toward the target only while still rising.
  if (mVelocity.y > 0.0f) turnToward(mTargetPosition);
  mJumpTimer += frameTime();
}

void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  // A Navi or Tuff is pressed only if it has a bounce triangle, and not while the frog is
  // petrified. The collision is recorded below in either case.
  if (mCrushArmed && !isEvent(EnemyFlagA::kPetrified) && other != nullptr && other->mBounceTriangle != nullptr &&
      (other->isNavi() || other->isTuff())) {
    InteractPress press(this, parms()->mGeneral.mAttackDamage(), nullptr);
    other->stimulate(press);
  }
  setCollEvent(event);
}

void Obj::land() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  // Cleared after the shake-off, so damage gathered before the landing does not carry over.
  mInstantDamage = 0.0f;
  Vector3f point(mBoundingSphere.mPosition.x, mPosition.y, mBoundingSphere.mPosition.z);
  const bool water = mWaterBox != nullptr;
  if (water) {
    const float* surface = mWaterBox->getSeaHeightPtr();
    // The splash belongs on the water's surface, not at the frog's feet; without a height pointer
    // the box's sea level is used.
    point.y = surface != nullptr ? *surface : mWaterBox->getSeaLevel();
    efx::Arg at(point);
    efx::TFrogDive().create(&at);
    startSplashSe(1.0f);
  } else {
    efx::Arg at(point);
    efx::TFrogLanddrop().create(&at);
    createDownSmokeEffect(point, getDownSmokeScale());
  }
  if (cameraMgr != nullptr) cameraMgr->startVibration(6, point, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(14, &point, 2);
  startSound(this, water ? kLandWaterSound : kLandSound);
  ++mLandings;
}

// The lighter landing: it shakes nobody off, leaves mInstantDamage alone and does not count in
// mLandings.
void Obj::landSmall(float scale) {
  const Vector3f point(mBoundingSphere.mPosition.x, mPosition.y, mBoundingSphere.mPosition.z);
  if (inWater()) {
    createDownWatEffect(point, scale);
  } else {
    createDownSmokeEffect(point, scale);
  }
  if (cameraMgr != nullptr) cameraMgr->startVibration(0, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &mPosition, 2);
}

void Obj::setHomeAhead() {
  // Half the home range ahead: with a range of 200 the new home is 100 away, so the frog starts
  // out well within it.
  const float ahead = 0.5f * parms()->mGeneral.mHomeRange();
  mHomePosition = Vector3f(mPosition.x + sinByTable(mFaceDir) * ahead, mPosition.y,
                           mPosition.z + cosByTable(mFaceDir) * ahead);
}

float Obj::homeDistance() {
  const Vector3f d = mHomePosition - mPosition;
  return musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = Vector3f(mBoundingSphere.mPosition.x, mPosition.y + 5.0f, mBoundingSphere.mPosition.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mRadius = 17.5f;
  if (!isAlive()) {
    param.mHeight = 22.5f;
  } else if (!onFloor()) {
    // Off the floor the shadow's height follows the jump speed: the default of 400 gives 300.
    param.mHeight = 0.75f * proper().mJumpSpeed();
    if (getCurrStateID() == StateID::kJumpWait) param.mPosition.y -= 17.5f;
  } else {
    param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 75.0f : 50.0f;
  }
}

// Moves the map collision under the bounding sphere's centre on the flat; height is left as it is.
Vector3f Obj::getOffsetForMapCollision() {
  return Vector3f(mBoundingSphere.mPosition.x - mPosition.x, 0.0f, mBoundingSphere.mPosition.z - mPosition.z);
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  fadePota();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  const int state = getCurrStateID();
  // Relies on the order of the state numbers from kJump to kAttack. A leap or attack cut short by
  // stone is not resumed: the frog goes on from the turn.
  if (state >= StateID::kJump && state <= StateID::kAttack && mFsm != nullptr) {
    mFsm->transit(this, StateID::kTurn, nullptr);
  }
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  fadePota();
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  // Narrower than the stone case: only the jump state itself is left for the turn.
  if (getCurrStateID() == StateID::kJump && mFsm != nullptr) mFsm->transit(this, StateID::kTurn, nullptr);
}

void Obj::doEffectsSuspend() { mPotaEffect.setDrawOff(); }

void Obj::doEffectsResume() { mPotaEffect.setDrawOn(); }

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("イモガエルマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Frog

namespace MaroFrog {

// Aims at a living Navi within attack range and angle. The loop does not stop at the first, so
// with several in sight the one with the highest index is taken, not the nearest; with none the
// target stays as it was.
void Obj::adjustJumpTarget() {
  if (naviMgr == nullptr) return;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  for (int i = 0; i < naviMgr->getCapacity(); ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi != nullptr && navi->isAlive() && isTargetInSight(navi, g.mAttackRange(), g.mAttackAngle())) {
      mTargetPosition = navi->getPosition();
    }
  }
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("マロガエルマネージャ"); }

Mgr::~Mgr() = default;

// Frog's block is needed here, as the shared leap code reads its air time and jump speed.
void Mgr::createParms() { init(new Frog::Parms()); }

}  // namespace MaroFrog

}  // namespace Game
