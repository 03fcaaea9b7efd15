// Way points, the route managers and the link walk.
#include "Game/Route.h"

#include <cstdio>

#include "Game/MapMgr.h"
#include "Game/PlatMgr.h"
#include "Game/SeaMgr.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
// Reads, writes and searches a graph of way points joined by directed links. Both read methods
// build the way points first, then empty the links that name nothing, then let computeIncoming
// note one-way links at their far end, and that order matters. The searches and refreshes go
// through first, next, end and get, so they serve the array manager and the list manager alike.
// Heights, water and lines of sight come from the global map and platform managers, either of
// which may be null.
constexpr const char* kFile = "routeMgr";

// Links naming no way point of the file become empty slots.
void mendLinks(WayPoint& w, int count) {
  // Slots from mNumLinks on are cleared as well, because getNearestEdge scans kMaxLinks slots
  // without looking at the count.
  for (int i = 0; i < WayPoint::kMaxLinks; ++i) {
    if (i >= w.mNumLinks) {
      w.mLinks[i] = -1;
      continue;
    }
    const int link = w.mLinks[i];
    // -1 is a valid empty slot. With count 5, links 0 to 4 stand, while 5 or -2 is reported and
    // emptied.
    if (link < -1 || link >= count) {
      Sys::panic(kFile, __LINE__, "way point %d links to %d (of %d)\n", w.mIndex, link, count);
      w.mLinks[i] = -1;
    }
  }
}

bool isBlockedOnTheWay(const Vector3f& from, const Vector3f& to, float radius) {
  RayProbe ray;
  ray.mStart = from;
  ray.mEnd = to;
  ray.mRadius = radius;
  ray.mBestDistance2 = 3.4e38f;
  if (mapMgr != nullptr && mapMgr->findRayIntersection(ray)) return true;
  RayProbe platformRay = ray;
  return platMgr != nullptr && platMgr->findRayIntersection(platformRay);
}
}  // namespace

bool WPExcludeList::contains(std::int16_t index) const {
  // Clamping keeps a bad count inside the array: -1 searches nothing, and a count above kCapacity
  // stops at the last slot.
  const int n = mCount < 0 ? 0 : (mCount > kCapacity ? kCapacity : mCount);
  for (int i = 0; i < n; ++i) {
    if (mIndices[i] == index) return true;
  }
  return false;
}

WayPoint::WayPoint() {
  for (int i = 0; i < kMaxLinks; ++i) {
    mLinks[i] = -1;
    mFromLinks[i] = -1;
  }
}

WayPoint::~WayPoint() {
  CNode* node = mRoomList.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<RoomList*>(node);
    node = next;
  }
}

bool WayPoint::isInRoom(std::int16_t room) const {
  for (CNode* n = mRoomList.getChild(); n != nullptr; n = n->getNext()) {
    if (static_cast<RoomList*>(n)->mIndex == room) return true;
  }
  return false;
}

void WayPoint::addRoom(std::int16_t room) {
  auto* node = new RoomList(room);
  if (node != nullptr) mRoomList.add(node);
}

void WayPoint::addIncoming(std::int16_t index) {
  for (int i = 0; i < mNumFromLinks; ++i) {
    if (mFromLinks[i] == index) return;
  }
  if (mNumFromLinks >= kMaxLinks) {
    Sys::panic(kFile, __LINE__, "too many to-links (wpB=%d) (wpA=%d)\n", mIndex, index);
    return;
  }
  mFromLinks[mNumFromLinks++] = index;
}

// The plane passes through other and faces this point. With this at x = 10 and other at x = 4, the
// normal is (1, 0, 0) and the offset 4, so positions beyond x = 4 are in front.
void WayPoint::getPlane(Plane& out, const WayPoint& other) const {
  Vector3f normal = mPosition - other.mPosition;
  normalise(normal);
  out.mNormal = normal;
  out.mOffset = normal.dot(other.mPosition);
}

bool WayPoint::read(Stream& stream) {
  mIndex = static_cast<std::int16_t>(stream.readShort());
  const int count = static_cast<std::int16_t>(stream.readShort());
  if (count < 0 || count > kMaxLinks) {
    Sys::panic(kFile, __LINE__, "way point %d has %d links (at most %d)\n", mIndex, count, kMaxLinks);
    return false;
  }
  mNumLinks = static_cast<std::int16_t>(count);
  for (int i = 0; i < count; ++i) mLinks[i] = static_cast<std::int16_t>(stream.readShort());
  stream.readVector3(mPosition);
  mRadius = stream.readFloat();
  return !stream.hasFailed();
}

void WayPoint::write(Stream& stream) {
  stream.writeShort(mIndex);
  stream.printf("\t# index\r\n");
  stream.writeShort(mNumLinks);
  stream.printf("\t# numLinks\r\n");
  for (int i = 0; i < mNumLinks && i < kMaxLinks; ++i) {
    stream.writeShort(mLinks[i]);
    stream.printf("\t# link %d\r\n", i);
  }
  stream.writeFloat(mPosition.x);
  stream.writeFloat(mPosition.y);
  stream.writeFloat(mPosition.z);
  stream.writeFloat(mRadius);
  stream.printf("\r\n");
}

RouteMgr::~RouteMgr() = default;

void RouteMgr::write(Stream& stream) {
  stream.writeShort(mCount);
  stream.printf("\t# numWayPoints\r\n");
  int i = 0;
  for (void* it = first(); it != end(); it = next(it), ++i) {
    char label[32];
    std::snprintf(label, sizeof(label), "waypoint %d", i);
    stream.beginTextGroup(label);
    get(it)->write(stream);
    stream.endTextGroup();
  }
}

// Samples the map height at tenths of the straight line and gives up when neighbouring samples
// differ by more than 25. Heights 0, 20, 40 pass; 0, 30 fails. Without a map the link counts as
// walkable.
bool RouteMgr::isWalkable(const WayPoint& a, const WayPoint& b) {
  if (mapMgr == nullptr) return true;
  Vector3f point = a.mPosition;
  float previous = a.mPosition.y;
  for (float t = 0.0f; t <= 1.0f; t += 0.1f) {
    point = a.mPosition + (b.mPosition - a.mPosition) * t;
    const float height = mapMgr->getHeight(point);
    const float rise = height - previous;
    if (rise > 25.0f || rise < -25.0f) return false;
    previous = height;
  }
  return true;
}

// A link from p to q that q does not return is noted at q, provided it is walkable. If 2 links to
// 5 and 5 lacks a link to 2, then 5 gains 2 as incoming. The lists are added to without being
// cleared, so it expects freshly read way points.
void RouteMgr::computeIncoming() {
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* p = get(it);
    for (int i = 0; i < p->mNumLinks && i < WayPoint::kMaxLinks; ++i) {
      if (p->mLinks[i] == -1) continue;
      WayPoint* q = getWayPoint(p->mLinks[i]);
      if (q == nullptr || !isWalkable(*p, *q)) continue;
      bool twoWay = false;
      for (int j = 0; j < q->mNumLinks && j < WayPoint::kMaxLinks; ++j) twoWay |= q->mLinks[j] == p->mIndex;
      if (!twoWay) q->addIncoming(p->mIndex);
    }
  }
}

void RouteMgr::refreshFlags() {
  if (mapMgr != nullptr) {
    for (void* it = first(); it != end(); it = next(it)) {
      WayPoint* w = get(it);
      // Heights are set before refreshWater, whose test sphere sits at the way point's position.
      // Bridge points keep the height they have.
      if (!w->isFlag(WayPoint::kBridge)) w->mPosition.y = mapMgr->getHeight(w->mPosition);
    }
  }
  refreshWater();
}

void RouteMgr::refreshWater() {
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* w = get(it);
    // Cleared first, so a point whose box has drained, or a map without a sea manager, ends up
    // dry.
    w->setWater(false);
    if (mapMgr == nullptr || mapMgr->mSeaMgr == nullptr) continue;
    Sys::Sphere sphere(w->mPosition, 4.0f);
    WaterBox* box = mapMgr->mSeaMgr->findWater(sphere);
    if (box != nullptr && box->mEnabled != 0) w->setWater(true);
  }
}

// Sets the flag that markRoomOccupied clears room by room, so this call goes first; the other
// order would wipe out the marks.
void RouteMgr::markAllRoomsUnoccupied() {
  for (void* it = first(); it != end(); it = next(it)) get(it)->mFlags |= WayPoint::kUnoccupied;
}

void RouteMgr::markRoomOccupied(std::int16_t room) {
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* w = get(it);
    if (w->isInRoom(room)) w->mFlags &= static_cast<std::uint8_t>(~WayPoint::kUnoccupied);
  }
}

WayPoint* RouteMgr::getNearestWayPoint(WPSearchArg& arg) {
  float best = 1280000.0f;
  WayPoint* result = nullptr;
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* w = get(it);
    if (arg.mCondition != nullptr && !arg.mCondition->satisfy(w)) continue;
    const float d = length(w->mPosition - arg.mPosition);
    if (!(d < best)) continue;
    // The ray test goes last, so it runs just for candidates that would win, and it applies within
    // 300 units. A blocked point at 250 is passed over, while one at 350 is taken untested.
    if (d < 300.0f && arg.mLineOfSight && isBlockedOnTheWay(arg.mPosition, w->mPosition, arg.mRayRadius)) continue;
    result = w;
    best = d;
  }
  return result;
}

// Finds the link whose corridor is nearest to the position and returns its ends, the nearer one as
// mWayPointA. Both pointers are null and the result false when no link qualifies.
bool RouteMgr::getNearestEdge(WPEdgeSearchArg& arg) {
  const bool skipBridges = (arg.mFlags & WPEdgeSearchArg::kSkipBridges) != 0;
  auto excluded = [&](const WayPoint* w) { return arg.mExclude != nullptr && arg.mExclude->contains(w->mIndex); };
  float best = 128000.0f;
  arg.mWayPointA = nullptr;
  arg.mWayPointB = nullptr;
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* q = get(it);
    if ((skipBridges && q->isFlag(WayPoint::kBridge)) || excluded(q)) continue;
    for (int i = 0; i < WayPoint::kMaxLinks; ++i) {
      if (q->mLinks[i] == -1) continue;
      WayPoint* r = getWayPoint(q->mLinks[i]);
      if (r == nullptr || excluded(r)) continue;
      if (arg.mRoomIndex != -1 && !q->isInRoom(arg.mRoomIndex) && !r->isInRoom(arg.mRoomIndex)) continue;
      if (skipBridges && r->isFlag(WayPoint::kBridge)) continue;
      // A two-way link is searched once, from its higher index.
      if (r->mLinks[i] == q->mIndex && r->mIndex < q->mIndex) continue;
      const bool qClosed = q->isFlag(WayPoint::kClosed);
      const bool rClosed = r->isFlag(WayPoint::kClosed);
      if (qClosed && rClosed) continue;
      if (qClosed != rClosed) {
        // Only from the open end's side of the closed end.
        const WayPoint* open = qClosed ? r : q;
        const WayPoint* closed = qClosed ? q : r;
        Plane plane;
        open->getPlane(plane, *closed);
        // The plane stands at the closed end. With the closed end at x = 4 and the open one at x =
        // 10, a position at x = 7 passes while 4 or 3 is refused.
        if (!(plane.calcDist(arg.mPosition) > 0.0f)) continue;
      }
      const Vector3f span = r->mPosition - q->mPosition;
      const float len = length(span);
      const float dQ = length(q->mPosition - arg.mPosition);
      const float dR = length(r->mPosition - arg.mPosition);
      float distance;
      if (len < 0.1f) {
        Sys::panic(kFile, __LINE__, "wpA(%d) and wpB(%d) cause singularity !\n", q->mIndex, r->mIndex);
        // Both ends at one spot: the edge is measured as its nearer end.
        distance = dR > dQ ? dQ - q->mRadius : dR - r->mRadius;
      } else {
        const Vector3f dir = span * (1.0f / len);
        // The projection divided by the length gives the share of the way from q to r: on a 20
        // unit edge, 5 units along is 0.25. Outside 0 to 1 the nearer end is measured instead.
        const float t = dir.dot(arg.mPosition - q->mPosition) / len;
        if (t < 0.0f || t > 1.0f) {
          distance = dR > dQ ? dQ - q->mRadius : dR - r->mRadius;
        } else {
          // The corridor's half width is blended between the radii. With t = 0.25, q radius 40 and
          // r radius 80 it is 50, so a position 30 off the line scores -20; negative means inside.
          distance = length(q->mPosition + dir * len * t - arg.mPosition) - (t * r->mRadius + (1.0f - t) * q->mRadius);
        }
      }
      if (distance < best) {
        best = distance;
        arg.mWayPointA = dR > dQ ? q : r;
        arg.mWayPointB = dR > dQ ? r : q;
      }
    }
  }
  return arg.mWayPointA != nullptr;
}

GameRouteMgr::~GameRouteMgr() { delete[] mWayPoints; }

WayPoint* GameRouteMgr::getWayPoint(std::int16_t index) {
  if (index < 0 || index >= mCount || mWayPoints == nullptr) {
    Sys::panic(kFile, __LINE__, "getWayPoint(%d) out of range (%d)\n", index, mCount);
    return nullptr;
  }
  return &mWayPoints[index];
}

void GameRouteMgr::read(Stream& stream) {
  delete[] mWayPoints;
  mWayPoints = nullptr;
  mCount = 0;
  const int count = static_cast<std::int16_t>(stream.readShort());
  const int remaining = stream.getRemaining();
  // With 118 bytes left, 118 / 12 + 1 = 10 way points are the most accepted; a negative remaining
  // skips this size test.
  if (count < 0 || (remaining >= 0 && count > remaining / 12 + 1)) {
    Sys::panic(kFile, __LINE__, "route of %d way points does not fit the %d bytes left\n", count, remaining);
    return;
  }
  if (count == 0) return;
  mWayPoints = new WayPoint[count];
  if (mWayPoints == nullptr) return;
  int read = 0;
  while (read < count && mWayPoints[read].read(stream)) ++read;
  // Way points from the first failed read on are not counted, and links to them are emptied below:
  // with 10 announced and 6 read, a link to 7 goes.
  mCount = static_cast<std::int16_t>(read);
  for (int i = 0; i < read; ++i) {
    // The array is indexed by place in the file.
    if (mWayPoints[i].mIndex != i) {
      Sys::panic(kFile, __LINE__, "way point %d stands at %d\n", mWayPoints[i].mIndex, i);
      mWayPoints[i].mIndex = static_cast<std::int16_t>(i);
    }
    mendLinks(mWayPoints[i], read);
  }
  computeIncoming();
}

EditorRouteMgr::~EditorRouteMgr() { clear(); }

// Way points handed to addWayPoint belong to this manager and are freed here. mLast is reset too,
// or the next append would write to a freed node.
void EditorRouteMgr::clear() {
  CNode* node = mNodes.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete static_cast<WPNode*>(node)->mWayPoint;
    delete static_cast<WPNode*>(node);
    node = next;
  }
  mNodes.mChild = nullptr;
  mLast = nullptr;
  mCount = 0;
}

WayPoint* EditorRouteMgr::getWayPoint(std::int16_t index) {
  for (CNode* n = mNodes.getChild(); n != nullptr; n = n->getNext()) {
    WayPoint* w = static_cast<WPNode*>(n)->mWayPoint;
    if (w->mIndex == index) return w;
  }
  return nullptr;
}

void EditorRouteMgr::addWayPoint(WayPoint* wayPoint) {
  auto* node = new WPNode();
  if (node == nullptr) return;
  node->mWayPoint = wayPoint;
  wayPoint->mIndex = mCount;
  // Appended after the last node: a long route is built in linear time.
  if (mLast == nullptr) {
    mNodes.add(node);
  } else {
    mLast->mNext = node;
    node->mPrev = mLast;
    node->mParent = &mNodes;
  }
  mLast = node;
  ++mCount;
}

void EditorRouteMgr::read(Stream& stream) {
  clear();
  const int count = static_cast<std::int16_t>(stream.readShort());
  const int remaining = stream.getRemaining();
  // Every way point takes at least six tokens of two bytes.
  if (count < 0 || (remaining >= 0 && count > remaining / 12 + 1)) {
    Sys::panic(kFile, __LINE__, "route of %d way points does not fit the %d bytes left\n", count,
               remaining);
    return;
  }
  for (int i = 0; i < count; ++i) {
    auto* wayPoint = new WayPoint();
    if (wayPoint == nullptr) break;
    if (!wayPoint->read(stream)) {
      delete wayPoint;
      break;
    }
    addWayPoint(wayPoint);
  }
  // Mended after the last way point is in, since a link may name a later one.
  for (CNode* n = mNodes.getChild(); n != nullptr; n = n->getNext()) mendLinks(*static_cast<WPNode*>(n)->mWayPoint, mCount);
  computeIncoming();
}

// Slots 0 to 7 are outgoing links, 8 to 15 incoming, and 16 is the end. It moves to the first
// filled slot at or after the current one: with links {3, -1, 5} and one incoming, the stops are
// 0, 2, 8 and 16.
void WayPointLinks::skip() {
  for (;;) {
    if (mPosition < 8) {
      const int count = mWayPoint->mNumLinks < 8 ? mWayPoint->mNumLinks : 8;
      if (mPosition >= count) {
        mPosition = 8;
        continue;
      }
      if (mWayPoint->mLinks[mPosition] == -1) {
        ++mPosition;
        continue;
      }
      return;
    }
    if (mPosition < 16) {
      const int count = mWayPoint->mNumFromLinks < 8 ? mWayPoint->mNumFromLinks : 8;
      if (mPosition >= 8 + count) {
        mPosition = 16;
        return;
      }
      if (mWayPoint->mFromLinks[mPosition - 8] == -1) {
        ++mPosition;
        continue;
      }
      return;
    }
    mPosition = 16;
    return;
  }
}

}  // namespace Game
