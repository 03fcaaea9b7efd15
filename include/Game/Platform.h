// File: Game/Platform.h
//
// The triangle collision of objects: a `Platform` is a triangle mesh with
// its oriented-bounding-box tree, defined in the object's local space and
// placed in the world as platform instances (Game/PlatMgr.h). An
// `AgePlatform` also keeps a grid over the mesh. A `PlatAttacher` holds one
// platform per model joint of an object whose collision moves with its
// joints.
//
// Files (binary, big-endian): a platform file is one OBB tree record
// (vertex table, triangle table, nodes; sysCommonU/OBBTree.h). A
// PlatAttacher file is a count, that many 16-bit joint indices, a vertex
// count and the vertices (three floats each), then that many OBB tree
// records (triangle table and nodes) over those vertices. The readers bound
// every count by the data left and refuse a malformed file with a message.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/OBBTree.h"

class QKRFileLoader;
class Stream;
struct MoveInfo;

class Platform : public CNode, public QKRHeapObject {
 public:
  Platform() : CNode("Platform") {}
  ~Platform() override;
  int getChildCount() override { return CNode::getChildCount(); }

  // One OBB tree record becomes the divider.
  void read(Stream& stream);
  // The triangles and nodes of one record over shared vertices.
  void readWithVertices(Stream& stream, Sys::VertexTable& vertices);
  // The named file of the loader (every mounted loader without one);
  // false with "platform %s not found !\n" when it is missing.
  bool load(QKRFileLoader* loader, const char* name);
  // A new platform over the divider's copy transformed by the matrix.
  Platform* clone(const Matrix34& matrix);
  // The code byte of every triangle.
  void setTriangleCode(char code);
  // The mesh's bounding sphere in local space (radius 0 without a mesh).
  void getBoundingSphere(Sys::Sphere& sphere);

  // Queries in the world through the placing matrix and its inverse.
  void traceMove(const Matrix34& matrix, const Matrix34& inverse, MoveInfo& info);
  // The moving sphere against the mesh as it is (an instance's own,
  // already placed platform).
  void traceMoveLocal(MoveInfo& info);
  bool findRayIntersection(RayProbe& probe, const Matrix34& matrix, const Matrix34& inverse);
  void probeTriangle(TriangleProbe& probe);

  Sys::OBBTree* getTree() { return mTree; }

  // The divider (an OBB tree); owned unless `mOwnsTree` is false.
  Sys::OBBTree* mTree = nullptr;
  bool mOwnsTree = true;
};

class AgePlatform : public Platform {
 public:
  AgePlatform();
  ~AgePlatform() override;
  // An OBB tree record then a grid record from the same bytes; the tree
  // becomes the divider.
  void read(const void* bytes, int size);

  Sys::OBBTree mObbTree;
  Sys::GridDivider mGrid;
  void* mReserved = nullptr;
};

class PlatAttacher : public QKRHeapObject {
 public:
  // More platforms than a model has joints is a malformed file.
  static constexpr int kMaxCount = 256;

  PlatAttacher() = default;
  ~PlatAttacher();

  // False with a message for a malformed file (the attacher stays empty).
  bool read(Stream& stream);
  // The named file; null with "platAttacher %s not found !\n" when it is
  // missing, null when it is malformed.
  static PlatAttacher* load(QKRFileLoader* loader, const char* name);

  int getCount() const { return mCount; }
  // Index arguments must be in range (fatal otherwise).
  std::int16_t getJointIndex(int index);
  Platform* getPlatform(int index);
  void setTriangleCode(char code);

  int mCount = 0;
  std::int16_t* mJointIndices = nullptr;
  Platform* mPlatforms = nullptr;
  Sys::VertexTable* mVertices = nullptr;

 private:
  void release();
};
