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
#include "cave_floor.h"
#include "Quarto/math/QMath.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/mtx/mtx.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ignorePanic(const char*, int, const char*) {}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
  const int count = 300;
  QMath::buildTables();
  // Without a disc the water model is missing; the floor needs none.
  Sys::setPanicHook(&ignorePanic);
  Game::RoomMapMgr map(nullptr);
  Game::MapUnit* units[3] = {cave_floor::makeUnit(0), cave_floor::makeUnit(3), cave_floor::makeUnit(5)};
  map.allocateRooms(3);
  cave_floor::placeRoom(map, units[0], 0, 0, 0, 0);
  cave_floor::placeRoom(map, units[1], 1, 4, 0, 1);
  cave_floor::placeRoom(map, units[2], 2, 2, 4, 2);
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
