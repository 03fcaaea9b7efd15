// Insect swarm flight: the weight sets and their blend, the insects' birth
// and their boid flight inside the home sphere.
#include "Game/ItemUjamushi.h"

#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace Game {
namespace ItemUjamushi {

namespace {

constexpr const char* kSource = "src/plugProjectArvellU/itemUjamushi";
constexpr float kDegToRad = kPi / 180.0f;
// The search for a plant creature to remember.
constexpr float kTuffReach = 60.0f;
// Beyond the body size plus 12 and up to this, a captain or the
// remembered plant creature steers the insect.
constexpr float kSteerReach = 40.0f;
// At the default scale of 0.3 the body size is 3 and the near reach in fly() is 15, so a flying
// insect leaps from 15 up to 30 units away and only steers from 30 to 40.
constexpr float kLeapReach = 30.0f;
constexpr float kLeapGravity = 560.0f;
// A gathering insect hides this close to the swarm's mean position.
constexpr float kHideReach = 10.0f;
constexpr float kMaxDepth = -15.0f;
// The smallest block in a weight file: its end key.
constexpr int kMinBlockBytes = 4;

float draw() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

float magnitude(float v) { return v < 0.0f ? -v : v; }

// The unit vector and the length of v (zero stays zero).
Vector3f unitOf(const Vector3f& v, float& len) {
  Vector3f u = v;
  len = normalise(u);
  return u;
}

}  // namespace

// ---- The weights ----

BoidParms::BoidParms()
    : Parameters("BoidParms"),
      mCohesion(this, makeFourCharId("p000"), "Cohension", 0.27f, 0.0f, 10.0f),
      mAlignment(this, makeFourCharId("p001"), "Alignment", 0.15f, 0.0f, 10.0f),
      mSeparation(this, makeFourCharId("p002"), "Separation", 1.0f, 0.0f, 10.0f),
      mBounds(this, makeFourCharId("p003"), "Bounds", 1.0f, 0.0f, 10.0f),
      mTarget(this, makeFourCharId("p004"), "Target", 0.0f, 0.0f, 10.0f),
      mRandom(this, makeFourCharId("p005"), "Random", 1.5f, 0.0f, 10.0f),
      mGohome(this, makeFourCharId("p006"), "Gohome", 0.0f, 0.0f, 10.0f),
      mTuff(this, makeFourCharId("p008"), "Tuff", 0.2f, 0.0f, 10.0f),
      mNavi(this, makeFourCharId("p009"), "Navi", 0.1f, 0.0f, 10.0f),
      mCollision(this, makeFourCharId("p010"), "Collision", 10.0f, 0.0f, 10.0f),
      mMaxSpeed(this, makeFourCharId("p011"), "MaxSpeed", 30.0f, 1.0f, 200.0f),
      mFov(this, makeFourCharId("p012"), "Fov", 30.0f, 0.0f, 180.0f),
      mDistance(this, makeFourCharId("p013"), "Distance", 50.0f, 0.0f, 1000.0f),
      mRotation(this, makeFourCharId("p014"), "Rotation/s", 180.0f, 0.0f, 1080.0f),
      mRandomAngle(this, makeFourCharId("p007"), "RandomAngle", 16.0f, 0.0f, 180.0f) {}

// blend() pairs two sets by the position in this table, not by the number in the id: mTuff with
// p008 is entry 7, mRandomAngle with p007 is entry 14. A weight missing here is not blended.
Parm<float>* BoidParms::entry(int i) {
  Parm<float>* entries[kCount] = {&mCohesion, &mAlignment, &mSeparation, &mBounds,   &mTarget,
                                  &mRandom,   &mGohome,    &mTuff,       &mNavi,     &mCollision,
                                  &mMaxSpeed, &mFov,       &mDistance,   &mRotation, &mRandomAngle};
  return i >= 0 && i < kCount ? entries[i] : nullptr;
}

// Without a UjaParms the flock falls back to scale 0.3, thrust 1 and motion speed 0.5, the same as
// these defaults, so both places have to change together.
UjaParms::UjaParms()
    : Parameters("UjaParms"),
      mScale(this, makeFourCharId("u001"), "表示スケール", 0.3f, 0.1f, 1.0f),
      mThrust(this, makeFourCharId("u002"), "謎 Multiply", 1.0f, 0.0f, 200.0f),
      mLife(this, makeFourCharId("u003"), "ライフ", 0.0f, 0.0f, 600.0f),
      mMotionSpeed(this, makeFourCharId("u004"), "モーション速度", 0.5f, 0.0f, 10.0f) {}

BoidParameter::BoidParameter() : CNode("BoidParameter") {
  if (auto* set = new TNode()) add(set);
}

BoidParameter::~BoidParameter() { clearSets(); }

void BoidParameter::clearSets() {
  while (CNode* child = getChild()) {
    child->remove();
    delete static_cast<TNode*>(child);
  }
}

// The old sets go before the stream is looked at, so a bad count leaves no sets at all. A count of
// 0 does the same but returns true.
bool BoidParameter::read(Stream& stream) {
  clearSets();
  if (stream.atEnd()) return false;
  const std::int32_t count = stream.readInt();
  // A block takes at least 4 bytes, so 40 remaining bytes allow at most 10 sets. This stops a
  // damaged count before anything is allocated.
  if (stream.hasFailed() || count < 0 || count > stream.getRemaining() / kMinBlockBytes) return false;
  for (int i = 0; i < count; ++i) {
    auto* set = new TNode();
    if (set == nullptr) return false;
    add(set);
  }
  for (CNode* child = getChild(); child != nullptr; child = child->getNext()) {
    static_cast<TNode*>(child)->mParms.read(stream);
  }
  return true;
}

// Interpolates into the values of out: t = 0 gives set a, t = 1 gives set b. With cohesion 0.27 in
// a, 1.0 in b and t = 0.25 the result is 0.25 + 0.2025 = 0.4525. t is not clamped, so values
// outside 0 to 1 extrapolate.
void BoidParameter::blend(int a, int b, float t, BoidParms& out) {
  const int count = getChildCount();
  if (a < 0 || a >= count || b < 0 || b >= count) {
    Sys::panic(kSource, 143, "T2Assert");
    return;
  }
  BoidParms& from = static_cast<TNode*>(getChildAt(a))->mParms;
  BoidParms& to = static_cast<TNode*>(getChildAt(b))->mParms;
  for (int i = 0; i < BoidParms::kCount; ++i) {
    out.entry(i)->mValue = to.entry(i)->mValue * t + from.entry(i)->mValue * (1.0f - t);
  }
}

// ---- An insect ----

void Uja::makeMatrix() {
  // mDepth lowers only the drawn body; the stored position, which the distances are measured from,
  // stays put while the insect digs.
  const float scale = mOwner != nullptr ? mOwner->insectScale() : 0.3f;
  mMatrix.makeSRT(mWobbleScale * scale, Vector3f(mPitch, mHeading, 0.0f), Vector3f(x, y + mDepth, z));
}

bool Uja::damaged(float amount) {
  mLife -= amount;
  return mLife <= 0.0f;
}

// ---- The swarm's flock ----

UjaMgr::UjaMgr(int capacity) : TFlockMgr<Uja>(capacity) { mUpdateMgr = new UpdateMgr(kUpdateSlots); }

UjaMgr::~UjaMgr() { delete mUpdateMgr; }

float UjaMgr::insectScale() const { return mUjaParms != nullptr ? mUjaParms->mScale() : 0.3f; }

float UjaMgr::bodySize() const { return 10.0f * insectScale(); }

// Fills the flock to its capacity, with the insects starting on the centre itself. Each takes six
// draws in a fixed order, the two unused ones included, so adding or dropping one shifts the later
// values of the shared random sequence.
void UjaMgr::setup(const Vector3f& centre, float radius, BoidParameter* sets, UjaParms* parms) {
  mHomeCentre = centre;
  mHomeRadius = radius;
  mParmSets = sets;
  mUjaParms = parms;
  const int n = getMaxObjects();
  const float life = parms != nullptr ? parms->mLife() : 0.0f;
  for (int i = 0; i < n; ++i) {
    Uja* uja = birthFlock();
    if (uja == nullptr) continue;
    // Two draws the placement once used; their values are not.
    draw();
    draw();
    static_cast<Vector3f&>(*uja) = centre;
    uja->mOwner = this;
    uja->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    uja->mHeading = draw() * kTwoPi;
    uja->mPitch = 0.0f;
    uja->makeMatrix();
    uja->mWobbleScale = Vector3f(1.0f, 1.0f, 1.0f);
    uja->mWobblePhase = draw() * kTwoPi;
    uja->mAlignmentCache = Vector3f(0.0f, 0.0f, 0.0f);
    uja->mCohesionCache = Vector3f(0.0f, 0.0f, 0.0f);
    uja->mSpacingCache = Vector3f(0.0f, 0.0f, 0.0f);
    uja->mLife = life;
    uja->mLife += draw() * (life * 0.1f);
    uja->mUpdateContext.init(mUpdateMgr);
    uja->mState = Uja::kFlying;
    uja->mTimer = static_cast<std::uint8_t>(static_cast<int>(draw() * 100.0f) + 20);
    uja->mDepth = 0.0f;
    uja->mResting = false;
    const float alpha = static_cast<float>(i) * (kTwoPi / static_cast<float>(n));
    uja->mHomePoint = Vector3f(centre.x + kHomeRing * sinByTable(alpha), centre.y, centre.z + kHomeRing * cosByTable(alpha));
  }
}

// Only stores the request; updateFlocks() does the blending. Without sets the indices go in
// unchecked, so updateFlocks() tests their range again.
void UjaMgr::setBlend(int a, int b, float t) {
  mBlendA = a;
  mBlendB = b;
  mBlendFactor = t;
  if (mParmSets == nullptr) return;
  const int count = mParmSets->getChildCount();
  if (a < 0 || a >= count) Sys::panic(kSource, 901, "T2Assert");
  if (b < 0 || b >= count) Sys::panic(kSource, 902, "T2Assert");
}

// The state alone moves nothing: the pull to the mean position comes from the Gohome weight, and
// fly() hides the insect once it is close enough.
void UjaMgr::gatherAll() {
  for (int i = 0; i < mMax; ++i) mArray[i].mState = Uja::kGathering;
}

void UjaMgr::activateAll() {
  for (int i = 0; i < mMax; ++i) {
    Uja& uja = mArray[i];
    if (uja.mState != Uja::kGathering && uja.mState != Uja::kHidden) continue;
    uja.mState = Uja::kFlying;
    // A hidden insect may have got there by digging, with a depth of -15 and its nose down. Flight
    // resets neither value, so without this it would be drawn below the ground.
    uja.mDepth = 0.0f;
    uja.mPitch = 0.0f;
  }
}

void UjaMgr::digAll() {
  for (int i = 0; i < mMax; ++i) mArray[i].mState = Uja::kDigging;
}

void UjaMgr::refreshBoundSphere() {
  mBoundSphere.mPosition = mHomeCentre;
  mBoundSphere.mRadius = mHomeRadius;
}

// Both means are taken before the first insect moves, so the whole flock steers by the same ones.
// The flights then run in index order, and a later insect already sees the earlier ones at their
// new positions.
void UjaMgr::updateFlocks() {
  // Only the visibility decides whether the swarm flies; nothing of the
  // draw steers it.
  if (!mVisible[0] && !mVisible[1]) return;
  if (mParmSets != nullptr) {
    const int count = mParmSets->getChildCount();
    // blend() panics on a bad index; skipping it keeps the weights of the last valid blend.
    if (mBlendA >= 0 && mBlendA < count && mBlendB >= 0 && mBlendB < count) {
      mParmSets->blend(mBlendA, mBlendB, mBlendFactor, mParms);
    }
  }
  // Has to run before the flights, which ask their update contexts whether to search for
  // neighbours afresh or to use the cached results.
  if (mUpdateMgr != nullptr) mUpdateMgr->update();
  Vector3f positions(0.0f, 0.0f, 0.0f);
  Vector3f velocities(0.0f, 0.0f, 0.0f);
  int used = 0;
  int moving = 0;
  for (int i = 0; i < mMax; ++i) {
    if (!isActive(i)) continue;
    positions += mArray[i];
    ++used;
    if (mArray[i].mState == Uja::kLeaping) continue;
    velocities += mArray[i].mVelocity;
    ++moving;
  }
  mMeanPosition = used > 0 ? positions / static_cast<float>(used) : Vector3f(0.0f, 0.0f, 0.0f);
  mMeanVelocity = moving > 0 ? velocities / static_cast<float>(moving) : Vector3f(0.0f, 0.0f, 0.0f);
  const float dt = frameTime();
  for (int i = 0; i < mMax; ++i) {
    if (isActive(i)) fly(mArray[i], dt);
  }
}

void UjaMgr::wobble(Uja& uja, float speed, float dt) {
  const float motion = mUjaParms != nullptr ? mUjaParms->mMotionSpeed() : 0.5f;
  // At speed 20 and motion speed 0.5 the phase gains one full turn per second. The x scale follows
  // its sine, y and z its cosine, so the body stretches and thins by up to 14 percent.
  uja.mWobblePhase += (speed / 20.0f) * kPi * 4.0f * dt * motion;
  if (uja.mWobblePhase > kTwoPi) uja.mWobblePhase -= kTwoPi;
  const float s = 0.14f * sinByTable(uja.mWobblePhase);
  const float c = 0.14f * cosByTable(uja.mWobblePhase);
  uja.mWobbleScale = Vector3f(1.0f + s, 1.0f + c, 1.0f + c);
  uja.makeMatrix();
}

// Moves one insect by one frame. The steering terms are gathered first, then the heading turns to
// their weighted sum, the velocity changes along the heading, and the position moves and is
// clamped. The push from close obstacles stays apart from the velocity, and a later obstacle
// replaces it only when it is nearer.
void UjaMgr::fly(Uja& uja, float dt) {
  if (uja.mState == Uja::kHidden) return;
  if (uja.mState == Uja::kDigging) {
    // The tilt takes about a quarter second, and only then does the sinking start, which takes
    // another 1.5 seconds to reach -15.
    if (uja.mPitch < kHalfPi) {
      uja.mPitch += dt * kHalfPi * 4.0f;
    } else {
      uja.mDepth -= 10.0f * dt;
    }
    uja.makeMatrix();
    wobble(uja, 100.0f, dt);
    if (uja.mDepth < kMaxDepth) {
      uja.mDepth = kMaxDepth;
      uja.mState = Uja::kHidden;
    }
    return;
  }
  const BoidParms& p = mParms;
  const float size = bodySize();
  const float nearReach = size + 6.0f + 6.0f;
  const Vector3f self = uja;
  const bool updatable = uja.mUpdateContext.updatable();

  // A plant creature to remember.
  if (updatable && tuffMgr != nullptr) {
    tuffMgr->forEachObject([&](Tuff* tuff) {
      if (!tuff->isAlive()) return;
      const float d = length(tuff->getPosition() - self);
      if (d >= kTuffReach) return;
      // mTuffDistance dates from the last choice. A living creature gives way only to one nearer
      // than that, and a nearer reading of the same creature refreshes the value.
      if (uja.mTuff == nullptr || !uja.mTuff->isAlive() || d < uja.mTuffDistance) {
        uja.mTuff = tuff;
        uja.mTuffDistance = d;
      }
    });
  }

  // Neighbours: their mean velocity and position, and the closest push.
  Vector3f alignment = uja.mAlignmentCache;
  Vector3f cohesion = uja.mCohesionCache;
  float pushX = 0.0f;
  float pushZ = 0.0f;
  // The distance the next candidate for the push must beat. Without a neighbour search it starts
  // so high that a captain inside the near reach gets through; after a search it is at most twice
  // the body size.
  float pushLimit = 1280.0f;
  if (updatable) {
    pushLimit = 2.0f * size;
    const float reach = p.mDistance() + size;
    const float fov = p.mFov() * kDegToRad;
    Vector3f positions(0.0f, 0.0f, 0.0f);
    Vector3f velocities(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (int j = 0; j < mMax; ++j) {
      if (!isActive(j) || &mArray[j] == &uja || mArray[j].mState == Uja::kLeaping) continue;
      const Uja& other = mArray[j];
      float dist = 0.0f;
      const Vector3f u = unitOf(self - other, dist);
      // With heading 0 and Fov 30, a neighbour straight behind gives angle 0 and counts, while one
      // straight ahead gives 180 degrees and is skipped, its push included. At distance 0 there is
      // no direction, so the angle is not tested.
      if (dist < reach) {
        // Measured from the neighbour towards this insect.
        if (dist > 0.0f && magnitude(angleDifference(wrapAngle(atan2ByTable(u.x, u.z)), uja.mHeading)) > fov) continue;
        positions += other;
        velocities += other.mVelocity;
        ++count;
      }
      if (dist < pushLimit) {
        // The push grows as the gap shrinks: with body size 3, a distance of 2 gives 6 - 2 = 4.
        // Lowering pushLimit leaves only the nearest neighbour's push.
        pushX = u.x * (2.0f * size - dist);
        pushZ = u.z * (2.0f * size - dist);
        pushLimit = dist;
      }
    }
    if (count > 0) {
      // This is a mean velocity, while the other steering terms are unit vectors or zero. That is
      // why the sum below multiplies those by the maximum speed but not this one.
      alignment = velocities / static_cast<float>(count);
      uja.mAlignmentCache = alignment;
      float len = 0.0f;
      cohesion = unitOf(positions / static_cast<float>(count) - self, len);
      uja.mCohesionCache = cohesion;
    } else {
      alignment = Vector3f(0.0f, 0.0f, 0.0f);
      cohesion = Vector3f(0.0f, 0.0f, 0.0f);
    }
  }

  float len = 0.0f;
  const Vector3f home = unitOf(uja.mHomePoint - self, len);

  // Spacing: away from the nearest insect closer than twice the body.
  Vector3f spacing = uja.mSpacingCache;
  // Unlike the neighbour search, this one has no view angle and includes leaping insects.
  if (updatable) {
    spacing = Vector3f(0.0f, 0.0f, 0.0f);
    float nearest = 2.0f * size;
    bool found = false;
    for (int j = 0; j < mMax; ++j) {
      if (!isActive(j) || &mArray[j] == &uja) continue;
      float dist = 0.0f;
      const Vector3f away = unitOf(self - mArray[j], dist);
      if (dist < nearest) {
        nearest = dist;
        spacing = away;
        found = true;
      }
    }
    if (found) uja.mSpacingCache = spacing;
  }

  // Bounds: an eight-lobed flower around the home centre.
  float toCentre = 0.0f;
  const Vector3f inward = unitOf(mHomeCentre - self, toCentre);
  const float theta = atan2ByTable(inward.x, inward.z);
  Vector3f bounds(0.0f, 0.0f, 0.0f);
  // The edge swings between 0.6 and 1.0 of the home radius. For a radius of 100 it lies at 80 for
  // theta 0, at 100 for 11.25 degrees and at 60 for 33.75 degrees.
  if (toCentre > mHomeRadius * (0.8f + 0.2f * sinByTable(8.0f * theta))) bounds = inward;

  const float wander = uja.mHeading + (draw() - 0.5f) * p.mRandomAngle() * kDegToRad;

  Vector3f captain(0.0f, 0.0f, 0.0f);
  if (naviMgr != nullptr) {
    for (int i = 0; i < naviMgr->getCapacity(); ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi == nullptr || !navi->isAlive()) continue;
      float dist = 0.0f;
      const Vector3f v = unitOf(navi->getPosition() - self, dist);
      // Inside the near reach a captain pushes the insect away, beyond it he only steers it. With
      // several captains in the steering band, the last in the list counts.
      if (dist < nearReach && dist < pushLimit) {
        pushX = -(nearReach - dist) * v.x;
        pushZ = -(nearReach - dist) * v.z;
        pushLimit = dist;
      } else if (dist >= nearReach && dist <= kSteerReach) {
        captain = v;
      }
    }
  }

  float toMean = 0.0f;
  const Vector3f centre = unitOf(mMeanPosition - self, toMean);
  if (toMean < kHideReach && uja.mState == Uja::kGathering) uja.mState = Uja::kHidden;

  Vector3f tuffDir(0.0f, 0.0f, 0.0f);
  if (uja.mTuff != nullptr && uja.mTuff->isAlive()) {
    float dist = 0.0f;
    const Vector3f v = unitOf(uja.mTuff->getPosition() - self, dist);
    if (dist < nearReach && dist < pushLimit) {
      pushX = -(nearReach - dist) * v.x;
      pushZ = -(nearReach - dist) * v.z;
    } else if (dist >= nearReach && dist <= kSteerReach) {
      // Only a flying insect leaps; a gathering one at the same distance just steers. The leap
      // adds 60 to 70 units per second towards the creature and 72 to 82 upwards, and about one
      // leap in a hundred also stimulates the creature.
      if (uja.mState == Uja::kFlying && dist < kLeapReach) {
        uja.mState = Uja::kLeaping;
        const float h = draw() * 10.0f + 60.0f;
        const float k = draw() * 10.0f + 72.0f;
        uja.mVelocity += Vector3f(v.x * h, k, v.z * h);
        if (draw() > 0.99f) {
          InteractGas gas(nullptr);
          uja.mTuff->stimulate(gas);
        }
      } else {
        tuffDir = v;
      }
    }
  }

  // Heading towards the weighted sum.
  float sumX = 0.0f;
  float sumZ = 0.0f;
  // For a leaping insect the sum stays zero, so neither the turn nor the thrust alters its leap.
  if (uja.mState != Uja::kLeaping) {
    const float ms = p.mMaxSpeed();
    sumX = cohesion.x * p.mCohesion() * ms + alignment.x * p.mAlignment() + spacing.x * p.mSeparation() * ms +
           bounds.x * p.mBounds() * ms + tuffDir.x * p.mTuff() * ms + centre.x * p.mGohome() * ms +
           captain.x * p.mNavi() * ms + sinByTable(wander) * p.mRandom() * ms + home.x * p.mTarget() * ms;
    sumZ = cohesion.z * p.mCohesion() * ms + alignment.z * p.mAlignment() + spacing.z * p.mSeparation() * ms +
           bounds.z * p.mBounds() * ms + tuffDir.z * p.mTuff() * ms + centre.z * p.mGohome() * ms +
           captain.z * p.mNavi() * ms + cosByTable(wander) * p.mRandom() * ms + home.z * p.mTarget() * ms;
    if (sumZ != 0.0f) {
      const float target = wrapAngle(atan2ByTable(sumX, sumZ));
      uja.mHeading = wrapAngle(uja.mHeading + angleDifference(target, uja.mHeading) * 8.0f * dt);
    }
  }

  const float thrust = mUjaParms != nullptr ? mUjaParms->mThrust() : 1.0f;
  const float sinH = sinByTable(uja.mHeading);
  const float cosH = cosByTable(uja.mHeading);
  // Only the part of the sum along the heading changes the speed: a sum of 30 lying 60 degrees off
  // gives 15, and one pointing backwards gives a negative value that slows the insect.
  const float f = sumX * sinH + sumZ * cosH;
  uja.mVelocity.x += thrust * f * sinH;
  uja.mVelocity.z += thrust * f * cosH;

  bool limit = true;
  if (uja.mState == Uja::kLeaping) {
    uja.mVelocity.y -= kLeapGravity * dt;
    // At or below home height the leap is over and the speed limit applies in this same frame;
    // higher up the insect keeps its full speed.
    if (mHomeCentre.y >= uja.y) {
      uja.y = mHomeCentre.y;
      uja.mState = Uja::kFlying;
    } else {
      limit = false;
    }
  } else {
    uja.mVelocity.y = 0.0f;
  }
  if (limit) {
    const float speed = length(uja.mVelocity);
    if (speed > p.mMaxSpeed()) uja.mVelocity *= p.mMaxSpeed() / speed;
  }
  // The wobble follows the speed as the limit leaves it.
  const float wobbleSpeed = length(uja.mVelocity);

  if (uja.mResting) {
    // A new count is loaded before the decrement, so the byte does not wrap from 0 to 255. A
    // resting insect still turns and changes its velocity, but does not advance.
    if (uja.mTimer == 0) {
      uja.mResting = false;
      uja.mTimer = static_cast<std::uint8_t>(static_cast<int>(draw() * 100.0f) + 50);
    }
    --uja.mTimer;
  } else {
    if (uja.mTimer != 0) {
      --uja.mTimer;
      if (uja.mTimer == 0) {
        uja.mResting = true;
        uja.mTimer = static_cast<std::uint8_t>(static_cast<int>(draw() * 30.0f) + 10);
      }
    }
    // The push acts on the position directly, outside the speed limit: a push of 4 shifts the
    // insect at 40 units per second.
    static_cast<Vector3f&>(uja) += uja.mVelocity * dt + Vector3f(pushX, 0.0f, pushZ) * 10.0f * dt;
  }

  // Hard bounds: back onto the home sphere, then the floor and ceiling.
  float dist = 0.0f;
  const Vector3f n = unitOf(mHomeCentre - uja, dist);
  if (dist > mHomeRadius) {
    // n points to the centre. Taking out the velocity along it lets the insect slide along the
    // sphere instead of pressing outwards.
    uja.mVelocity -= n * n.dot(uja.mVelocity);
    static_cast<Vector3f&>(uja) = mHomeCentre - n * mHomeRadius;
  }
  if (uja.y < mHomeCentre.y) {
    uja.y = mHomeCentre.y;
    if (uja.mState == Uja::kLeaping) uja.mState = Uja::kFlying;
  } else if (uja.y > mHomeCentre.y + 2.0f * mHomeRadius) {
    uja.y = mHomeCentre.y + 2.0f * mHomeRadius;
  }

  // Comes last because it builds the matrix, which has to hold the clamped position.
  wobble(uja, wobbleSpeed, dt);
}

}  // namespace ItemUjamushi
}  // namespace Game
