// The electric beetle: its object, the pairing of two beetles, the arc
// between them and its shocks, its manager and its parameter block.
#include "Game/ElecBug.h"

#include "Game/CellPyramid.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::ElecBug {

namespace {

// One degree in radians; multiply an angle parameter by it before comparing with headings.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

bool isCaptainOrTuff(Creature* c) { return c != nullptr && (c->isNavi() || c->isTuff()); }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mReverseTime(this, makeFourCharId("fp01"), "ひっくり返り時間", 5.0f, 0.0f, 10.0f),
      mWaitTime(this, makeFourCharId("fp02"), "ウェイト時間", 1.5f, 0.0f, 10.0f),
      mDischargeTime(this, makeFourCharId("fp11"), "放電時間", 3.0f, 0.0f, 10.0f) {}

Parms::Parms() = default;
Parms::~Parms() = default;

void Effects::fade() {
  mGlow.fade();
  mPartnerGlow.fade();
  mGlowB.fade();
  mThunderA.fade();
  mThunderB.fade();
}

void Effects::setDrawOff() {
  mGlow.setDrawOff();
  mPartnerGlow.setDrawOff();
  mGlowB.setDrawOff();
  mThunderA.setDrawOff();
  mThunderB.setDrawOff();
}

void Effects::setDrawOn() {
  mGlow.setDrawOn();
  mPartnerGlow.setDrawOn();
  mGlowB.setDrawOn();
  mThunderA.setDrawOn();
  mThunderB.setDrawOn();
}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// init registers the states on the new machine, while the current state stays null until onInit
// calls start. doUpdate tests for that null, so an update before then runs no state.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

// The random charge timer, a share of 10 seconds, keeps beetles born together from charging
// together. The effects receive the address of mPosition rather than a copy, so they read the
// beetle's position as it moves.
void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA |= EnemyFlagA::kInvincible;
  mChargeTimer = rnd() * 10.0f;
  mStateTimer = 0.0f;
  mPartner = nullptr;
  mEffects.mGlow.mPosition = &mPosition;
  mEffects.mGlowB.mPosition = &mPosition;
  mEffects.mThunderA.mPosA = &mPosition;
  mEffects.mThunderB.mPosA = &mPosition;
  if (mFsm != nullptr) mFsm->start(this, StateID::kTurn, nullptr);
}

// The partner is let go first, so no living beetle keeps a link to a dead one.
void Obj::onKill(CreatureKillArg* arg) {
  releasePartner();
  EnemyBase::onKill(arg);
}

// The charge timer runs in every state, not just while walking; the states test it and draw it
// anew when a charge or discharge ends. Without a system object a frame counts as 1/60 second.
void Obj::doUpdate() {
  mChargeTimer += sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Matrix34* body = getJointMatrix("body");
  const Vector3f at = body != nullptr ? body->getColumn(3) : mPosition;
  param.mPosition = Vector3f(at.x, at.y - 5.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 15.0f;
  param.mRadius = 15.0f;
}

// Deals the attack damage with a push straight away from the beetle on the ground plane,
// mSearchDistance strong, and the given lift upward. A target exactly above or below has no flat
// direction, so it gets the lift alone instead of a division by zero.
void Obj::shock(Creature* target, float lift) {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const Vector3f d = target->getPosition() - mPosition;
  const float flat = musl_sqrtf(d.x * d.x + d.z * d.z);
  const float hx = flat > 0.0f ? d.x / flat : 0.0f;
  const float hz = flat > 0.0f ? d.z / flat : 0.0f;
  InteractDenki denki(this, g.mAttackDamage(), Vector3f(hx * g.mSearchDistance(), lift, hz * g.mSearchDistance()));
  target->stimulate(denki);
}

// Touching either beetle of a discharging pair shocks, unless that beetle is petrified. Captains
// are pushed without lift. The event is stored whether or not a shock was given.
void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  const int state = getCurrStateID();
  if (!isEvent(EnemyFlagA::kPetrified) && (state == StateID::kDischarge || state == StateID::kChildDischarge) &&
      isCaptainOrTuff(other)) {
    shock(other, other->isNavi() ? 0.0f : parms()->mGeneral.mSearchHeight());
  }
  setCollEvent(event);
}

// Only a living, unpetrified beetle between kWait and kChildDischarge can be flipped, and the test
// relies on the order of the state numbers. The state is read before the transit because the
// transit replaces it; a beetle pressed during its discharge still shocks whoever flipped it.
bool Obj::pressCallback(Creature* source, float, CollPart*) {
  const int state = getCurrStateID();
  if (!isAlive() || isEvent(EnemyFlagA::kPetrified) || source == nullptr || !source->isTuff() ||
      state < StateID::kWait || state > StateID::kChildDischarge) {
    return false;
  }
  if (mFsm != nullptr) mFsm->transit(this, StateID::kReverse, nullptr);
  if (state == StateID::kDischarge || state == StateID::kChildDischarge) {
    shock(source, parms()->mGeneral.mSearchHeight());
  }
  return true;
}

// Same conditions as pressCallback, but the source gets no shock, even from a discharging beetle.
bool Obj::earthquakeCallback(Creature* source, float) {
  const int state = getCurrStateID();
  if (!isAlive() || isEvent(EnemyFlagA::kPetrified) || source == nullptr || !source->isTuff() ||
      state < StateID::kWait || state > StateID::kChildDischarge) {
    return false;
  }
  if (mFsm != nullptr) mFsm->transit(this, StateID::kReverse, nullptr);
  return true;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mFlagsA &= ~EnemyFlagA::kInvincible;
  releasePartner();
}

// A beetle petrified on its back stays open to harm when the stone ends; StateReverse's cleanup
// restores the flag once it leaves that state.
void Obj::onStoneEnd() {
  if (getCurrStateID() != StateID::kReverse) mFlagsA |= EnemyFlagA::kInvincible;
}

// Picks a point in the ring between home range and territory. With a home range of 50, a territory
// of 200 and a draw of 0.5, the radius is 0.5 * 150 + 50 = 125.
void Obj::chooseWanderTarget() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  const float a = rnd() * kTwoPi;
  const float r = rnd() * (g.mTerritory() - g.mHomeRange()) + g.mHomeRange();
  mWanderTarget = Vector3f(mHomePosition.x + r * sinByTable(a), mHomePosition.y, mHomePosition.z + r * cosByTable(a));
}

// Turns by a share of the remaining angle, capped at mMaxTurnAngle per call. With 1 radian left, a
// factor of 0.15 and a cap of 5 degrees (0.087), the step is 0.087. The result is the size of the
// angle before this step, here 1, so a caller's arrival test lags one call behind the turn.
float Obj::turnToward(const Vector3f& point, float factor) {
  const float remaining = angleDifference(atan2ByTable(point.x - mPosition.x, point.z - mPosition.z), mFaceDir);
  const float limit = parms()->mGeneral.mMaxTurnAngle() * kDegree;
  float step = factor * remaining;
  if (step > limit) step = limit;
  if (step < -limit) step = -limit;
  mFaceDir = wrapAngle(mFaceDir + step);
  mRotation.y = mFaceDir;
  return musl_fabsf(remaining);
}

void Obj::turnAwayFromPartner() {
  if (mPartner == nullptr) return;
  // The partner's position mirrored through this beetle: at x 10 with the partner at 4, the point
  // is 16, directly opposite.
  const Vector3f away = mPosition * 2.0f - mPartner->mPosition;
  turnToward(away, 0.15f);
}

// Accepts only the states from kWait to kMove, so a beetle already charging, discharging or
// overturned is not drawn into a pair.
bool Obj::canPair(Obj* other) {
  if (other == nullptr || !other->isAlive() || other->isEvent(EnemyFlagA::kPetrified)) return false;
  const int state = other->getCurrStateID();
  return state >= StateID::kWait && state <= StateID::kMove;
}

// Both links are set before the partner changes state, since StateChildCharge gives up when it
// runs without one. The caller stays in its own charge.
void Obj::pairWith(Obj* other) {
  mPartner = other;
  other->mPartner = this;
  if (other->mFsm != nullptr) other->mFsm->transit(other, StateID::kChildCharge, nullptr);
}

// Collects the nearest beetles within kPairRange, at most kMaxCandidates, and pairs with a random
// one of them. With none in range mPartner stays null, which StateCharge takes as its cue to give
// up.
void Obj::searchPartner() {
  EnemyMgrBase* mgr = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(kType) : nullptr;
  if (mgr == nullptr) return;
  Obj* candidates[kMaxCandidates];
  float distances[kMaxCandidates];
  int count = 0;
  for (int i = 0; i < mgr->getMaxObjects(); ++i) {
    auto* other = static_cast<Obj*>(mgr->getEnemy(i));
    if (other == this || !canPair(other)) continue;
    const Vector3f d = other->mPosition - mPosition;
    const float distance = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(distance < kPairRange)) continue;
    if (count < kMaxCandidates) {
      candidates[count] = other;
      distances[count] = distance;
      ++count;
      continue;
    }
    // The list is full: a nearer beetle takes the place of the farthest.
    int farthest = 0;
    for (int j = 1; j < count; ++j) {
      if (distances[j] > distances[farthest]) farthest = j;
    }
    if (distance < distances[farthest]) {
      candidates[farthest] = other;
      distances[farthest] = distance;
    }
  }
  if (count == 0) return;
  // The clamp keeps the index inside the list even if the draw or the rounding reaches count.
  int pick = static_cast<int>(rnd() * static_cast<float>(count));
  if (pick >= count) pick = count - 1;
  pairWith(candidates[pick]);
  // StateCharge turned culling on at its start; with a partner found it is off for the rest of the
  // charge, as StateChildCharge has it for the other beetle.
  mFlagsA &= ~EnemyFlagA::kCulling;
}

void Obj::releasePartner() {
  dropPartnerLink();
  mEffects.fade();
}

// Clears the partner's link only if it still points here, so a partner since paired with another
// beetle keeps that pair. Effects are left running, unlike in releasePartner. The partner notices
// the null link in its own state and ends its part there.
void Obj::dropPartnerLink() {
  if (mPartner == nullptr) return;
  if (mPartner->mPartner == this) mPartner->mPartner = nullptr;
  mPartner = nullptr;
}

void Obj::startChargeEffect() {
  efx::Arg at(mPosition);
  mEffects.mGlow.create(&at);
}

void Obj::startThunderEffect() {
  if (mPartner == nullptr) return;
  // The far end is the address of the partner's position, so the arc follows it. These pointers
  // outlast the link itself, which is why releasePartner fades the effects too.
  const Vector3f* far = &mPartner->mPosition;
  mEffects.mPartnerGlow.mPosition = far;
  mEffects.mThunderA.mPosB = far;
  mEffects.mThunderB.mPosB = far;
  efx::Arg at(mPosition);
  efx::Arg there(*far);
  mEffects.mGlow.create(&at);
  mEffects.mPartnerGlow.create(&there);
  mEffects.mThunderA.create(&at);
  mEffects.mThunderB.create(&at);
}

// Tests creatures against a box around the line between the beetles, using three axes: u along the
// arc, s level across it, w across both. For an arc from the origin to (100, 0, 0), s is (0, 0,
// -1); a creature at (40, 0, -3) has along 40 and across 3, and is pushed toward negative z.
// Returns the number of creatures shocked.
int Obj::checkArcHit() {
  if (mPartner == nullptr || cellMgr == nullptr) return 0;
  const Vector3f a = mPosition;
  const Vector3f b = mPartner->mPosition;
  const Vector3f ab = b - a;
  const float length = musl_sqrtf(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
  if (!(length > 0.0f)) return 0;
  const Vector3f u = ab * (1.0f / length);
  const float sideLength = musl_sqrtf(u.z * u.z + u.x * u.x);
  // Two beetles one above the other have no side to the arc.
  if (!(sideLength > 0.0f)) return 0;
  const Vector3f s(u.z / sideLength, 0.0f, -u.x / sideLength);
  // Up: across both the arc and its side.
  Vector3f w(s.y * u.z - s.z * u.y, s.z * u.x - s.x * u.z, s.x * u.y - s.y * u.x);
  // Only the size of the projection on w is used below, so its sign does not matter.
  const float wl = musl_sqrtf(w.x * w.x + w.y * w.y + w.z * w.z);
  if (wl > 0.0f) w = w * (1.0f / wl);
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // The sphere about the arc's middle only gathers candidates; the three projections decide who is
  // hit.
  CellIteratorArg query(Sys::Sphere((a + b) * 0.5f, length));
  query.mIgnoreDistance = 1;
  CellIterator it(query);
  int hits = 0;
  for (it.first(); !it.isDone(); it.next()) {
    auto* c = static_cast<Creature*>(*it);
    if (!c->isAlive() || !isCaptainOrTuff(c)) continue;
    const Vector3f d = c->getPosition() - a;
    const float across = s.x * d.x + s.y * d.y + s.z * d.z;
    if (!(musl_fabsf(across) < kArcHalfWidth)) continue;
    const float along = u.x * d.x + u.y * d.y + u.z * d.z;
    // Both ends are excluded, so a creature level with or behind either beetle is not hit by the
    // arc.
    if (!(along > 0.0f && along < length)) continue;
    if (!(musl_fabsf(w.x * d.x + w.y * d.y + w.z * d.z) < kArcHalfHeight)) continue;
    ++hits;
    // Away from the arc on the creature's side; from its plane itself
    // toward the side's positive direction.
    const float push = (across < 0.0f ? -1.0f : 1.0f) * g.mSearchDistance();
    InteractDenki denki(this, g.mAttackDamage(), Vector3f(push * s.x, g.mSearchHeight(), push * s.z));
    c->stimulate(denki);
  }
  return hits;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("デンキムシマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new Parms()); }

}  // namespace Game::ElecBug
