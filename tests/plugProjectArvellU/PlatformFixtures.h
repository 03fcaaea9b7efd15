// File: tests/plugProjectArvellU/PlatformFixtures.h
//
// Platform files written by the tests: a platform file (one OBB tree
// record: vertices, triangles, nodes) and a platAttacher file (a count, the
// 16-bit joint indices, the shared vertices, then per platform its
// triangles and nodes), every field big-endian in the order the files
// list them. The trees are built from the triangles as the game builds a
// cloned mesh's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sysCommonU/MeshFixtures.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/Stream.h"

namespace world_test {

using Corners = std::array<Vector3f, 3>;

struct PlatSpec {
  std::int16_t joint = 0;
  std::vector<Corners> triangles;
};

// An upward square [x0, x1] x [z0, z1] at height y as two triangles.
inline std::vector<Corners> floorSquare(float x0, float z0, float x1, float z1, float y) {
  return {Corners{Vector3f(x0, y, z0), Vector3f(x1, y, z0), Vector3f(x0, y, z1)},
          Corners{Vector3f(x1, y, z0), Vector3f(x1, y, z1), Vector3f(x0, y, z1)}};
}

namespace detail {

inline void appendTriangles(common_test::BigEndianWriter& out, Sys::TriangleTable& triangles) {
  out.i32(triangles.mCount);
  for (int t = 0; t < triangles.mCount; ++t) {
    const Sys::Triangle& tri = triangles.mObjects[t];
    for (int v : tri.mVertices) out.i32(v);
    out.plane(tri.mTrianglePlane);
    for (const Plane& e : tri.mEdgePlanes) out.plane(e);
  }
}

inline void appendNodes(common_test::BigEndianWriter& out, Sys::VertexTable& vertices, Sys::TriangleTable& triangles) {
  Sys::OBBTree tree;
  tree.create(&vertices, &triangles, 8, 8);
  std::vector<char> buffer(1 << 20);
  RamStream stream(buffer.data(), static_cast<int>(buffer.size()));
  tree.mRoot.write(stream);
  for (int i = 0; i < stream.mPosition; ++i) out.u8(static_cast<std::uint8_t>(buffer[i]));
}

inline int countTriangles(const std::vector<PlatSpec>& specs) {
  int n = 0;
  for (const PlatSpec& s : specs) n += static_cast<int>(s.triangles.size());
  return n;
}

// The triangles of one platform over the shared vertices (corners added
// to them).
inline void addTriangles(const std::vector<Corners>& corners, Sys::VertexTable& vertices,
                         Sys::TriangleTable& triangles) {
  for (const Corners& c : corners) {
    Sys::Triangle t;
    for (int k = 0; k < 3; ++k) {
      Vector3f v = c[k];
      t.mVertices[k] = vertices.mCount;
      vertices.addOne(v);
    }
    triangles.addOne(t);
    Sys::Triangle& added = triangles.mObjects[triangles.mCount - 1];
    added.createPlanes(vertices);
    added.createSphere(vertices);
  }
}

}  // namespace detail

inline std::vector<std::uint8_t> platAttacherFile(const std::vector<PlatSpec>& specs) {
  common_test::OwnedTable<Sys::VertexTable> vertices;
  vertices.alloc(detail::countTriangles(specs) * 3 + 1);
  std::vector<common_test::OwnedTable<Sys::TriangleTable>> tables(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    tables[i].alloc(static_cast<int>(specs[i].triangles.size()) + 1);
    detail::addTriangles(specs[i].triangles, vertices, tables[i]);
  }
  common_test::BigEndianWriter out;
  out.i32(static_cast<std::int32_t>(specs.size()));
  for (const PlatSpec& s : specs) {
    out.u8(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s.joint) >> 8));
    out.u8(static_cast<std::uint8_t>(s.joint));
  }
  out.i32(vertices.mCount);
  for (int v = 0; v < vertices.mCount; ++v) out.vec(vertices.mObjects[v]);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    detail::appendTriangles(out, tables[i]);
    detail::appendNodes(out, vertices, tables[i]);
  }
  return out.bytes();
}

inline std::vector<std::uint8_t> platformFile(const std::vector<Corners>& corners) {
  common_test::OwnedTable<Sys::VertexTable> vertices;
  vertices.alloc(static_cast<int>(corners.size()) * 3 + 1);
  common_test::OwnedTable<Sys::TriangleTable> triangles;
  triangles.alloc(static_cast<int>(corners.size()) + 1);
  detail::addTriangles(corners, vertices, triangles);
  common_test::BigEndianWriter out;
  out.i32(vertices.mCount);
  for (int v = 0; v < vertices.mCount; ++v) out.vec(vertices.mObjects[v]);
  detail::appendTriangles(out, triangles);
  detail::appendNodes(out, vertices, triangles);
  return out.bytes();
}

}  // namespace world_test
