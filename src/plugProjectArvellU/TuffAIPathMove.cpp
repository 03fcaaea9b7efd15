// The lead carrier's route home: the path request over the way points,
// the carry speed, the Catmull-Rom steering along the path, the wait at a
// closed way point, the re-plan of a stuck pellet or one off its route,
// and the last stretch to the nest's goal point.
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/Onyon.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/RoomMapMgr.h"
#include "Game/Route.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

constexpr const char* kFile = "aiPathMove";
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

// Gives null while no map is loaded, and the callers test for that.
Game::RouteMgr* routeMgr() { return Game::mapMgr != nullptr ? Game::mapMgr->mRouteMgr : nullptr; }

// Height is left out, so slopes and lifted pellets don't change the distance.
float flatDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return sqrtfSafe(dx * dx + dz * dz);
}

Vector3f flatUnit(const Vector3f& v) {
  Vector3f out(v.x, 0.0f, v.z);
  const float d = sqrtfSafe(out.x * out.x + out.z * out.z);
  // A vector without flat length gives zero rather than a division by 0, and the pellet then gets
  // no direction.
  return d > 0.0f ? out * (1.0f / d) : Vector3f(0.0f, 0.0f, 0.0f);
}

// The point of segment a-b nearest to p, its parameter clamped to [0, 1].
float projectOnSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b, Vector3f& out) {
  const Vector3f ab = b - a;
  const float l2 = ab.dot(ab);
  // A segment without length gives 0, and with it point a.
  float t = l2 > 0.0f ? (p - a).dot(ab) / l2 : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  out = a + ab * t;
  return t;
}

}  // namespace

float ActPathMove::getCarrySpeed() {
  Game::TuffParms::Parms& p = Game::Tuff::getTuffParms()->mTuffParms;
  const float s = p.mp001();
  const float a = p.mP018();
  const float b = p.mP019();
  const int nmax = mPellet->getMaxCarry();
  // The maximum is the divisor below, so 0 has to leave here, with the lowest speed.
  if (nmax == 0) {
    const char* name = Game::PelletList::nameOf(mPellet->mListKind, mPellet->mConfigIndex);
    Sys::panic(kFile, __LINE__, "max is 0 [%s]\n", name != nullptr ? name : "");
    return b * s;
  }
  // A downed captain, and the versus flower, move at the full run speed.
  const bool versus = Game::gameSystem != nullptr && Game::gameSystem->isVersusMode();
  if (mPellet->mVsKind == 0 || mPellet->mVsKind == 1 || (versus && mPellet->mVsKind == Game::Pellet::kVsFlower)) {
    return s;
  }
  const float power = mPellet->getCarryStrength();
  const float nmin = static_cast<float>(mPellet->getMinCarry());
  // The speed starts from b * s and grows with the strength above the minimum. With s 100, a 1, b
  // 0.5, a minimum of 10 and a maximum of 20, a strength of 10 gives 1/20 of the range and so
  // 52.5, and a strength of 20 gives 11/20 and so 77.5.
  return (a * s - b * s) * ((power + 1.0f - nmin) / static_cast<float>(nmax)) + b * s;
}

void ActPathMove::init(ActionArg* arg) {
  auto* move = static_cast<PathMoveArg*>(checkArg(arg, ArgKind::PathMove, "PathMoveArg", kFile, 120));
  if (move == nullptr) return;
  mPellet = move->mPellet;
  mAvoidCount = 0;
  mFirstMove = true;
  // The goal must be null before requestPath(), which returns early when the goal it finds is the
  // one already held.
  mGoal = nullptr;
  mHandle = 0;
  mState = kWaiting;
  mNoRoute = false;
  mWaitTicks = 0;
  mBlockCount = 0;
  mLastPos = mPellet->getPosition();
  requestPath();
}

std::int16_t ActPathMove::searchRoom() {
  // In a cave the room is the one holding the pellet, above ground the
  // lead's own.
  auto* rooms = Game::gameSystem != nullptr && Game::gameSystem->mIsInCave != 0
                    ? dynamic_cast<Game::RoomMapMgr*>(Game::mapMgr)
                    : nullptr;
  // Also taken in a cave when the map is not a RoomMapMgr, since the cast then gives null.
  if (rooms == nullptr) return mTuff->mRoomIndex;
  const std::uint16_t room = rooms->findRoomIndex(Sys::Sphere(mPellet->getPosition(), 1.0f));
  // The finder's 0xFFFF for no room becomes -1.
  return room == 0xFFFF ? static_cast<std::int16_t>(-1) : static_cast<std::int16_t>(room);
}

// May be called at any time, as handle 0 stands for no request. The path goes with its handle:
// with mPath null, pathWayPoint() gives null even while mNodeCount still holds the old count.
void ActPathMove::releaseRequest() {
  if (mHandle != 0 && Game::pathfinder != nullptr) Game::pathfinder->release(mHandle);
  mHandle = 0;
  mPath = nullptr;
}

// Picks a start way point near the pellet and a goal nest, then starts the search. The result is
// collected by exec() in the kWaiting state. To force a new search towards the same nest, mGoal
// has to be cleared first.
void ActPathMove::requestPath() {
  mPellet->resetCarryDynamics();
  Game::RouteMgr* route = routeMgr();
  // A map without a route (or without the path finder) gives nothing to
  // carry along: the request stays empty and the carry fails.
  if (route == nullptr || Game::pathfinder == nullptr) {
    mNoRoute = true;
    releaseRequest();
    return;
  }
  Game::WPExcludeList exclude;
  for (int i = 0; i < mAvoidCount; ++i) exclude.mIndices[i] = mAvoid[i];
  exclude.mCount = mAvoidCount;
  Game::WPEdgeSearchArg edge(mPellet->getPosition());
  edge.mExclude = &exclude;
  edge.mRoomIndex = searchRoom();
  // A pellet in water keeps off the bridges' way points.
  if (mPellet->inWater()) edge.mFlags |= Game::WPEdgeSearchArg::kSkipBridges;
  if (!route->getNearestEdge(edge)) {
    // If the way points to avoid leave no edge at all, the search is made again without them: a
    // start tried before is better than none.
    edge.mExclude = nullptr;
    if (!route->getNearestEdge(edge)) {
      Sys::panic(kFile, __LINE__, "zannen !\n");
      mNoRoute = true;
      return;
    }
  }
  Game::WayPoint* start = edge.mWayPointA;
  // The edge's first end is preferred and the second taken only when the first is missing or
  // closed. With both unusable there is no route.
  if (start == nullptr || start->isFlag(Game::WayPoint::kClosed)) start = edge.mWayPointB;
  if (start == nullptr || start->isFlag(Game::WayPoint::kClosed)) {
    Sys::panic(kFile, __LINE__, "start==0");
    mNoRoute = true;
    return;
  }
  mStartWp = start->mIndex;
  // A pellet with no nest to go to (a course without an onyon of its
  // carriers' colours, a red onyon or a pod) has nowhere to be carried: the
  // request stays empty and the carry fails, as on a map without a route.
  Game::Onyon* goal = mPellet->getGoalNest();
  if (goal == nullptr) {
    mNoRoute = true;
    releaseRequest();
    return;
  }
  mPellet->setGoalColour(goal->getKind());
  // With the goal unchanged the present request and path are kept. This is why init(), steer() and
  // followTick() clear mGoal beforehand.
  if (goal == mGoal) return;
  mGoal = goal;
  Game::WayPoint* goalWp = goal->mNearestWayPoint;
  // A nest without a way point near it makes the start the goal as well, and the last stretch then
  // leads straight to the delivery point.
  mGoalWp = goalWp != nullptr ? goalWp->mIndex : mStartWp;
  mGoalPos = goal->getDeliveryPos();
  releaseRequest();
  mState = kWaiting;
  std::uint8_t flags = 5;
  // Stays true only if no tuff on the pellet is of another colour than these two; one other
  // carrier is enough to clear it. Creatures that are not tuffs don't count.
  bool swimmers = true;
  for (Game::Creature* c = mPellet->mStickerHead; c != nullptr; c = c->mNextStick) {
    if (!c->isTuff()) continue;
    const int colour = static_cast<Game::Tuff*>(c)->mColourKind;
    if (colour != Game::Tuff::kBlue && colour != Game::Tuff::kKovodizo) swimmers = false;
  }
  if (swimmers) flags = static_cast<std::uint8_t>(flags + 2);
  if (Game::gameSystem != nullptr && Game::gameSystem->isVersusMode()) {
    // The additions don't overlap: the base of 5 becomes 7 with swimmers alone, and in versus mode
    // 87 or, for a goal of kind 0, 103.
    flags = static_cast<std::uint8_t>(flags + (goal->getKind() != 0 ? 0x50 : 0x60));
  }
  mHandle = Game::pathfinder->start(Game::PathfindRequest(mStartWp, mGoalWp, flags));
  mRetries = 0;
  mIndex = -1;
  mPath = nullptr;
  mNodeCount = 0;
}

// Walks the list from its head and gives null for an index outside the path, so callers may ask
// beyond either end.
Game::WayPoint* ActPathMove::pathWayPoint(int k) {
  Game::RouteMgr* route = routeMgr();
  if (route == nullptr || k < 0 || k >= mNodeCount) return nullptr;
  Game::PathNode* node = mPath;
  for (int i = 0; i < k && node != nullptr; ++i) node = node->mNext;
  return node != nullptr ? route->getWayPoint(node->mWpIndex) : nullptr;
}

// Extends the path at both ends: below 0 lies the point where the carry began, past the last node
// the goal. With 3 nodes, 0 to 2 are way points and 3 or more is the goal.
Vector3f ActPathMove::controlPoint(int k) {
  if (k < 0) return mStartPoint;
  if (k < mNodeCount) {
    if (Game::WayPoint* wp = pathWayPoint(k)) return wp->mPosition;
  }
  return mGoalPos;
}

float ActPathMove::controlRadius(int k) {
  // The start point has no way point radius, so the pellet's own size stands in for it.
  if (k < 0) {
    Sys::Sphere sphere;
    mPellet->getBoundingSphere(sphere);
    if (sphere.mRadius <= 0.0f) Sys::panic(kFile, __LINE__, "T2Assert");
    return sphere.mRadius;
  }
  if (k < mNodeCount) {
    if (Game::WayPoint* wp = pathWayPoint(k)) return wp->mRadius;
  }
  return 50.0f;
}

void ActPathMove::refreshControlPoints() {
  // The pellet moves between entries 1 and 2, while 0 and 3 only shape the curve. At index 0 these
  // are the start point and way points 0, 1 and 2.
  for (int i = 0; i < 4; ++i) mControl[i] = controlPoint(mIndex - 1 + i);
}

// Decides whether the pellet has to be brought to the first edge or is already on it. Needs the
// finished path, so exec() calls it only after makepath().
void ActPathMove::prepareFirstSegment() {
  mIndex = -1;
  mStartPoint = mPellet->getPosition();
  Game::WayPoint* first = pathWayPoint(0);
  Game::WayPoint* second = pathWayPoint(1);
  if (first != nullptr && second != nullptr && first != second && !second->isFlag(Game::WayPoint::kClosed)) {
    Vector3f onAxis;
    const float t = projectOnSegment(mStartPoint, first->mPosition, second->mPosition, onAxis);
    // The edge's width runs evenly from one radius to the other: between 40 and 60, halfway along,
    // it is 50. A pellet within it starts at index 0 and does not go back to the first way point.
    const float r = first->mRadius + (second->mRadius - first->mRadius) * t;
    if (length(mStartPoint - onAxis) <= r) {
      mIndex = 0;
      // Entry 1 is the pellet's own place and not the first way point, so the curve begins where
      // the pellet is.
      mControl[0] = mStartPoint;
      mControl[1] = mStartPoint;
      mControl[2] = second->mPosition;
      mControl[3] = controlPoint(2);
      return;
    }
  }
  refreshControlPoints();
  if (first != nullptr && second != nullptr) {
    Vector3f onEdge;
    projectOnSegment(mStartPoint, first->mPosition, second->mPosition, onEdge);
    // The pellet heads for the nearest point of the first edge, which saves a detour by way of the
    // first way point.
    mControl[2] = onEdge;
  }
}

bool ActPathMove::onRoute() {
  const bool versus = Game::gameSystem != nullptr && Game::gameSystem->isVersusMode();
  if (versus && mGoal != nullptr) {
    Game::WayPoint* next = pathWayPoint(mIndex + 1);
    const std::uint8_t teamFlag = mGoal->getKind() == 0 ? Game::WayPoint::kVsBlue : Game::WayPoint::kVsRed;
    if (next != nullptr && next->isFlag(teamFlag)) {
      const std::uint8_t old = mBlockCount++;
      // Reports the pellet as off its route when the count was 0 or 255. On the calls in between
      // the flag is passed over and the distance decides, so a pellet with no other way is not
      // re-planned on every tick.
      if (old == 0 || old == 255) return false;
    }
  }
  const Vector3f position = mPellet->getPosition();
  // Before the first edge there is no corridor to measure against, only a limit of 700 units from
  // where the path began.
  if (mIndex < 0) return flatDistance(position, mStartPoint) <= 700.0f;
  const Vector3f a = controlPoint(mIndex);
  const Vector3f b = controlPoint(mIndex + 1);
  const float ra = controlRadius(mIndex);
  const float rb = controlRadius(mIndex + 1);
  Vector3f onAxis;
  const float t = projectOnSegment(position, a, b, onAxis);
  if (length(position - onAxis) <= ra + (rb - ra) * t) return true;
  // The circles round both ends also count: next to a wide way point the tapering corridor may
  // already be narrower than that point's radius.
  return length(position - a) <= ra || length(position - b) <= rb;
}

void ActPathMove::steer() {
  // Before the first segment the pellet heads for the first edge, so the
  // way point at its far end counts as well as the path's first.
  Game::WayPoint* next = pathWayPoint(mIndex + 1);
  if (mIndex < 0 && (next == nullptr || !next->isFlag(Game::WayPoint::kClosed))) next = pathWayPoint(1);
  // A closed way point ahead stops the steering before anything else, and mMoveDir keeps its last
  // value.
  if (next != nullptr && next->isFlag(Game::WayPoint::kClosed)) {
    mClosedWp = next;
    mState = kClosedWait;
    mCircleCentre = mPellet->getPosition();
    mCircleAngle = 0.0f;
    return;
  }
  const Vector3f position = mPellet->getPosition();
  auto advance = [&]() {
    // With 3 nodes the index goes from -1 to 0 and 1, the segment between the last two way points.
    // The next call changes to kGoal and takes the direction from the curve's end.
    if (mIndex < mNodeCount - 2) {
      ++mIndex;
      refreshControlPoints();
      catmullRomTangent(mMoveDir, 0.0f, mControl[0], mControl[1], mControl[2], mControl[3]);
    } else {
      mState = kGoal;
      catmullRomTangent(mMoveDir, 1.0f, mControl[0], mControl[1], mControl[2], mControl[3]);
    }
    mMoveDir = flatUnit(mMoveDir);
  };
  // Close enough counts as reached, since a moving pellet would seldom hit the point exactly.
  if (flatDistance(position, mControl[2]) < 6.0f) {
    advance();
    return;
  }
  if (!onRoute()) {
    mPellet->resetCarryDynamics();
    releaseRequest();
    // Without this requestPath() would find the same nest and start no search. The avoid list is
    // emptied too, because the pellet now starts from another place.
    mGoal = nullptr;
    mAvoidCount = 0;
    requestPath();
    return;
  }
  Vector3f onSegment;
  const float t = projectOnSegment(position, mControl[1], mControl[2], onSegment);
  const Vector3f offset(onSegment.x - position.x, 0.0f, onSegment.z - position.z);
  const float a = sqrtfSafe(offset.x * offset.x + offset.z * offset.z);
  const Vector3f v = flatUnit(offset);
  const float radius = controlRadius(mIndex) + (controlRadius(mIndex + 1) - controlRadius(mIndex)) * t;
  // The distance from the segment as a share of the corridor's half width: 0 is on the line and 1
  // at the edge. Below 0.3 it counts as 0, so small drifts are not corrected.
  float b = radius > 0.0f ? a / radius : 0.0f;
  if (b < 0.3f) b = 0.0f;
  // This far outside the corridor the last direction is kept.
  if (a > 130.0f && b > 2.0f) return;
  if (t >= 1.0f) {
    advance();
    return;
  }
  Vector3f tangent;
  catmullRomTangent(tangent, t, mControl[0], mControl[1], mControl[2], mControl[3]);
  tangent = flatUnit(tangent);
  const float w = b < 1.0f ? b : 1.0f;
  // Blends the curve's direction with the way back to the segment. At a share of 0.5 both weigh
  // the same, and from 1 on the pellet heads straight back.
  Vector3f dir = flatUnit(tangent * (1.0f - w) + v * w);
  const Vector3f segment = flatUnit(mControl[2] - mControl[1]);
  // The pull back to the line must not turn the pellet against its route, so such a direction
  // gives way to the segment's own.
  if (dir.dot(segment) <= 0.0f) dir = segment;
  mMoveDir = dir;
}

void ActPathMove::moveToward(const Vector3f& point, float speed) {
  const Vector3f dir = flatUnit(point - mPellet->getPosition());
  mPellet->requestCarryVelocity(0, dir * speed, static_cast<float>(mPellet->getCarryPower()));
}

void ActPathMove::followTick() {
  // The pellet takes the steered direction even on the tick the steering
  // stops at a closed way point, reaches the last segment or re-plans.
  steer();
  const Vector3f velocity = mMoveDir * getCarrySpeed();
  const bool accepted = mPellet->requestCarryVelocity(0, velocity, static_cast<float>(mPellet->getCarryPower()));
  // The flag falls only here, so a refused move ends the carry motion at most once for each
  // init().
  if (mFirstMove && !accepted) {
    mFirstMove = false;
    mPellet->endCarryMotion(false);
  }
  // A pellet that hardly moves while its wall counter runs full re-plans
  // from another start way point.
  const Vector3f position = mPellet->getPosition();
  // Both signs are needed: a slow pellet may move this little without being stuck, and one sliding
  // along a wall still gets on.
  if (length(position - mLastPos) < 1.0f && mPellet->mWallCounter > 99) {
    mPellet->mWallCounter = 0;
    mGoal = nullptr;
    releaseRequest();
    // A full list starts over, which keeps the write below inside the array and lets earlier start
    // points be tried again.
    if (mAvoidCount >= kAvoidCapacity) mAvoidCount = 0;
    mAvoid[mAvoidCount++] = mStartWp;
    requestPath();
  }
  mLastPos = position;
}

int ActPathMove::goalTick() {
  if (flatDistance(mPellet->getPosition(), mGoalPos) < 10.0f) {
    mTuff->finishMotion();
    mTuff->endStick();
    Game::Creature* carriers[Game::Pellet::kMaxSlots + 8];
    int count = 0;
    // The carriers are collected first and released afterwards, so that the walk along mNextStick
    // is over before any endStick() is called.
    for (Game::Creature* c = mPellet->mStickerHead; c != nullptr && count < Game::Pellet::kMaxSlots + 8;
         c = c->mNextStick) {
      if (c->isTuff()) carriers[count++] = c;
    }
    for (int i = 0; i < count; ++i) carriers[i]->endStick();
    return kFinished;
  }
  moveToward(mGoalPos, getCarrySpeed());
  return kRunning;
}

void ActPathMove::closedWaitTick() {
  // Once the way point opens, following goes on with the same path and index; no new search is
  // made.
  if (mClosedWp == nullptr || !mClosedWp->isFlag(Game::WayPoint::kClosed)) {
    mState = kFollowing;
    return;
  }
  Vector3f centre = mCircleCentre;
  if (mIndex >= 0) {
    const Vector3f from = mControl[1];
    const Vector3f to = mClosedWp->mPosition;
    const Vector3f dir = flatUnit(to - from);
    float back = flatDistance(from, to);
    // The circle lies on the segment, at most 160 units before the closed way point. From 300
    // units away it is 160 back; from 100 it is 100, which is the segment's start.
    if (back > 160.0f) back = 160.0f;
    centre = Vector3f(to.x - dir.x * back, mPellet->getPosition().y, to.z - dir.z * back);
  }
  // At half a turn a second a round takes two seconds. The angle is wrapped so that it stays
  // within one turn.
  mCircleAngle += kPi * frameTime();
  if (mCircleAngle >= kTwoPi) mCircleAngle -= kTwoPi;
  const Vector3f point = centre + Vector3f(10.0f * sinByTable(mCircleAngle), 0.0f, 10.0f * cosByTable(mCircleAngle));
  moveToward(point, getCarrySpeed() * 0.5f);
}

// Runs from kWaiting to kFollowing and on to kGoal, with kClosedWait as a side step from
// following. Only the goal stretch can finish the action.
int ActPathMove::exec() {
  if (mPellet == nullptr) return kFailed;
  switch (mState) {
    case kWaiting: {
      // The pellet is held still while the search runs.
      mPellet->requestCarryVelocity(0, Vector3f(0.0f, 0.0f, 0.0f), static_cast<float>(mPellet->getCarryPower()));
      // An empty request shows here: requestPath() left no handle, so the carry fails.
      if (mHandle == 0 || Game::pathfinder == nullptr) return kFailed;
      ++mWaitTicks;
      if (mPellet->isLifted()) mPellet->resetCarryDynamics();
      switch (Game::pathfinder->check(mHandle)) {
        case 3:
          Sys::panic(kFile, __LINE__, "no handle %d\n", static_cast<int>(mHandle));
          // The path finder doesn't know the handle, so it is only forgotten and not released.
          mHandle = 0;
          return kFailed;
        case 1: {
          // Failed requests are retried with wider flags for as long as
          // they fail.
          releaseRequest();
          ++mRetries;
          const bool versus = Game::gameSystem != nullptr && Game::gameSystem->isVersusMode();
          std::uint8_t flags = 70;
          if (mRetries == 1) {
            flags = versus ? 70 : 6;
          } else {
            // Holding the count at 3 keeps it from growing during endless retries. The first retry
            // uses 6, or 70 in versus mode, and each later one 70.
            mRetries = 3;
          }
          mHandle = Game::pathfinder->start(Game::PathfindRequest(mStartWp, mGoalWp, flags));
          mWaitTicks = 0;
          break;
        }
        case 0:
          mNodeCount = Game::pathfinder->makepath(mHandle, &mPath);
          // Set before the call below, which only chooses the first segment; movement starts on
          // the next tick.
          mState = kFollowing;
          prepareFirstSegment();
          break;
        default:
          break;
      }
      return kRunning;
    }
    case kFollowing:
      followTick();
      return kRunning;
    case kGoal:
      return goalTick();
    case kClosedWait:
      closedWaitTick();
      return kRunning;
    default:
      return kRunning;
  }
}

void ActPathMove::cleanup() {
  if (mPellet != nullptr && mPellet->isLifted()) mPellet->resetCarryDynamics();
  // The request and its path belong to this action and are given back however the carry ended.
  releaseRequest();
}

}  // namespace TuffAI
