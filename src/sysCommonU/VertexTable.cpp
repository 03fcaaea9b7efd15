// Vertex, triangle and index tables: stream elements, boxes and copies.
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Triangle.h"

namespace Sys {

namespace {
constexpr float kBoxLimit = 32768.0f;
}  // namespace

// The box starts inside out, so the first vertex within the limits sets both corners. An empty
// table keeps a minimum above its maximum.
VertexTable::VertexTable()
    : mMin(kBoxLimit, kBoxLimit, kBoxLimit), mMax(-kBoxLimit, -kBoxLimit, -kBoxLimit) {}

VertexTable::~VertexTable() = default;

void VertexTable::writeObject(Stream& stream, Vector3f& v) { v.write(stream); }

void VertexTable::readObject(Stream& stream, Vector3f& v) { stream.readVector3(v); }

// The box grows with each vertex added this way. Code that changes mObjects directly has to call
// recomputeBox afterwards.
void VertexTable::addOne(Vector3f& v) {
  ArrayContainer<Vector3f>::addOne(v);
  if (v.x < mMin.x) mMin.x = v.x;
  if (v.y < mMin.y) mMin.y = v.y;
  if (v.z < mMin.z) mMin.z = v.z;
  if (v.x > mMax.x) mMax.x = v.x;
  if (v.y > mMax.y) mMax.y = v.y;
  if (v.z > mMax.z) mMax.z = v.z;
}

// Starts again from the inverted box, since the old corners may belong to positions that are gone.
// Coordinates must lie within kBoxLimit: an x of 40000 would never lower mMin.x.
void VertexTable::recomputeBox() {
  mMin = Vector3f(kBoxLimit, kBoxLimit, kBoxLimit);
  mMax = Vector3f(-kBoxLimit, -kBoxLimit, -kBoxLimit);
  for (int i = 0; i < mCount; ++i) {
    const Vector3f& v = mObjects[i];
    if (v.x < mMin.x) mMin.x = v.x;
    if (v.y < mMin.y) mMin.y = v.y;
    if (v.z < mMin.z) mMin.z = v.z;
    if (v.x > mMax.x) mMax.x = v.x;
    if (v.y > mMax.y) mMax.y = v.y;
    if (v.z > mMax.z) mMax.z = v.z;
  }
}

void VertexTable::transform(const Matrix34& matrix) {
  for (int i = 0; i < mCount; ++i) mObjects[i] = matrix.mtxMult(mObjects[i]);
  // The box is rebuilt from the vertices because turning the old corners would not give a tight
  // box.
  recomputeBox();
}

// The new table gets the source's full capacity and count. Slots past mCount are transformed too,
// but the box takes in only the counted vertices.
void VertexTable::cloneFrom(const Matrix34& matrix, VertexTable& source) {
  alloc(source.mLimit);
  mCount = source.mCount;
  for (int i = 0; i < mLimit; ++i) mObjects[i] = matrix.mtxMult(source.mObjects[i]);
  recomputeBox();
}

TriangleTable::~TriangleTable() = default;

// Order is the three indices, the face plane, then the edge planes, and readObject must match it.
// In binary mode with three edges that is 19 values of four bytes, 76 in all. mCode and the sphere
// are not stored.
void TriangleTable::writeObject(Stream& stream, Triangle& triangle) {
  for (int index : triangle.mVertices) stream.writeInt(index);
  triangle.mTrianglePlane.write(stream);
  for (const Plane& edge : triangle.mEdgePlanes) edge.write(stream);
}

void TriangleTable::readObject(Stream& stream, Triangle& triangle) {
  for (int& index : triangle.mVertices) index = stream.readInt();
  triangle.mTrianglePlane.read(stream);
  for (Plane& edge : triangle.mEdgePlanes) edge.read(stream);
}

// Copies indices and codes but recomputes planes and spheres from the given vertices, which must
// already hold their final positions.
void TriangleTable::cloneFrom(TriangleTable& source, VertexTable& vertices) {
  alloc(source.mLimit);
  mCount = source.mCount;
  for (int i = 0; i < mLimit; ++i) {
    Triangle& triangle = mObjects[i];
    for (int k = 0; k < 3; ++k) triangle.mVertices[k] = source.mObjects[i].mVertices[k];
    triangle.mCode = source.mObjects[i].mCode;
    triangle.createPlanes(vertices);
    triangle.createSphere(vertices);
  }
}

// Fills the spheres that readObject leaves unset, so it belongs after both tables have been read.
void TriangleTable::makeSpheres(VertexTable& vertices) {
  for (int i = 0; i < mLimit; ++i) mObjects[i].createSphere(vertices);
}

IndexList::~IndexList() = default;

void IndexList::writeObject(Stream& stream, int& index) { stream.writeInt(index); }

void IndexList::readObject(Stream& stream, int& index) { index = stream.readInt(); }

TriIndexList::~TriIndexList() = default;

}  // namespace Sys
