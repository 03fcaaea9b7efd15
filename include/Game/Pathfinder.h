// File: Game/Pathfinder.h
//
// Asynchronous path searches over the map's route. A client starts a
// search (start way point, goal way point, flags) and gets a handle (1 to
// 19,999, then 1 again), polls its state (0 found, 1 no path, 2 searching),
// reads the finished path as linked path nodes and releases the handle.
// Each search is an A* with straight-line distances that expands one node
// per frame; its path nodes are preallocated, one per way point.
//
// All contexts read the route through one binding (`PathfindContext::
// routeMgr`): making a context over a route rebinds it, so the unit list's
// entries, which make contexts over their own empty routes, rebind it
// while a floor loads, and the game route is bound only by the path
// finder's setup after the map is built. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class RouteMgr;
class WayPoint;

struct PathfindRequest {
  PathfindRequest(std::int16_t start, std::int16_t goal, std::uint8_t flags)
      : mStart(start), mGoal(goal), mFlags(flags) {}
  std::int16_t mStart;
  std::int16_t mGoal;
  std::uint8_t mFlags;
};

struct PathNodeList;

struct PathNode {
  enum ListState : std::uint8_t { kOpen = 0, kClosed = 1, kNew = 2 };

  float mG = 0.0f;
  float mH = 0.0f;
  PathNode* mParent = nullptr;
  // The following node of a finished path.
  PathNode* mNext = nullptr;
  PathNodeList* mList = nullptr;
  PathNode* mListNext = nullptr;
  PathNode* mListPrev = nullptr;
  std::int16_t mWpIndex = -1;
  std::uint8_t mState = kNew;
};

struct PathNodeList {
  void clear() { mHead = mTail = nullptr; }
  bool isEmpty() const { return mHead == nullptr; }
  void append(PathNode* node);
  void remove(PathNode* node);

  PathNode* mHead = nullptr;
  PathNode* mTail = nullptr;
};

struct PathfindContext {
  enum State : std::uint8_t { kFound = 0, kNoPath = 1, kSearching = 2 };

  // Room for `capacity` path nodes; binds the route for every context.
  void init(RouteMgr* route, int capacity);
  // Readies a search from the start to the goal.
  void setup(const PathfindRequest& request);
  // Up to `expansions` expansions; the new state.
  std::uint8_t search(int expansions);

  std::uint16_t mStart = 0xFFFF;
  std::uint16_t mGoal = 0xFFFF;
  std::uint8_t mFlags = 0;
  PathNodeList mOpen;
  PathNodeList mClosed;
  PathNode* mNodes = nullptr;
  std::uint16_t mNodeCount = 0;
  std::uint16_t mCapacity = 0;
  std::uint8_t mState = kSearching;
  PathNode* mResult = nullptr;
  std::int32_t mHandle = 0;

  static RouteMgr* routeMgr;

 private:
  PathNode* nodeOf(std::int16_t wpIndex);
  bool skips(const WayPoint& from, const WayPoint& neighbour) const;
};

class Pathfinder : public QKRHeapObject {
 public:
  static constexpr std::uint32_t kHandleLimit = 20000;

  Pathfinder() = default;
  virtual ~Pathfinder();

  // `count` contexts with room for the route's way points each; binds the
  // route.
  void setup(int count, RouteMgr* route);
  // The handle of a new search; 0 after a fatal report.
  virtual std::uint32_t start(const PathfindRequest& request);
  // One expansion for every searching context.
  void update();
  virtual std::uint8_t check(std::uint32_t handle);
  // The node count of a found path; `first` receives its start node.
  virtual int makepath(std::uint32_t handle, PathNode** first);
  virtual void release(std::uint32_t handle);

  std::uint32_t mNextHandle = 1;
  int mClients = 0;
  int mContextCount = 0;
  PathfindContext* mContexts = nullptr;
  PathfindContext* mCurrent = nullptr;

 private:
  PathfindContext* find(std::uint32_t handle);
};

extern Pathfinder* pathfinder;

}  // namespace Game
