// The divider interface: the transformed clone every divider shares.
#include "sysCommonU/TriDivider.h"

#include "sysCommonU/Matrix34.h"

namespace Sys {

TriDivider::~TriDivider() = default;

// Builds new vertex and triangle tables and hands them to createFromTables. Returns null if either
// allocation fails or this divider lacks a table.
TriDivider* TriDivider::cloneTransformed(const Matrix34& matrix) {
  VertexTable* vertices = newOnCurrentHeap<VertexTable>();
  TriangleTable* triangles = newOnCurrentHeap<TriangleTable>();
  if (vertices == nullptr || triangles == nullptr || mVertexTable == nullptr ||
      mTriangleTable == nullptr) {
    return nullptr;
  }
  vertices->cloneFrom(matrix, *mVertexTable);
  vertices->recomputeBox();
  // Must follow the vertex copy, because the planes and spheres are rebuilt from the transformed
  // positions.
  triangles->cloneFrom(*mTriangleTable, *vertices);
  return createFromTables(matrix, *vertices, *triangles);
}

void drawTriangleLists(TriIndexList*, Graphics&, VertexTable&, TriangleTable&) {}

}  // namespace Sys
