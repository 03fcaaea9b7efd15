// The OniKurage: the parts its manager looks up, the mouth slots that
// carry snatched captains (taking them, pulling them in, spitting them out,
// noticing they got free), the search for captains and tuffs below it, its
// effects, its death's shakes, and its manager.
#include "Game/OniKurage.h"

#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "TSM/Navi.h"
#include "musl_math.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::OniKurage {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/OniKurage";
constexpr float kSlotX = 7.5f;
constexpr float kRestY = -20.0f;

constexpr KurageBase::CurvePoint kAttackCurve[] = {{0, 0},  {30, -30}, {65, 30}, {80, -50},
                                                   {95, 0}, {108, -40}, {120, 0}};
constexpr KurageBase::CurvePoint kFlyFlickCurve[] = {{0, 0},  {10, -80}, {15, 80}, {20, -100},
                                                     {30, 30}, {40, -50}, {60, 0}};
constexpr KurageBase::CurvePoint kTakeOffCurve[] = {{32, 0}, {40, -50}, {52, -60}, {70, -10}, {80, -10}};
constexpr KurageBase::CurvePoint kFallCurve[] = {{7, -25}, {17, -15}, {27, -40}, {37, -30}, {47, -45}};

// N comes from the array itself, so a curve can gain points without a count to keep in step.
template <int N>
constexpr KurageBase::Curve curveOf(const KurageBase::CurvePoint (&points)[N]) {
  return KurageBase::Curve{points, N};
}

// The values are matched to the fields of KurageBase::Kind by position, so a change of field order
// there must be repeated here. The curves point at the arrays above, which last for the whole
// program.
constexpr KurageBase::Kind kKind{
    {StateID::kDead, StateID::kWait, StateID::kMove, StateID::kChase, StateID::kAttack, StateID::kFall,
     StateID::kLand, StateID::kGround, StateID::kTakeOff, StateID::kFlyFlick, StateID::kGroundFlick},
    curveOf(kAttackCurve),
    curveOf(kFlyFlickCurve),
    curveOf(kTakeOffCurve),
    curveOf(kFallCurve),
    20.0f,
    0.0f,
    0.0f,
    6,
    12,
    Se::kFlying,
    Se::kDamaged,
    Se::kSucked};

bool inHeightWindow(const Vector3f& bag, float height, const Vector3f& at) {
  // The window reaches 50 lower than the height asked for, and both limits are outside it: a bag
  // at y = 200 with height 100 takes 50 < y < 200.
  return at.y > bag.y - height - 50.0f && at.y < bag.y;
}

bool below(const Vector3f& bag, float height, const Vector3f& at, float range) {
  if (!inHeightWindow(bag, height, at)) return false;
  const float dx = at.x - bag.x;
  const float dz = at.z - bag.z;
  return dx * dx + dz * dz < range * range;
}

bool eligibleNavi(Navi* navi, EnemyBase* bag) {
  return navi != nullptr && navi->isAlive() && navi->mStickTarget != bag;
}

// What the search and the attack check take from the grid: a captain or
// a targetable tuff, alive, not stuck to this bag, inside the height
// window.
bool isPrey(Creature* c, EnemyBase* bag, float height) {
  if (c == nullptr || !c->isAlive() || c->mStickTarget == bag) return false;
  if (!c->isNavi() && !(c->isTuff() && static_cast<Tuff*>(c)->isTargetable())) return false;
  return inHeightWindow(bag->mPosition, height, c->getPosition());
}

float restX(int slot) { return slot == 0 ? kSlotX : -kSlotX; }

// Moves value `step` toward target, snapping within `snap`.
float approach(float value, float target, float snap, float step) {
  if (musl_fabsf(value - target) <= snap) return target;
  return value < target ? value + step : value - step;
}

// The component of v along the column, the column taken at unit length;
// 0 for a column of no length (a matrix scaled to nothing).
float along(const Vector3f& v, const Vector3f& column) {
  const float q = column.x * column.x + column.y * column.y + column.z * column.z;
  if (!(q > 0.0f)) return 0.0f;
  // q * inv is the column's length, so the result is the dot product with the unit column: v = (6,
  // 0, 0) against a column (2, 0, 0) gives 12 / 2 = 6, whatever the joint's scale.
  const float inv = static_cast<float>(1.0 / musl_sqrt(static_cast<double>(q)));
  const float len = q * inv;
  return (v.x * column.x + v.y * column.y + v.z * column.z) / len;
}

void startNaviSound(Creature* creature, int id) {
  if (creature == nullptr || !creature->isNavi()) return;
  auto* sound = static_cast<TSM::Navi*>(creature->getSoundObject());
  if (sound != nullptr) sound->startSound(id, 0);
}

}  // namespace

Obj::Obj() : KurageBase::EffectObj<Effects>(kKind) {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  mKira.mPosition = &mPosition;
  mGepu.mPosition = &mPosition;
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// Looks up the joints and the collision part that other methods use and panics on the first one
// missing. A null model makes each joint lookup null, so it stops at the first check.
void Obj::resolveParts() {
  SysShape::Model* model = mModel;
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
  mRoomJoint = joint("Proom");
  if (mRoomJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  mSuckPart = mCollTree != nullptr ? mCollTree->getCollPart(makeFourCharId("suck")) : nullptr;
  if (mSuckPart == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(kSlots);
  // Without the joint the slots stay unbound; resolveParts reports it.
  if (mModel == nullptr || mModel->getJoint("Proom") == nullptr) return;
  for (int i = 0; i < kSlots; ++i) {
    // The slots hang from one joint and are told apart by their offsets, slot 0 at x = 7.5 and the
    // other at -7.5.
    mMouthSlots.setup(i, mModel, "Proom");
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr) continue;
    slot->mBaseRadius = 1.0f;
    slot->mRadius = 1.0f;
    slot->mOffset = Vector3f(restX(i), 0.0f, 0.0f);
    slot->mIsScaled = 1;
  }
}

void Obj::onInit(CreatureInitArg* arg) {
  // To checkReleasedNavi, a captain remembered from an earlier use of the object would look like
  // one that had just got free, so both entries are forgotten first.
  mHeldNavi[0] = nullptr;
  mHeldNavi[1] = nullptr;
  KurageBase::Obj::onInit(arg);
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  checkReleasedNavi();
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  startEffects();
  const int id = getCurrStateID();
  // The range test relies on the numeric order of the state IDs from kWait to kDrop; an ID
  // inserted between them counts as airborne too. A bag caught in the air does not resume its old
  // state: it shakes off the captains it holds, or takes off again if it has none.
  const bool airborne = (id >= StateID::kWait && id <= StateID::kDrop) || id == StateID::kTakeOff ||
                        id == StateID::kFlyFlick;
  if (airborne && mFsm != nullptr) mFsm->transit(this, hasNavi() ? StateID::kGroundFlick : StateID::kTakeOff, nullptr);
}

void Obj::getShadowParam(ShadowParam& param) {
  KurageBase::Obj::getShadowParam(param);
  param.mHeight = isFlying() ? 100.0f : 50.0f;
  param.mRadius = 25.0f;
}

// ---- Effects ----

void Obj::effectDrawOff() {
  mEyeLeft.setDrawOff();
  mEyeRight.setDrawOff();
  mHire.setDrawOff();
  mKira.setDrawOff();
  mSui.setDrawOff();
  mGepu.setDrawOff();
  mDeadrun.setDrawOff();
}

void Obj::effectDrawOn() {
  mEyeLeft.setDrawOn();
  mEyeRight.setDrawOn();
  mHire.setDrawOn();
  mKira.setDrawOn();
  mSui.setDrawOn();
  mGepu.setDrawOn();
  mDeadrun.setDrawOn();
}

void Obj::createGepuEffect() {
  mGepu.create(nullptr);
  ++mGepus;
}

void Obj::onGroundFlickFrame() {
  // Called on every frame past 25, because ejectNavi moves a captain just one step per call.
  if (getMotionFrameInt() > 25.0f) ejectNavi(false);
}

void Obj::onDeadFrame(float f) {
  if (f > 30.0f) ejectNavi(true);
  // Shortens the life time from 20 at frame 65 to 10 at frame 80 and 1 at frame 95, the fraction
  // being cut off.
  if (f > 65.0f) setHireLifeTime(static_cast<int>((f - 65.0f) / -30.0f * 19.0f + 20.0f));
}

void Obj::onDeadBurst() {
  requestSound(Se::kBurst);
  if (cameraMgr != nullptr) cameraMgr->startVibration(6, mPosition, 2);
  rumble(10);
}

// ---- Targets ----

Creature* Obj::searchTarget(float height) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // The bag's own distance from home decides, not the target's: outside the territory it looks for
  // nothing.
  const float hx = mPosition.x - mHomePosition.x;
  const float hz = mPosition.z - mHomePosition.z;
  const float territory = g.mTerritory();
  if (!(hx * hx + hz * hz < territory * territory)) return nullptr;
  const float attack = g.mAttackRange();
  const float sight = g.mSightAngle() * (1.0f / 180.0f) * kPi;
  float bound = g.mSightDistance() * g.mSightDistance();
  Creature* kept = nullptr;
  CellIteratorArg arg(Sys::Sphere(mPosition, g.mSightDistance()));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    if (!isPrey(c, this, height)) continue;
    const Vector3f p = c->getPosition();
    const float dx = p.x - mPosition.x;
    const float dz = p.z - mPosition.z;
    const float d2 = dx * dx + dz * dz;
    // Inside the attack range the first prey found wins at once, whatever its direction and even
    // if another is nearer. Farther out it must lie within the sight angle, and bound shrinks to
    // the best squared distance: one at 300 is replaced by one at 200, as 40000 < 90000.
    if (d2 < attack * attack) return c;
    if (d2 < bound && musl_fabsf(angleDifference(atan2ByTable(dx, dz), mFaceDir)) <= sight) {
      bound = d2;
      kept = c;
    }
  }
  return kept;
}

bool Obj::isAttackable(float height, Creature* target) {
  const float range = parms()->mGeneral.mAttackRange();
  // A given target is judged by its place alone; whether it is alive, or stuck to this bag
  // already, is not asked.
  if (target != nullptr) return below(mPosition, height, target->getPosition(), range);
  CellIteratorArg arg(Sys::Sphere(mPosition, range));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    if (isPrey(c, this, height) && below(mPosition, height, c->getPosition(), range)) return true;
  }
  return false;
}

// ---- Captains ----

bool Obj::suckNavi(float height) {
  if (naviMgr != nullptr && mSuckPart != nullptr && mRoomJoint != nullptr) {
    const float range = parms()->mGeneral.mAttackHitRange();
    for (int n = 0; n < naviMgr->getCapacity(); ++n) {
      Navi* navi = naviMgr->getAt(n);
      if (!eligibleNavi(navi, this) || !below(mPosition, height, navi->getPosition(), range)) continue;
      int free = -1;
      for (int i = 0; i < kSlots && free < 0; ++i) {
        MouthCollPart* slot = mMouthSlots.getSlot(i);
        if (slot != nullptr && slot->mStuckCreature == nullptr) free = i;
      }
      if (free < 0) continue;
      MouthCollPart* slot = mMouthSlots.getSlot(free);
      const Matrix34* room = mRoomJoint->getWorldMatrix();
      // The captain's offset from the suck part, split along the axes of the room joint. It is set
      // before the snatch so that the slot starts from where the captain was taken, and settleNavi
      // then draws it in step by step.
      const Vector3f v = navi->getPosition() - mSuckPart->mCentre;
      slot->mOffset = room != nullptr
                          ? Vector3f(along(v, room->getColumn(0)), along(v, room->getColumn(1)),
                                     along(v, room->getColumn(2)))
                          : Vector3f(0.0f, 0.0f, 0.0f);
      InteractSarai snatch(this, 1.0f, slot);
      // A captain already held elsewhere answers yes without coming.
      if (navi->stimulate(snatch) && slot->mStuckCreature == navi) mHeldNavi[free] = navi;
    }
  }
  // The answer is whether the bag holds a captain, not whether this call took one.
  return hasNavi();
}

void Obj::settleNavi() {
  for (int i = 0; i < kSlots; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr || slot->mStuckCreature == nullptr) continue;
    Vector3f& o = slot->mOffset;
    const float rest = restX(i);
    // A slot at rest is skipped, so the sound, shake and rumble below are not repeated; they come
    // on the call that brings the captain within 1 of rest on all three axes.
    if (musl_fabsf(o.x - rest) <= 1.0f && musl_fabsf(o.y - kRestY) <= 1.0f && musl_fabsf(o.z) <= 1.0f) continue;
    // x and z lose a fifth of their distance per call, while y moves by 7.5 and snaps to -20 at
    // the end. From 20 off in x it takes 14 calls to come within 1; from y = -80 it takes 8 to
    // reach -20.
    o.x = 0.8f * o.x + 0.2f * rest;
    o.y = musl_fabsf(o.y - kRestY) < 7.5f ? kRestY : (o.y < kRestY ? o.y + 7.5f : o.y - 7.5f);
    o.z = 0.8f * o.z;
    if (musl_fabsf(o.x - rest) < 1.0f && musl_fabsf(o.y - kRestY) < 1.0f && musl_fabsf(o.z) < 1.0f) {
      startNaviSound(slot->mStuckCreature, Se::kNaviSettled);
      if (cameraMgr != nullptr) cameraMgr->startVibration(2, mPosition, 2);
      if (rumbleMgr != nullptr) rumbleMgr->startRumble(10, &mPosition, 2);
      ++mSettles;
    }
  }
}

bool Obj::isNaviSettled() {
  for (int i = 0; i < kSlots; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    // Empty slots count as settled, so with no captain held the answer is true.
    if (slot == nullptr || slot->mStuckCreature == nullptr) continue;
    const Vector3f& o = slot->mOffset;
    if (!(musl_fabsf(o.x - restX(i)) <= 1.0f && musl_fabsf(o.y - kRestY) <= 1.0f && musl_fabsf(o.z) <= 1.0f)) {
      return false;
    }
  }
  return true;
}

// Lowers each held captain a step per call and throws it off once the slot reaches its target, so
// it has to be called frame after frame. From a rest offset of x = 7.5, y = -20 the third call
// gets to 10, -50; while dying, y = -75 takes six.
void Obj::ejectNavi(bool whileDying) {
  for (int i = 0; i < kSlots; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr || slot->mStuckCreature == nullptr) continue;
    Vector3f& o = slot->mOffset;
    const float tx = whileDying ? restX(i) : (i == 0 ? 10.0f : -10.0f);
    const float ty = whileDying ? -75.0f : -50.0f;
    o.x = approach(o.x, tx, 1.0f, 1.0f);
    o.y = approach(o.y, ty, 10.0f, 10.0f);
    if (!(musl_fabsf(o.x - tx) <= 1.0f && musl_fabsf(o.y - ty) <= 1.0f)) continue;
    // Kept in a local because the flick may free the captain and clear the slot before the second
    // interaction is sent.
    Creature* held = slot->mStuckCreature;
    Vector3f d = held->getPosition() - mPosition;
    d.y = 0.0f;
    const float q = d.x * d.x + d.z * d.z;
    // A captain straight below gives no direction; the push is then zero instead of a division by
    // zero.
    if (q > 0.0f) {
      const float inv = static_cast<float>(1.0 / musl_sqrt(static_cast<double>(q)));
      d.x *= inv;
      d.z *= inv;
    } else {
      d = Vector3f(0.0f, 0.0f, 0.0f);
    }
    InteractFlick flick(this, 0.0f, 0.0f, -1000.0f);
    held->stimulate(flick);
    InteractBomb blast(this, parms()->mGeneral.mAttackDamage(), Vector3f(50.0f * d.x, 0.0f, 50.0f * d.z));
    held->stimulate(blast);
  }
}

void Obj::checkReleasedNavi() {
  for (int i = 0; i < kSlots; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    Creature* holding = slot != nullptr ? slot->mStuckCreature : nullptr;
    // Takes note of a captain that is in the slot without suckNavi having recorded it, so that its
    // release is noticed as well.
    if (holding != nullptr && mHeldNavi[i] == nullptr) mHeldNavi[i] = holding;
    if (holding != nullptr || mHeldNavi[i] == nullptr) continue;
    // A captain that gets free while the bag is stone costs the bag its life, with none of the
    // effects below.
    if ((mFlagsA & EnemyFlagA::kPetrified) != 0) {
      mLife = 0.0f;
    } else {
      createGepuEffect();
      if (cameraMgr != nullptr) cameraMgr->startVibration(0, mPosition, 2);
      if (rumbleMgr != nullptr) rumbleMgr->startRumble(10, &mPosition, 2);
      startNaviSound(mHeldNavi[i], Se::kNaviReleased);
    }
    // Forgetting the captain makes each release count once.
    mHeldNavi[i] = nullptr;
  }
}

// ---- Manager ----

Mgr::Mgr(int objects, std::uint8_t modelType) : KurageBase::KindMgr<Obj, Parms>(objects, modelType) {
  setName("オニクラゲマネージャ");
}

}  // namespace Game::OniKurage
