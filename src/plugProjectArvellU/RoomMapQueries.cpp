// The cave map's queries: trace-move in sub-steps over the merged grid,
// the hidden floor, ground height and triangle, rays, gathered triangles
// and keeping a sphere inside the map.
#include "Game/RoomMapMgr.h"

#include "Game/Cave/CaveInfo.h"
#include "Game/MapTrace.h"
#include "sysCommonU/SysMath.h"

namespace Game {

namespace {

// n as a row vector times the rotation of the matrix.
Vector3f rowTimesRotation(const Vector3f& n, const Matrix34& m) {
  // This is the transposed product of rotate below. The two agree in y for the matrices of
  // makeRoom, which turn about the y axis only.
  return Vector3f(n.x * m.mMatrix[0][0] + n.y * m.mMatrix[1][0] + n.z * m.mMatrix[2][0],
                  n.x * m.mMatrix[0][1] + n.y * m.mMatrix[1][1] + n.z * m.mMatrix[2][1],
                  n.x * m.mMatrix[0][2] + n.y * m.mMatrix[1][2] + n.z * m.mMatrix[2][2]);
}

// The rotation of the matrix times n.
Vector3f rotate(const Matrix34& m, const Vector3f& n) {
  return Vector3f(m.mMatrix[0][0] * n.x + m.mMatrix[0][1] * n.y + m.mMatrix[0][2] * n.z,
                  m.mMatrix[1][0] * n.x + m.mMatrix[1][1] * n.y + m.mMatrix[1][2] * n.z,
                  m.mMatrix[2][0] * n.x + m.mMatrix[2][1] * n.y + m.mMatrix[2][2] * n.z);
}

// Left squared to save the root, so callers compare it with a squared radius.
float flatDistance2(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace

bool RoomMapMgr::hasHiddenFloor() { return mFloorInfo != nullptr && mFloorInfo->isHiddenFloor(); }

// Searches mRoomList, which holds only rooms of kind 1; an index of another kind has no effect.
void RoomMapMgr::markRoomVisited(int roomIndex) {
  if (mRoomList == nullptr) return;
  for (int i = 0; i < mRoomCount; ++i) {
    MapRoom* room = mRoomList[i];
    if (room == nullptr || room->mIndex != roomIndex) continue;
    if (room->mVisited == 0) room->mVisited = 1;
    return;
  }
}

// Keeps the sphere inside the map in x and z and leaves y alone. With the edge at -320 and a
// radius of 10, a centre at -315 moves to -310. If the sphere is wider than the map, the lower
// edge wins, as it is tested first.
void RoomMapMgr::constrain(Sys::Sphere& sphere) {
  Vector3f& c = sphere.mPosition;
  const float r = sphere.mRadius;
  if (mBoundBox.mMin.x >= c.x - r) {
    c.x = mBoundBox.mMin.x + r;
  } else if (c.x + r >= mBoundBox.mMax.x) {
    c.x = mBoundBox.mMax.x - r;
  }
  if (mBoundBox.mMin.z >= c.z - r) {
    c.z = mBoundBox.mMin.z + r;
  } else if (c.z + r >= mBoundBox.mMax.z) {
    c.z = mBoundBox.mMax.z - r;
  }
}

int RoomMapMgr::subStepCount(float speed, float frameTime, float radius, int limit) {
  return traceSubStepCount(speed, frameTime, radius, limit);
}

// Splits the frame into sub-steps of equal time so that a fast sphere does not jump over thin
// geometry. The hidden floor is applied once, after the last step, and only if the real collision
// gave no floor triangle.
void RoomMapMgr::traceMove(MoveInfo& info, float frameTime) {
  Sys::Sphere& sphere = *info.mMoveSphere;
  Vector3f& v = *info.mVelocity;
  const int steps = subStepCount(length(v), frameTime, sphere.mRadius, 8);
  // Relies on a step count of at least 1. Four steps in a frame of 1/30 second last 1/120 each.
  const float stepTime = frameTime / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) traceMoveStep(info, stepTime);
  ++mTraceMoveCalls;
  mTraceMoveSteps += steps;
  if (!hasHiddenFloor() || info.mFloorTriangle != nullptr || !(sphere.mRadius > sphere.mPosition.y)) return;
  sphere.mPosition.y = sphere.mRadius;
  // Only a falling sphere is changed. A bounce factor of 1 stops it, and 1.5 turns a speed of -10
  // into +5.
  if (v.y < 0.0f) v.y = (info.mBounceFactor - 1.0f) * -v.y;
  const Vector3f up(0.0f, 1.0f, 0.0f);
  info.mFloorTriangle = &mHiddenTriangle;
  info.mFloorNormal = up;
  info.mHiddenFloorNormal = up;
  // The sphere was just set to rest at its radius, so the contact lies at y = 0.
  info.mHiddenFloorContact = Vector3f(sphere.mPosition.x, sphere.mPosition.y - sphere.mRadius, sphere.mPosition.z);
  if (info.mCallback != nullptr) {
    // The callback works on copies, so it cannot alter the contact stored in info.
    Vector3f point = info.mHiddenFloorContact;
    Vector3f normal = up;
    info.mCallback->invoke(point, normal);
  }
}

void RoomMapMgr::traceMoveStep(MoveInfo& info, float stepTime) {
  // Before createGlobalCollision has run there is nothing to hit, and the sphere simply moves by
  // velocity times time.
  if (mCollision == nullptr || mCollision->mDivider == nullptr) {
    info.mMoveSphere->mPosition += *info.mVelocity * stepTime;
    return;
  }
  traceSphereStep(*mCollision->mDivider, mTriangleRooms, mTriangleCount, info, stepTime);
}

// Looks for ground above and below the position alike, in the units' own grids. The caller sets
// mMaxHeight to a very low start value and mWantLowest to choose the reported triangle: 1 for the
// lowest, 0 for the highest. Both heights are tracked in either case.
void RoomMapMgr::getGroundInfo(TriangleProbe& probe) {
  probe.mMinHeight = 328000.0f;
  Sys::Triangle* reported = nullptr;
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) {
    MapRoom* room = *it;
    if (room->mUnit == nullptr || room->mUnit->getDivider() == nullptr) continue;
    const Sys::Sphere& flat = room->mFlatSphere;
    // A cheap test against the circle around the room's ground plan, before the grid is searched.
    if (flatDistance2(probe.mPosition, flat.mPosition) > flat.mRadius * flat.mRadius) continue;
    Sys::TriDivider& grid = *room->mUnit->getDivider();
    // The probe is moved into unit space, since the grid is shared by all rooms of the unit.
    // Heights carry over unchanged because makeRoom neither lifts nor tilts a room.
    Sys::Sphere local(room->mInverse.mtxMult(probe.mPosition), 0.0f);
    for (CNode* n = grid.findTriangleLists(local); n != nullptr; n = n->getNext()) {
      auto* list = static_cast<Sys::TriIndexList*>(n);
      for (int i = 0; i < list->mCount; ++i) {
        Sys::Triangle& triangle = grid.mTriangleTable->mObjects[list->mObjects[i]];
        Vector3f point = local.mPosition;
        if (!triangle.getHeightAt(point)) continue;
        const float y = point.y;
        if (y < probe.mMinHeight) {
          probe.mMinHeight = y;
          if (probe.mWantLowest == 1) {
            reported = &triangle;
            probe.mNormal = rotate(room->mMatrix, triangle.mTrianglePlane.mNormal);
            probe.mTriangleTable = grid.mTriangleTable;
          }
        }
        if (y > probe.mMaxHeight) {
          probe.mMaxHeight = y;
          if (probe.mWantLowest == 0) {
            reported = &triangle;
            probe.mNormal = rotate(room->mMatrix, triangle.mTrianglePlane.mNormal);
            probe.mTriangleTable = grid.mTriangleTable;
          }
        }
      }
    }
  }
  // The hidden floor replaces any ground whose highest point lies below 0. This also covers
  // finding nothing, when mMaxHeight still has its low start value.
  if (hasHiddenFloor() && probe.mMaxHeight < 0.0f) {
    probe.mMinHeight = 0.0f;
    probe.mMaxHeight = 0.0f;
    reported = &mHiddenTriangle;
    probe.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  } else if (reported == nullptr) {
    probe.mMinHeight = 0.0f;
    probe.mMaxHeight = 0.0f;
  }
  probe.mTriangle = reported;
  probe.mFound = reported != nullptr ? 1 : 0;
}

float RoomMapMgr::getHeight(const Vector3f& position) {
  TriangleProbe probe;
  probe.mPosition = position;
  probe.mWantLowest = 0;
  // The start value has to lie below any real ground, or getGroundInfo would never accept a
  // triangle as the highest.
  probe.mMaxHeight = -128000.0f;
  getGroundInfo(probe);
  return probe.mMaxHeight;
}

// Finds the hit nearest to the ray's start over all rooms. Without a hit the position is zero,
// mHitNormalY keeps its old value and mBestDistance2 holds the start limit.
bool RoomMapMgr::findRayIntersection(RayProbe& ray) {
  const Vector3f d = ray.mEnd - ray.mStart;
  const float l = length(d);
  const Vector3f mid = (ray.mStart + ray.mEnd) * 0.5f;
  // A squared distance, so hits beyond about 3577 units are not accepted.
  float best = 12800000.0f;
  bool found = false;
  ray.mHitPosition = Vector3f(0.0f, 0.0f, 0.0f);
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone(); it.next()) {
    MapRoom* room = *it;
    if (room->mUnit == nullptr || room->mUnit->getDivider() == nullptr) continue;
    // The ray's whole length is added to the room's radius, although half would reach from the
    // middle to either end. The test is therefore generous and drops no room the ray crosses.
    const float reach = room->mBoxSphere.mRadius + l;
    if (flatDistance2(mid, room->mBoxSphere.mPosition) > reach * reach) continue;
    Sys::TriDivider& grid = *room->mUnit->getDivider();
    const Sys::Segment segment(room->mInverse.mtxMult(ray.mStart), room->mInverse.mtxMult(ray.mEnd));
    Sys::Sphere near(room->mInverse.mtxMult(mid), l);
    for (CNode* n = grid.findTriangleLists(near); n != nullptr; n = n->getNext()) {
      auto* list = static_cast<Sys::TriIndexList*>(n);
      for (int i = 0; i < list->mCount; ++i) {
        Sys::Triangle& triangle = grid.mTriangleTable->mObjects[list->mObjects[i]];
        const float ny = triangle.mTrianglePlane.mNormal.y;
        // Keeps steep faces only: a normal with y = 0.5 is tilted 60 degrees from upright, and
        // flatter ground is passed over.
        if (ray.mWallsOnly != 0 && !(ny > -0.1f && ny < 0.5f)) continue;
        Vector3f point;
        if (!triangle.intersectThickSegment(segment, ray.mRadius, point)) continue;
        // Measured in unit space. Rooms are only turned and moved, so distances from different
        // rooms can be compared.
        const float d2 = (point - segment.mStart).sqrMagnitude();
        if (d2 < best) {
          best = d2;
          found = true;
          ray.mHitPosition = room->mMatrix.mtxMult(point);
          ray.mHitNormalY = ny;
        }
      }
    }
  }
  ray.mBestDistance2 = best;
  return found;
}

// Collects up to kMaxGathered triangles that touch the sphere, three corners each. The result is
// null with a count of 0 when nothing is found or the allocation fails. Otherwise the array is
// handed over in the request and no pointer to it is kept here.
void RoomMapMgr::gatherTriangles(TriangleGather& request) {
  struct Pick {
    Sys::Triangle* triangle;
    MapRoom* room;
  };
  Pick picks[kMaxGathered];
  Vector3f points[kMaxGathered * 3];
  int count = 0;
  request.mVertices = nullptr;
  request.mTriangleCount = 0;
  Iterator<MapRoom> it(&mRooms);
  for (it.first(); !it.isDone() && count < kMaxGathered; it.next()) {
    MapRoom* room = *it;
    if (room->mUnit == nullptr || room->mUnit->getDivider() == nullptr) continue;
    const float reach = room->mFlatSphere.mRadius + request.mRadius;
    if (flatDistance2(request.mPosition, room->mFlatSphere.mPosition) > reach * reach) continue;
    Sys::TriDivider& grid = *room->mUnit->getDivider();
    Sys::Sphere local(room->mInverse.mtxMult(request.mPosition), request.mRadius);
    for (CNode* n = grid.findTriangleLists(local); n != nullptr && count < kMaxGathered; n = n->getNext()) {
      auto* list = static_cast<Sys::TriIndexList*>(n);
      for (int i = 0; i < list->mCount && count < kMaxGathered; ++i) {
        Sys::Triangle* triangle = &grid.mTriangleTable->mObjects[list->mObjects[i]];
        bool seen = false;
        // The grid can list a triangle more than once. The room is compared too, because two rooms
        // of the same unit share their triangles and both copies are wanted.
        for (int k = 0; k < count && !seen; ++k) seen = picks[k].triangle == triangle && picks[k].room == room;
        if (seen || !triangle->touchesSphere(*grid.mVertexTable, local)) continue;
        const Vector3f normal = rowTimesRotation(triangle->mTrianglePlane.mNormal, room->mMatrix);
        // Only faces that point upwards more than the limit are kept; a normal exactly at the
        // limit is left out.
        if (!(normal.y > request.mMinNormalY)) continue;
        picks[count] = {triangle, room};
        for (int c = 0; c < 3; ++c) {
          const Vector3f& corner = grid.mVertexTable->mObjects[triangle->mVertices[c]];
          points[count * 3 + c] = room->mMatrix.mtxMult(corner) + normal * request.mLift;
        }
        ++count;
      }
    }
  }
  if (count == 0) return;
  auto* out = static_cast<Vector3f*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Vector3f) * 3 * count), 4, nullptr));
  if (out == nullptr) return;
  // The corners were gathered in a local array first, so the heap block can have the exact size: 5
  // triangles take 15 vectors.
  for (int i = 0; i < count * 3; ++i) out[i] = points[i];
  request.mVertices = out;
  request.mTriangleCount = count;
}

}  // namespace Game
