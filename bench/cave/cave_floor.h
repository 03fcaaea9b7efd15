// File: bench/cave/cave_floor.h
//
// The benchmarks' three-room cave floor: units of 340 x 340 with a
// rolling floor of 16 x 16 squares and a wall, placed as rooms of a room
// map (the trace and world benchmarks share it).
#pragma once

#include "Game/RoomMapMgr.h"
#include "sysCommonU/SysMath.h"
#include "vesper/mtx/mtx.h"

namespace cave_floor {

// A unit of 340 x 340: a rolling floor of 16 x 16 squares and a wall.
inline Game::MapUnit* makeUnit(int seed) {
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

inline void placeRoom(Game::RoomMapMgr& map, Game::MapUnit* unit, int index, int x, int z, int direction) {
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


}  // namespace cave_floor
