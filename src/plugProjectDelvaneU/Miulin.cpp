// The Miulin: its searches, the walk and the turn steps, its attack band,
// the stamp, its butterflies, its manager and its parameter block.
#include "Game/Miulin.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/ShijimiChou.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Miulin {

namespace {

constexpr const char* kFile = "plugProjectDelvaneU/miulin";
constexpr int kNoWaistLine = 74;
// Half a turn is 180 in the parameters and pi in the code, so a value of 90 times this gives about
// 1.571. Angles from angleTo are in radians, and a parameter must be scaled before it is compared
// with them.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kPi = 3.1415927f;
// Ticks between two checks that the walk gets anywhere, the distance it
// must have made, and how long a wall or a stuck walk stops the search.
constexpr int kStuckCheckTicks = 121;
constexpr float kStuckDistance = 30.0f;
// Counted down once per doSimulation, in any state, while the stuck check counts calls of walkStep
// and so stands still outside the walk.
constexpr int kBlockTicks = 120;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

// Height is ignored and no root is taken, so callers must square their limit: 30 units apart gives
// 900.
float horizontalSquared(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

template <typename F>
void forEachTuff(F&& f) {
  // Without a manager the callback simply never runs. It also has no way to end the loop early, so
  // a caller that wants one hit must keep its own flag. No filtering is done here; tests for alive
  // or targetable belong in the callback.
  if (tuffMgr == nullptr) return;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) f(tuffMgr->get(at));
}

}  // namespace

// Angles here are in degrees and their readers multiply by kDegree. The return count is not in
// ticks: the walk adds one per periodic check made without a target.
Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mReturnCount(this, makeFourCharId("ip01"), "リターンカウンタ", 100, 0, 1000),
      mPressAngle(this, makeFourCharId("fp03"), "連続プレス角度", 20.0f, 0.0f, 180.0f),
      mDashSpeed(this, makeFourCharId("fp04"), "ダッシュ速度倍率", 2.0f, 0.0f, 10.0f),
      mDashAnimSpeed(this, makeFourCharId("fp05"), "ダッシュアニメ倍率", 2.0f, 0.0f, 10.0f),
      mTurnEndAngle(this, makeFourCharId("fp06"), "旋回終了角度", 10.0f, 0.0f, 180.0f),
      mDashAngle(this, makeFourCharId("fp07"), "ダッシュ可能角度", 30.0f, 0.0f, 180.0f),
      mAttackAhead(this, makeFourCharId("fp08"), "攻撃範囲最小", 25.0f, 0.0f, 100.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

// Both animator pointers name the same object. The state machine is built here too, so its states
// are registered before onInit starts the first one.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The current state is cleared, so doUpdate runs no state until the machine has been started.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// The base goes first because the home position is read right after it. The machine is started
// last, so the first state finds every field already reset; -1 in mNextState means nothing has
// been decided.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mWaistJoint = mModel != nullptr ? mModel->getJoint("jnt_koshi") : nullptr;
  if (mWaistJoint == nullptr) Sys::panic(kFile, kNoWaistLine, "T2Assert");
  mWallTimer = 0;
  mLastCheckPos = mHomePosition;
  mStuckCounter = 0;
  mReturning = false;
  mTargetPos = mHomePosition;
  mNextState = -1;
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
}

// The butterflies are optional: without their manager the enemy is still born, only alone. The
// base birth comes first, so the partner handed to the group is already placed.
void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  auto* butterflies =
      generalEnemyMgr != nullptr ? static_cast<ShijimiChou::Mgr*>(generalEnemyMgr->getEnemyMgr(ShijimiChou::kType)) : nullptr;
  if (butterflies == nullptr) return;
  EnemyBirthArg arg;
  arg.mPosition = position + Vector3f(0.0f, kButterflyHeight, 0.0f);
  arg.mFaceDir = faceDir;
  butterflies->birthGroupWithPartner(arg, this, kButterflies, true);
}

void Obj::doSimulation(float frameTimeStep) {
  // Stops at 0 and never goes below it: a block of 120 lasts 120 steps, the last one taking 1 to
  // 0.
  mWallTimer = mWallTimer >= 2 ? mWallTimer - 1 : 0;
  EnemyBase::doSimulation(frameTimeStep);
}

void Obj::getShadowParam(ShadowParam& param) {
  // The shadow takes x and z from the waist joint, so it follows the body as the animation sways,
  // but its height from the enemy's own position, so it doesn't bob with the waist. Without a
  // matrix it falls back to the position alone.
  const Matrix34* m = mWaistJoint != nullptr ? mWaistJoint->getWorldMatrix() : nullptr;
  const Vector3f waist = m != nullptr ? m->getColumn(3) : mPosition;
  param.mPosition = Vector3f(waist.x, mPosition.y + 2.0f, waist.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 20.0f;
  param.mRadius = 25.0f;
}

// The state runs before the alert timer advances and before a dead target is dropped, so a state
// may still meet a target that has died since the last update.
void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  mAlertTimer += frameTime();
  if (mTargetCreature != nullptr && !mTargetCreature->isAlive()) mTargetCreature = nullptr;
}

void Obj::initWalkSmokeEffect() {
  mWalkSmokeMgr.alloc(2);
  mWalkSmokeMgr.setup(0, mModel, "jnt_footR", 5.0f);
  mWalkSmokeMgr.setup(1, mModel, "jnt_footL", 5.0f);
}

// Touching a wall drops the target and sends the walk toward home. mReturning is left alone, so on
// an ordinary walk, reaching that point picks a new wandering point and doesn't end in the wait.
void Obj::wallCallback(MoveInfo&) {
  mWallTimer = kBlockTicks;
  mTargetCreature = nullptr;
  mTargetPos = mHomePosition;
}

// Signed and in radians. Taking x before z makes a facing of 0 point along +z, which matches the
// sine for x and cosine for z used in walkStep and stamp.
float Obj::angleTo(const Vector3f& point) {
  return angleDifference(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
}

// Not a pure test: anyone close, or life below the alert limit, sets the timer back to 0. Once the
// cause is gone the alert lasts until doUpdate has added up mAlertTime.
bool Obj::isAlerted() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float r = g.mPrivateDistance();
  if (EnemyFunc::isThereNavi(this, r) || EnemyFunc::isThereTuff(this, r) || mLife < g.mAlertLife()) {
    mAlertTimer = 0.0f;
    return true;
  }
  return mAlertTimer < g.mAlertTime();
}

bool Obj::isSearchBlocked() {
  // Tested before the damage, so a hit neither lifts a wall block nor is used up by it.
  if (mWallTimer > 0) return true;
  if (!mReturning) return false;
  // A hit on the way home lets it search again.
  if (mInstantDamage > 0.0f) {
    mInstantDamage = 0.0f;
    return false;
  }
  // Going home starts beyond the full territory but searching resumes only inside 0.7 of it. With
  // a territory of 200 it turns back past 200 and looks again from 140 inward, which keeps it from
  // switching to and fro at the border.
  const float limit = 0.7f * parms()->mGeneral.mTerritory();
  return horizontalSquared(mPosition, mHomePosition) > limit * limit;
}

// The old target is dropped first, so false means no target at all, while mTargetPos keeps its
// last value. When alerted, the block is ignored and tuffs count in every direction; the navi
// search keeps its angle either way.
bool Obj::searchTarget() {
  mTargetCreature = nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float limit = kPi;
  if (!isAlerted()) {
    if (isSearchBlocked()) return false;
    limit = g.mSearchAngle() * kDegree;
  }
  // A squared distance, shared by both searches: the navi search gets it by pointer, and a tuff
  // must then beat whatever it holds.
  float best = g.mSearchDistance() * g.mSearchDistance();
  Creature* target = EnemyFunc::getNearestNavi(this, g.mSearchAngle(), g.mSearchDistance(), &best);
  // A tuff closer than 10 is under its feet already.
  forEachTuff([&](Tuff* tuff) {
    if (!tuff->isTargetable() || !tuff->isAlive() || tuff->isStickToMouth() || tuff->isStickTo()) return;
    const Vector3f at = tuff->getPosition();
    if (musl_fabsf(angleTo(at)) > limit) return;
    const float d = horizontalSquared(at, mPosition);
    if (d < best && d > 100.0f) {
      target = tuff;
      best = d;
    }
  });
  mTargetCreature = target;
  if (target == nullptr) return false;
  mTargetPos = target->getPosition();
  // A found target cancels the way home.
  mReturning = false;
  return true;
}

// Unlike searchTarget this looks at neither the wall timer nor the alert. A hit opens the angle to
// 180 for one search and is used up by it, whether or not anyone is found.
bool Obj::waitSearch() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float angle = g.mSightAngle();
  if (mInstantDamage > 0.0f) {
    angle = 180.0f;
    mInstantDamage = 0.0f;
  }
  Creature* target = EnemyFunc::getNearestTuffOrNavi(this, angle, g.mSearchDistance());
  mTargetCreature = target;
  if (target == nullptr) return false;
  mTargetPos = target->getPosition();
  return true;
}

bool Obj::isOutOfTerritory() {
  const float t = parms()->mGeneral.mTerritory();
  return horizontalSquared(mHomePosition, mPosition) > t * t;
}

// The flag stays up until searchTarget finds someone or the wait begins; until then
// chooseNewTarget keeps home as the goal.
void Obj::goHome() {
  mTargetCreature = nullptr;
  mReturning = true;
  mTargetPos = mHomePosition;
}

// Moves along the facing and not toward the target, so steering is left to turnToTarget. With the
// defaults, a target within 30 degrees either side doubles the speed and plays the motion at 60
// instead of 30.
void Obj::walkStep() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  float speedFactor = 1.0f;
  float animFactor = 1.0f;
  if (mTargetCreature != nullptr &&
      musl_fabsf(angleTo(mTargetCreature->getPosition())) < proper().mDashAngle() * kDegree) {
    speedFactor = proper().mDashSpeed();
    animFactor = proper().mDashAnimSpeed();
    setBattleSoundLinked();
  } else {
    setBattleSoundPaused();
  }
  const float speed = speedFactor * g.mSpeed();
  mTargetVelocity.x = sinByTable(mFaceDir) * speed;
  mTargetVelocity.z = cosByTable(mFaceDir) * speed;
  setMotionFrameRate(30.0f * animFactor);
  if (++mStuckCounter >= kStuckCheckTicks) {
    // Having moved 29 units gives 841, below 900, and counts as stuck; 31 gives 961 and passes. A
    // stuck walk is treated as if it had hit a wall.
    if (horizontalSquared(mPosition, mLastCheckPos) < kStuckDistance * kStuckDistance) {
      mWallTimer = kBlockTicks;
      mTargetCreature = nullptr;
      mTargetPos = mHomePosition;
    }
    mLastCheckPos = mPosition;
    mStuckCounter = 0;
  }
}

// The step is a share of the remaining angle, capped at maxStep, so the turn slows as it closes
// in. The factor scales both share and cap. The result is the angle before this step, so callers
// judge where it stood and not where it now stands.
float Obj::turnToTarget(float factor) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f p = mTargetCreature != nullptr ? mTargetCreature->getPosition() : mTargetPos;
  const float maxStep = factor * g.mMaxTurnAngle() * kDegree;
  const float rate = factor * g.mTurnRate();
  const float d = angleTo(p);
  float step = rate * d;
  if (musl_fabsf(step) > maxStep) step = step < 0.0f ? -maxStep : maxStep;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return musl_fabsf(d);
}

bool Obj::isTargetPointNear(float radius) {
  // On the way home the caller's radius is replaced by the home range.
  if (mReturning) radius = parms()->mGeneral.mHomeRange();
  return horizontalSquared(mTargetPos, mPosition) < radius * radius;
}

void Obj::chooseNewTarget() {
  if (mReturning) {
    mTargetPos = mHomePosition;
    return;
  }
  // The point lies on the rim of the territory and not somewhere inside it, at the height of home.
  const float a = rnd() * 2.0f * kPi;
  const float t = parms()->mGeneral.mTerritory();
  mTargetPos = mHomePosition + Vector3f(sinByTable(a) * t, 0.0f, cosByTable(a) * t);
}

// More than a question: it may change the target or the goal, and it already turns by a tenth of
// the usual step. True means the angle is still wide enough to need the turn state.
bool Obj::decideTurn() {
  if (!searchTarget()) chooseNewTarget();
  return turnToTarget(0.1f) >= proper().mTurnEndAngle() * kDegree;
}

bool Obj::isTargetInAttackZone() {
  const float a = parms()->mGeneral.mAttackHitRange();
  const float b = proper().mAttackAhead();
  const float cone = proper().mPressAngle() * kDegree;
  // With the defaults the lower bound is below 0: the whole disc ahead.
  const float low = b * b - a * a;
  // An ahead of 25 and a hit range of 30 give 625 + 900 = 1525, so the band ends about 39 units
  // away.
  const float high = a * a + b * b;
  auto qualifies = [&](Creature* c) {
    const Vector3f at = c->getPosition();
    if (musl_fabsf(angleTo(at)) > cone) return false;
    const float d = horizontalSquared(at, mPosition);
    return low < d && d < high;
  };
  // The present target is tried first, and this is the only way a navi can qualify. Otherwise the
  // first fitting tuff becomes the new target, so a true result may have changed mTargetCreature.
  if (mTargetCreature != nullptr && qualifies(mTargetCreature)) return true;
  bool found = false;
  forEachTuff([&](Tuff* tuff) {
    if (found || !tuff->isTargetable() || !tuff->isAlive() || tuff->isStickToMouth()) return;
    if (!qualifies(tuff)) return;
    mTargetCreature = tuff;
    found = true;
  });
  return found;
}

void Obj::stamp() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float ahead = proper().mAttackAhead();
  const Vector3f c = mPosition + Vector3f(sinByTable(mFaceDir) * ahead, 0.0f, cosByTable(mFaceDir) * ahead);
  mStampCentre = c;
  const float reach = g.mAttackHitRange();
  // An upright cylinder around the stamp centre: 20 up and down, the hit range across.
  auto under = [&](Creature* creature) {
    const Vector3f at = creature->getPosition();
    return c.y - 20.0f < at.y && at.y < c.y + 20.0f && horizontalSquared(at, c) < reach * reach;
  };
  forEachTuff([&](Tuff* tuff) {
    // Tuffs clinging to the Miulin itself aren't buried; the flicks after the burying deal with
    // them.
    if (!tuff->isAlive() || tuff->mStickTarget == this || !under(tuff)) return;
    if (mTargetCreature == tuff) mTargetCreature = nullptr;
    InteractBury bury(this, 0.0f);
    tuff->stimulate(bury);
  });
  if (naviMgr != nullptr) {
    for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi == nullptr || !navi->isAlive() || !under(navi)) continue;
      InteractBury bury(this, 5.0f);
      navi->stimulate(bury);
    }
  }
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  mInstantDamage = 0.0f;
  createStampEffect(Vector3f(-20.0f, 0.0f, 31.0f));
  startStampRumble();
  ++mStamps;
}

void Obj::startStampRumble() {
  // The rumble is given the address of the member, not of a local, so it stays valid after this
  // returns. stamp must have set the centre first.
  mRumbleAt = mStampCentre;
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(12, &mStampCentre, 2);
}

// The offset is in the enemy's own frame, z ahead and x to the side. Facing 0 adds it as it is; at
// a quarter turn (-20, 0, 31) becomes (31, 0, 20).
void Obj::createStampEffect(const Vector3f& offset) {
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  const Vector3f at = mPosition + Vector3f(offset.x * c + offset.z * s, offset.y, offset.z * c - offset.x * s);
  efx::Arg arg(at);
  efx::TMiuAttack().create(&arg);
  if (mWaterBox != nullptr) createDownEffect(mPosition, 0.8f);
  ++mStampEffects;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ミウリンマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::Miulin
