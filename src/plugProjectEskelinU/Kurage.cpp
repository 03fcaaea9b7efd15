// The Kurage: the parts its manager looks up, its effects, the tuff search
// and attack check, its take-off after stone, its death's shakes, and its
// manager.
#include "Game/Kurage.h"

#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Kurage {

namespace {

// Gives the shared floating-bag code what it needs for this enemy: a constant block of state
// numbers, height curves and sounds, plus overrides that look for tuffs. The constructor passes
// that block to the base and installs the state machine, whose states then call searchTarget and
// isAttackable with the height that the height control has just returned. resolveParts fills the
// joint and suction pointers that the shadow and the suction read later. A bag that leaves stone
// in the air is sent back through the take-off state.
constexpr const char* kFile = "plugProjectEskelinU/Kurage";

// Pairs of motion frame and height offset, the offset being added to the flight height. Frames
// must rise from pair to pair, because the lookup wants a segment that starts at or before the
// frame and ends after it.
constexpr KurageBase::CurvePoint kAttackCurve[] = {{0, 0},  {30, -20}, {65, 15}, {80, -30},
                                                   {95, 0}, {108, -25}, {120, 0}};
constexpr KurageBase::CurvePoint kFlyFlickCurve[] = {{0, 0},  {10, -50}, {15, 50}, {20, -50},
                                                     {30, 20}, {40, -20}, {60, 0}};
// Begins at frame 32, so earlier frames give an offset of 0. Frame 80 gives 0 as well, since a
// segment excludes its end.
constexpr KurageBase::CurvePoint kTakeOffCurve[] = {{32, 0}, {40, -45}, {52, -60}, {70, -10}, {80, -10}};
constexpr KurageBase::CurvePoint kFallCurve[] = {{7, -20}, {17, -15}, {27, -35}, {37, -25}, {47, -40}};

template <int N>
constexpr KurageBase::Curve curveOf(const KurageBase::CurvePoint (&points)[N]) {
  // Refers to the array and does not copy its points, so the array has to outlive the curve; the
  // ones above have static storage.
  return KurageBase::Curve{points, N};
}

// Filled by position: the state ids must stand in the order of the members of ids, or a shared
// state would switch to the wrong one.
constexpr KurageBase::Kind kKind{
    {StateID::kDead, StateID::kWait, StateID::kMove, StateID::kChase, StateID::kAttack, StateID::kFall,
     StateID::kLand, StateID::kGround, StateID::kTakeOff, StateID::kFlyFlick, StateID::kGroundFlick},
    curveOf(kAttackCurve),
    curveOf(kFlyFlickCurve),
    curveOf(kTakeOffCurve),
    curveOf(kFallCurve),
    50.0f,
    5.0f,
    2.0f,
    0,
    9,
    Se::kFlying,
    Se::kDamaged,
    Se::kSucked};

// Strictly between the floor-side bound and the bag, horizontally within
// the range.
bool below(const Vector3f& bag, float height, const Vector3f& at, float range) {
  // height is the bag's distance from the floor, so the lower bound lies 50 under that floor: with
  // the bag at y 120 and height 90, a tuff passes between -20 and 120.
  if (!(at.y > bag.y - height - 50.0f && at.y < bag.y)) return false;
  const float dx = at.x - bag.x;
  const float dz = at.z - bag.z;
  return dx * dx + dz * dz < range * range;
}

// Alive, targetable and not stuck to this bag.
bool eligible(Tuff* tuff, EnemyBase* bag) {
  return tuff != nullptr && tuff->isAlive() && tuff->isTargetable() && tuff->mStickTarget != bag;
}

}  // namespace

Obj::Obj() : KurageBase::EffectObj<Effects>(kKind) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  // Runs FSM::init, which registers the states; none is entered until onInit starts the wait
  // state.
  setFSM(new FSM());
  // Passes the member's address, so the position seen through it follows the bag.
  mKira.mPosition = &mPosition;
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

void Obj::resolveParts() {
  SysShape::Model* model = mModel;
  // A missing model gives null for each name, so it ends in the first check below and not in a
  // call through null.
  auto joint = [model](const char* name) { return model != nullptr ? model->getJoint(name) : nullptr; };
  mLeftEyeJoint = joint("Ltuno2");
  if (mLeftEyeJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mRightEyeJoint = joint("Rtuno2");
  if (mRightEyeJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mHireJoint = joint("nyoro");
  if (mHireJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mCenterJoint = joint("center");
  if (mCenterJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mWaistJoint = joint("koshi1");
  if (mWaistJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mSuckPart = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("suck")) : nullptr;
  if (mSuckPart == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  startEffects();
  const int id = getCurrStateID();
  // Land, ground, ground flick and dead are left out: a bag in one of those carries on with the
  // state it had.
  const bool airborne = id == StateID::kWait || id == StateID::kMove || id == StateID::kChase ||
                        id == StateID::kAttack || id == StateID::kFall || id == StateID::kTakeOff ||
                        id == StateID::kFlyFlick;
  if (airborne && mFsm != nullptr) mFsm->transit(this, StateID::kTakeOff, nullptr);
}

// ---- Effects ----

void Obj::effectDrawOff() {
  mEyeLeft.setDrawOff();
  mEyeRight.setDrawOff();
  mHire.setDrawOff();
  mKira.setDrawOff();
  mSui.setDrawOff();
  mDeadrun.setDrawOff();
}

// Has to cover the same effects as effectDrawOff, or one hidden there would stay hidden.
void Obj::effectDrawOn() {
  mEyeLeft.setDrawOn();
  mEyeRight.setDrawOn();
  mHire.setDrawOn();
  mKira.setDrawOn();
  mSui.setDrawOn();
  mDeadrun.setDrawOn();
}

void Obj::onDeadFrame(float f) {
  // Loses half a unit per frame past 65, cut to a whole number: frame 66 gives 15, frame 80 gives
  // 8, frame 95 gives 1.
  if (f > 65.0f) setHireLifeTime(static_cast<int>((f - 65.0f) / -30.0f * 15.0f + 16.0f));
}

void Obj::onDeadBurst() {
  requestSound(Se::kBurst);
  rumble(9);
}

// ---- Tuffs ----

Creature* Obj::searchTarget(float height) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  const float territory = g.mTerritory();
  // A bag that has strayed outside its territory finds nothing, which makes a chase give up and go
  // back to wandering around home.
  if (!(hx * hx + hz * hz < territory * territory) || tuffMgr == nullptr) return nullptr;
  const float attack = g.mAttackRange();
  float bound = g.mSightDistance() * g.mSightDistance();
  // Degrees to radians. It is compared with an absolute difference, so the angle counts to either
  // side of the facing direction.
  const float sight = g.mSightAngle() * (1.0f / 180.0f) * kPi;
  Tuff* kept = nullptr;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* tuff = tuffMgr->get(at);
    if (!eligible(tuff, this)) continue;
    const Vector3f p = tuff->getPosition();
    if (!(p.y > mPosition.y - height - 50.0f && p.y < mPosition.y)) continue;
    const float dx = p.x - mPosition.x;
    const float dz = p.z - mPosition.z;
    const float d2 = dx * dx + dz * dz;
    // Inside the attack range the first tuff in the manager's order wins, whatever its direction
    // and even if a later one is nearer.
    if (d2 < attack * attack) return tuff;
    // Otherwise the nearest tuff in view is kept: bound starts as the squared sight distance and
    // shrinks with each tuff accepted.
    if (d2 < bound && musl_fabsf(angleDifference(atan2ByTable(dx, dz), mFaceDir)) <= sight) {
      bound = d2;
      kept = tuff;
    }
  }
  return kept;
}

bool Obj::isAttackable(float height, Creature* tuff) {
  const float range = parms()->mGeneral.mAttackRange();
  // A given target is judged by position alone; eligibility is tested just in the search below,
  // which runs when the caller passes null to ask about any tuff.
  if (tuff != nullptr) return below(mPosition, height, tuff->getPosition(), range);
  if (tuffMgr == nullptr) return false;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* t = tuffMgr->get(at);
    if (eligible(t, this) && below(mPosition, height, t->getPosition(), range)) return true;
  }
  return false;
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : KurageBase::KindMgr<Obj, Parms>(objects, modelType) {
  setName("クラゲドックリマネージャ");
}

}  // namespace Game::Kurage
