// The ground map's trace-move over its collision grid and its queries.
#include "Game/ShapeMapMgr.h"

#include "Game/RoomMapMgr.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/OBBTree.h"

namespace Game {

ShapeMapMgr::~ShapeMapMgr() { delete mCollision; }

void ShapeMapMgr::getBoundBox(BoundBox& box) {
  if (mCollision != nullptr && mCollision->mDivider != nullptr) {
    mCollision->getBoundBox(box);
  } else {
    box = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  }
}

void ShapeMapMgr::getBoundBox2d(float rect[4]) {
  BoundBox box = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  getBoundBox(box);
  rect[0] = box.mMin.x;
  rect[1] = box.mMin.z;
  rect[2] = box.mMax.x;
  rect[3] = box.mMax.z;
}

bool ShapeMapMgr::findRayIntersection(RayProbe&) { return false; }

float ShapeMapMgr::getHeight(const Vector3f& position) {
  TriangleProbe probe;
  probe.mPosition = position;
  probe.mMaxHeight = -128000.0f;
  probe.mMinHeight = 328000.0f;
  getGroundInfo(probe);
  return probe.mFound != 0 ? probe.mMaxHeight : 0.0f;
}

void ShapeMapMgr::getGroundInfo(TriangleProbe& probe) {
  if (mCollision != nullptr && mCollision->mDivider != nullptr) mCollision->probeTriangle(probe);
}

void ShapeMapMgr::gatherTriangles(TriangleGather& request) {
  if (mCollision != nullptr && mCollision->mDivider != nullptr) mCollision->gatherTriangles(request);
}

void ShapeMapMgr::traceMove(MoveInfo& info, float frameTime) {
  const int steps = RoomMapMgr::subStepCount(length(*info.mVelocity), frameTime, info.mMoveSphere->mRadius, 16);
  const float stepTime = frameTime / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) traceMoveStep(info, stepTime);
  ++mTraceMoveCalls;
  mTraceMoveSteps += steps;
}

void ShapeMapMgr::traceMoveStep(MoveInfo& info, float stepTime) {
  Sys::Sphere& sphere = *info.mMoveSphere;
  Vector3f& v = *info.mVelocity;
  const Vector3f previous = sphere.mPosition;
  sphere.mPosition += v * stepTime;
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return;
  Sys::TriDivider& grid = *mCollision->mDivider;
  Sys::VertexTable& vertices = *grid.mVertexTable;
  Sys::TriangleTable& triangles = *grid.mTriangleTable;
  static const Matrix34 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  const float e = info.mBounceFactor;
  for (CNode* n = grid.findTriangleLists(sphere); n != nullptr; n = n->getNext()) {
    auto* list = static_cast<Sys::TriIndexList*>(n);
    for (int i = 0; i < list->mCount; ++i) {
      const int index = list->mObjects[i];
      Sys::Triangle& triangle = triangles.mObjects[index];
      if (!triangle.overlapsSphere(sphere)) continue;
      Vector3f normal;
      Vector3f point;
      float depth = 0.0f;
      if (info.mUseCylinder != 0) {
        const Sys::Cylinder cylinder(sphere.mPosition, info.mCylinderAxis, info.mCylinderLength, sphere.mRadius);
        if (!cylinder.collideTriangle(triangle, depth)) continue;
        normal = triangle.mTrianglePlane.mNormal;
        point = sphere.mPosition;
      } else {
        Sys::SphereTriangleHit hit{};
        hit.mOldPosition = previous;
        hit.mNewPosition = sphere.mPosition;
        hit.mRadius = sphere.mRadius;
        hit.mMode = info.mUseToleranceMode == 1 ? 1 : 0;
        if (!triangle.collideSphere(vertices, hit)) continue;
        normal = hit.mNormal;
        point = hit.mContactPoint;
        depth = hit.mDepth;
      }
      if (info.mHitRecorder != nullptr) info.mHitRecorder->addWithMatrix(kIdentity, triangle, vertices, index);
      if (info.mCallback != nullptr) info.mCallback->invoke(point, normal);
      const float ny = normal.y;
      if (ny >= info.mFloorThreshold) {
        info.mFloorTriangle = &triangle;
        info.mFloorNormal = normal;
      } else if (info.mWallThreshold >= (ny < 0.0f ? -ny : ny)) {
        info.mWallTriangle = &triangle;
        info.mWallNormal = normal;
      }
      v -= normal * (normal.dot(v) * (e + 1.0f));
      sphere.mPosition += normal * depth;
    }
  }
}

}  // namespace Game
