// The balloon blowers' body: its floating and sway, the wander point,
// its searches, what stuck creatures make it do, the blow and where it
// meets the floor, its shadow, materials and effects.
#include "Game/FusenBase.h"

#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::FusenBase {

namespace {

// Keeps a flying enemy hovering over the floor, finds it tufflets to hunt and pushes captains and
// tufflets away with a widening cone of wind. doUpdate runs the current state first, then the
// stuck timer and the blow's origin and direction, so a state works with the values of the update
// before. mFaceDir ties the parts together: turning changes it, the searches measure angles from
// it and the blow is aimed along it. onInit must have fetched the joint matrix before
// setEffectMatrix hands it to the effects. mStuckCount widens the searches, runs the timer and
// decides between shaking off and falling.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr int kBlack = 3;

// Ignores height, so a hovering body can be measured against something on the floor. The result
// stays squared and is compared with a squared range: a gap of 3 and 4 gives 25, to be tested
// against 5 * 5.
float flatDistance2(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Searchable, not in a mouth and not stuck to this enemy.
bool huntable(Obj* enemy, Tuff* tuff) {
  return tuff != nullptr && tuff->isAlive() && tuff->isTargetable() && !tuff->isStickToMouth() &&
         tuff->mStickTarget != enemy;
}

}  // namespace

// The shadow offset runs from minus lift in the air to plus lift on the floor, so a new body
// starts with the airborne value.
Obj::Obj(const Wind& wind, const Shadow& shadow)
    : mWind(wind), mShadow(shadow), mShadowOffset(-shadow.lift), mShadowSize(shadow.size) {}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// The state pointer is cleared after init, and doUpdate runs no state while it is null.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~EnemyFlagA::kCarcass;
  mFlagsA |= EnemyFlagA::kFlying;
  mStateTimer = 0.0f;
  mStuckTimer = 0.0f;
  mShadowOffset = -mShadow.lift;
  mShadowSize = mShadow.size;
  mBlowRamp = 0.0f;
  mIsBlowing = false;
  mSwayPhase = 0.0f;
  SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint("hana3") : nullptr;
  // Without the joint this stays null: updateBlowVectors then leaves mBlowOrigin as it was, and
  // the effects are handed a null matrix.
  mBlowJointMatrix = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  blowHitEffect().setPosition(&mBlowHitPoint);
  blowHitEffect().setRotation(&mRotation.y);
  setEffectMatrix();
  // Started only once timers, shadow, joint and effects are set, so that the wait state finds them
  // ready.
  if (mFsm != nullptr) mFsm->start(this, StateID::kWait, nullptr);
  auto* mgr = static_cast<Mgr*>(mMgr);
  mMatLoopAnimators[0].start(mgr != nullptr ? mgr->mTexAnimation : nullptr);
  mMatLoopAnimators[1].start(mgr != nullptr ? mgr->mTevRegAnimation : nullptr);
}

void Obj::onKill(CreatureKillArg* arg) {
  fadeEffects();
  EnemyBase::onKill(arg);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
  updateStuckTimer();
  updateBlowVectors();
}

void Obj::changeMaterial() {
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  model->calcMaterial();
  // The animators run between calcMaterial and diffMaterials, so that this frame's values are in
  // the materials when their differences are taken.
  mMatLoopAnimators[0].animate(30.0f);
  mMatLoopAnimators[1].animate(30.0f);
  model->diffMaterials();
}

// Column 3 of the joint's matrix is its translation. A missing model, joint or matrix falls back
// to the body's position, so callers get a usable point without a test of their own.
Vector3f Obj::jointPosition(const char* name) {
  SysShape::Joint* joint = mModel != nullptr ? mModel->getJoint(name) : nullptr;
  Matrix34* m = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : mPosition;
}

// The offset follows the head sideways but has a fixed height of -10. With no head joint both
// differences are 0, which leaves (0, -10, 0).
Vector3f Obj::getOffsetForMapCollision() {
  const Vector3f head = jointPosition("head");
  return Vector3f(head.x - mPosition.x, -10.0f, head.z - mPosition.z);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f centre = getShadowCentre();
  param.mPosition = Vector3f(centre.x, mPosition.y + mShadowOffset, centre.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // The condition covers both tests: flying or off the floor takes the flight height plus 100, so
  // 190 for a flight height of 90, and a body resting on the floor takes 50.
  param.mHeight = isFlying() || !onFloor() ? proper().mFlightHeight() + 100.0f : 50.0f;
  param.mRadius = mShadowSize;
}

// Unless petrified, the body releases its items 500 above itself, and getThrowupItemVelocity gives
// them no speed of their own; the two methods must agree on the petrified case.
Vector3f Obj::getThrowupItemPosition() {
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) return EnemyBase::getThrowupItemPosition();
  return Vector3f(mPosition.x, mPosition.y + 500.0f, mPosition.z);
}

Vector3f Obj::getThrowupItemVelocity() {
  if ((mFlagsA & EnemyFlagA::kPetrified) != 0) return EnemyBase::getThrowupItemVelocity();
  return Vector3f(0.0f, 0.0f, 0.0f);
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  fadeEffects();
  // Jumps straight to the floor value, where raiseShadowOffset would take one unit a call.
  mShadowOffset = mShadow.lift;
}

// A body petrified in one of the airborne states goes through takeoff again, whose cleanup also
// puts back the shadow offset that onStoneStart changed. Other states, such as death and those on
// the floor, carry on where they were.
void Obj::onStoneEnd() {
  switch (getCurrStateID()) {
    case StateID::kWait:
    case StateID::kMove:
    case StateID::kChase:
    case StateID::kChaseInside:
    case StateID::kAttack:
    case StateID::kFall:
    case StateID::kTakeOff:
    case StateID::kFlyFlick:
      if (mFsm != nullptr) mFsm->transit(this, StateID::kTakeOff, nullptr);
      break;
    default:
      break;
  }
}

float Obj::floorHeight() { return mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f; }

// Counts how long at least one creature has been clinging. Only an empty body resets it, so one
// creature replacing another does not restart the time that getStickReactionState compares with
// the stick time.
void Obj::updateStuckTimer() {
  if (mStuckCount != 0) {
    mStuckTimer += frameTime();
  } else {
    mStuckTimer = 0.0f;
  }
}

void Obj::updateBlowVectors() {
  if (mBlowJointMatrix != nullptr) mBlowOrigin = mBlowJointMatrix->getColumn(3);
  const float s = sinByTable(mFaceDir);
  const float c = cosByTable(mFaceDir);
  // This is the squared length of the unscaled direction: s * s + c * c is about 1, so q is about
  // 1.7225 and its root about 1.312. For the direction to come out with length 1, 0.7225 has to be
  // the square of kBlowDrop, so the two must change together.
  const float q = s * s + 0.7225f + c * c;
  if (q > 0.0f) {
    const float length = sqrtfSafe(q);
    if (length > 0.0f) {
      const float inv = 1.0f / length;
      mBlowDirection = Vector3f(s * inv, kBlowDrop * inv, c * inv);
    }
  }
}

// Steers height by a vertical speed proportional to the gap. With flight height 90, sway 5 and
// gain 1, a body 60 above the floor aims at 90 and climbs at 30. Above 85 the sway sets in and the
// target swings between 85 and 95.
void Obj::updateFloating() {
  const Parms::ProperParms& p = proper();
  const float floor = floorHeight();
  const float height = mPosition.y - floor;
  float target = p.mFlightHeight();
  if (height > p.mFlightHeight() - p.mSwayHeight()) {
    mSwayPhase += p.mSwaySpeed() * frameTime();
    // Keeps the phase within one turn; a single subtraction is enough while one frame's step stays
    // below a full turn.
    if (mSwayPhase > kTwoPi) mSwayPhase -= kTwoPi;
    target = p.mFlightHeight() + p.mSwayHeight() * sinByTable(mSwayPhase);
  }
  mVelocity.y = (floor + target - mPosition.y) * p.mClimbGain();
}

void Obj::chooseWanderTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float r1 = static_cast<float>(qstl::rng::rand());
  // The last factor is 1/32768. A draw of 16384 therefore lands halfway: with a home range of 100
  // and a territory of 300, the distance is 200.
  const float distance = g.mHomeRange() + (r1 * (g.mTerritory() - g.mHomeRange())) * 0.000030517578f;
  const float r2 = static_cast<float>(qstl::rng::rand());
  // Starts from the bearing of the body as seen from home and adds a quarter turn plus up to half
  // a turn, so the new point lies on the far side of home. A draw of 16384 gives exactly the
  // opposite side.
  const float angle = r2 * 3.1415927f * 0.000030517578f +
                      atan2ByTable(mPosition.x - mHomePosition.x, mPosition.z - mHomePosition.z) + 1.5707964f;
  mTargetPosition = Vector3f(mHomePosition.x + sinByTable(angle) * distance, mHomePosition.y,
                             mHomePosition.z + cosByTable(angle) * distance);
}

// Moves one unit a call and stops at lift. With a lift of 20, the way from -20 to 20 takes 40
// calls; lowerShadowOffset is the way back.
void Obj::raiseShadowOffset() {
  mShadowOffset += 1.0f;
  if (mShadowOffset > mShadow.lift) mShadowOffset = mShadow.lift;
}

void Obj::lowerShadowOffset() {
  mShadowOffset -= 1.0f;
  if (mShadowOffset < -mShadow.lift) mShadowOffset = -mShadow.lift;
}

void Obj::shrinkShadow() {
  if (mShadowSize > 1.0f) {
    mShadowSize -= mShadow.shrink;
    // The size ends at 1, not 0: from 5 with a shrink of 3 it goes to 2, then to 1, and stays
    // there.
    if (mShadowSize < 1.0f) mShadowSize = 1.0f;
  }
}

// Answers the state that the clinging creatures force, or -1 for none. Death outranks the rest,
// and a single stuck tufflet of colour kBlack is enough for a fall. With a stick time of 3 and a
// fall count of 10, four creatures after 1 second give -1, the same four after 3.5 seconds give
// the shake-off in the air, and ten give a fall at once.
int Obj::getStickReactionState() {
  if (mLife <= 0.0f) return StateID::kDead;
  if (EnemyFunc::getStickTuffColorNum(this, kBlack) > 0) return StateID::kFall;
  const Parms::ProperParms& p = proper();
  if (mStuckTimer > p.mStickTime()) return mStuckCount < p.mFallCount() ? StateID::kFlyFlick : StateID::kFall;
  return mStuckCount < p.mFallCount() ? -1 : StateID::kFall;
}

// Returns the first match in the manager's order, which need not be the nearest.
Tuff* Obj::findTuffInSight() {
  if (tuffMgr == nullptr) return nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // This is a half angle, compared with the turn to either side: 45 degrees covers 90 in all. With
  // creatures clinging, kPi opens the search to the full circle.
  const float angle = mStuckCount != 0 ? kPi : g.mSightAngle() * kDegree;
  const float sight = g.mSightDistance();
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (!huntable(this, tuff) || tuff->mBounceTriangle == nullptr) continue;
    const Vector3f to = tuff->getPosition();
    const float heading = wrapAngle(atan2ByTable(to.x - mPosition.x, to.z - mPosition.z));
    if (musl_fabsf(angleDifference(heading, mFaceDir)) <= angle && flatDistance2(to, mPosition) < sight * sight) {
      return tuff;
    }
  }
  return nullptr;
}

bool Obj::isTargetLost() {
  Creature* target = mTargetCreature;
  if (target == nullptr || !target->isAlive() || target->isStickToMouth() || target->mStickTarget == this) return true;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // While creatures cling, 180 degrees to either side keeps the heading from losing the target, in
  // step with the wider search in findTuffInSight.
  return isOutOfSight(target, g.mPrivateDistance(), g.mSightDistance(), kNeverLostHeight,
                      mStuckCount != 0 ? 180.0f : g.mSightAngle());
}

bool Obj::isOutOfSight(Creature* creature, float range1, float range2, float heightLimit, float angleDegrees) {
  const Vector3f at = creature->getPosition();
  const float d2 = flatDistance2(at, mPosition);
  const float dy = at.y - mPosition.y;
  // Distance can lose the creature only beyond both ranges, so the larger one counts: with 50 and
  // 200, a creature at 150 still goes on to the angle test.
  if (d2 > range1 * range1 && d2 > range2 * range2 && musl_fabsf(dy) < heightLimit) return true;
  const float heading = wrapAngle(atan2ByTable(at.x - mPosition.x, at.z - mPosition.z));
  return musl_fabsf(angleDifference(heading, mFaceDir)) > angleDegrees * kDegree;
}

// Searches a circle on the floor plan whose centre lies mAttackRange ahead. The chase stops at
// that same distance from its target, which puts the target near the centre.
Tuff* Obj::findTuffInFront() {
  if (tuffMgr == nullptr) return nullptr;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float reach = g.mAttackRange();
  const Vector3f centre(mPosition.x + reach * sinByTable(mFaceDir), 0.0f, mPosition.z + reach * cosByTable(mFaceDir));
  // Used as a length, not an angle: with a range of 80 and 30 here, the circle covers 50 to 110
  // straight ahead.
  const float radius = g.mAttackAngle();
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (!huntable(this, tuff)) continue;
    if (flatDistance2(tuff->getPosition(), centre) < radius * radius) return tuff;
  }
  return nullptr;
}

// Walks along the blow's axis and returns the last sample, dropped to the floor, before the axis
// goes under it. If the axis stays above the floor, the last sample's floor point is returned.
Vector3f Obj::findBlowHitPoint() {
  const float reach = parms()->mGeneral.mAttackHitRange();
  const Vector3f origin = mBlowOrigin;
  // Too short to sample (the read refuses a reach not above 0): the
  // impact shows at the blow's origin.
  if (!(reach > 0.0f)) return origin;
  // t is a fraction of the reach, not a length: a start of 20 on a reach of 200 gives 0.1. The
  // steps below are divided by the reach for the same reason.
  float t = kBlowHitStart / reach;
  if (t >= 1.0f) return origin;
  const Vector3f end = origin + mBlowDirection * reach;
  Vector3f prev = origin * (1.0f - t) + end * t;
  Vector3f p = prev;
  // At most the samples a full reach holds, however the steps round.
  const int samples = reach < 100000.0f ? static_cast<int>(reach / kBlowHitStep) + 2 : 4002;
  for (int i = 0; i < samples && t < 1.0f; ++i) {
    p = origin * (1.0f - t) + end * t;
    const float ground = mapMgr != nullptr ? mapMgr->getHeight(p) : 0.0f;
    // The axis has passed below the floor here. On the first sample prev is still the raw axis
    // point, as nothing has been dropped to the floor yet.
    if (ground > p.y) return prev;
    p.y = ground;
    prev = p;
    t += kBlowHitStep / reach;
  }
  return p;
}

// The cone's radius for each unit of depth: 45 degrees gives 1, so the cone is as wide to each
// side as it is deep. The angle has to stay below 90, where the tangent has no value.
float Obj::blowSpread(float halfAngleDegrees) { return musl_tanf(halfAngleDegrees * 0.0055555557f * 3.1415927f); }

bool Obj::blowWind() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  if (mBlowRamp < 1.0f) {
    // The reach grows to its full length in a third of a second. A frame of 1/30 second adds 0.1,
    // so a hit range of 200 reaches 20 after the first one.
    mBlowRamp += 3.0f * frameTime();
    if (mBlowRamp > 1.0f) mBlowRamp = 1.0f;
  }
  const float reach = mBlowRamp * g.mAttackHitRange();
  const float spread = blowSpread(g.mAttackHitAngle());
  const Vector3f d = mBlowDirection;
  const float h = sqrtfSafe(d.x * d.x + d.z * d.z);
  bool answer = false;
  // With no horizontal part there is nothing to divide by for the side and forward axes, so only
  // the impact point is renewed.
  if (!(h > 0.0f)) {
    mBlowHitPoint = findBlowHitPoint();
    return answer;
  }
  const Vector3f right(-d.z / h, 0.0f, d.x / h);
  const Vector3f forward(d.x / h, 0.0f, d.z / h);
  // Perpendicular to both the axis and the side vector; its y equals h, so it points upward
  // whichever way the body faces.
  Vector3f up = right.cross(d);
  normalise(up);
  // Inside the cone: the offsets from the axis (a, b) and the relative
  // distance k from it (0 on the axis, 1 at the rim).
  auto inside = [&](const Vector3f& at, float& a, float& b, float& k) {
    const Vector3f off = at - mBlowOrigin;
    const float depth = d.dot(off);
    // Besides dropping what lies behind or beyond the reach, a depth above 0 keeps r from being 0
    // in the division below.
    if (!(depth > 0.0f && depth < reach)) return false;
    a = right.dot(off);
    b = up.dot(off);
    const float r = depth * spread;
    const float q = a * a + b * b;
    if (!(q < r * r)) return false;
    // At depth 100 with a spread of 0.5 the rim is 50 away, so an offset of 30 gives 0.6.
    k = q == 0.0f ? 0.0f : sqrtfSafe(q) / r;
    return true;
  };
  if (naviMgr != nullptr) {
    for (int i = 0; i < NaviMgr::kNaviCount; ++i) {
      Navi* navi = naviMgr->getAt(i);
      float a = 0.0f, b = 0.0f, k = 0.0f;
      if (navi == nullptr || !navi->isAlive() || !inside(navi->getPosition(), a, b, k)) continue;
      // The push grows with the offset from the axis. The part along up is laid onto the forward
      // direction, which keeps the push horizontal.
      const float px = a * right.x + b * forward.x;
      const float pz = a * right.z + b * forward.z;
      // Blends the two strengths by distance from the axis: with k at 0.6, 2 at the rim and 1 on
      // the axis, the gain is 1.6, so 30 to the side becomes a push of 48.
      const float gain = k * mWind.naviRim + (1.0f - k) * mWind.naviAxis;
      InteractWind wind(this, g.mAttackDamage(), Vector3f(gain * px, 0.0f, gain * pz));
      navi->stimulate(wind);
    }
  }
  if (tuffMgr != nullptr) {
    for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
      Tuff* tuff = tuffMgr->get(at);
      float a = 0.0f, b = 0.0f, k = 0.0f;
      if (tuff == nullptr || !tuff->isAlive() || !tuff->isTargetable() ||
          !inside(tuff->getPosition(), a, b, k)) {
        continue;
      }
      const float px = a * right.x + b * forward.x;
      const float pz = a * right.z + b * forward.z;
      const float q = k * mWind.tuffRim + (1.0f - k) * mWind.tuffAxis;
      // Unlike captains, tufflets also get a vertical part. It is not multiplied by the offset, so
      // one exactly on the axis still gets liftAxis.
      answer = blowTuff(tuff, g.mAttackDamage(),
                        Vector3f(q * px, k * mWind.liftRim + (1.0f - k) * mWind.liftAxis, q * pz));
    }
  }
  mBlowHitPoint = findBlowHitPoint();
  return answer;
}

// Turns by a share of the remaining angle, capped a call: 90 degrees at a rate of 0.1 asks for 9,
// and a cap of 5 allows 5. The target must not be null.
void Obj::turnToward(Creature* target) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f at = target->getPosition();
  float turn =
      angleDifference(wrapAngle(atan2ByTable(at.x - mPosition.x, at.z - mPosition.z)), mFaceDir) * g.mTurnRate();
  const float limit = g.mMaxTurnAngle() * 0.0055555557f * 3.1415927f;
  if (musl_fabsf(turn) > limit) turn = turn > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + turn);
  // The model's rotation is kept equal to the facing; the impact effect was given this field's
  // address in onInit.
  mRotation.y = mFaceDir;
}

// The impact effect is left out because onInit ties it to mBlowHitPoint instead of the joint.
void Obj::setEffectMatrix() {
  mDeadEffect.setMatrix(mBlowJointMatrix);
  blowEffect().setMatrix(mBlowJointMatrix);
  mSuckEffect.mMtx = mBlowJointMatrix;
}

void Obj::fadeEffects() {
  mDeadEffect.fade();
  blowHitEffect().fade();
  blowEffect().fade();
  mSuckEffect.fade();
}

// Switches drawing off without fading anything, so showEffects can bring the same effects back. A
// new effect belongs in both lists and in fadeEffects.
void Obj::hideEffects() {
  mDeadEffect.setDrawOff();
  blowHitEffect().setDrawOff();
  blowEffect().setDrawOff();
  mSuckEffect.setDrawOff();
}

void Obj::showEffects() {
  mDeadEffect.setDrawOn();
  blowHitEffect().setDrawOn();
  blowEffect().setDrawOn();
  mSuckEffect.setDrawOn();
}

void Obj::startDeadEffect() {
  mDeadEffect.create(nullptr);
  blowHitEffect().fade();
  blowEffect().fade();
  mSuckEffect.fade();
}

void Obj::startSuckEffect() { mSuckEffect.create(nullptr); }

void Obj::startBlowEffect() {
  // Found before the impact effect is created, so that it does not start at the last blow's point.
  mBlowHitPoint = findBlowHitPoint();
  mSuckEffect.fade();
  blowEffect().create(nullptr);
  blowHitEffect().create(nullptr);
}

void Obj::createLandEffect() {
  createDownEffect(mPosition + mMapCollOffset, getDownSmokeScale());
  ++mLandEffects;
}

}  // namespace Game::FusenBase
