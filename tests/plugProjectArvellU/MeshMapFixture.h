// File: tests/plugProjectArvellU/MeshMapFixture.h
//
// A map of a few triangles for the creature tests: its trace-move runs the
// cave trace's sub-steps over a grid of its triangles, so a creature's
// contacts are pushed out, reflected and told floor or wall by the
// thresholds its move record carries, as on a real floor. Every trace's
// floor and wall results are kept. Needs a kit heap and the water archive
// (the map's sea manager).
#pragma once

#include <cmath>
#include <vector>

#include "Game/MapMgr.h"
#include "Game/MapTrace.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/MeshFixtures.h"

namespace world_test {

struct MeshMap : public Game::MapMgr {
  explicit MeshMap(int capacity = 8) : mesh(capacity) {}
  ~MeshMap() override = default;
  // Corners as common_test::TestMesh takes them; then build().
  int add(Vector3f a, Vector3f b, Vector3f c) { return mesh.add(a, b, c); }
  void build() {
    BoundBox box{mesh.vertices.mMin, mesh.vertices.mMax};
    grid.create(box, 4, 4, &mesh.vertices, &mesh.triangles);
  }
  Sys::Triangle* triangle(int index) { return &mesh.triangles.mObjects[index]; }

  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    const Vector3f& v = *info.mVelocity;
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const int steps = Game::traceSubStepCount(speed, dt, info.mMoveSphere->mRadius, 8);
    for (int i = 0; i < steps; ++i) Game::traceSphereStep(grid, nullptr, 0, info, dt / static_cast<float>(steps));
    floors.push_back(info.mFloorTriangle);
    walls.push_back(info.mWallTriangle);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}

  common_test::TestMesh mesh;
  Sys::GridDivider grid;
  std::vector<Sys::Triangle*> floors, walls;
};

}  // namespace world_test
