// The KumaVodizo's object and manager: its patrol of the way-point net,
// its targets, the bite and the shake-off, the impact of a missed bite and
// the carcass that grows back.
#include "Game/KumaVodizo.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::KumaVodizo {

namespace {

using EnemyTargeting::kDegree;

constexpr const char* kFile = "KumaVodizo";
constexpr float kPi = 3.1415927f;
// Links gathered at a way point.
constexpr int kMaxGathered = 16;

const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
RouteMgr* routes() { return mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr; }

SysShape::Joint* joint(EnemyBase* enemy, const char* name) {
  SysShape::Joint* j = enemy->mModel != nullptr ? enemy->mModel->getJoint(name) : nullptr;
  if (j == nullptr) Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", name);
  return j;
}

Vector3f jointPosition(EnemyBase* enemy, const char* name) {
  SysShape::Joint* j = joint(enemy, name);
  const Matrix34* m = j != nullptr ? j->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : enemy->getPosition();
}

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mPoisonDamage(this, makeFourCharId("fp01"), "白タフレット", 300.0f, 0.0f, 10000.0f),
      mGaugeDelay(this, makeFourCharId("fp11"), "死亡 ～ ゲージ出現", 30.0f, 1.0f, 500.0f),
      mReviveTime(this, makeFourCharId("fp12"), "ゲージ出現 ～ 復活", 10.0f, 1.0f, 500.0f) {}

Obj::Obj() : Obj(true) {}

// Passing false builds the same object without making a VodizoRelation, the node through which a
// KumaKovodizo joins its parent's line.
Obj::Obj(bool withRelation) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  if (withRelation) mRelation = new VodizoRelation(this);
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~EnemyFlagA::kCulling;
  mSearchTimer = 0.0f;
  mPathTimer = 0.0f;
  mNextState = -1;
  // Both pointers are cleared first because findNearestWayPoint moves the current point into the
  // previous one; a reused object would otherwise carry over a point from its last life. The
  // target point must be set before kTurnPath starts, as that state turns toward it.
  clearWayPoints();
  findNearestWayPoint();
  if (mFsm != nullptr) mFsm->start(this, StateID::kTurnPath, nullptr);
}

void Obj::getShadowParam(ShadowParam& param) {
  Vector3f p = jointPosition(this, "ago");
  p.y -= 17.5f;
  // The shadow hangs 17.5 under the jaw but not lower than 5 above the object. With the object at
  // height 0, a jaw at 40 gives 22.5, and one at 20 gives 2.5, raised to 5.
  if (p.y < mPosition.y + 5.0f) p.y = mPosition.y + 5.0f;
  param.mPosition = p;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 100.0f : 75.0f;
  param.mRadius = 30.0f;
}

void Obj::doUpdate() {
  // While alive this counts the time since findTarget last succeeded, which getSearchAngle uses to
  // choose how widely to look.
  mSearchTimer += frameTime();
  updateWayPoint();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mMouthSlots.update();
}

// The carcass passes through three stages: mSearchTimer runs up to mGaugeDelay, then mLife grows
// while the gauge shows, then a new enemy is born in its place. The pellet must stay alive
// throughout.
void Obj::doUpdateCarcass() {
  if (mPellet == nullptr) return;
  const Parms::ProperParms& p = vodizoParms()->mProperParms;
  if (!mPellet->isAlive()) {
    // Carried off: the gauge, if it showed, goes with it.
    if (lifeGaugeMgr != nullptr && mSearchTimer >= p.mGaugeDelay()) {
      // Zeroing the timer puts it below the delay again, so this branch takes the gauge away once
      // and not on each step.
      mSearchTimer = 0.0f;
      mLife = 0.0f;
      lifeGaugeMgr->inactiveLifeGauge(this);
    }
    return;
  }
  if (mSearchTimer < p.mGaugeDelay()) {
    mSearchTimer += frameTime();
    if (mSearchTimer >= p.mGaugeDelay() && lifeGaugeMgr != nullptr) lifeGaugeMgr->activeLifeGauge(this, 0.0f);
    return;
  }
  // Full life means the rebirth was already tried, so it is not tried twice.
  if (mLife >= mMaxLife) return;
  // The share per step fills the life in mReviveTime: with a maximum of 3000, a revive time of 10
  // and steps of 1/30, each adds 10 and the gauge is full after 300 steps.
  mLife += mMaxLife / p.mReviveTime() * frameTime();
  if (mLife < mMaxLife) return;
  mPellet->kill(nullptr);
  EnemyBirthArg arg;
  arg.mPosition = mPosition;
  // The facing is read from the base matrix, whose third column is the model's forward axis, so a
  // carcass turned while carried rises the way it lies.
  arg.mFaceDir = atan2Radian(mBaseTrMatrix.mMatrix[0][2], mBaseTrMatrix.mMatrix[2][2]);
  arg.mLifetime = mLifetime;
  arg.mRecordStats = mRecordStats;
  EnemyBase* born = generalEnemyMgr != nullptr ? generalEnemyMgr->birth(getEnemyTypeID(), arg) : nullptr;
  if (born == nullptr) return;
  // init starts the newborn in kTurnPath through onInit, so the change to kRebirth has to follow
  // it.
  born->init(nullptr);
  // The reborn one is of this very manager, so of this family.
  if (mFsm != nullptr) mFsm->transit(born, StateID::kRebirth, nullptr);
}

Vector3f Obj::getOffsetForMapCollision() {
  if (isAlive()) return Vector3f(0.0f, 0.0f, 0.0f);
  const Vector3f jaw = jointPosition(this, "ago");
  return Vector3f(jaw.x - mPosition.x, 0.0f, jaw.z - mPosition.z);
}

void Obj::initMouthSlots() {
  static constexpr const char* kJoints[5] = {"kamu1", "kamu2", "kamu3", "kamu4", "kamu5"};
  for (const char* name : kJoints) joint(this, name);
  mMouthSlots.alloc(5);
  for (int i = 0; i < 5; ++i) {
    mMouthSlots.setup(i, mModel, kJoints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = 35.0f;
      slot->mRadius = 35.0f;
    }
  }
}

void Obj::initWalkSmokeEffect() {
  joint(this, "asiL");
  joint(this, "asiR");
  mWalkSmokeMgr.alloc(2);
  mWalkSmokeMgr.setup(0, mModel, "asiL", 10.0f);
  mWalkSmokeMgr.setup(1, mModel, "asiR", 10.0f);
}

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  const float up = isCarried() ? 50.0f : general(this).mLifeHeight();
  param.mPosition = mPosition + Vector3f(0.0f, up, 0.0f);
  param.mLifeRatio = mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
  param.mSize = 10.0f;
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  // A hit that names no collision part counts a tenth: 100 becomes 10.
  addDamage(part != nullptr ? damage : damage * 0.1f, 1.0f);
  return true;
}

bool Obj::onBecomeCarcass() {
  // From here mSearchTimer serves as the gauge delay of doUpdateCarcass, so the time since the
  // last sighting must not leak into it.
  mSearchTimer = 0.0f;
  mLife = 0.0f;
  return true;
}

void Obj::createImpactEffect() {
  const Vector3f jaw = jointPosition(this, "ago");
  const Vector3f at(jaw.x, mPosition.y, jaw.z);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &at, 2);
  createDownEffect(at, 0.75f);
}

void Obj::clearWayPoints() {
  mCurrentWayPoint = nullptr;
  mPreviousWayPoint = nullptr;
}

void Obj::findNearestWayPoint() {
  mPreviousWayPoint = mCurrentWayPoint;
  mCurrentWayPoint = nullptr;
  if (RouteMgr* r = routes()) {
    WPSearchArg arg(mPosition, nullptr, false, 10.0f);
    mCurrentWayPoint = r->getNearestWayPoint(arg);
  }
  mTargetPoint = mCurrentWayPoint != nullptr ? mCurrentWayPoint->mPosition : mHomePosition;
}

void Obj::chooseNextWayPoint() {
  RouteMgr* r = routes();
  if (mCurrentWayPoint == nullptr || r == nullptr) {
    findNearestWayPoint();
    return;
  }
  WayPoint* gathered[kMaxGathered];
  int count = 0;
  // The previous point is left out of the draw, so it turns back only when no other open link is
  // found.
  const std::int16_t prev = mPreviousWayPoint != nullptr ? mPreviousWayPoint->mIndex : -1;
  WayPointLinks links(mCurrentWayPoint, true);
  // The count test keeps the writes inside gathered; links beyond a full array are not considered.
  for (links.first(); !links.isDone() && count < kMaxGathered; links.next()) {
    const std::int16_t index = *links;
    if (index == prev) continue;
    WayPoint* wp = r->getWayPoint(index);
    if (wp == nullptr || wp->isFlag(WayPoint::kClosed)) continue;
    gathered[count++] = wp;
  }
  if (count > 0) {
    // Scales the draw to an index: with 3 points, 20000 / 32768 * 3 is 1.83, so index 1. The clamp
    // below holds the index inside the array even if rounding reached the count.
    const int pick = static_cast<int>(static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * static_cast<float>(count));
    mPreviousWayPoint = mCurrentWayPoint;
    mCurrentWayPoint = gathered[pick < count ? pick : count - 1];
    mTargetPoint = mCurrentWayPoint->mPosition;
    return;
  }
  WayPoint* back = prev >= 0 ? r->getWayPoint(prev) : nullptr;
  if (back != nullptr && !back->isFlag(WayPoint::kClosed)) {
    mPreviousWayPoint = mCurrentWayPoint;
    mCurrentWayPoint = back;
    mTargetPoint = back->mPosition;
    return;
  }
  // Closed all round: the nearest again.
  findNearestWayPoint();
}

void Obj::updateWayPoint() {
  const float radius = mCurrentWayPoint != nullptr ? mCurrentWayPoint->mRadius : general(this).mHomeRange();
  const float dx = mTargetPoint.x - mPosition.x;
  const float dz = mTargetPoint.z - mPosition.z;
  if (dx * dx + dz * dz < radius * radius) {
    chooseNextWayPoint();
    mPathTimer = 0.0f;
  } else if (mPathTimer > 5.0f) {
    // mPathTimer grows in StateWalkPath; passing 5 means the point was not reached in that time,
    // so the walk starts afresh from the nearest one. Home is moved last, after
    // findNearestWayPoint may have used it as the target.
    mPathTimer = 0.0f;
    findNearestWayPoint();
    moveHomeAhead();
  }
}

void Obj::moveHomeAhead() {
  const float ahead = general(this).mHomeRange();
  mHomePosition = Vector3f(mPosition.x + sinByTable(mFaceDir) * ahead, mPosition.y,
                           mPosition.z + cosByTable(mFaceDir) * ahead);
}

float Obj::getSearchAngle() {
  const EnemyParmsBase::Parms& g = general(this);
  // For mAlertTime after a sighting it looks all round, then narrows to the sight angle: with an
  // alert time of 5, a timer of 2 gives 180.
  return mSearchTimer < g.mAlertTime() ? 180.0f : g.mSightAngle();
}

Creature* Obj::findTarget() {
  mTargetCreature = EnemyFunc::getNearestTuffOrNavi(this, getSearchAngle(), general(this).mSightDistance());
  if (mTargetCreature != nullptr) mSearchTimer = 0.0f;
  return mTargetCreature;
}

bool Obj::isTargetInReach(Creature* target, float angle, float range, float angleDeg) {
  const Vector3f d = target->getPosition() - mPosition;
  return d.x * d.x + d.y * d.y + d.z * d.z < range * range && musl_fabsf(angle) <= angleDeg * kDegree;
}

// Callers have just run findTarget, which zeroes mSearchTimer, so with a positive mAlertTime the
// angle is held against 180 degrees.
bool Obj::isTargetLost(Creature* target, float angle) {
  const EnemyParmsBase::Parms& g = general(this);
  const Vector3f d = target->getPosition() - mPosition;
  const float flat = d.x * d.x + d.z * d.z;
  const float priv = g.mPrivateDistance();
  const float sight = g.mSightDistance();
  return (flat > priv * priv && flat > sight * sight && g.mSightHeight() > musl_fabsf(d.y)) ||
         musl_fabsf(angle) > getSearchAngle() * kDegree;
}

// The sign is the way to turn: adding the result to mFaceDir faces the point.
float Obj::angleTo(const Vector3f& point) {
  return angleDifference(wrapAngle(atan2Radian(point.x - mPosition.x, point.z - mPosition.z)), mFaceDir);
}

void Obj::turnToward(const Vector3f& point, float k, float limitDeg) {
  const float limit = limitDeg * kPi / 180.0f;
  float step = k * angleTo(point);
  // A step is k times the remaining angle, capped: 0.5 radians left at k 0.1 gives 0.05, which a
  // limit of 2 degrees cuts to about 0.035.
  if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
}

void Obj::walkTurn(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = general(this);
  if (isFinishMotion()) {
    // While the walk runs out it barely turns, by a hundredth of the angle and at most 1 degree a
    // step.
    turnToward(point, 0.01f, 1.0f);
  } else {
    turnToward(point, g.mTurnRate(), g.mMaxTurnAngle());
  }
}

void Obj::walkVelocity() {
  if (isFinishMotion()) {
    mTargetVelocity.x = 0.0f;
    mTargetVelocity.z = 0.0f;
    return;
  }
  const float speed = general(this).mSpeed();
  mTargetVelocity.x = static_cast<float>(musl_sin(static_cast<double>(mFaceDir))) * speed;
  mTargetVelocity.z = static_cast<float>(musl_cos(static_cast<double>(mFaceDir))) * speed;
}

// The tests run in order of priority, death first. StateFlick passes shakeOff false so that a
// flick does not lead straight into another; StateRebirth passes keepTargetPoint true, which
// leaves mTargetPoint as it is instead of looking for the nearest way point.
int Obj::decideAfterMotion(bool shakeOff, bool keepTargetPoint) {
  const EnemyParmsBase::Parms& g = general(this);
  if (mLife <= 0.0f) return StateID::kDead;
  if (shakeOff && isShakeOffTime(false)) return StateID::kFlick;
  if (Creature* target = findTarget()) {
    const float angle = angleTo(target->getPosition());
    const bool reach = keepTargetPoint ? isTargetInSight(target, g.mAttackRange(), g.mAttackAngle())
                                       : isTargetInReach(target, angle, g.mAttackRange(), g.mAttackAngle());
    if (reach) return StateID::kAttack;
    return musl_fabsf(angle) <= g.mAttackAngle() * kDegree ? StateID::kWalk : StateID::kTurn;
  }
  if (!keepTargetPoint) findNearestWayPoint();
  // Within 45 degrees of the point it can walk and steer; beyond that it turns on the spot first.
  return musl_fabsf(angleTo(mTargetPoint)) <= 0.7853982f ? StateID::kWalkPath : StateID::kTurnPath;
}

void Obj::bite() {
  const EnemyParmsBase::Parms& g = general(this);
  const int hit = EnemyFunc::attackNavi(this, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
  const int eaten = EnemyFunc::eatTuff(this);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  // The state stays kAttack; StateAttack::exec tells the two motions apart by the current
  // animation and makes the impact for this one.
  if (hit + eaten == 0) startMotion(Motion::kMissedBite, nullptr);
}

void Obj::shakeOff(float direction) {
  const EnemyParmsBase::Parms& g = general(this);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), direction);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), direction);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), direction);
  mInstantDamage = 0.0f;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("クマチャッピーマネージャ");
}

}  // namespace Game::KumaVodizo
