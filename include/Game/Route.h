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
// The editor manager renumbers way points by their order in the file.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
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
  // After a water box drained: which way points lie in water now.
  void refreshWater();
  std::int16_t getCount() const { return mCount; }

  std::int16_t mCount = 0;

 protected:
  // Whether a creature can walk from a to b over the map's ground.
  bool isWalkable(const WayPoint& a, const WayPoint& b);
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
