// The radar points and their manager.
#include "Game/Radar.h"

#include "Game/Creature.h"
#include "musl_math.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace Radar {

// Tracks what the radar shows with a fixed pool of points that move between a free list and a used
// list, so adding a point allocates nothing. attach() and detach() work on the global manager and
// do nothing without one. calcNearestTreasure() searches the used list for the closest treasure,
// and walkMapPoints() passes each used point to a callback for the map.
Mgr* mgr = nullptr;

Point::~Point() = default;

// The order is z first, then x, and height is left out. A real object wins over a dummy, and a
// point with neither gives 0, 0.
void Point::getPosition(float& first, float& second) const {
  Vector3f position(0.0f, 0.0f, 0.0f);
  if (mObject != nullptr) {
    position = mObject->getPosition();
  } else if (mDummy != nullptr) {
    position = mDummy->getPosition();
  }
  first = position.z;
  second = position.x;
}

Mgr::Mgr() {
  mPool = new Point[kPoolSize];
  clear();
}

Mgr::~Mgr() {
  // The global is cleared only if it points here, so destroying a second manager leaves the active
  // one in place.
  if (mgr == this) mgr = nullptr;
  delete[] mPool;
}

// Points in use return to the free list too, without remove(), since every link is overwritten.
// The jam and fake reading counts also go back to 0.
void Mgr::clear() {
  mUsed.mChild = nullptr;
  mFree.mChild = nullptr;
  if (mPool != nullptr) {
    // Linked by hand: the free list is rebuilt whole, in pool order.
    Point* last = nullptr;
    for (int i = 0; i < mPoolSize; ++i) {
      Point& point = mPool[i];
      point.reset();
      point.mParent = &mFree;
      point.mChild = nullptr;
      point.mPrev = last;
      point.mNext = nullptr;
      if (last != nullptr) {
        last->mNext = &point;
      } else {
        mFree.mChild = &point;
      }
      last = &point;
    }
  }
  mTreasureCount = 0;
  mJamCount = 0;
  mFakeReadingCount = 0;
}

// The point returned is in neither list, so the caller has to append it to one; otherwise it is
// out of reach until clear().
Point* Mgr::takeFreePoint() {
  auto* point = static_cast<Point*>(mFree.getChild());
  if (point == nullptr) return nullptr;
  point->remove();
  point->mNext = point->mPrev = point->mParent = nullptr;
  return point;
}

// Appends at the tail of a list: the lists are short, but walk once only.
namespace {
void append(CNode& root, CNode* node) {
  CNode* last = root.getChild();
  // Overwrites all the links of the node, so it must already be out of any other list.
  node->mParent = &root;
  node->mNext = nullptr;
  if (last == nullptr) {
    node->mPrev = nullptr;
    root.mChild = node;
    return;
  }
  while (last->getNext() != nullptr) last = last->getNext();
  last->mNext = node;
  node->mPrev = last;
}
}  // namespace

void Mgr::add(Creature* object, int kind, int parameter) {
  // An object has at most one point: an earlier one is released first. This also means that an
  // object already shown can be added again when the pool is fully used.
  detachPoint(object);
  Point* point = takeFreePoint();
  if (point == nullptr) return;
  point->mObject = object;
  point->mKind = kind;
  point->mParameter = parameter;
  append(mUsed, point);
}

void Mgr::add(CwDummy* object, int kind, int parameter) {
  detachPoint(object);
  Point* point = takeFreePoint();
  if (point == nullptr) return;
  point->mDummy = object;
  point->mKind = kind;
  point->mParameter = parameter;
  append(mUsed, point);
}

// Releases the first point that shows the object and returns at once, so the loop never steps on
// from a point whose links have changed.
bool Mgr::detachPoint(const void* object) {
  for (auto* point = static_cast<Point*>(mUsed.getChild()); point != nullptr;
       point = static_cast<Point*>(point->getNext())) {
    if (!point->shows(object)) continue;
    // Kept before reset() so that the treasure count below does not depend on what reset() leaves
    // in the point.
    const int kind = point->mKind;
    point->remove();
    point->reset();
    append(mFree, point);
    if (isTreasureKind(kind)) --mTreasureCount;
    return true;
  }
  return false;
}

void Mgr::attach(Creature* creature, int kind, int parameter) {
  if (mgr == nullptr) return;
  mgr->add(creature, kind, parameter);
  // Attaching a treasure a second time keeps the count level: 3 drops to 2 when add() releases the
  // old point and rises to 3 again here.
  if (isTreasureKind(kind)) ++mgr->mTreasureCount;
}

bool Mgr::detach(Creature* creature) { return mgr != nullptr && mgr->detachPoint(creature); }

int Mgr::getTreasureCount() { return mgr != nullptr ? mgr->mTreasureCount : 0; }

// The out values are written only when the result is kFound; callers must not use them after any
// other result.
int Mgr::calcNearestTreasure(const Vector3f& P, float maxDistance, Vector3f& outPosition, float& outDistance) {
  if (mJamCount > 0) {
    // While jammed, each call uses up one fake reading: with 2 left, two calls return kFakeReading
    // and the third returns kJammed.
    if (mFakeReadingCount < 1) return kJammed;
    --mFakeReadingCount;
    return kFakeReading;
  }
  int treasures = 0;
  bool found = false;
  float reach = maxDistance;
  for (auto* point = static_cast<Point*>(mUsed.getChild()); point != nullptr;
       point = static_cast<Point*>(point->getNext())) {
    // Points that stand for a dummy have no object to measure and are passed over, even in the
    // treasure count.
    if (!isTreasureKind(point->mKind) || point->mObject == nullptr) continue;
    ++treasures;
    const Vector3f Q = point->mObject->getPosition();
    Sys::Sphere sphere;
    point->mObject->getBoundingSphere(sphere);
    const float dx = Q.x - P.x;
    const float dz = Q.z - P.z;
    const float sum = dx * dx + dz * dz;
    // Distance on the ground to the edge of the bounding sphere, height ignored: dx 30, dz 40 and
    // radius 10 give 50 - 10 = 40. It is negative when P is inside the radius.
    const float d = (sum > 0.0f ? musl_sqrtf(sum) : 0.0f) - sphere.mRadius;
    if (d <= reach) {
      outPosition = Q;
      outDistance = d;
      // The reach shrinks to each hit, so the last hit is the nearest. At equal distance the later
      // point wins.
      reach = d;
      found = true;
    }
  }
  if (found) return kFound;
  // Separates treasures that are all too far away from there being none.
  return treasures > 0 ? kNoneInReach : kNoTreasure;
}

void Mgr::addDebugPoints() {
  struct Sample {
    float x, y, z;
    int kind;
  };
  static constexpr Sample kSamples[] = {{-577.0f, -37.0f, 1984.0f, kShip},
                                        {-377.0f, -37.0f, 2155.0f, kBlueNest},
                                        {-306.0f, -37.0f, 1823.0f, kBlueNest},
                                        {64.0f, -37.0f, 1976.0f, kBlueNest},
                                        {-337.0f, -37.0f, 2101.0f, 3}};
  for (const Sample& sample : kSamples) add(new CwDummy(sample.x, sample.y, sample.z), sample.kind, 0);
}

int walkMapPoints(Mgr* radar, MapPointFn fn, void* context) {
  if (radar == nullptr) return 0;
  int drawn = 0;
  for (Point* point = radar->getUsedPoints(); point != nullptr; point = static_cast<Point*>(point->getNext())) {
    // An unknown kind ends the walk, and the result counts only the points before it. A null
    // callback still counts points.
    if (point->mKind > kLastKind) {
      Sys::panic("src/plugProjectDelvaneU/pauseMap", __LINE__, "Radar type ERR!! (%d)\n", point->mKind);
      return drawn;
    }
    float z = 0.0f;
    float x = 0.0f;
    point->getPosition(z, x);
    if (fn != nullptr) fn(context, point->mKind, z, x);
    ++drawn;
  }
  return drawn;
}

}  // namespace Radar
}  // namespace Game
