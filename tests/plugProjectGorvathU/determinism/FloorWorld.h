// File: tests/plugProjectGorvathU/determinism/FloorWorld.h
//
// What the enemy determinism scenes share: the FNV-1a digest of a tick's
// fields, the count of the game generator's draws in a tick, and the flat
// floor at y = 0 over ±1000 that stops a moving sphere on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Game/MapMgr.h"
#include "support/fnv1a.h"
#include "sysCommonU/Triangle.h"

namespace floor_world {

struct Hash {
  std::uint64_t value = test_support::kFnv1a64Basis;
  void mix(const void* data, std::size_t size) { value = test_support::fnv1a64(value, data, size); }
  void mix(float v) { mix(&v, sizeof v); }
  void mix(std::int32_t v) { mix(&v, sizeof v); }
  void mix(const Vector3f& v) {
    mix(v.x);
    mix(v.y);
    mix(v.z);
  }
};

// The draws of the game's generator from one state to another (the
// generator stepped from the first until it meets the second); -1 past
// 10,000 draws.
inline std::int32_t drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (std::int32_t n = 0; n < 10000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

struct FloorMap : public Game::MapMgr {
  static constexpr float kFloor = 0.0f;
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -1000.0f;
    rect[2] = rect[3] = 1000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Sys::Sphere& s = *info.mMoveSphere;
    Vector3f& v = *info.mVelocity;
    s.mPosition += v * dt;
    if (s.mPosition.y - s.mRadius <= kFloor) {
      s.mPosition.y = kFloor + s.mRadius;
      if (v.y < 0.0f) v.y = 0.0f;
      info.mFloorTriangle = &mTriangle;
      info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
    }
  }
  float getHeight(const Vector3f&) override { return kFloor; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mTriangle;
};

}  // namespace floor_world
