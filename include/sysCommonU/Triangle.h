// File: sysCommonU/Triangle.h
//
// Collision meshes: a `Sys::VertexTable` (vertices and their bounding box)
// and a `Sys::TriangleTable` of `Sys::Triangle`s (three vertex indices, the
// triangle plane, three outward edge planes, a bounding sphere and the map
// code). Triangle normals are (C - A) x (B - A) normalised; a triangle is
// ground only when its normal's y is positive. Vertex indices are not
// checked against the table: the readers of the tables keep them valid.
// Game thread only.
#pragma once

#include "sysCommonU/Container.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/MapCode.h"
#include "sysCommonU/Vector3.h"

struct Matrix34;

namespace Sys {

struct VertexTable;

// The record of Triangle::collideSphere. Callers zero the mode and the
// results before filling it; mode 0 is the plain test, 1 accepts a centre
// up to 5 units deeper than its radius below the plane, 2 sweeps from the
// old centre to the new one.
struct SphereTriangleHit {
  Vector3f mOldPosition;
  Vector3f mNewPosition;
  float mRadius;
  std::uint8_t mMode;
  Vector3f mNormal;
  float mDepth;
  Vector3f mContactPoint;
};

struct Triangle {
  Triangle() = default;

  // The triangle plane and the edge planes A->B, B->C, C->A from the
  // corners; a degenerate triangle keeps zero normals.
  void createPlanes(VertexTable& vertices);
  // Centre (A + B + C) x 0.33333334, radius the farthest corner.
  void createSphere(VertexTable& vertices);
  // Only for ny > 0: stores the plane's y at (x, z) into point and returns
  // whether (x, y, z) lies inside all three edges.
  bool getHeightAt(Vector3f& point);
  // The smallest signed corner distance when all three corners lie
  // strictly on one side of the plane, else 0.
  float classifyToPlane(const Plane& plane, VertexTable& vertices);
  // Whether the sphere reaches the triangle's bounding sphere.
  bool overlapsSphere(const Sphere& sphere) const;
  // Whether the triangle's XZ range (clipped to +-12,800,000) and the
  // rectangle overlap, edges included.
  bool overlapsRectXZ(VertexTable& vertices, float minX, float minZ, float maxX, float maxZ);

  bool collideSphere(VertexTable& vertices, SphereTriangleHit& hit);
  bool collideThickSegment(const Segment& segment, float radius, Vector3f& point, float& depth);
  bool intersectThickSegment(const Segment& segment, float radius, Vector3f& point);
  bool touchesSphere(VertexTable& vertices, const Sphere& sphere);
  bool sphereContact(VertexTable& vertices, const Sphere& sphere, Vector3f& point);
  bool sphereContactOneSided(VertexTable& vertices, const Sphere& sphere, Vector3f& point);

  int mVertices[3] = {0, 0, 0};
  Plane mTrianglePlane;
  Plane mEdgePlanes[3];
  Sphere mSphere;
  MapCode::Code mCode;

 private:
  bool thickSegment(const Segment& segment, float radius, Vector3f& point, float* depth);
};

// Vertices with their bounding box, which appends widen even when the
// array is full. A fresh or empty table's box is (32768, 32768, 32768) -
// (-32768, -32768, -32768).
struct VertexTable : public ArrayContainer<Vector3f> {
  VertexTable();
  ~VertexTable() override;
  void writeObject(Stream& stream, Vector3f& v) override;
  void readObject(Stream& stream, Vector3f& v) override;
  void addOne(Vector3f& v) override;

  // Every vertex below the count through the matrix (translation
  // included), then the box again.
  void transform(const Matrix34& matrix);
  // This table as the source's vertices through the matrix.
  void cloneFrom(const Matrix34& matrix, VertexTable& source);
  void recomputeBox();

  Vector3f mMin;
  Vector3f mMax;
};

// Triangles; the stream element is the three indices and the four planes
// (not the sphere or the code).
struct TriangleTable : public ArrayContainer<Triangle> {
  ~TriangleTable() override;
  void writeObject(Stream& stream, Triangle& triangle) override;
  void readObject(Stream& stream, Triangle& triangle) override;

  // This table as the source's triangles with planes and spheres made
  // again from the given vertices.
  void cloneFrom(TriangleTable& source, VertexTable& vertices);
  void makeSpheres(VertexTable& vertices);
};

// Triangle indices into a triangle table, one int each in the stream form.
struct IndexList : public ArrayContainer<int> {
  ~IndexList() override;
  void writeObject(Stream& stream, int& index) override;
  void readObject(Stream& stream, int& index) override;
};

struct TriIndexList : public IndexList {
  ~TriIndexList() override;
};

}  // namespace Sys
