// Spheres traced through a three-room cave floor: every tick each sphere
// falls, is traced in the cave's sub-steps over the merged grid, asks the
// ground height under it and gathers the triangles around it; beside it,
// in the same run, a sphere test of every floor triangle for the same
// spheres. Prints microseconds a tick and the heap bytes the query loop
// kept (the gathered triangles are the caller's and freed each time).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Game/RoomMapMgr.h"
#include "Quarto/math/QMath.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/mtx/mtx.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ignorePanic(const char*, int, const char*) {}

// A unit of 340 x 340: a rolling floor of 16 x 16 squares and a wall.
Game::MapUnit* makeUnit(int seed) {
  const int n = 16;
  const float size = 340.0f / n;
  auto* vertices = Sys::newOnCurrentHeap<Sys::VertexTable>();
  auto* triangles = Sys::newOnCurrentHeap<Sys::TriangleTable>();
  vertices->alloc((n + 1) * (n + 1) + 3);
  for (int i = 0; i <= n; ++i) {
    for (int k = 0; k <= n; ++k) {
      Vector3f v(i * size, static_cast<float>((i * 7 + k * 13 + seed) % 9), k * size);
      vertices->addOne(v);
    }
  }
  triangles->alloc(2 * n * n + 1);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      const int a = i * (n + 1) + k, b = a + n + 1, c = a + 1, d = b + 1;
      Sys::Triangle t;
      t.mVertices[0] = a, t.mVertices[1] = b, t.mVertices[2] = c;
      triangles->addOne(t);
      t.mVertices[0] = b, t.mVertices[1] = d, t.mVertices[2] = c;
      triangles->addOne(t);
    }
  }
  const int w = vertices->mCount;
  Vector3f wall[3] = {{330, 0, 40}, {330, 0, 300}, {330, 120, 40}};
  for (Vector3f& v : wall) vertices->addOne(v);
  Sys::Triangle t;
  t.mVertices[0] = w, t.mVertices[1] = w + 1, t.mVertices[2] = w + 2;
  triangles->addOne(t);
  for (int i = 0; i < triangles->mCount; ++i) triangles->mObjects[i].createPlanes(*vertices);
  triangles->makeSpheres(*vertices);
  auto* grid = new Sys::GridDivider();
  BoundBox box{vertices->mMin, vertices->mMax};
  grid->create(box, 8, 8, vertices, triangles);
  auto* unit = new Game::MapUnit();
  unit->mCollision.mDivider = grid;
  unit->mBoundBox = box;
  unit->mHasCollision = 1;
  return unit;
}

void placeRoom(Game::RoomMapMgr& map, Game::MapUnit* unit, int index, int x, int z, int direction) {
  Game::MapRoom* room = map.mRooms.birth();
  room->mIndex = static_cast<std::int16_t>(index);
  room->mUnit = unit;
  const float theta = static_cast<float>(direction) * -90.0f * 0.0055555557f * 3.1415927f;
  const float c = cosByTable(theta), s = sinByTable(theta);
  room->mMatrix = {{{c, 0, s, x * 170.0f}, {0, 1, 0, 0}, {-s, 0, c, z * 170.0f}}};
  vesper::mtx::inverse(room->mMatrix.mMatrix, room->mInverse.mMatrix);
  BoundBox box = unit->mBoundBox;
  box.transform(room->mMatrix);
  box.getBoundingSphere(room->mBoxSphere);
  box.mMin.y = box.mMax.y = 0.0f;
  box.getBoundingSphere(room->mFlatSphere);
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  const int count = 300;
  QMath::buildTables();
  // Without a disc the water model is missing; the floor needs none.
  Sys::setPanicHook(&ignorePanic);
  Game::RoomMapMgr map(nullptr);
  Game::MapUnit* units[3] = {makeUnit(0), makeUnit(3), makeUnit(5)};
  map.allocateRooms(3);
  placeRoom(map, units[0], 0, 0, 0, 0);
  placeRoom(map, units[1], 1, 4, 0, 1);
  placeRoom(map, units[2], 2, 2, 4, 2);
  map.createGlobalCollision();
  map.mBoundBox = {map.mCollision->mDivider->mVertexTable->mMin, map.mCollision->mDivider->mVertexTable->mMax};
  Sys::TriangleTable& all = *map.mCollision->mDivider->mTriangleTable;
  Sys::VertexTable& allVertices = *map.mCollision->mDivider->mVertexTable;

  std::uint32_t state = 2024;
  auto next = [&state](float span) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f * span;
  };
  std::vector<Sys::Sphere> spheres;
  std::vector<Vector3f> velocities;
  const Vector3f corners[3] = {{20, 0, 20}, {360, 0, 20}, {20, 0, 360}};
  for (int i = 0; i < count; ++i) {
    const Vector3f& corner = corners[i % 3];
    spheres.emplace_back(Vector3f(corner.x + next(280.0f), 20.0f + next(60.0f), corner.z + next(280.0f)), 8.0f);
    velocities.emplace_back(next(200.0f) - 100.0f, 0.0f, next(200.0f) - 100.0f);
  }
  std::vector<Sys::Sphere> start = spheres;

  const float dt = 1.0f / 60.0f;
  double heights = 0.0;
  long gathered = 0;
  const std::size_t heapBefore = mallinfo2().uordblks;
  const Clock::time_point traceStart = Clock::now();
  for (int tick = 0; tick < ticks; ++tick) {
    for (int i = 0; i < count; ++i) {
      Vector3f& v = velocities[i];
      v.y -= 600.0f * dt;
      MoveInfo move(&spheres[i], &v, 0.4f);
      move.mFloorThreshold = 0.5f;
      move.mWallThreshold = 0.5f;
      map.traceMove(move, dt);
      map.constrain(spheres[i]);
      if (spheres[i].mPosition.y < -200.0f) {
        spheres[i] = start[i];
        v.y = 0.0f;
      }
      heights += map.getHeight(spheres[i].mPosition);
      TriangleGather gather;
      gather.mPosition = spheres[i].mPosition;
      gather.mRadius = 20.0f;
      gather.mLift = 1.0f;
      gather.mMinNormalY = 0.5f;
      map.gatherTriangles(gather);
      gathered += gather.mTriangleCount;
      QKRHeap::freeFromAnyHeap(gather.mVertices);
    }
  }
  const double traceSeconds = secondsSince(traceStart);
  const std::size_t heapAfter = mallinfo2().uordblks;

  long touches = 0;
  const Clock::time_point bruteStart = Clock::now();
  for (int tick = 0; tick < ticks; ++tick) {
    for (int i = 0; i < count; ++i) {
      // The spheres where the trace left them (on the floors).
      Sys::Sphere& s = spheres[(i + tick) % count];
      for (int t = 0; t < all.mCount; ++t) {
        Sys::SphereTriangleHit hit{};
        hit.mOldPosition = s.mPosition;
        hit.mNewPosition = s.mPosition;
        hit.mRadius = s.mRadius;
        touches += all.mObjects[t].collideSphere(allVertices, hit);
      }
    }
  }
  const double bruteSeconds = secondsSince(bruteStart);

  std::printf("cave floor: 3 rooms, %d triangles in %d x %d cells\n", all.mCount,
              static_cast<Sys::GridDivider*>(map.mCollision->mDivider)->mCountX,
              static_cast<Sys::GridDivider*>(map.mCollision->mDivider)->mCountZ);
  std::printf("traced:      %d spheres x %d ticks, %.1f us per tick (%d sub-steps, %ld gathered, heights %.0f)\n",
              count, ticks, traceSeconds * 1e6 / ticks, map.mTraceMoveSteps, gathered, heights);
  std::printf("brute force: %d spheres x %d ticks, %.1f us per tick (%ld touches)\n", count, ticks,
              bruteSeconds * 1e6 / ticks, touches);
  std::printf("heap bytes kept by the query loop: %zd\n",
              static_cast<std::ptrdiff_t>(heapAfter) - static_cast<std::ptrdiff_t>(heapBefore));
  return 0;
}
