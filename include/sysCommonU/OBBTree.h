// File: sysCommonU/OBBTree.h
//
// The oriented-bounding-box tree of object collision meshes: a binary tree
// of `Sys::OBB` nodes, each an oriented box (axes from the covariance of
// its triangles' corners) around a list of triangles, split by a plane
// through their mean. Only leaf lists are searched. Trees are read from the
// objects' collision files (pre-order node stream) or built when a mesh is
// cloned with a transform. Beside the divider queries the tree answers the
// moving-sphere trace with response and a thick-segment probe.
//
// Node stream form (binary or text), one node before its children: six
// face planes (n x, y, z, d), the centre, the three axes, per axis the
// minimum then the maximum extent, the split plane, the sphere (centre,
// radius), a list flag byte (1: a count and that many triangle indices
// follow) and a child-flags byte (bit 0 a front child follows, bit 1 a
// back child). The reader refuses a list index past the triangle table, a
// count larger than the data left and nesting deeper than kMaxReadDepth.
// Game thread only (queries relink the leaf lists).
#pragma once

#include "sysCommonU/TriDivider.h"

struct MoveInfo;

// The query record of findRayIntersection; the caller sets the segment,
// the radius, the walls-only flag and the best squared distance (its
// search limit). The nearest hit's triangle and its index in the table
// come back beside its position.
struct RayProbe {
  Vector3f mStart{0.0f, 0.0f, 0.0f};
  Vector3f mEnd{0.0f, 0.0f, 0.0f};
  float mRadius = 0.0f;
  std::uint8_t mWallsOnly = 0;
  Sys::Sphere mBoundingSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
  Sys::TriangleTable* mTriangleTable = nullptr;
  Vector3f mHitPosition{0.0f, 0.0f, 0.0f};
  float mBestDistance2 = 0.0f;
  float mHitNormalY = 0.0f;
  Sys::Triangle* mHitTriangle = nullptr;
  std::int32_t mHitIndex = -1;
};

namespace Sys {

struct OBB : public CNode, public QKRHeapObject {
  OBB() : CNode("OBB") {}
  ~OBB() override;

  // Axes, extents, sphere and face planes from the listed triangles.
  void setupBox(VertexTable& vertices, TriangleTable& triangles);
  // Splits this node into a front and a back child (CNode children, front
  // first); false when the split is refused.
  bool split(VertexTable& vertices, TriangleTable& triangles);
  // Splits while depth remains and the node holds more than minTriangles.
  void divide(VertexTable& vertices, TriangleTable& triangles, int minTriangles, int depth);
  // Reads this node and its children; depth counts the nesting.
  bool read(Stream& stream, int triangleCount, int depth);
  void write(Stream& stream);
  bool isLeaf() const { return mFront == nullptr && mBack == nullptr; }

  // The depth of the deepest node below (0 for a leaf).
  int getDepth() const;

  // Leaf lists the sphere reaches, front subtree first, as one chain.
  TriIndexList* findTriangleLists(const Sphere& sphere);

  Plane mFaces[6];
  Vector3f mCentre{0.0f, 0.0f, 0.0f};
  Vector3f mAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  float mMinExtents[3] = {0.0f, 0.0f, 0.0f};
  float mMaxExtents[3] = {0.0f, 0.0f, 0.0f};
  OBB* mFront = nullptr;
  OBB* mBack = nullptr;
  Plane mSplitPlane;
  TriIndexList mTriangles;
  Sphere mSphere{Vector3f(0.0f, 0.0f, 0.0f), 0.0f};
};

class OBBTree : public TriDivider {
 public:
  static constexpr int kMaxReadDepth = 64;

  OBBTree() = default;
  ~OBBTree() override;

  void create(VertexTable* vertices, TriangleTable* triangles, int minTriangles, int maxDepth);

  // The highest height a leaf triangle on the column gives; -128000 when
  // none does.
  float findHeight(Vector3f& position) override;
  TriIndexList* findTriangleLists(Sphere& sphere) override;
  // Reads the vertex table, the triangle table and the nodes (the tables
  // are allocated on the current heap and belong to this tree). A
  // malformed stream is refused with a message and leaves an empty tree.
  void read(Stream& stream) override;
  // The triangle table and the nodes over the given vertices.
  void readWithVertices(Stream& stream, VertexTable& vertices);
  void probeTriangle(TriangleProbe& probe) override;
  void gatherTriangles(TriangleGather&) override {}
  void getBoundBox(BoundBox&) override {}
  TriDivider* cloneTransformed(const Matrix34& matrix) override;

  // The moving sphere of the info against the mesh: in the tree's space
  // through worldToLocal and back through localToWorld.
  void traceMove(const Matrix34& localToWorld, const Matrix34& worldToLocal, MoveInfo& info);
  void traceMoveLocal(MoveInfo& info);
  bool findRayIntersection(RayProbe& probe, const Matrix34& localToWorld,
                           const Matrix34& worldToLocal);

  OBB mRoot;

 private:
  void readNodes(Stream& stream);
  void releaseNodes(OBB& node);
  void releaseOwnTables();
  bool mOwnsTriangles = false;
  bool mOwnsVertices = false;
};

}  // namespace Sys

// The least form of the world's triangle recorder: the triangles a trace
// touched, with their corners in world space.
class TriangleHitRecorder {
 public:
  struct Entry {
    Sys::Triangle* mTriangle;
    Vector3f mCorners[3];
    std::uint8_t mMark;
    int mIndex;
    float mMatrix[3][4];
  };
  // Appends while the list has room; nothing when it is full. `add` keeps
  // the corners as they are (with the identity matrix), `addWithMatrix`
  // through the matrix.
  void add(Sys::Triangle& triangle, Sys::VertexTable& vertices, int index);
  void addWithMatrix(const Matrix34& matrix, Sys::Triangle& triangle, Sys::VertexTable& vertices,
                     int index);
  static void clearMark(Entry& entry) { entry.mMark = 0; }

  int mCount = 0;
  int mCapacity = 0;
  Entry* mEntries = nullptr;
};
