// File: tests/sysCommonU/MeshFixtures.h
//
// Collision meshes built by the tests: vertex and triangle tables that free
// their buffers, triangles added by corners (planes and spheres made), and
// a "grid.bin" writer that packs the file's fields big-endian in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Triangle.h"

namespace common_test {

template <typename Table>
struct OwnedTable : Table {
  ~OwnedTable() override { QKRHeap::freeFromAnyHeap(this->mObjects); }
};

struct TestMesh {
  explicit TestMesh(int capacity = 64) {
    vertices.alloc(capacity * 3);
    triangles.alloc(capacity);
  }
  // Corners a, b, c; normal (c - a) x (b - a): a = (0,0,0), b = (1,0,0),
  // c = (0,0,1) faces up.
  int add(Vector3f a, Vector3f b, Vector3f c) {
    const int base = vertices.mCount;
    vertices.addOne(a);
    vertices.addOne(b);
    vertices.addOne(c);
    Sys::Triangle t;
    t.mVertices[0] = base;
    t.mVertices[1] = base + 1;
    t.mVertices[2] = base + 2;
    triangles.addOne(t);
    Sys::Triangle& added = triangles.mObjects[triangles.mCount - 1];
    added.createPlanes(vertices);
    added.createSphere(vertices);
    return triangles.mCount - 1;
  }
  // An upward square [x0, x1] x [z0, z1] at height y: two triangles.
  void addFloor(float x0, float z0, float x1, float z1, float y) {
    add({x0, y, z0}, {x1, y, z0}, {x0, y, z1});
    add({x1, y, z0}, {x1, y, z1}, {x0, y, z1});
  }
  OwnedTable<Sys::VertexTable> vertices;
  OwnedTable<Sys::TriangleTable> triangles;
};

// Random upward and tilted triangles inside [lo, hi] on x and z.
inline void addRandomTriangles(TestMesh& mesh, int count, float lo, float hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> pos(lo, hi);
  std::uniform_real_distribution<float> size(2.0f, 30.0f);
  std::uniform_real_distribution<float> height(-20.0f, 40.0f);
  for (int i = 0; i < count; ++i) {
    const float x = pos(rng), z = pos(rng), s = size(rng), y = height(rng);
    mesh.add({x, y, z}, {x + s, y + height(rng) * 0.3f, z + s * 0.1f},
             {x + s * 0.2f, y + height(rng) * 0.3f, z + s});
  }
}

// Big-endian fields appended in the order the file lists them.
class BigEndianWriter {
 public:
  void i32(std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<std::uint8_t>(u >> s));
  }
  void f32(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    i32(static_cast<std::int32_t>(u));
  }
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void vec(const Vector3f& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void plane(const Plane& p) {
    vec(p.mNormal);
    f32(p.mOffset);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The tables as a collision file starts them: vertices, then triangles
// (three corners and four planes each).
inline void writeTables(BigEndianWriter& out, TestMesh& mesh, bool withVertices = true) {
  if (withVertices) {
    out.i32(mesh.vertices.mCount);
    for (int v = 0; v < mesh.vertices.mCount; ++v) out.vec(mesh.vertices.mObjects[v]);
  }
  out.i32(mesh.triangles.mCount);
  for (int t = 0; t < mesh.triangles.mCount; ++t) {
    const Sys::Triangle& tri = mesh.triangles.mObjects[t];
    for (int v : tri.mVertices) out.i32(v);
    out.plane(tri.mTrianglePlane);
    for (const Plane& e : tri.mEdgePlanes) out.plane(e);
  }
}

}  // namespace common_test
