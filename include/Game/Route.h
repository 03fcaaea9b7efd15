// File: Game/Route.h
//
// The route graph of a map: way points (`Game::WayPoint`) with a position,
// a radius, flags, up to eight outgoing links and the incoming links
// derived from them, and the cave rooms each belongs to. `Game::RouteMgr`
// is the interface the path finder and the creatures use;
// `Game::EditorRouteMgr` keeps the way points as a node list (cave floors
// and map units). `Game::WayPointLinks` walks one way point's links.
//
// Route file ("route.txt", text): the way-point count, then per way point
// its index, its link count (0 to 8), that many links, and x y z radius.
// The editor manager renumbers way points by their order in the file; the
// game manager keeps them in one array. A link count above 8 is refused and
// a link naming no way point of the file becomes an empty slot (-1).
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/ObjectMgr.h"
#include "sysCommonU/Vector3.h"

class Stream;

namespace Game {

class WayPoint : public QKRDisposer {
 public:
  static constexpr int kMaxLinks = 8;
  // Flag bits.
  static constexpr std::uint8_t kClosed = 0x01;
  static constexpr std::uint8_t kWater = 0x02;
  static constexpr std::uint8_t kBridge = 0x04;
  static constexpr std::uint8_t kVsRed = 0x10;
  static constexpr std::uint8_t kVsBlue = 0x20;
  static constexpr std::uint8_t kUnoccupied = 0x80;

  // One cave room the way point belongs to.
  struct RoomList : public CNode, public QKRHeapObject {
    RoomList() : CNode("RoomList") {}
    explicit RoomList(std::int16_t index) : CNode("RoomList"), mIndex(index) {}
    std::int16_t mIndex = -1;
  };

  WayPoint();
  ~WayPoint() override;

  void setOpen(bool open) { setFlag(kClosed, !open); }
  void setWater(bool water) { setFlag(kWater, water); }
  void setBridge(bool bridge) { setFlag(kBridge, bridge); }
  bool isFlag(std::uint8_t flag) const { return (mFlags & flag) != 0; }
  bool isInRoom(std::int16_t room) const;
  void addRoom(std::int16_t room);
  // Adds the index unless it is listed; a ninth stops with "too many
  // to-links (wpB=%d) (wpA=%d)\n".
  void addIncoming(std::int16_t index);
  // The plane through `other` whose normal points from it toward this one.
  void getPlane(Plane& out, const WayPoint& other) const;
  // One way point in the route file's form (links past 8 refused).
  bool read(Stream& stream);
  void write(Stream& stream);

  RoomList mRoomList;
  std::uint8_t mFlags = 0;
  std::int16_t mIndex = -1;
  std::int16_t mNumLinks = 0;
  std::int16_t mLinks[kMaxLinks];
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mRadius = 1.0f;
  std::int16_t mNumFromLinks = 0;
  std::int16_t mFromLinks[kMaxLinks];
  std::uint8_t mIsDoor = 0;
  std::int16_t mDoorNumber = -1;

 private:
  void setFlag(std::uint8_t flag, bool on) {
    mFlags = on ? static_cast<std::uint8_t>(mFlags | flag) : static_cast<std::uint8_t>(mFlags & ~flag);
  }
};

// The nearest-way-point query: the position, an optional condition the way
// point must pass, and whether a way point nearer than 300 must be in
// sight (map and platforms, a ray of the radius).
struct WPSearchArg {
  WPSearchArg(const Vector3f& position, Condition<WayPoint>* condition, bool lineOfSight, float rayRadius)
      : mPosition(position), mCondition(condition), mLineOfSight(lineOfSight), mRayRadius(rayRadius) {}
  Vector3f mPosition;
  Condition<WayPoint>* mCondition;
  bool mLineOfSight;
  float mRayRadius;
};

// Up to four way points an edge search leaves out.
struct WPExcludeList {
  static constexpr int kCapacity = 4;
  bool contains(std::int16_t index) const;
  std::int16_t mIndices[kCapacity] = {-1, -1, -1, -1};
  std::int16_t mCount = 0;
};

// The nearest-edge query: the position, flags (bit 0: leave out bridge way
// points), an optional exclusion list and room (-1 any room); the answer
// is way point A, the end nearer the position, and B the other.
struct WPEdgeSearchArg {
  static constexpr std::uint8_t kSkipBridges = 0x01;
  explicit WPEdgeSearchArg(const Vector3f& position) : mPosition(position) {}
  Vector3f mPosition;
  std::uint8_t mFlags = 0;
  const WPExcludeList* mExclude = nullptr;
  std::int16_t mRoomIndex = -1;
  WayPoint* mWayPointA = nullptr;
  WayPoint* mWayPointB = nullptr;
};

class RouteMgr : public CNode, public QKRHeapObject {
 public:
  RouteMgr() : CNode("RouteMgr") {}
  ~RouteMgr() override;

  virtual void* first() = 0;
  virtual void* next(void* iterator) = 0;
  virtual void* end() = 0;
  virtual WayPoint* get(void* iterator) = 0;
  virtual WayPoint* getWayPoint(std::int16_t index) = 0;
  virtual void read(Stream& stream) = 0;
  virtual void write(Stream& stream);

  // Every way point's incoming links from the outgoing ones (walkable
  // links only, one-way links only).
  void computeIncoming();
  // After the map and its water exist (and after a water box drained):
  // way points without the bridge bit sit on the ground, and those in a
  // switched-on water box get the water bit.
  void refreshFlags();
  // After a water box drained: the water bits alone.
  void refreshWater();
  void markAllRoomsUnoccupied();
  void markRoomOccupied(std::int16_t room);

  // The nearest way point passing the condition; null when none is nearer
  // than 1,280,000.
  WayPoint* getNearestWayPoint(WPSearchArg& arg);
  // The nearest edge (the distance to the segment less the radius there);
  // false, with A and B null, when none is nearer than 128,000.
  bool getNearestEdge(WPEdgeSearchArg& arg);
  std::int16_t getCount() const { return mCount; }

  std::int16_t mCount = 0;

 protected:
  // Whether a creature can walk from a to b over the map's ground.
  bool isWalkable(const WayPoint& a, const WayPoint& b);
};

// The way points of a story or versus map in one array, indexed by their
// position in the file.
class GameRouteMgr : public RouteMgr {
 public:
  GameRouteMgr() = default;
  ~GameRouteMgr() override;

  void* first() override { return reinterpret_cast<void*>(std::intptr_t{0}); }
  void* next(void* iterator) override { return reinterpret_cast<void*>(reinterpret_cast<std::intptr_t>(iterator) + 1); }
  void* end() override { return reinterpret_cast<void*>(static_cast<std::intptr_t>(mCount)); }
  WayPoint* get(void* iterator) override {
    return getWayPoint(static_cast<std::int16_t>(reinterpret_cast<std::intptr_t>(iterator)));
  }
  // Stops with "getWayPoint(%d) out of range (%d)\n" outside 0..count-1,
  // then answers null.
  WayPoint* getWayPoint(std::int16_t index) override;
  // Drops the way points, then reads the file; a count beyond the data or
  // a malformed way point keeps the ones read before it.
  void read(Stream& stream) override;

  WayPoint* mWayPoints = nullptr;
};

class EditorRouteMgr : public RouteMgr {
 public:
  struct WPNode : public CNode, public QKRHeapObject {
    WPNode() : CNode("WPNode") {}
    WayPoint* mWayPoint = nullptr;
  };

  EditorRouteMgr() = default;
  ~EditorRouteMgr() override;

  void* first() override { return mNodes.getChild(); }
  void* next(void* iterator) override { return static_cast<CNode*>(iterator)->getNext(); }
  void* end() override { return nullptr; }
  WayPoint* get(void* iterator) override { return static_cast<WPNode*>(iterator)->mWayPoint; }
  // The first way point with that index, or null.
  WayPoint* getWayPoint(std::int16_t index) override;
  // Drops the way points, then reads the file. A count beyond the data or
  // a way point with more than 8 links is refused with a message, leaving
  // the way points read before it.
  void read(Stream& stream) override;

  // Appends the way point with the index equal to the current count.
  void addWayPoint(WayPoint* wayPoint);
  void clear();

  CNode mNodes{"WPNodes"};
  CNode* mLast = nullptr;
};

// The links of one way point: positions 0-7 the outgoing slots, 8-15 the
// incoming ones; slots holding -1 are skipped.
class WayPointLinks {
 public:
  WayPointLinks(WayPoint* wayPoint, bool includeIncoming)
      : mWayPoint(wayPoint), mIncludeIncoming(includeIncoming) {}
  void first() {
    mPosition = 0;
    skip();
  }
  void next() {
    ++mPosition;
    skip();
  }
  bool isDone() const { return mPosition > (mIncludeIncoming ? 15 : 7); }
  std::int16_t operator*() const {
    return mPosition < 8 ? mWayPoint->mLinks[mPosition] : mWayPoint->mFromLinks[mPosition - 8];
  }

  int mPosition = 0;
  WayPoint* mWayPoint;
  bool mIncludeIncoming;

 private:
  void skip();
};

}  // namespace Game
