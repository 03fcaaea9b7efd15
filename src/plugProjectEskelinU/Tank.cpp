// The Tank family's object and manager: targeting, the mouth, the jet's
// reach and its hit test.
#include "Game/Tank.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "musl_math.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Tank {

namespace {

// Radians in one degree: 1/180 times pi, about 0.01745.
constexpr float kDegree = 0.0055555557f * 3.1415927f;

// The two kinds, which share their model and motions.
constexpr int kKinds[2] = {24, 25};

}  // namespace

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mBreathRatio = 0.0f;
  mBreathLimit = 1.0f;
  mAlertTimer = 0.0f;
  mMoveTimer = 0.0f;
  mWanderAngle = 0.0f;
  mIsBreathing = false;
  // Without a model the joint stays null, and updateMouthPosition then leaves the mouth where it
  // was.
  mMouthJoint = mModel != nullptr ? mModel->getJoint("hoppe") : nullptr;
  setupEffect();
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  killEffect();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f centre = getCommonEffectPos();
  param.mPosition = Vector3f(centre.x, mPosition.y + 2.5f, centre.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsA & EnemyFlagA::kPunch1) != 0 ? 50.0f : 20.0f;
  param.mRadius = 15.0f;
}

// The timer and mouth are refreshed before the state runs, so its sight tests and jet use this
// frame's values.
void Obj::doUpdate() {
  updateAlertTimer();
  updateMouthPosition();
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Once dead, the horizontal offset to the effect centre is used, so map collision follows the body
// rather than the origin; height is left out.
Vector3f Obj::getOffsetForMapCollision() {
  if (isAlive()) return Vector3f(0.0f, 0.0f, 0.0f);
  const Vector3f offset = getCommonEffectPos() - mPosition;
  return Vector3f(offset.x, 0.0f, offset.z);
}

void Obj::initWalkSmokeEffect() {
  // Four slots are allocated first, one for each foot joint set up below.
  mWalkSmokeMgr.alloc(4);
  mWalkSmokeMgr.setup(0, mModel, "rsuneR", 2.0f);
  mWalkSmokeMgr.setup(1, mModel, "rsuneL", 2.0f);
  mWalkSmokeMgr.setup(2, mModel, "fsuneR", 3.0f);
  mWalkSmokeMgr.setup(3, mModel, "fsuneL", 3.0f);
}

// The jet is dropped but mIsBreathing stays set, which is how onStoneEnd knows to start it again.
// A ratio of 0 makes getBreathReach grow it anew from the mouth and forget an old wall. The fit
// pair below works the same way.
void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  if (mIsBreathing) {
    mBreathRatio = 0.0f;
    killEffect();
  }
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  if (mIsBreathing) startEffect();
}

void Obj::onFitStart() {
  EnemyBase::onFitStart();
  if (mIsBreathing) {
    mBreathRatio = 0.0f;
    killEffect();
  }
}

void Obj::onFitEnd() {
  EnemyBase::onFitEnd();
  if (mIsBreathing) startEffect();
}

// While the alert timer is below the alert time the view angle is 180; after that it narrows to
// the sight angle. The timer starts at 0, so a new creature begins alert.
float Obj::getViewAngle() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return mAlertTimer < g.mAlertTime() ? 180.0f : g.mSightAngle();
}

void Obj::updateAlertTimer() {
  // Being touched, hurt or clung to restarts the alert. Counting stops once the alert time is
  // reached.
  if ((mFlagsA & (EnemyFlagA::kCollEvent | EnemyFlagA::kDamaged)) != 0 || mStuckCount > 0) mAlertTimer = 0.0f;
  if (mAlertTimer < parms()->mGeneral.mAlertTime()) mAlertTimer += frameTime();
}

void Obj::updateMouthPosition() {
  const Matrix34* m = mMouthJoint != nullptr ? mMouthJoint->getWorldMatrix() : nullptr;
  if (m == nullptr) return;
  Vector3f x = m->getColumn(0);
  const float length = musl_sqrtf(x.x * x.x + x.y * x.y + x.z * x.z);
  // Normalising removes the joint's scale, so the 10 units added along this axis below keep their
  // length.
  if (length > 0.0f) x = x * (1.0f / length);
  mMouthDirection = x;
  mMouthPosition = m->getColumn(3) + mMouthDirection * 10.0f + Vector3f(0.0f, -10.0f, 0.0f);
}

// One test with two uses. Without doHit it looks along the full attack range, stores the first
// creature found as the target and returns true, or false for none. With doHit it uses the jet's
// present reach, which this call also advances, hits everything inside and returns true
// regardless.
bool Obj::checkBreathTarget(bool doHit) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float f = mFaceDir;
  const float s = sinByTable(f);
  const float c = cosByTable(f);
  const Vector3f d(s, 0.0f, c);
  const float reach = doHit ? getBreathReach(d, mMouthPosition, g.mAttackRange()) : g.mAttackRange();
  if (cellMgr == nullptr) return doHit;
  const float half = reach * 0.5f;
  // Centred halfway along the jet with half its length as radius, the sphere runs from the mouth
  // to the tip.
  CellIteratorArg arg(Sys::Sphere(mMouthPosition + d * half, half));
  arg.mIgnoreDistance = 1;
  CellIterator it(arg);
  const float width = g.mAttackHitRange();
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive()) continue;
    const bool aimed = creature->isNavi() || (creature->isTuff() && static_cast<Tuff*>(creature)->isTargetable());
    if (!aimed) continue;
    const Vector3f p = creature->getPosition() - mMouthPosition;
    if (!(musl_fabsf(p.y) < width)) continue;
    // Sideways distance from the jet's line, taken from the facing. Facing +z, s is 0 and c is 1,
    // so this is the size of p.x, and the distance along the jet below is p.z.
    if (!(musl_fabsf(p.z * s - p.x * c) < width)) continue;
    const float along = p.x * s + p.z * c;
    if (!(along > 0.0f && along < reach)) continue;
    if (!doHit) {
      mTargetCreature = creature;
      return true;
    }
    interactBreath(creature);
  }
  return doHit;
}

// Returns the jet's length and moves it on, so call it once a frame. The ratio grows by 2 a
// second, reaching full range in half a second, until it meets its limit. The length returned is
// from before this step.
float Obj::getBreathReach(const Vector3f& direction, const Vector3f& origin, float range) {
  const float h = range * mBreathRatio;
  bool trace = true;
  if (mBreathRatio == 0.0f) {
    mBreathRatio = 0.001f;
    mBreathLimit = 1.0f;
  } else if (mBreathRatio >= mBreathLimit) {
    trace = false;
  }
  if (trace) {
    Sys::Sphere sphere;
    // The 10 added here cancels the 10 that updateMouthPosition took off the mouth's height.
    sphere.mPosition = origin + direction * h + Vector3f(0.0f, 10.0f, 0.0f);
    sphere.mRadius = 2.5f;
    // Matches the growth of the ratio, so the trace covers the stretch about to be added: a range
    // of 100 moves 200 a second.
    Vector3f velocity = direction * (2.0f * range);
    MoveInfo info(&sphere, &velocity, parms()->mProperty.mWallReflection());
    info.mCreature = this;
    info.mWallThreshold = kMoveWallThreshold;
    info.mFloorThreshold = kMoveFloorThreshold;
    if (mapMgr != nullptr) mapMgr->traceMove(info, frameTime());
    if (info.mWallTriangle != nullptr || info.mFloorTriangle != nullptr) {
      // A wall or floor freezes the limit here, and later calls skip the trace until the ratio is
      // set back to 0. Blocked at 0.4 of a range of 100, the effect is cut at 45 and the reach
      // returned is 42.5.
      mBreathLimit = mBreathRatio;
    } else {
      mBreathRatio += 2.0f * frameTime();
      if (mBreathRatio > mBreathLimit) mBreathRatio = mBreathLimit;
    }
    if (mBreathLimit < 1.0f) setEffectCutDistance(h + 5.0f);
  }
  return mBreathLimit < 1.0f ? h + 2.5f : h;
}

// Unlike peek, this replaces the target, with null when nothing is seen, and a find renews the
// alert.
Creature* Obj::search() {
  Creature* found = peek();
  mTargetCreature = found;
  if (found != nullptr) mAlertTimer = 0.0f;
  return found;
}

Creature* Obj::peek() {
  return EnemyFunc::getNearestTuffOrNavi(this, getViewAngle(), parms()->mGeneral.mSightDistance());
}

bool Obj::isLost(Creature* target) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return isTargetLost(target, g.mPrivateDistance(), g.mSightDistance(), g.mSightHeight(), getViewAngle());
}

float Obj::turnToward(const Vector3f& point) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float wanted = wrapAngle(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z));
  const float remaining = angleDifference(wanted, mFaceDir);
  const float limit = g.mMaxTurnAngle() * kDegree;
  float step = g.mTurnRate() * remaining;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return musl_fabsf(remaining);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ブタドックリマネージャ"); }

SysShape::Model* Mgr::createModel() { return createDiffModel({"mat_dokkuri_main"}, 0x4020000); }

void Mgr::loadModelData() {
  // Data is loaded here only when neither listed kind could lend its own; the motions below follow
  // the same rule.
  if (!borrowModelData(kKinds)) EnemyMgrBase::loadModelData();
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateMoveTurn());
  registerState(new StateChaseTurn());
  registerState(new StateAttack());
  registerState(new StateFlick());
}

}  // namespace Game::Tank
