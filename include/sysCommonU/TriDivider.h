// File: sysCommonU/TriDivider.h
//
// Space dividers over a collision mesh (a vertex table and a triangle
// table, neither owned): the interface `Sys::TriDivider` answers the
// ground height under a point, the triangle under a point, the triangle
// lists near a sphere, a lifted copy of the upward triangles under a point
// and the bounding box. `Sys::GridDivider` (GridDivider.h) is the uniform
// grid of map collision, `Sys::OBBTree` (OBBTree.h) the tree of object
// meshes; `MapCollision` keeps one divider in a map's node tree.
//
// Queries relink the divider's own lists (the chain findTriangleLists
// answers), so one divider is queried by one thread at a time: the game
// thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BoundBox.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/Triangle.h"
#include "sysCommonU/Vector3.h"

class Graphics;
class Stream;
struct Matrix34;

// The query record of probeTriangle: x and z of the position choose the
// column; the caller sets the flag and the starting heights, the query
// fills the rest.
struct TriangleProbe {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  std::uint8_t mWantLowest = 0;
  std::uint8_t mFound = 0;
  Sys::TriangleTable* mTriangleTable = nullptr;
  Sys::Triangle* mTriangle = nullptr;
  float mMinHeight = 0.0f;
  float mMaxHeight = 0.0f;
  Vector3f mNormal{0.0f, 0.0f, 0.0f};
};

// The query record of gatherTriangles: the result array (three corners a
// triangle) is allocated by the query on the current heap and belongs to
// the caller.
struct TriangleGather {
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  float mRadius = 0.0f;
  float mLift = 0.0f;
  float mMinNormalY = 0.0f;
  Vector3f* mVertices = nullptr;
  int mTriangleCount = 0;
};

namespace Sys {

class TriDivider : public CNode, public QKRHeapObject {
 public:
  TriDivider() = default;
  ~TriDivider() override;

  virtual float findHeight(Vector3f& position) = 0;
  virtual TriIndexList* findTriangleLists(Sphere& sphere) = 0;
  virtual void read(Stream& stream) = 0;
  virtual void probeTriangle(TriangleProbe& probe) = 0;
  virtual void gatherTriangles(TriangleGather& request) {}
  virtual void getBoundBox(BoundBox& box) = 0;
  // A new divider over a transformed copy of the mesh (new tables on the
  // current heap; the copies belong to whoever keeps the clone).
  virtual TriDivider* cloneTransformed(const Matrix34& matrix);
  virtual TriDivider* createFromTables(const Matrix34& matrix, VertexTable& vertices,
                                       TriangleTable& triangles) {
    return nullptr;
  }

  VertexTable* mVertexTable = nullptr;
  TriangleTable* mTriangleTable = nullptr;
};

// The debug drawing of a chain of triangle lists: draws nothing.
void drawTriangleLists(TriIndexList* chain, Graphics& graphics, VertexTable& vertices,
                       TriangleTable& triangles);

// Objects of T on the current kit heap (null when it is full).
template <typename T>
T* newOnCurrentHeap() {
  void* block = QKRHeap::alloc(sizeof(T), 4, nullptr);
  return block == nullptr ? nullptr : new (block) T();
}

}  // namespace Sys
