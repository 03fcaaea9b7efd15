// The BigTreasure's four element attacks: pools of fire blobs, gas puffs,
// water bombs and electric balls moved between free and active lists, their
// hit tests and effects, and the small shadows of bombs and balls.
#include "Game/BigTreasure.h"
#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game::BigTreasure {

namespace {

// Returns the raw random number. Callers divide by 32768 to get a fraction, so 16384 becomes 0.5.
float draw() { return static_cast<float>(qstl::rng::rand()); }

// Plays nothing while there is no scene manager or no current scene, so callers need no check of
// their own.
void startSe(std::uint32_t id, const Vector3f& p) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return;
  const float at[3] = {p.x, p.y, p.z};
  TSGame::startSeAtPosition(id, at);
}

float attackPower(Obj* owner) { return owner->parms()->mGeneral.mAttackDamage(); }

// The zero test skips the square root for a zero vector; unit() relies on the 0 to avoid dividing
// by it.
float lengthOf(const Vector3f& v) {
  const float q = v.x * v.x + v.y * v.y + v.z * v.z;
  return q > 0.0f ? static_cast<float>(musl_sqrt(static_cast<double>(q))) : 0.0f;
}

Vector3f unit(const Vector3f& v) {
  const float l = lengthOf(v);
  return l > 0.0f ? v * (1.0f / l) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f cross(const Vector3f& a, const Vector3f& b) {
  return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Every living creature of the cell query in the sphere.
template <typename F>
void forEachNear(const Vector3f& centre, float radius, F&& f) {
  // The sphere is only a coarse filter; the callers make their own exact distance or box test
  // inside the callback.
  if (cellMgr == nullptr) return;
  CellIteratorArg arg(Sys::Sphere(centre, radius));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (creature->isAlive()) f(creature);
  }
}

template <typename T>
T* firstOf(CNode& list) {
  return static_cast<T*>(list.getChild());
}

// The first free node moved to the tail of the active list; null when the
// pool is exhausted.
template <typename T>
T* take(CNode& free, CNode& active, int& exhausted) {
  // Since nodes join at the tail, an active list runs from oldest to newest. The sound choices and
  // the electric chain depend on that order.
  T* node = firstOf<T>(free);
  if (node == nullptr) {
    ++exhausted;
    return nullptr;
  }
  node->remove();
  active.add(node);
  return node;
}

// Relinks the node, so a loop over the active list must read getNext() before calling this.
void giveBack(CNode* node, CNode& free) {
  node->remove();
  free.add(node);
}

}  // namespace

// ---- Nodes ----

void BigTreasureFireAttack::start(const Vector3f& direction, const Vector3f& from) {
  mProgress = 0.0f;
  mDirection = direction;
  mStart = from;
}

// The position is computed from progress, not stored. With a scale of 1 and a unit direction the
// blob travels 200 units. The scale is read through the shared setting, so a change to it also
// moves blobs already in flight.
Vector3f BigTreasureFireAttack::centre() const {
  return mStart + mDirection * (200.0f * mSetting->mFireScale * mProgress);
}

// Progress grows by 3 per second, so a blob lives about a third of a second. The clamp to exactly
// 1 is what makes the equality test at the end work, and the hit test still runs on that last
// frame.
bool BigTreasureFireAttack::update() {
  if (mProgress < 1.0f) {
    mProgress += 3.0f * frameTime();
    if (mProgress > 1.0f) mProgress = 1.0f;
  }
  const Vector3f c = centre();
  const float scale = mSetting->mFireScale;
  const float reach = 25.0f * scale;
  forEachNear(c, 25.0f, [&](Creature* creature) {
    const Vector3f p = creature->getPosition();
    const float dx = p.x - c.x;
    const float dz = p.z - c.z;
    // A flat cylinder test: 25 units around and 40 up or down, both times the scale. The negated
    // comparisons also reject NaN distances.
    if (!(musl_fabsf(c.y - p.y) < 40.0f * scale) || !(dx * dx + dz * dz < reach * reach)) return;
    InteractFire fire(mOwner, attackPower(mOwner));
    mOwner->mAttackMgr->hit(creature, fire, 0.33f, Element::kFire);
  });
  return mProgress == 1.0f;
}

void BigTreasureGasAttack::start(const Vector3f& direction, const Vector3f& from) {
  mProgress = 0.0f;
  mDirection = direction;
  mStart = from;
}

Vector3f BigTreasureGasAttack::centre() const { return mStart + mDirection * (480.0f * mProgress); }

// At 0.27 per second a puff lives about 3.7 seconds and covers 480 units, given a unit direction.
// It reports true on the frame its progress reaches 1, after a last hit test.
bool BigTreasureGasAttack::update() {
  if (mProgress < 1.0f) {
    mProgress += 0.27f * frameTime();
    if (mProgress > 1.0f) mProgress = 1.0f;
  }
  const Vector3f c = centre();
  // These are squared radii: 10 units in the first half of the flight, 15 in the second. They are
  // compared directly with dx * dx + dz * dz.
  const float reach = mProgress <= 0.5f ? 100.0f : 225.0f;
  forEachNear(c, 15.0f, [&](Creature* creature) {
    const Vector3f p = creature->getPosition();
    const float dx = p.x - c.x;
    const float dz = p.z - c.z;
    if (!(musl_fabsf(c.y - p.y) < 30.0f) || !(dx * dx + dz * dz < reach)) return;
    InteractGas gas(mOwner, attackPower(mOwner));
    mOwner->mAttackMgr->hit(creature, gas, 0.67f, Element::kGas);
  });
  return mProgress == 1.0f;
}

void BigTreasureWaterAttack::start(const Vector3f& position, const Vector3f& velocity) {
  mPosition = position;
  mVelocity = velocity;
  mEffect.create(nullptr);
}

bool BigTreasureWaterAttack::update() {
  const float t = frameTime();
  mPosition += mVelocity * t;
  // Gravity is a fixed step per call, not scaled by frame time, while the move above is.
  // shootWater() builds its launch speed on exactly this rule, so both must change together.
  mVelocity.y -= 20.0f;
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f;
  const bool landed = floor > mPosition.y;
  // Squared reach: 20 units in the air and 30 on landing. The query radius of 30 below covers both
  // cases.
  float reach = 400.0f;
  if (landed) {
    // The bomb is put on the floor before the hit test, so the wider landing reach and the later
    // burst effect are centred on the ground.
    mPosition.y = floor;
    reach = 900.0f;
  }
  forEachNear(mPosition, 30.0f, [&](Creature* creature) {
    const Vector3f d = creature->getPosition() - mPosition;
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < reach)) return;
    InteractBubble bubble(mOwner, 0.0f);
    mOwner->mAttackMgr->hit(creature, bubble, 1.0f, Element::kWater);
  });
  return landed;
}

void BigTreasureWaterAttack::burst() {
  mEffect.fade();
  efx::Arg arg(mPosition);
  efx::TOootaWbHit().create(&arg);
  startSe(Se::kWaterBurst, mPosition);
}

// A node that is not thrown is the core: it gets no ball effect and follows the owner's joint in
// update(). The link is cleared because nodes are reused from the pool.
void BigTreasureElecAttack::start(const Vector3f& velocity, const Vector3f& position, bool thrown) {
  mVelocity = velocity;
  mPosition = position;
  mThrown = thrown;
  mGround = nullptr;
  mLink = nullptr;
  if (thrown) mBallEffect.create(nullptr);
}

void BigTreasureElecAttack::update() {
  if (mThrown) {
    // The collision sphere sits 20 units above mPosition with radius 20, so mPosition is its
    // lowest point. The same offset is taken off again after the move.
    Sys::Sphere sphere(mPosition + Vector3f(0.0f, 20.0f, 0.0f), 20.0f);
    MoveInfo info(&sphere, &mVelocity, mSetting->mBounce);
    info.mCreature = mOwner;
    info.mWallThreshold = kMoveWallThreshold;
    info.mFloorThreshold = kMoveFloorThreshold;
    if (mapMgr != nullptr) {
      mapMgr->traceMove(info, frameTime());
    } else {
      sphere.mPosition += mVelocity * frameTime();
    }
    mPosition = sphere.mPosition - Vector3f(0.0f, 20.0f, 0.0f);
    // The floor wins when both a floor and a wall were touched. Friction slows only x and z, and
    // applies on each frame of contact.
    Sys::Triangle* touched = info.mFloorTriangle != nullptr ? info.mFloorTriangle : info.mWallTriangle;
    if (touched != nullptr) {
      mVelocity.x *= mSetting->mFriction;
      mVelocity.z *= mSetting->mFriction;
      // mGround still holds the previous frame's contact here, so the bounce sounds only on the
      // first frame of a touch. It must be updated after this test.
      if (mGround == nullptr) startSe(Se::kBallBounce, mPosition);
    }
    mGround = touched;
    mVelocity.y -= 20.0f;
  } else if (const Matrix34* m = mOwner->getJointMatrix("otakara_elec_eff")) {
    mPosition = m->getColumn(3);
  }
  // The discharge runs after the move, so the beam starts from this frame's position. The linked
  // ball stands later in the list and has not moved yet this frame.
  if (mLink != nullptr) discharge();
}

// Hits creatures in a box along the line to the linked ball. It builds three axes: c along the
// line, side level and square to it, and rise square to both. Two balls at the same point have no
// line, so nothing is tested.
void BigTreasureElecAttack::discharge() {
  const Vector3f to = mLink->mPosition - mPosition;
  const float l = lengthOf(to);
  if (!(l > 0.0f)) return;
  const Vector3f c = to * (1.0f / l);
  const Vector3f side = unit(Vector3f(-c.z, 0.0f, c.x));
  const Vector3f rise = unit(cross(c, side));
  forEachNear(mPosition + to * 0.5f, 0.5f * l + 15.0f, [&](Creature* creature) {
    const Vector3f r = creature->getPosition() - mPosition;
    const float across = r.dot(side);
    const float along = r.dot(c);
    // The box reaches 10 units to either side, 20 along rise both ways, and from one ball to the
    // other. The sign of rise does not matter because of the absolute value.
    if (!(musl_fabsf(across) < 10.0f) || !(musl_fabsf(r.dot(rise)) < 20.0f) || !(along > 0.0f && along < l)) return;
    // Pushes the creature away from the line, on the side where it stands. For a line along +x,
    // side is +z; a creature at across = -4 gets the push (0, 150, -150). One exactly on the line
    // is pushed straight up.
    const float sign = across > 0.0f ? 1.0f : across < 0.0f ? -1.0f : 0.0f;
    const Vector3f push = side * (150.0f * sign) + Vector3f(0.0f, 150.0f, 0.0f);
    InteractDenki denki(mOwner, attackPower(mOwner), push);
    mOwner->mAttackMgr->mLastKnockBack = push;
    mOwner->mAttackMgr->hit(creature, denki, 0.5f, Element::kElec);
  });
}

// Must run before the node goes back to the pool, as it still needs mThrown and mPosition for the
// closing effect and sound. The core, not thrown, gets only the sound.
void BigTreasureElecAttack::end() {
  mLink = nullptr;
  mBallEffect.fade();
  mLinkEffect.fade();
  mGlow.fade();
  if (mThrown) {
    efx::Arg arg(mPosition);
    efx::TOootaPdead().create(&arg);
  }
  startSe(Se::kBallEnd, mPosition);
}

void AttackShadowNode::update() {
  // A null mFollowed marks a free shadow; attachShadow() looks for the same mark.
  if (mFollowed == nullptr) return;
  const Vector3f& p = *mFollowed;
  const float floor = JointShadow::floorHeight(p);
  // A flat scale matrix without rotation: mRadius wide in x and z, 15 in y, placed 2.5 units above
  // the floor under the followed point.
  mWorldMatrix = Matrix34{{{mRadius, 0.0f, 0.0f, p.x}, {0.0f, 15.0f, 0.0f, floor + 2.5f}, {0.0f, 0.0f, mRadius, p.z}}};
}

// ---- The manager ----

AttackMgr::AttackMgr(Obj* owner) : mOwner(owner) {
  // All attack nodes are made once here and then only move between lists. They share the address
  // of mSetting, so values written when an attack starts reach the nodes without being copied.
  for (int i = 0; i < kFirePool; ++i) mFireFree.add(new BigTreasureFireAttack(owner, &mSetting));
  for (int i = 0; i < kGasPool; ++i) mGasFree.add(new BigTreasureGasAttack(owner, &mSetting));
  for (int i = 0; i < kWaterPool; ++i) mWaterFree.add(new BigTreasureWaterAttack(owner, &mSetting));
  for (int i = 0; i < kElecPool; ++i) mElecFree.add(new BigTreasureElecAttack(owner, &mSetting));
  for (int i = 0; i < 4; ++i) {
    // The effects are handed addresses, so updateGas() steers them by writing mGasOrigin and
    // mGasAngles.
    mGasEffects[i].setPosition(&mGasOrigin);
    mGasEffects[i].setRotation(&mGasAngles[i]);
  }
  mElecAttack1.mPosition = nullptr;
  // Read once here, so the owner's joint shadows have to exist before the manager is built.
  // Otherwise the root is null, and bomb and ball shadows are not added to any tree.
  mShadowRoot = owner->mJointShadows != nullptr ? owner->mJointShadows->mRoot : nullptr;
  for (AttackShadowNode*& s : mShadows) s = new AttackShadowNode();
}

void AttackMgr::reset() {
  mElecActive = mFireActive = mGasActive = mWaterActive = false;
  mTimer = 0.0f;
  mPhaseTimer = 0.0f;
  for (float& a : mGasAngles) a = 0.0f;
  // These loops visit the free lists only; nodes still active keep their state.
  for (CNode* n = mFireFree.getChild(); n != nullptr; n = n->getNext()) static_cast<BigTreasureFireAttack*>(n)->mProgress = 0.0f;
  for (CNode* n = mGasFree.getChild(); n != nullptr; n = n->getNext()) static_cast<BigTreasureGasAttack*>(n)->mProgress = 0.0f;
  for (CNode* n = mElecFree.getChild(); n != nullptr; n = n->getNext()) static_cast<BigTreasureElecAttack*>(n)->mLink = nullptr;
  mFireEffect.setMatrix(mOwner->getJointMatrix("otakara_fire_eff"));
  for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
    for (int k = 0; k < 3; ++k) {
      // Three effects per leg join four consecutive leg points, point k to point k + 1. They hold
      // addresses into the owner's array.
      mLegEffects[leg][k].mPosA = &mOwner->mLegPoints[leg][k];
      mLegEffects[leg][k].mPosB = &mOwner->mLegPoints[leg][k + 1];
    }
  }
}

// The attacks run before the timers advance, so an emission compares against the time gathered up
// to the previous frame. Both timers are shared by the four attacks: starting one resets them for
// any other that is running.
void AttackMgr::update() {
  updateFire();
  updateGas();
  updateWater();
  updateElec();
  if (mShadowRoot != nullptr) {
    for (CNode* n = mShadowRoot->getChild(); n != nullptr; n = n->getNext()) {
      for (AttackShadowNode* s : mShadows) {
        // The root can have children that are not attack shadows, so only nodes found in mShadows
        // are updated.
        if (s == n) s->update();
      }
    }
  }
  if (mElecActive || mFireActive || mGasActive || mWaterActive) {
    mTimer += frameTime();
    mPhaseTimer += frameTime();
  }
}

// Common end of the hit tests. mHits counts attempts, before the creature accepts or refuses. A
// navi that refuses the element is flicked with probability flickChance, otherwise given an attack
// of zero damage; a tuff gets the element alone.
void AttackMgr::hit(Creature* creature, Interaction& element, float flickChance, int kind) {
  if (creature->isNavi() || creature->isTuff()) ++mHits[kind];
  if (creature->isNavi()) {
    if (creature->stimulate(element)) return;
    if (draw() / 32768.0f < flickChance) {
      InteractFlick flick(mOwner, 0.0f, 0.0f, -1000.0f);
      creature->stimulate(flick);
    } else {
      InteractAttack attack(mOwner, 0.0f, nullptr);
      creature->stimulate(attack);
    }
  } else if (creature->isTuff()) {
    creature->stimulate(element);
  }
}

// Stops emission, but only the electric nodes are taken back at once. Fire blobs, gas puffs and
// water bombs in flight stay in their lists, and update() carries them to their normal end.
void AttackMgr::stopAll() {
  mElecActive = mFireActive = mGasActive = mWaterActive = false;
  mFireEffect.fade();
  for (auto& g : mGasEffects) g.fade();
  stopElec();
}

// Keeps the address, not the position, so the pointer must stay valid until releaseShadow() is
// called with the same one. When all shadows are taken, the object simply goes without.
void AttackMgr::attachShadow(const Vector3f* position, float radius) {
  for (AttackShadowNode* s : mShadows) {
    if (s->mFollowed != nullptr) continue;
    s->mFollowed = position;
    s->mRadius = radius;
    if (mShadowRoot != nullptr) mShadowRoot->add(s);
    s->update();
    return;
  }
}

void AttackMgr::releaseShadow(const Vector3f* position) {
  for (AttackShadowNode* s : mShadows) {
    if (s->mFollowed != position) continue;
    s->mFollowed = nullptr;
    s->remove();
    return;
  }
}

// ---- Fire ----

void AttackMgr::readFireEmitter() {
  // Without the joint matrix, the last direction and origin stay in use.
  if (const Matrix34* m = mOwner->getJointMatrix("otakara_fire_eff")) {
    mFireDirection = m->getColumn(0);
    mFireOrigin = m->getColumn(3);
  }
}

void AttackMgr::emitFire() {
  auto* blob = take<BigTreasureFireAttack>(mFireFree, mFireActiveList, mExhausted);
  if (blob != nullptr) blob->start(mFireDirection, mFireOrigin - Vector3f(0.0f, 25.0f, 0.0f));
}

void AttackMgr::startFire() {
  // Starting an attack that already runs changes nothing, so the timers are not reset and the
  // scale is not picked again.
  if (mFireActive) return;
  mFireActive = true;
  mTimer = mPhaseTimer = 0.0f;
  const Parms::ProperParms& p = mOwner->proper();
  mSetting.mFireScale = mOwner->isTreasureHealthy(Element::kFire) ? p.mFireScale() : p.mFireScaleHurt();
  readFireEmitter();
  emitFire();
  efx::ArgScale arg(mFireOrigin, mSetting.mFireScale);
  mFireEffect.create(&arg);
}

void AttackMgr::updateFire() {
  bool tail = true;
  bool head = true;
  for (CNode* n = mFireActiveList.getChild(); n != nullptr;) {
    auto* blob = static_cast<BigTreasureFireAttack*>(n);
    n = n->getNext();
    const bool done = blob->update();
    // The first blob in the list is the oldest and so the farthest out; it carries the tail sound.
    // The head sound goes to the oldest blob still below 0.55 progress. Adding 25 undoes the drop
    // applied in emitFire().
    if (tail) {
      mFireTailSound = blob->centre() + Vector3f(0.0f, 25.0f, 0.0f);
      startSe(Se::kFireTail, mFireTailSound);
      tail = false;
    }
    if (head && blob->mProgress < 0.55f) {
      mFireHeadSound = blob->centre() + Vector3f(0.0f, 25.0f, 0.0f);
      startSe(Se::kFireHead, mFireHeadSound);
      head = false;
    }
    if (done) giveBack(blob, mFireFree);
  }
  // Placed after the loop so that blobs already in flight finish after the attack stops.
  if (!mFireActive) return;
  readFireEmitter();
  if (mTimer > 0.1f) {
    mTimer = 0.0f;
    emitFire();
  }
  startSe(Se::kFire, mFireOrigin);
}

// ---- Gas ----

void AttackMgr::readGasEmitter() {
  if (const Matrix34* m = mOwner->getJointMatrix("otakara_gas_eff")) mGasOrigin = m->getColumn(3);
}

void AttackMgr::emitGas() {
  // Sends one puff per stream, in stream order, which updateGas() relies on to tell streams apart.
  // With puffs living about 3.7 seconds and sets over 0.1 seconds apart, one stream can hold up to
  // about 37 nodes; an empty pool cuts the set short.
  for (int i = 0; i < mSetting.mGasStreams && i < 4; ++i) {
    auto* puff = take<BigTreasureGasAttack>(mGasFree, mGasActiveList, mExhausted);
    if (puff == nullptr) return;
    const float a = mGasAngles[i];
    puff->start(Vector3f(sinByTable(a), 0.0f, cosByTable(a)), mGasOrigin - Vector3f(0.0f, 15.0f, 0.0f));
  }
}

void AttackMgr::startGas() {
  if (mGasActive) return;
  mGasActive = true;
  mTimer = mPhaseTimer = 0.0f;
  const Parms::ProperParms& p = mOwner->proper();
  if (mOwner->isTreasureHealthy(Element::kGas)) {
    mSetting.mGasStreams = 3;
    mSetting.mGasTurnSpeed = p.mGasTurn();
    mSetting.mGasReverseTime = 30.0f;
  } else {
    mSetting.mGasStreams = 4;
    mSetting.mGasTurnSpeed = p.mGasTurnHurt();
    mSetting.mGasReverseTime = draw() / 32768.0f < 0.5f ? p.mGasReverse1() : p.mGasReverse2();
  }
  mSetting.mGasTurnPlus = draw() / 32768.0f < 0.5f;
  readGasEmitter();
  const float b = draw() * kTwoPi / 32768.0f;
  for (int i = 0; i < mSetting.mGasStreams; ++i) {
    // Spreads the streams evenly from a random start b: three streams stand at b, b + 2.09 and b +
    // 4.19 radians.
    mGasAngles[i] = kTwoPi * static_cast<float>(i) / static_cast<float>(mSetting.mGasStreams) + b;
    mGasEffects[i].create(nullptr);
  }
  emitGas();
}

void AttackMgr::updateGas() {
  bool sounded[4] = {};
  int k = 0;
  // At least 1, so the modulo below cannot divide by zero.
  const int streams = mSetting.mGasStreams > 0 ? mSetting.mGasStreams : 1;
  for (CNode* n = mGasActiveList.getChild(); n != nullptr; ++k) {
    auto* puff = static_cast<BigTreasureGasAttack*>(n);
    n = n->getNext();
    const bool done = puff->update();
    // Puffs lie in the list set by set, so the position modulo the stream count gives the stream:
    // with 3 streams, entry 4 belongs to stream 1. k also counts puffs removed in this pass, which
    // keeps the numbering steady.
    const int s = k % streams;
    if (s < 4 && !sounded[s] && puff->mProgress < 0.5f) {
      sounded[s] = true;
      mGasSounds[s] = puff->centre() + Vector3f(0.0f, 15.0f, 0.0f);
      startSe(Se::kGasStream + static_cast<std::uint32_t>(s), mGasSounds[s]);
    }
    if (done) giveBack(puff, mGasFree);
  }
  if (!mGasActive) return;
  readGasEmitter();
  // While the owner is petrified the streams stop turning, but emission and the reversal timer go
  // on.
  if (!mOwner->isEvent(EnemyFlagA::kPetrified)) {
    for (int i = 0; i < mSetting.mGasStreams && i < 4; ++i) {
      float& a = mGasAngles[i];
      if (mSetting.mGasTurnPlus) {
        // The turn is per call, not per second. One wrap is enough as long as the speed stays
        // below a full turn.
        a += mSetting.mGasTurnSpeed;
        if (a > kTwoPi) a -= kTwoPi;
      } else {
        a -= mSetting.mGasTurnSpeed;
        if (a < 0.0f) a += kTwoPi;
      }
    }
  }
  if (mTimer > 0.1f) {
    mTimer = 0.0f;
    emitGas();
  }
  if (mPhaseTimer > mSetting.mGasReverseTime) {
    mSetting.mGasTurnPlus = !mSetting.mGasTurnPlus;
    mPhaseTimer = 0.0f;
  }
  startSe(Se::kGas, mGasOrigin);
}

// ---- Water ----

void AttackMgr::readWaterEmitter() {
  if (const Matrix34* m = mOwner->getJointMatrix("otakara_water_eff")) mWaterOrigin = m->getColumn(3);
}

void AttackMgr::startWater() {
  if (mWaterActive) return;
  mWaterActive = true;
  mTimer = mPhaseTimer = 0.0f;
  const Parms::ProperParms& p = mOwner->proper();
  const bool healthy = mOwner->isTreasureHealthy(Element::kWater);
  mSetting.mWaterInterval = healthy ? p.mWaterInterval() : p.mWaterIntervalHurt();
  mSetting.mWaterAngleJitter = healthy ? p.mWaterAngle() : p.mWaterAngleHurt();
  mSetting.mWaterDistanceJitter = healthy ? p.mWaterDistance() : p.mWaterDistanceHurt();
  readWaterEmitter();
  shootWater();
}

void AttackMgr::shootWater() {
  // No frame time: no launch speed can be made, so nothing is shot.
  if (!(frameTime() > 0.0f)) return;
  // Checked before the shot effect, so no effect appears without a bomb, and the take() further
  // down cannot return null.
  if (mWaterFree.getChild() == nullptr) {
    ++mExhausted;
    return;
  }
  efx::TOootaWbShot(mOwner->getJointMatrix("otakara_water_eff")).create(nullptr);
  Vector3f target = mOwner->getPosition();
  Tuff* targets[kTargets];
  int count = 0;
  if (tuffMgr != nullptr) {
    for (int i = 0; i < tuffMgr->mMax && count < kTargets; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff* t = &tuffMgr->mArray[i];
      // Collects the first kTargets suitable tuffs in slot order. Only if there are none does the
      // aim fall to the nearest navi, and then to a random point within 500 units of the owner.
      if (t->isAlive() && t->isTargetable() && t->mColourKind != 0) targets[count++] = t;
    }
  }
  if (count > 0) {
    int pick = static_cast<int>(draw() * static_cast<float>(count) / 32768.0f);
    // Keeps the index inside the array should the scaled draw reach count. With 3 targets a draw
    // of 20000 gives 1.83, so index 1.
    if (pick >= count) pick = count - 1;
    target = targets[pick]->getPosition();
  } else if (Navi* navi = EnemyFunc::getNearestNavi(mOwner, 180.0f, 1280.0f)) {
    target = navi->getPosition();
  } else {
    const float d = draw() * 500.0f / 32768.0f;
    const float a = draw() * kTwoPi / 32768.0f;
    target = mOwner->getPosition() + Vector3f(d * sinByTable(a), 0.0f, d * cosByTable(a));
  }
  const float dx = target.x - mWaterOrigin.x;
  const float dz = target.z - mWaterOrigin.z;
  const float q = dx * dx + dz * dz;
  float dist = q > 0.0f ? static_cast<float>(musl_sqrt(static_cast<double>(q))) : 0.0f;
  const float r1 = draw();
  // x comes first, so angle 0 points along +z. This matches the sine for x and cosine for z in the
  // launch velocity.
  float angle = atan2ByTable(dx, dz);
  const float r2 = draw();
  const float aj = mSetting.mWaterAngleJitter;
  const float dj = mSetting.mWaterDistanceJitter;
  // Maps the draw to a range from -aj to +aj; the distance is shifted the same way by dj.
  angle += r2 * 2.0f * aj / 32768.0f - aj;
  dist += r1 * 2.0f * dj / 32768.0f - dj;
  // Half the distance is covered while rising, half while falling. Jitter can make the distance
  // negative; 0.5 then gives a very short throw instead of a backward one.
  const float w = dist < 0.0f ? 0.5f : 0.5f * dist;
  const float t = frameTime();
  // As gravity takes 20 per frame, vy / 20 is the number of rising frames, and h covers w in that
  // time. With t = 1/30 and dist = 420, vy is 525, the rise takes 26.25 frames or 0.875 seconds,
  // and h is 210 / 0.875 = 240.
  const float vy = 350.0f / t / 20.0f;
  const float h = w / (vy / 20.0f) / t;
  auto* bomb = take<BigTreasureWaterAttack>(mWaterFree, mWaterActiveList, mExhausted);
  bomb->start(mWaterOrigin, Vector3f(h * sinByTable(angle), vy, h * cosByTable(angle)));
  attachShadow(&bomb->mPosition, 12.5f);
  startSe(Se::kWaterShot, mWaterOrigin);
  ++mWaterShots;
}

void AttackMgr::updateWater() {
  for (CNode* n = mWaterActiveList.getChild(); n != nullptr;) {
    auto* bomb = static_cast<BigTreasureWaterAttack*>(n);
    n = n->getNext();
    if (!bomb->update()) continue;
    bomb->burst();
    ++mWaterBursts;
    giveBack(bomb, mWaterFree);
    // The shadow is found by the address of the position, which stays valid after the node has
    // gone back to the free list.
    releaseShadow(&bomb->mPosition);
  }
  if (!mWaterActive) return;
  readWaterEmitter();
  if (mTimer > mSetting.mWaterInterval) {
    mTimer = 0.0f;
    shootWater();
  }
}

// ---- Electric ----

void AttackMgr::startElec() {
  if (mElecActive) return;
  mElecActive = true;
  mTimer = mPhaseTimer = 0.0f;
  const Parms::ProperParms& p = mOwner->proper();
  const int first = mOwner->isTreasureHealthy(Element::kElec) ? 0 : 2;
  // Sets 0 and 1 serve a healthy treasure, 2 and 3 a damaged one; a draw picks within the pair.
  const Parms::ElecSet& set = p.mElec[first + (draw() / 32768.0f < 0.5f ? 0 : 1)];
  mSetting.mBounce = set.mBounce();
  mSetting.mFriction = set.mFriction();
  mSetting.mSpeedXZBase = set.mSpeedXZBase();
  mSetting.mSpeedXZRand = set.mSpeedXZRand();
  mSetting.mSpeedYBase = set.mSpeedYBase();
  mSetting.mSpeedYRand = set.mSpeedYRand();
  mSetting.mDischargeStart = set.mDischargeStart();
  mSetting.mChainInterval = set.mChainInterval();
  mSetting.mBallCount = set.mBallCount();
  // With no interval the count starts at mBallCount, so the first linkElec() call joins the whole
  // chain at once. Otherwise the chain grows link by link from 0.
  mSetting.mLinksMade = mSetting.mChainInterval == 0.0f ? mSetting.mBallCount : 0;
  for (auto& leg : mLegEffects) {
    for (auto& e : leg) e.create(nullptr);
  }
  const Matrix34* m = mOwner->getJointMatrix("otakara_elec_eff");
  const Vector3f e = m != nullptr ? m->getColumn(3) : mOwner->getPosition();
  // The core is taken before the balls so that it heads the active list; linkElec() starts the
  // chain from that first node. It also uses one pool node, so a full throw needs mBallCount + 1.
  if (auto* core = take<BigTreasureElecAttack>(mElecFree, mElecActiveList, mExhausted)) {
    core->start(Vector3f(0.0f, 0.0f, 0.0f), e, false);
    mElecAttack1.mPosition = &core->mPosition;
    mElecAttack1.create(nullptr);
  }
  float b = draw() * kTwoPi / 32768.0f;
  for (int i = 0; i < mSetting.mBallCount && mElecFree.getChild() != nullptr; ++i) {
    const float j = draw() * 0.2f / 32768.0f - 0.1f;
    const float s = mSetting.mSpeedXZBase + mSetting.mSpeedXZRand * draw() / 32768.0f;
    const float v = mSetting.mSpeedYBase + mSetting.mSpeedYRand * draw() / 32768.0f;
    const float c = b + j;
    auto* ball = take<BigTreasureElecAttack>(mElecFree, mElecActiveList, mExhausted);
    ball->start(Vector3f(s * sinByTable(c), v, s * cosByTable(c)), e, true);
    attachShadow(&ball->mPosition, 7.5f);
    // Balls are spread evenly around the circle, and j shifts each by at most about 0.1 radians.
    b += kTwoPi / static_cast<float>(mSetting.mBallCount);
  }
  const float n = static_cast<float>(mSetting.mBallCount);
  // List positions at a quarter, half and three quarters of the chain: 8 balls give 2, 4 and 6.
  // Small counts may repeat a position, which still plays one sound.
  mChainSounds[0] = static_cast<int>(0.25f * n);
  mChainSounds[1] = static_cast<int>(0.5f * n);
  mChainSounds[2] = static_cast<int>(0.75f * n);
}

void AttackMgr::linkElec() {
  mElecAttack1.fade();
  auto* core = firstOf<BigTreasureElecAttack>(mElecActiveList);
  if (core != nullptr) {
    mElecAttack2.setPosition(&core->mPosition);
    mElecAttack2.create(nullptr);
  }
  int k = 0;
  // Visits the first mLinksMade + 1 nodes and links those not yet linked to their successor. With
  // the count at 0 only the core is linked, at 1 the first ball follows. The last node has no
  // successor and stays unlinked.
  for (CNode* n = mElecActiveList.getChild(); n != nullptr && k <= mSetting.mLinksMade; n = n->getNext(), ++k) {
    auto* ball = static_cast<BigTreasureElecAttack*>(n);
    auto* after = static_cast<BigTreasureElecAttack*>(n->getNext());
    if (after == nullptr || ball->mLink != nullptr) continue;
    ball->mLink = after;
    ball->mGlow.create(nullptr);
    ball->mLinkEffect.setPositions(&ball->mPosition, &after->mPosition);
    ball->mLinkEffect.create(nullptr);
  }
  // Restarting the phase timer puts mChainInterval between links. The count rises even when
  // nothing was linked, which is what finally ends the calls from updateElec().
  mPhaseTimer = 0.0f;
  mSetting.mLinksMade += 1;
}

void AttackMgr::updateElec() {
  int k = 0;
  BigTreasureElecAttack* previous = nullptr;
  for (CNode* n = mElecActiveList.getChild(); n != nullptr; n = n->getNext(), ++k) {
    auto* ball = static_cast<BigTreasureElecAttack*>(n);
    ball->update();
    const bool linked = ball->mLink != nullptr;
    // Marks both ends of the chain: the core once it is linked, and the first unlinked ball after
    // a linked one.
    if ((k == 0 && linked) || (previous != nullptr && previous->mLink != nullptr && !linked)) {
      startSe(Se::kChainEnd, ball->mPosition);
    }
    if (linked && (k == mChainSounds[0] || k == mChainSounds[1] || k == mChainSounds[2])) {
      startSe(Se::kChainLink, ball->mPosition);
    }
    previous = ball;
  }
  // The first link waits for mDischargeStart, later ones for the interval too. Once mLinksMade
  // exceeds mBallCount the chain is complete.
  if (mElecActive && mTimer > mSetting.mDischargeStart && mPhaseTimer > mSetting.mChainInterval &&
      mSetting.mLinksMade <= mSetting.mBallCount) {
    linkElec();
  }
}

void AttackMgr::stopElec() {
  for (CNode* n = mElecActiveList.getChild(); n != nullptr;) {
    auto* ball = static_cast<BigTreasureElecAttack*>(n);
    n = n->getNext();
    ball->end();
    giveBack(ball, mElecFree);
    // The core has no shadow, so for it the search finds no match and does nothing.
    releaseShadow(&ball->mPosition);
  }
  for (auto& leg : mLegEffects) {
    for (auto& e : leg) e.fade();
  }
  mElecAttack1.fade();
  mElecAttack2.fade();
}

}  // namespace Game::BigTreasure
