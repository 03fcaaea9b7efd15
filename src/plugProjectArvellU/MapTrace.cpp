// The cave trace-move's sub-steps over a collision grid.
#include "Game/MapTrace.h"

#include "sysCommonU/Triangle.h"

namespace Game {

// Moves a sphere through a triangle grid in short steps. traceSubStepCount() doubles the number of
// steps until one step covers no more than the radius or the limit is reached: speed 300 over 1/30
// s is 10 units, so a radius of 2 gives 8 steps of 1.25. traceSphereStep() performs one such step
// and corrects the sphere and its velocity in place.
int traceSubStepCount(float speed, float frameTime, float radius, int limit) {
  int n = 1;
  while (n < limit && speed * frameTime / static_cast<float>(n) > radius) n *= 2;
  return n;
}

void traceSphereStep(Sys::TriDivider& grid, const int* triangleRooms, int triangleCount, MoveInfo& info,
                     float stepTime) {
  Sys::Sphere& sphere = *info.mMoveSphere;
  Vector3f& v = *info.mVelocity;
  const Vector3f previous = sphere.mPosition;
  sphere.mPosition += v * stepTime;
  if (grid.mVertexTable == nullptr || grid.mTriangleTable == nullptr) return;
  Sys::VertexTable& vertices = *grid.mVertexTable;
  Sys::TriangleTable& triangles = *grid.mTriangleTable;
  const float e = info.mBounceFactor;
  for (CNode* n = grid.findTriangleLists(sphere); n != nullptr; n = n->getNext()) {
    auto* list = static_cast<Sys::TriIndexList*>(n);
    for (int i = 0; i < list->mCount; ++i) {
      const int index = list->mObjects[i];
      Sys::Triangle& triangle = triangles.mObjects[index];
      Sys::SphereTriangleHit hit{};
      hit.mOldPosition = previous;
      // Read afresh for each triangle, because an earlier hit may already have pushed the sphere.
      hit.mNewPosition = sphere.mPosition;
      hit.mRadius = sphere.mRadius;
      hit.mMode = info.mUseToleranceMode == 1 ? 1 : 0;
      if (!triangle.collideSphere(vertices, hit)) continue;
      if (triangleRooms != nullptr && index < triangleCount) info.mRoomIndex = triangleRooms[index];
      Vector3f normal = hit.mNormal;
      if (info.mCallback != nullptr) {
        Vector3f point = hit.mContactPoint;
        info.mCallback->invoke(point, normal);
      }
      const float ny = normal.y;
      // A slope that is neither floor nor wall is not recorded, yet it still pushes the sphere
      // below.
      if (ny >= info.mFloorThreshold) {
        info.mFloorTriangle = &triangle;
        info.mFloorNormal = normal;
      } else if (info.mWallThreshold >= (ny < 0.0f ? -ny : ny)) {
        info.mWallTriangle = &triangle;
        info.mWallNormal = normal;
      }
      // Removes the speed along the normal and returns a share e of it: falling at 10 onto flat
      // ground leaves 0 with e = 0, and 5 upwards with e = 0.5.
      v -= normal * (normal.dot(v) * (e + 1.0f));
      sphere.mPosition += normal * hit.mDepth;
    }
  }
}

}  // namespace Game
