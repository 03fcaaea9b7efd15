// The MiniHoudai's object and managers: sight, the firing lane, the way
// points it follows, the decisions at the end of a motion, its effects,
// the revival of its carcass and its parameter block.
#include "Game/MiniHoudai.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game {

namespace MiniHoudai {

namespace {

// Turns degrees into radians: 45 * kDegree is about 0.785.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kPi = 3.1415927f;
constexpr float kHeadingLimit = 45.0f;
constexpr std::uint32_t kBmdFlags = 0x01240030u;

float horizontal(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

RouteMgr* routes() { return mapMgr != nullptr ? mapMgr->mRouteMgr : nullptr; }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("MiniHoudaiParms"),
      mGaugeDelay(this, makeFourCharId("fp11"), "死亡 ～ ゲージ出現", 30.0f, 1.0f, 500.0f),
      mReviveTime(this, makeFourCharId("fp12"), "ゲージ出現 ～ 復活", 10.0f, 1.0f, 500.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

Obj::Obj() : mLauncher(this) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // Cleared after the machine is set up, so doUpdate runs no state until onInit has started one.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kDeathEffect);
  if (isFixed()) mFlagsA |= EnemyFlagA::kRestingStone;
  // While alive this timer counts up from the last disturbance or sighting; on a carcass it counts
  // the wait for the gauge.
  mAlertTimer = 128.0f;
  mAttackTimer = 0.0f;
  mPathTimer = 0.0f;
  mNextState = -1;
  // Both are cleared first because pickNearestWayPoint copies the current point into the previous
  // one, which would carry an old route into a new life.
  mCurrWayPoint = nullptr;
  mPrevWayPoint = nullptr;
  pickNearestWayPoint();
  mLauncher.init();
  mChargeEffect.mMtx = jointMatrix("kuti");
  mDeadLightEffect.mMtx = jointMatrix("head");
  // Started last, once the route, the launcher and the effect matrices are in place for the first
  // state.
  if (mFsm != nullptr) mFsm->start(this, StateID::kTurnPath, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  mChargeEffect.fade();
  mLauncher.killShells();
  EnemyBase::onKill(arg);
}

const Matrix34* Obj::jointMatrix(const char* name) {
  SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint(name) : nullptr;
  return joint != nullptr ? joint->getWorldMatrix() : nullptr;
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* waist = jointMatrix("kosi");
  Vector3f p = waist != nullptr ? waist->getColumn(3) : mPosition;
  p.y -= 17.5f;
  // The shadow point stays at least 5 above the origin: a waist 20 up gives 2.5 and is raised to
  // 5.
  if (p.y < mPosition.y + 5.0f) p.y = mPosition.y + 5.0f;
  param.mPosition = p;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // This compares positions in the state list, so reordering states around kRebirth changes which
  // of them get the tall shadow.
  if (getCurrStateID() <= StateID::kRebirth) {
    param.mHeight = 100.0f;
  } else {
    param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 75.0f : 50.0f;
  }
  param.mRadius = 30.0f;
}

void Obj::doUpdate() {
  // The timer and the route are brought up to date before the state runs, so its decisions see the
  // current way point target and sight angle.
  updateAlertTimer();
  updateRoute();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mLauncher.update();
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  mLauncher.updateShells();
}

void Obj::doAnimationCalc() {
  // Set only for the length of the base call; whatever asks outside it finds null.
  ShellLauncher::sCurrent = &mLauncher;
  EnemyBase::doAnimationCalc();
  ShellLauncher::sCurrent = nullptr;
}

void Obj::initWalkSmokeEffect() {
  mWalkSmokeMgr.alloc(2);
  mWalkSmokeMgr.setup(0, mModel, "handL", 5.0f);
  mWalkSmokeMgr.setup(1, mModel, "handR", 5.0f);
}

void Obj::getLifeGaugeParam(LifeGaugeParam& param) {
  const float up = isCarried() ? 50.0f : parms()->mGeneral.mLifeHeight();
  param.mPosition = mPosition + Vector3f(0.0f, up, 0.0f);
  param.mLifeRatio = mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
  param.mSize = 10.0f;
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  // A hit on no particular part counts a quarter: 10 becomes 2.5.
  addDamage(part != nullptr ? damage : damage * 0.25f, 1.0f);
  return true;
}

void Obj::onStoneStart() {
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mChargeEffect.fade();
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  mChargeEffect.fade();
}

bool Obj::onBecomeCarcass() {
  // Both values start from zero because doUpdateCarcass counts them up, first the timer and then
  // the life.
  mAlertTimer = 0.0f;
  mLife = 0.0f;
  return true;
}

void Obj::doEffectsSuspend() {
  mLauncher.hideShells();
  mChargeEffect.setDrawOff();
  mDeadLightEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mLauncher.showShells();
  mChargeEffect.setDrawOn();
  mDeadLightEffect.setDrawOn();
}

void Obj::doUpdateCarcass() {
  if (mPellet == nullptr) return;
  const float delay = houdaiParms()->mProperParms.mGaugeDelay();
  // Carried away: its gauge, if it showed, goes with it.
  if (!mPellet->isAlive()) {
    // The gauge is showing only once the timer has reached the delay. Setting the timer back to 0
    // makes this happen once.
    if (lifeGaugeMgr != nullptr && mAlertTimer >= delay) {
      mAlertTimer = 0.0f;
      mLife = 0.0f;
      lifeGaugeMgr->inactiveLifeGauge(this);
    }
    return;
  }
  if (mAlertTimer < delay) {
    mAlertTimer += frameTime();
    // Runs on the one update in which the timer crosses the delay; afterwards the outer test fails
    // and the life starts to fill.
    if (mAlertTimer >= delay && lifeGaugeMgr != nullptr) lifeGaugeMgr->activeLifeGauge(this, 0.0f);
    return;
  }
  if (mLife >= mMaxLife) return;
  // Fills the whole life in mReviveTime whatever its size: a maximum of 500 with a time of 10
  // gains 50 per unit of time.
  mLife += mMaxLife / houdaiParms()->mProperParms.mReviveTime() * frameTime();
  if (mLife < mMaxLife) return;
  mLife = mMaxLife;
  mPellet->kill(nullptr);
  EnemyBirthArg arg;
  arg.mPosition = mPosition;
  // The heading comes from the carcass's matrix: for an upright turn these two entries are its
  // sine and cosine, so a quarter turn gives atan2(1, 0), 90 degrees.
  arg.mFaceDir = atan2Radian(mBaseTrMatrix.mMatrix[0][2], mBaseTrMatrix.mMatrix[2][2]);
  arg.mLifetime = mLifetime;
  arg.mRecordStats = mRecordStats;
  // Born under its own type ID, so each kind comes back as itself, which the cast below relies on.
  EnemyBase* born = generalEnemyMgr != nullptr ? generalEnemyMgr->birth(getEnemyTypeID(), arg) : nullptr;
  if (born == nullptr) return;
  born->init(nullptr);
  auto* revived = static_cast<Obj*>(born);
  // Must follow init, which starts the newborn in kTurnPath; the rebirth state replaces that.
  if (revived->mFsm != nullptr) revived->mFsm->transit(revived, StateID::kRebirth, nullptr);
  ++revived->mRevivals;
}

void Obj::updateAlertTimer() {
  const bool disturbed = isEvent(EnemyFlagA::kDamaged | EnemyFlagA::kCollEvent) || mStuckCount > 0;
  const float c = disturbed ? 0.0f : mAlertTimer;
  // The timer stops once it reaches the alert time, so a long calm adds nothing. A disturbance or
  // a stuck creature restarts it from 0.
  if (c < parms()->mGeneral.mAlertTime()) mAlertTimer = c + frameTime();
}

float Obj::getSightAngle() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // While alert it sees all round; only after a calm stretch does the normal sight angle apply.
  return mAlertTimer < g.mAlertTime() ? 180.0f : g.mSightAngle();
}

Creature* Obj::findTarget() {
  Creature* target = EnemyFunc::getNearestTuffOrNavi(this, getSightAngle(), parms()->mGeneral.mSightDistance());
  // A sighting counts as a disturbance, so the wide sight lasts on after the target is gone.
  if (target != nullptr) mAlertTimer = 0.0f;
  return target;
}

// Takes the first living navi or targetable tuff in a straight lane before the mouth, not the
// nearest, and stores its position in mFireTarget. On failure the old mFireTarget remains.
bool Obj::findFireTarget() {
  if (cellMgr == nullptr) return false;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f m = mLauncher.getMouthPosition();
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  const float reach = g.mSearchDistance();
  // The sphere is only a coarse net around the lane: a reach of 200 centres it 100 ahead with
  // radius 150, so it spans from 50 behind to 250 ahead. The tests below do the exact cut.
  CellIteratorArg arg(Sys::Sphere(mPosition + Vector3f(s, 0.0f, c) * (reach * 0.5f), reach * 0.75f));
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive()) continue;
    const bool aimed = creature->isNavi() || (creature->isTuff() && static_cast<Tuff*>(creature)->isTargetable());
    if (!aimed) continue;
    const Vector3f d = creature->getPosition() - m;
    // s and c are the heading, so the second product is the distance to the side and the sum below
    // the distance ahead. With heading 0 these are simply the x and z differences: the lane is 25
    // wide to each side.
    if (!(musl_fabsf(d.y) < 200.0f) || !(musl_fabsf(s * d.z - c * d.x) < 25.0f)) continue;
    const float ahead = s * d.x + c * d.z;
    if (1.0f < ahead && ahead < reach) {
      mFireTarget = creature->getPosition();
      return true;
    }
  }
  return false;
}

float Obj::angleTo(const Vector3f& point) {
  return angleDifference(wrapAngle(atan2Radian(point.x - mPosition.x, point.z - mPosition.z)), getFaceDir());
}

// Turns by a share of the angle, capped per call: 40 degrees off with factor 0.1 and a cap of 3
// turns 3, not 4. The result judges the angle from before the turn, so a turn that arrives just
// now is reported on the next call.
bool Obj::turnToward(const Vector3f& point, float factor, float maxDegrees, float limitDegrees) {
  const float a = angleTo(point);
  const float limit = maxDegrees * kPi / 180.0f;
  float step = factor * a;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return musl_fabsf(a) <= limitDegrees * kPi / 180.0f;
}

float Obj::turnStep(const Vector3f& point) {
  const float a = angleTo(point);
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Only a walk slows its turn while its motion finishes.
  const int state = getCurrStateID();
  const bool walking = state == StateID::kWalk || state == StateID::kWalkHome || state == StateID::kWalkPath;
  const bool slow = walking && isFinishMotion();
  turnToward(point, slow ? 0.01f : g.mTurnRate(), slow ? 1.0f : g.mMaxTurnAngle(), 180.0f);
  // The angle from before the turn, the kind that isTargetLost expects.
  return a;
}

float Obj::homeDistance() { return horizontal(mPosition, mHomePosition); }

void Obj::walkVelocity() {
  // Objects of another type ID get no speed, so they turn in place. A walk also stops as soon as
  // its motion is finishing.
  if (!isFinishMotion() && getEnemyTypeID() == kType) {
    const float speed = parms()->mGeneral.mSpeed();
    mTargetVelocity.x = sinByTable(mFaceDir) * speed;
    mTargetVelocity.z = cosByTable(mFaceDir) * speed;
  } else {
    mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
}

bool Obj::isTargetLost(Creature* target, float angleBefore) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f p = target->getPosition();
  const float d = horizontal(p, mPosition);
  const float dy = p.y - mPosition.y;
  return (d > g.mPrivateDistance() && d > g.mSightDistance() && musl_fabsf(dy) < g.mSightHeight()) ||
         musl_fabsf(angleBefore) > getSightAngle() * kDegree;
}

void Obj::pickNearestWayPoint() {
  mPrevWayPoint = mCurrWayPoint;
  mCurrWayPoint = nullptr;
  if (RouteMgr* r = routes()) {
    WPSearchArg arg(mPosition, nullptr, false, 10.0f);
    mCurrWayPoint = r->getNearestWayPoint(arg);
  }
  // Without a route or a point in it, home serves as the target, so mWaypointTarget is usable in
  // any case.
  mWaypointTarget = mCurrWayPoint != nullptr ? mCurrWayPoint->mPosition : mHomePosition;
}

// Picks at random among the open links other than the one it came by, turns back at a dead end,
// and searches afresh if even the way back is closed.
void Obj::nextWayPoint() {
  RouteMgr* r = routes();
  if (mCurrWayPoint == nullptr || r == nullptr) {
    pickNearestWayPoint();
    return;
  }
  // At most eight are gathered: links past the eighth are left out.
  WayPoint* gathered[kMaxGathered];
  int count = 0;
  const std::int16_t prev = mPrevWayPoint != nullptr ? mPrevWayPoint->mIndex : -1;
  WayPointLinks links(mCurrWayPoint, true);
  for (links.first(); !links.isDone() && count < kMaxGathered; links.next()) {
    const std::int16_t index = *links;
    if (index == prev) continue;
    WayPoint* wp = r->getWayPoint(index);
    if (wp == nullptr || wp->isFlag(WayPoint::kClosed)) continue;
    gathered[count++] = wp;
  }
  if (count > 0) {
    // Scales the random number to the count: 16384 with three points gives 1.5, so index 1. The
    // check below holds the index in range should the product reach the count.
    const int pick = static_cast<int>(static_cast<float>(qstl::rng::rand()) / 32768.0f * static_cast<float>(count));
    mPrevWayPoint = mCurrWayPoint;
    mCurrWayPoint = gathered[pick < count ? pick : count - 1];
    mWaypointTarget = mCurrWayPoint->mPosition;
    return;
  }
  // Current and previous swap, so from a dead end B reached from A it returns to A and then will
  // not choose B while A has another open link.
  if (mPrevWayPoint != nullptr && !mPrevWayPoint->isFlag(WayPoint::kClosed)) {
    WayPoint* back = mPrevWayPoint;
    mPrevWayPoint = mCurrWayPoint;
    mCurrWayPoint = back;
    mWaypointTarget = back->mPosition;
    return;
  }
  pickNearestWayPoint();
}

void Obj::setHomeAhead() {
  const float ahead = parms()->mGeneral.mHomeRange();
  mHomePosition.x = mPosition.x + sinByTable(mFaceDir) * ahead;
  mHomePosition.z = mPosition.z + cosByTable(mFaceDir) * ahead;
}

void Obj::updateRoute() {
  // Without a way point the target is home, so the home range serves as the arrival radius.
  const float radius = mCurrWayPoint != nullptr ? mCurrWayPoint->mRadius : parms()->mGeneral.mHomeRange();
  if (horizontal(mPosition, mWaypointTarget) < radius) {
    nextWayPoint();
    mPathTimer = 0.0f;
  } else if (mPathTimer > 5.0f) {
    mPathTimer = 0.0f;
    pickNearestWayPoint();
    setHomeAhead();
  }
}

void Obj::shakeOff() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  mInstantDamage = 0.0f;
}

void Obj::createFootSmoke(bool first) {
  if (const Matrix34* m = jointMatrix(first ? "sebire1" : "sebire2")) efx::TChibiSmokeS(m).create(nullptr);
}

void Obj::createRecoilSmoke() {
  if (const Matrix34* m = jointMatrix("sebire1")) efx::TChibiSmokeL(m).create(nullptr);
  if (const Matrix34* m = jointMatrix("sebire2")) efx::TChibiSmokeL(m).create(nullptr);
}

void Obj::createDeadEffects() {
  if (const Matrix34* m = jointMatrix("kuti")) {
    efx::TChibiShoot(m).create(nullptr);
    efx::TChibiDeadMouth(m).create(nullptr);
  }
  if (const Matrix34* m = jointMatrix("sebire1")) efx::TChibiDeadSe(m).create(nullptr);
  if (const Matrix34* m = jointMatrix("sebire2")) efx::TChibiDeadSe(m).create(nullptr);
}

// The order of the tests is the priority: death, shaking off, a stray too far from home, firing,
// chasing, then the route or home. Where a heading matters it answers with the walk if already
// lined up and with the turn if not.
int Obj::decide(bool shake, bool homeSteps) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  if (mLife <= 0.0f) return StateID::kDead;
  if (shake && isShakeOffTime(false)) return StateID::kFlick;
  const float home = homeDistance();
  const bool homeAhead = musl_fabsf(angleTo(mHomePosition)) <= kHeadingLimit * kDegree;
  // Beyond the territory it goes home before looking for anything. With a home range of 50 and a
  // territory of 300, it ignores targets at 350, at 200 takes a target but otherwise goes home,
  // and at 30 follows the route.
  if (homeSteps && home > g.mTerritory()) return homeAhead ? StateID::kWalkHome : StateID::kTurnHome;
  if (findFireTarget()) return StateID::kAttack;
  if (Creature* target = findTarget()) {
    return musl_fabsf(angleTo(target->getPosition())) <= g.mAttackAngle() * kDegree ? StateID::kWalk : StateID::kTurn;
  }
  if (!homeSteps || home < g.mHomeRange()) {
    return musl_fabsf(angleTo(mWaypointTarget)) <= kHeadingLimit * kDegree ? StateID::kWalkPath : StateID::kTurnPath;
  }
  return homeAhead ? StateID::kWalkHome : StateID::kTurnHome;
}

// No home steps, so a revived one takes up the route from wherever its carcass lay.
int Obj::rebirthDecision() { return decide(true, false); }

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("チビホウダイマネージャ"); }

void Mgr::loadModelData() {
  // Borrowed data returns here, so the material change below is made only by the manager that
  // loaded the model.
  if (borrowModelData(kKinds)) return;
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  // Every material draws in mode 2; the shapes keep their own fields.
  Q3DMaterialTable& table = mModelData->getMaterialTable();
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    Q3DMaterial* material = table.getMaterialNodePointer(i);
    // Replaces bits 12 to 15 with 2 and keeps the rest: 0x1234 becomes 0x2234.
    if (material != nullptr) material->mMode = (material->mMode & ~0xF000u) | 0x2000u;
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null, which loadModelData checks before it touches the materials.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

}  // namespace MiniHoudai

namespace NormMiniHoudai {
// Sets only its own name; the loading, with its borrowing, comes from the base manager.
Mgr::Mgr(int objects, std::uint8_t modelType) : MiniHoudai::Mgr(objects, modelType) {
  setName("ノーマルチビホウダイマネージャ");
}
}  // namespace NormMiniHoudai

namespace FixMiniHoudai {
Mgr::Mgr(int objects, std::uint8_t modelType) : MiniHoudai::Mgr(objects, modelType) { setName("固定チビホウダイマネージャ"); }
}  // namespace FixMiniHoudai

}  // namespace Game
