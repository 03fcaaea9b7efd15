// Way points, the route managers and the link walk.
#include "Game/Route.h"

#include <cstdio>

#include "Game/MapMgr.h"
#include "Game/SeaMgr.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
constexpr const char* kFile = "routeMgr";
}  // namespace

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

void RouteMgr::refreshWater() {
  for (void* it = first(); it != end(); it = next(it)) {
    WayPoint* w = get(it);
    w->setWater(false);
    if (mapMgr == nullptr || mapMgr->mSeaMgr == nullptr) continue;
    Sys::Sphere sphere(w->mPosition, 4.0f);
    WaterBox* box = mapMgr->mSeaMgr->findWater(sphere);
    if (box != nullptr && box->mEnabled != 0) w->setWater(true);
  }
}

EditorRouteMgr::~EditorRouteMgr() { clear(); }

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
  computeIncoming();
}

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
