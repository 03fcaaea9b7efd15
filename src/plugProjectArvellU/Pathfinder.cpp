// The path finder: A* over the route, one expansion per context a frame.
#include "Game/Pathfinder.h"

#include <cmath>
#include <new>

#include "Game/Route.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

constexpr const char* kFile = "pathfinder";
// Open nodes whose g + h reach this are never picked.
constexpr float kNoKey = 1280000.0f;

// The root is taken as x times 1/sqrt(x), so (3, 4, 0) gives 25 * 0.2 = 5. Two points at the same
// place must skip this, since 0 times infinity would be NaN and would spoil each cost built on it.
float distance(const WayPoint& a, const WayPoint& b) {
  const Vector3f d = a.mPosition - b.mPosition;
  const float x = d.x * d.x + d.y * d.y + d.z * d.z;
  return x > 0.0f ? x * (1.0f / std::sqrt(x)) : 0.0f;
}

}  // namespace

Pathfinder* pathfinder = nullptr;
RouteMgr* PathfindContext::routeMgr = nullptr;

// Links the node at the tail without unhooking it from anywhere else, so a node has to be out of
// its old list before it comes here.
void PathNodeList::append(PathNode* node) {
  node->mList = this;
  node->mListNext = nullptr;
  node->mListPrev = mTail;
  if (mTail != nullptr) {
    mTail->mListNext = node;
  } else {
    mHead = node;
  }
  mTail = node;
}

// A node that is not in this list is left alone. Otherwise both neighbours are joined, head and
// tail move if they pointed here, and the links are cleared so that append can take the node next.
void PathNodeList::remove(PathNode* node) {
  if (node->mList != this) return;
  if (node->mListPrev != nullptr) node->mListPrev->mListNext = node->mListNext;
  if (node->mListNext != nullptr) node->mListNext->mListPrev = node->mListPrev;
  if (mHead == node) mHead = node->mListNext;
  if (mTail == node) mTail = node->mListPrev;
  node->mList = nullptr;
  node->mListNext = nullptr;
  node->mListPrev = nullptr;
}

// Builds the node pool once; later searches reuse it through setup. With no capacity or no memory,
// mCapacity stays 0 and setup then opens no node.
void PathfindContext::init(RouteMgr* route, int capacity) {
  routeMgr = route;
  mStart = 0xFFFF;
  mGoal = 0xFFFF;
  mFlags = 0;
  mHandle = 0;
  mState = kSearching;
  mNodeCount = 0;
  mCapacity = 0;
  mNodes = nullptr;
  if (capacity <= 0) return;
  // The count is kept in 16 bits: 70000 way points would wrap to 4464, so the pool is cut to
  // 65535.
  const int n = capacity > 0xFFFF ? 0xFFFF : capacity;
  mNodes = static_cast<PathNode*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(PathNode) * n), 4, nullptr));
  if (mNodes == nullptr) return;
  for (int i = 0; i < n; ++i) new (&mNodes[i]) PathNode();
  mCapacity = static_cast<std::uint16_t>(n);
}

// Begins a new search in the same pool. Setting mNodeCount back to 0 gives up all nodes of the
// last search, so a path that makepath returned from this context is overwritten from here on.
void PathfindContext::setup(const PathfindRequest& request) {
  mStart = static_cast<std::uint16_t>(request.mStart);
  mGoal = static_cast<std::uint16_t>(request.mGoal);
  mFlags = request.mFlags;
  mOpen.clear();
  mClosed.clear();
  mNodeCount = 0;
  mResult = nullptr;
  WayPoint* start = routeMgr != nullptr ? routeMgr->getWayPoint(request.mStart) : nullptr;
  WayPoint* goal = routeMgr != nullptr ? routeMgr->getWayPoint(request.mGoal) : nullptr;
  // A route without way points (or without these) has no path: the open
  // list stays empty and the first step ends the search.
  if (start == nullptr || goal == nullptr || mCapacity == 0) return;
  PathNode& node = mNodes[mNodeCount++];
  node = PathNode();
  node.mWpIndex = request.mStart;
  node.mG = 0.0f;
  node.mH = distance(*start, *goal);
  node.mState = PathNode::kOpen;
  mOpen.append(&node);
}

// Finds the one node that stands for a way point, or takes a fresh one marked kNew so that search
// accepts its first cost whatever it is. The scan is linear in the nodes used so far. Null means
// the pool is full.
PathNode* PathfindContext::nodeOf(std::int16_t wpIndex) {
  for (int i = 0; i < mNodeCount; ++i) {
    if (mNodes[i].mWpIndex == wpIndex) return &mNodes[i];
  }
  if (mNodeCount >= mCapacity) return nullptr;
  PathNode& node = mNodes[mNodeCount++];
  node = PathNode();
  node.mWpIndex = wpIndex;
  node.mState = PathNode::kNew;
  return &node;
}

// Tells whether a step from one way point to the next is barred. Most request bits bar way points
// with a matching flag, but 0x02 and 0x40 work the other way: without them, way points flagged
// 0x02 and 0x80 are closed. Bit 0x04 also needs the point being left to carry 0x02, so it depends
// on direction.
bool PathfindContext::skips(const WayPoint& from, const WayPoint& w) const {
  if ((mFlags & 0x01) && w.isFlag(0x01)) return true;
  if (!(mFlags & 0x02) && w.isFlag(0x02)) return true;
  if ((mFlags & 0x04) && w.isFlag(0x04) && from.isFlag(0x02)) return true;
  if ((mFlags & 0x10) && w.isFlag(0x10)) return true;
  if ((mFlags & 0x20) && w.isFlag(0x20)) return true;
  if (!(mFlags & 0x40) && w.isFlag(0x80)) return true;
  return false;
}

// Runs at most the given number of expansions and returns the new state, leaving the lists ready
// to go on at the next call.
std::uint8_t PathfindContext::search(int expansions) {
  WayPoint* goal = routeMgr != nullptr ? routeMgr->getWayPoint(static_cast<std::int16_t>(mGoal)) : nullptr;
  while (!mOpen.isEmpty() && expansions-- > 0) {
    PathNode* pick = nullptr;
    float best = kNoKey;
    for (PathNode* n = mOpen.mHead; n != nullptr; n = n->mListNext) {
      const float key = n->mG + n->mH;
      // The strict comparison lets the node that was appended first win a tie.
      if (key < best) {
        best = key;
        pick = n;
      }
    }
    if (pick == nullptr) break;
    mOpen.remove(pick);
    // The goal counts as found when it is picked, not when it is first reached, so a cheaper way
    // to it can still replace its parent while it waits in the open list. The cast matters because
    // mGoal is unsigned: an index of -1 would otherwise never equal 0xFFFF.
    if (static_cast<std::uint16_t>(pick->mWpIndex) == mGoal) {
      mResult = pick;
      return kFound;
    }
    WayPoint* from = routeMgr->getWayPoint(pick->mWpIndex);
    if (from != nullptr && goal != nullptr) {
      WayPointLinks links(from, (mFlags & 0x80) != 0);
      for (links.first(); !links.isDone(); links.next()) {
        WayPoint* w = routeMgr->getWayPoint(*links);
        if (w == nullptr || skips(*from, *w)) continue;
        PathNode* node = nodeOf(*links);
        if (node == nullptr) continue;
        const float cost = pick->mG + distance(*from, *w);
        // A known node is taken again only if this way is cheaper. One closed at cost 10 and now
        // reached for 4 + 5 = 9 gets the new parent and goes back to the open list; an open one is
        // updated where it stands.
        if (node->mState == PathNode::kNew || cost < node->mG) {
          node->mParent = pick;
          node->mG = cost;
          node->mH = distance(*w, *goal);
          // The node must leave the closed list first, as append would overwrite the links that
          // list still needs.
          if (node->mState == PathNode::kClosed) mClosed.remove(node);
          if (node->mState != PathNode::kOpen) {
            node->mState = PathNode::kOpen;
            mOpen.append(node);
          }
        }
      }
    }
    pick->mState = PathNode::kClosed;
    mClosed.append(pick);
  }
  return mOpen.isEmpty() ? kNoPath : kSearching;
}

Pathfinder::~Pathfinder() {
  QKRHeap::freeFromAnyHeap(mContexts);
  if (pathfinder == this) pathfinder = nullptr;
}

// mContextCount is raised only after the array is allocated and each context is built, so the
// loops over it see no contexts when an early return is taken. The pool of each context gets one
// node per way point of the route.
void Pathfinder::setup(int count, RouteMgr* route) {
  mClients = 0;
  mContextCount = 0;
  mContexts = nullptr;
  if (count <= 0) return;
  mContexts = static_cast<PathfindContext*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(PathfindContext) * count), 4, nullptr));
  if (mContexts == nullptr) return;
  const int capacity = route != nullptr ? route->getCount() : 0;
  for (int i = 0; i < count; ++i) new (&mContexts[i]) PathfindContext();
  for (int i = 0; i < count; ++i) mContexts[i].init(route, capacity);
  mContextCount = count;
  PathfindContext::routeMgr = route;
}

// Claims a free context and returns the handle the caller uses for check, makepath and release. No
// expansion happens here; update does that.
std::uint32_t Pathfinder::start(const PathfindRequest& request) {
  if (mClients >= mContextCount) {
    Sys::panic(kFile, __LINE__, "Oh! no!\n");
    return 0;
  }
  const std::uint32_t handle = mNextHandle;
  // Handles run from 1 to kHandleLimit - 1 and then start again at 1. 0 is left out because it
  // marks a free context.
  mNextHandle = handle + 1 < kHandleLimit ? handle + 1 : 1;
  PathfindContext* context = find(0);
  if (context == nullptr) {
    Sys::panic(kFile, __LINE__, "no context is available (clients=%d)!\n", mClients);
    return 0;
  }
  ++mClients;
  context->mState = PathfindContext::kSearching;
  context->mHandle = static_cast<std::int32_t>(handle);
  mCurrent = context;
  context->setup(request);
  return handle;
}

// Each running search advances by one node per call, so a path that needs 40 expansions takes 40
// calls. Free and finished contexts are passed over.
void Pathfinder::update() {
  for (int i = 0; i < mContextCount; ++i) {
    PathfindContext& context = mContexts[i];
    if (context.mHandle == 0 || context.mState != PathfindContext::kSearching) continue;
    mCurrent = &context;
    context.mState = context.search(1);
  }
}

// Handle 0 matches the first free context, which start relies on; callers that want a running
// search must rule out 0 themselves.
PathfindContext* Pathfinder::find(std::uint32_t handle) {
  for (int i = 0; i < mContextCount; ++i) {
    if (static_cast<std::uint32_t>(mContexts[i].mHandle) == handle) return &mContexts[i];
  }
  return nullptr;
}

std::uint8_t Pathfinder::check(std::uint32_t handle) {
  PathfindContext* context = find(handle);
  if (context == nullptr || handle == 0) {
    Sys::panic(kFile, __LINE__, " no handle ! %d\n", static_cast<int>(handle));
    return PathfindContext::kNoPath;
  }
  return context->mState;
}

// Parents lead from the goal back to the start, so the walk writes mNext the other way round and
// ends at the start node, which goes to first. The count includes both ends: A to B to C gives 3,
// and a start that is also the goal gives 1. The nodes still belong to the context, so use them
// before it is released and started again.
int Pathfinder::makepath(std::uint32_t handle, PathNode** first) {
  PathfindContext* context = handle != 0 ? find(handle) : nullptr;
  if (context == nullptr) {
    Sys::panic(kFile, __LINE__, "no such handle %d\n", static_cast<int>(handle));
    return 0;
  }
  if (context->mState != PathfindContext::kFound || context->mResult == nullptr) {
    Sys::panic(kFile, __LINE__, "context state is %d\n", context->mState);
    return 0;
  }
  PathNode* node = context->mResult;
  node->mNext = nullptr;
  int count = 1;
  while (node->mParent != nullptr) {
    node->mParent->mNext = node;
    node = node->mParent;
    ++count;
  }
  if (first != nullptr) *first = node;
  return count;
}

// An unknown or already released handle returns before mClients is touched, so releasing twice
// does not count down twice.
void Pathfinder::release(std::uint32_t handle) {
  PathfindContext* context = handle != 0 ? find(handle) : nullptr;
  if (context == nullptr) return;
  --mClients;
  context->mHandle = 0;
  context->mState = PathfindContext::kSearching;
}

}  // namespace Game
