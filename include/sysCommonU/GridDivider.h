// File: sysCommonU/GridDivider.h
//
// The uniform XZ grid of map collision. Cell (i, k) (i along x, k along z)
// lists, in table order, every triangle whose XZ rectangle touches the
// cell, edges included; a cell takes at most 1,024 triangles. A point
// belongs to cell ((x - min x) / size x, (z - min z) / size z) truncated
// toward zero, so up to one cell in front of the minimum edge still counts
// as cell 0 and the maximum edge is outside.
//
// "grid.bin" (binary, big-endian): the vertex table, the triangle table,
// the box (minimum then maximum), count x, count z, the two stored cell
// sizes (ignored: the sizes come from the box) and count x * count z cell
// lists (i outer, k inner), each a count and that many triangle indices.
// Game thread only (queries relink the cell lists).
#pragma once

#include "sysCommonU/TriDivider.h"

namespace Sys {

class GridDivider : public TriDivider {
 public:
  static constexpr int kMaxTrianglesPerCell = 1024;
  static constexpr int kMaxGatheredTriangles = 128;

  GridDivider();
  ~GridDivider() override;

  // Buckets every triangle of the table into count x * count z cells of
  // the box. Counts below 1 leave a grid without cells, which answers
  // every query with its empty result.
  void create(const BoundBox& box, int countX, int countZ, VertexTable* vertices,
              TriangleTable* triangles);

  // The lowest height any triangle of the point's cell gives; 0 when none.
  float findHeight(Vector3f& position) override;
  // The cells the sphere's XZ square covers, as one sibling chain made of
  // the cells' own lists (valid until the next call); null when the
  // ranges are empty.
  TriIndexList* findTriangleLists(Sphere& sphere) override;
  // Reads "grid.bin" (the tables are allocated on the current heap and
  // belong to this grid). A malformed file is refused with a message and
  // leaves a grid without cells.
  void read(Stream& stream) override;
  void probeTriangle(TriangleProbe& probe) override;
  void gatherTriangles(TriangleGather& request) override;
  void getBoundBox(BoundBox& box) override;
  TriDivider* createFromTables(const Matrix34& matrix, VertexTable& vertices,
                               TriangleTable& triangles) override;

  // The cell of the point, or null outside the grid.
  TriIndexList* getCell(float x, float z);

  int mCountX = 0;
  int mCountZ = 0;
  TriIndexList* mCells = nullptr;
  BoundBox mBox;
  float mCellSizeX = 0.0f;
  float mCellSizeZ = 0.0f;

 private:
  void allocCells(int countX, int countZ);
  void releaseCells();
  void releaseOwnTables();
  bool mOwnsTables = false;
};

}  // namespace Sys

// One divider kept in a map's node tree.
class MapCollision : public CNode, public QKRHeapObject {
 public:
  MapCollision() : CNode("MapCollision") {}
  ~MapCollision() override;

  virtual void getBoundBox(BoundBox& box) { mDivider->getBoundBox(box); }
  virtual void probeTriangle(TriangleProbe& probe) { mDivider->probeTriangle(probe); }
  virtual void gatherTriangles(TriangleGather& request) { mDivider->gatherTriangles(request); }

  // A new grid divider read from the stream.
  void read(Stream& stream);
  MapCollision* cloneTransformed(const Matrix34& matrix);

  Sys::TriDivider* mDivider = nullptr;
};
