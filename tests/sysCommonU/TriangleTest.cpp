// Containers and mesh tables: the stream forms, boxes, planes, heights,
// classification, spheres and copies.
#include "sysCommonU/Triangle.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::TextReader;
using common_test::Writer;
using Bytes = std::vector<unsigned char>;

// Frees what a table allocated itself (the containers free nothing).
template <typename Table>
struct Owned : Table {
  // The name needs this-> because the base depends on the template parameter. This destructor runs
  // before the base's, so mObjects can still be read here.
  ~Owned() override { QKRHeap::freeFromAnyHeap(this->mObjects); }
};

// A = (0,0,0), B = (1,0,0), C = (0,0,1) and a second, tilted triangle.
struct Mesh {
  // Vertices are filled first because planes and spheres are computed from their positions.
  // Triangles hold only indices: 0 to 2 for the floor, 3 to 5 for the tilted one.
  Mesh() {
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {4, 2, 0}, {6, 5, 1}, {4, 1, 7}};
    vertices.alloc(6);
    for (Vector3f p : points) vertices.addOne(p);
    triangles.alloc(2);
    Sys::Triangle t;
    t.mVertices[0] = 0, t.mVertices[1] = 1, t.mVertices[2] = 2;
    triangles.addOne(t);
    t.mVertices[0] = 3, t.mVertices[1] = 4, t.mVertices[2] = 5;
    triangles.addOne(t);
    // Planes and spheres are made on the stored elements, since t was appended with nothing but
    // its indices set.
    for (int i = 0; i < 2; ++i) {
      triangles.mObjects[i].createPlanes(vertices);
      triangles.mObjects[i].createSphere(vertices);
    }
  }
  Sys::Triangle& floor() { return triangles.mObjects[0]; }
  Owned<Sys::VertexTable> vertices;
  Owned<Sys::TriangleTable> triangles;
};

TEST(VertexTable, TextAndBinaryFormsOfACapacityTwoTable) {
  Owned<Sys::VertexTable> table;
  table.setName("N");
  table.alloc(2);
  Vector3f a(1, 2, 3), b(-4, 0.5f, 6);
  table.addOne(a);
  table.addOne(b);
  Writer text(true);
  table.write(text.stream());
  // The text form holds the name as a comment, the capacity, then one row per element with its
  // index and the total behind a #.
  EXPECT_EQ(text.str(),
            "# N\r\n{\r\n\t2 \r\n\t1.000000 2.000000 3.000000 # 0/2\r\n"
            "\t-4.000000 0.500000 6.000000 # 1/2\r\n}\r\n");
  Writer binary(false);
  table.write(binary.stream());
  // The binary form is big-endian and leaves the name out: 4 bytes of count and 2 x 12 of floats
  // make 28. 1.0f is 3F 80 00 00.
  EXPECT_EQ(binary.bytes(), (Bytes{0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0,
                                   0xC0, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x40, 0xC0, 0, 0}));

  for (bool inText : {true, false}) {
    SCOPED_TRACE(inText);
    Owned<Sys::VertexTable> back;
    back.alloc(5);  // read again: the old buffer goes
    if (inText) {
      TextReader in(text.str());
      back.read(in.stream());
    } else {
      RamStream in = binary.reader();
      back.read(in);
    }
    EXPECT_EQ(back.mCount, 2);
    EXPECT_EQ(back.getCapacity(), 2);
    EXPECT_EQ(*back.getAt(1), b);
  }
}

TEST(VertexTable, WriteCoversTheCapacityAndReadSetsTheCount) {
  Owned<Sys::IndexList> list;
  list.alloc(3);
  int index = 7;
  list.addOne(index);
  Writer out(false);
  list.write(out.stream());
  // One element is stored but the capacity is 3, so the stream says 3 and carries three ints, the
  // unused two as zeros. A reader would therefore count 3 elements.
  EXPECT_EQ(out.bytes(), (Bytes{0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Walk through positions.
  int seen = 0;
  // The end position follows the count, not the capacity, so the two unused slots are not visited.
  for (void* p = list.getStart(); p != list.getEnd(); p = list.getNext(p)) {
    EXPECT_EQ(*static_cast<int*>(list.getObject(p)), 7);
    ++seen;
  }
  EXPECT_EQ(seen, 1);
}

TEST(VertexTable, AppendsToAFullTableStillWidenTheBox) {
  Owned<Sys::VertexTable> table;
  // An empty box is inverted, with its minimum above its maximum, so the first vertex added
  // replaces both corners.
  EXPECT_EQ(table.mMin, Vector3f(32768, 32768, 32768));
  EXPECT_EQ(table.mMax, Vector3f(-32768, -32768, -32768));
  table.recomputeBox();  // empty: stays
  EXPECT_EQ(table.mMin, Vector3f(32768, 32768, 32768));
  table.alloc(1);
  Vector3f a(1, 2, 3), b(-5, 9, 0);
  table.addOne(a);
  // The capacity is 1, so b is not stored, yet the box takes it in: the minimum of (1,2,3) and
  // (-5,9,0) is (-5,2,0), the maximum (1,9,3).
  table.addOne(b);
  EXPECT_EQ(table.mCount, 1);
  EXPECT_EQ(table.mMin, Vector3f(-5, 2, 0));
  EXPECT_EQ(table.mMax, Vector3f(1, 9, 3));
  table.recomputeBox();  // from the stored vertices only
  EXPECT_EQ(table.mMin, a);
  EXPECT_EQ(table.mMax, a);
}

TEST(VertexTable, TransformsAndCopiesThroughAMatrix) {
  Mesh mesh;
  // A quarter turn about y plus a shift: (x, y, z) goes to (z + 10, y + 20, 30 - x). Vertex 1,
  // (1,0,0), lands on (10,20,29).
  const Matrix34 m{{{0, 0, 1, 10}, {0, 1, 0, 20}, {-1, 0, 0, 30}}};
  Owned<Sys::VertexTable> copy;
  copy.cloneFrom(m, mesh.vertices);
  EXPECT_EQ(copy.mCount, 6);
  EXPECT_EQ(copy.mObjects[1], Vector3f(10, 20, 29));
  EXPECT_EQ(copy.mMin, Vector3f(10, 20, 24));
  // The box is rebuilt from the moved vertices: z up to 7 gives x 17, y up to 5 gives 25, and x
  // from 0 to 6 gives z from 24 to 30.
  EXPECT_EQ(copy.mMax, Vector3f(17, 25, 30));
  mesh.vertices.transform(m);
  EXPECT_EQ(mesh.vertices.mObjects[5], Vector3f(17, 21, 26));
  EXPECT_EQ(mesh.vertices.mMin, copy.mMin);

  // The triangles' copy makes planes and spheres from the new vertices.
  mesh.floor().mCode.setCode(3, 1, 0);
  Owned<Sys::TriangleTable> triangles;
  triangles.cloneFrom(mesh.triangles, copy);
  EXPECT_EQ(triangles.mCount, 2);
  // The code travels with the copy. setCode(3, 1, 0) packs to 0x13, the 3 in the low four bits and
  // the 1 just above.
  EXPECT_EQ(triangles.mObjects[0].mCode.mContents, 0x13);
  // A turn about y leaves the floor's normal pointing up, and only the offset changes, from 0 to
  // 20.
  EXPECT_EQ(triangles.mObjects[0].mTrianglePlane.mNormal, Vector3f(0, 1, 0));
  EXPECT_EQ(triangles.mObjects[0].mTrianglePlane.mOffset, 20.0f);
  EXPECT_EQ(triangles.mObjects[0].mSphere.mPosition.y, 20.0f);
}

TEST(Triangle, PlanesOfTheUnitFloor) {
  Mesh mesh;
  const Sys::Triangle& t = mesh.floor();
  EXPECT_EQ(t.mTrianglePlane.mNormal, Vector3f(0, 1, 0));
  EXPECT_EQ(t.mTrianglePlane.mOffset, 0.0f);
  // Edge normals point out of the triangle: this one faces -z, away from C at z = 1.
  EXPECT_EQ(t.mEdgePlanes[0].mNormal, Vector3f(0, 0, -1));  // A->B
  EXPECT_EQ(t.mEdgePlanes[0].mOffset, 0.0f);
  EXPECT_FLOAT_EQ(t.mEdgePlanes[1].mNormal.x, 0.70710677f);  // B->C
  EXPECT_FLOAT_EQ(t.mEdgePlanes[1].mNormal.z, 0.70710677f);
  // The edge B->C lies on x + z = 1. Scaled to a unit normal, that distance is 1 x 0.7071.
  EXPECT_FLOAT_EQ(t.mEdgePlanes[1].mOffset, 0.70710677f);
  EXPECT_EQ(t.mEdgePlanes[2].mNormal, Vector3f(-1, 0, 0));  // C->A
  // Every corner lies on the plane and inside its edges.
  for (int i = 0; i < 3; ++i) {
    const Vector3f& v = mesh.vertices.mObjects[mesh.triangles.mObjects[1].mVertices[i]];
    EXPECT_NEAR(mesh.triangles.mObjects[1].mTrianglePlane.calcDist(v), 0.0f, 1e-5f);
    // Inside means a distance of at most zero from each edge plane. The corners lie on the edges
    // themselves, so rounding needs the small tolerance.
    for (const Plane& e : mesh.triangles.mObjects[1].mEdgePlanes) EXPECT_LE(e.calcDist(v), 1e-5f);
  }
  // A degenerate triangle keeps zero normals.
  Sys::Triangle flat;
  // Using vertex 1 twice gives a zero area, so there is no normal to scale to unit length and a
  // division by that length would give NaN.
  flat.mVertices[0] = 0, flat.mVertices[1] = 1, flat.mVertices[2] = 1;
  flat.createPlanes(mesh.vertices);
  EXPECT_EQ(flat.mTrianglePlane.mNormal, Vector3f(0, 0, 0));
}

TEST(Triangle, HeightInsideOnlyAndNeverFromBelow) {
  Mesh mesh;
  // x + z is 0.4 here, inside the edge x + z = 1. The outside point below has 4.
  Vector3f inside(0.2f, 7.0f, 0.2f);
  EXPECT_TRUE(mesh.floor().getHeightAt(inside));
  EXPECT_EQ(inside.y, 0.0f);
  Vector3f outside(2.0f, 7.0f, 2.0f);
  EXPECT_FALSE(mesh.floor().getHeightAt(outside));
  EXPECT_EQ(outside.y, 0.0f);  // stored before the edge tests
  // The tilted triangle: its height at its centroid is the centroid's.
  Vector3f centre = mesh.triangles.mObjects[1].mSphere.mPosition;
  const float want = centre.y;
  // The start height is moved far off, so the expected value can only come from the plane, and a
  // point below the triangle still gets its height.
  centre.y = -100.0f;
  EXPECT_TRUE(mesh.triangles.mObjects[1].getHeightAt(centre));
  EXPECT_NEAR(centre.y, want, 1e-4f);
  // Turned over (ny < 0) or vertical (ny = 0): no height, point untouched.
  for (Vector3f n : {Vector3f(0, -1, 0), Vector3f(1, 0, 0)}) {
    // The triangle is copied, so changing its plane leaves the mesh as it was for the next pass.
    Sys::Triangle down = mesh.floor();
    down.mTrianglePlane.mNormal = n;
    Vector3f p(0.2f, 7.0f, 0.2f);
    EXPECT_FALSE(down.getHeightAt(p));
    EXPECT_EQ(p.y, 7.0f);
  }
}

TEST(Triangle, ClassifyToPlane) {
  Mesh mesh;
  struct Case {
    const char* name;
    float offset;  // plane y = offset, normal up
    float want;
  };
  // On either side the result is the lowest vertex's signed distance: 1 - 0.5 = 0.5 in front and 1
  // - 6 = -5 behind. Touching or crossing the plane gives 0.
  const Case cases[] = {
      {"wholly in front", 0.5f, 0.5f},   // the tilted triangle spans y 1 .. 5
      {"wholly behind", 6.0f, -5.0f},
      {"straddling", 3.0f, 0.0f},
      {"a vertex on the plane", 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plane plane;
    // Only the offset is set, so the cases rely on a new Plane having its normal up.
    plane.mOffset = c.offset;
    EXPECT_EQ(mesh.triangles.mObjects[1].classifyToPlane(plane, mesh.vertices), c.want);
  }
}

TEST(Triangle, SphereCentreIsTheSumTimesTheFloatNearestAThird) {
  Mesh mesh;
  const Sys::Sphere& s = mesh.triangles.mObjects[1].mSphere;
  // Sums 14, 8 and 8: 14 x 0.33333334f is not 14 / 3.
  EXPECT_EQ(s.mPosition.x, 14.0f * 0.33333334f);
  // The exact comparison catches a change from multiplying to dividing, which would alter the last
  // bits of the result.
  EXPECT_NE(s.mPosition.x, 14.0f / 3.0f);
  EXPECT_EQ(s.mPosition.y, 8.0f * 0.33333334f);
  float radius = 0.0f;
  for (int i = 3; i < 6; ++i) radius = std::max(radius, length(mesh.vertices.mObjects[i] - s.mPosition));
  EXPECT_EQ(s.mRadius, radius);
  // This compares bounding spheres, not the triangle itself. The floor's radius is about 0.745,
  // and 0.745 + 1.05 exceeds the 1.667 between the centres, although the nearest corner, B, is
  // about 1.054 away.
  EXPECT_TRUE(mesh.floor().overlapsSphere(Sys::Sphere(Vector3f(2.0f, 0, 0.33333334f), 1.05f)));
  EXPECT_FALSE(mesh.floor().overlapsSphere(Sys::Sphere(Vector3f(3.0f, 0, 0.33333334f), 1.0f)));
}

TEST(Triangle, RectangleOverlapIncludesTheEdges) {
  Mesh mesh;
  struct Case {
    float minX, minZ, maxX, maxZ;
    bool want;
  };
  // The test uses the triangle's bounding rectangle, x and z from 0 to 1. The second case meets it
  // at (1,1), a point outside the triangle, and still counts. The two false cases leave a gap in x
  // or in z.
  const Case cases[] = {
      {0.5f, 0.5f, 2.0f, 2.0f, true}, {1.0f, 1.0f, 2.0f, 2.0f, true},  // touching corner
      {-1.0f, -1.0f, 0.0f, 0.0f, true}, {1.5f, 0.0f, 2.0f, 1.0f, false},
      {-1.0f, -1.0f, 3.0f, 3.0f, true}, {0.0f, 1.01f, 1.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mesh.floor().overlapsRectXZ(mesh.vertices, c.minX, c.minZ, c.maxX, c.maxZ), c.want)
        << c.minX << "," << c.minZ;
  }
}

TEST(TriangleTable, StreamElementIsIndicesAndFourPlanes) {
  Mesh mesh;
  mesh.floor().mCode.setCode(5, 0, 0);
  Writer out(false);
  mesh.triangles.write(out.stream());
  // A count of 4 bytes, then for each triangle three 4-byte indices and four 16-byte planes: 4 + 2
  // x 76 = 156.
  EXPECT_EQ(out.bytes().size(), 4u + 2u * (12u + 4u * 16u));
  Owned<Sys::TriangleTable> back;
  RamStream in = out.reader();
  back.read(in);
  ASSERT_EQ(back.mCount, 2);
  const Sys::Triangle& t = back.mObjects[1];
  EXPECT_EQ(t.mVertices[2], 5);
  EXPECT_EQ(t.mEdgePlanes[2].mNormal, mesh.triangles.mObjects[1].mEdgePlanes[2].mNormal);
  EXPECT_EQ(t.mEdgePlanes[2].mOffset, mesh.triangles.mObjects[1].mEdgePlanes[2].mOffset);
  EXPECT_EQ(back.mObjects[0].mCode.mContents, 0);  // not part of the form
  // Spheres are not streamed either, so after a read they have to be rebuilt from the vertices.
  back.makeSpheres(mesh.vertices);
  EXPECT_EQ(back.mObjects[1].mSphere.mPosition, mesh.triangles.mObjects[1].mSphere.mPosition);
}

TEST(ArrayContainer, NegativeAndOversizedCountsAreRefused) {
  for (std::int32_t count : {-1, 1000}) {
    SCOPED_TRACE(count);
    PanicCapture panics;
    // The count is laid out big-endian, and only two bytes follow it. 1000 is a valid number but
    // needs far more data than the stream holds.
    const Bytes bytes = {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                         static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count), 1, 2};
    RamStream in(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    Owned<Sys::TriangleTable> table;
    table.read(in);
    // A refused count leaves the table empty and unallocated, and is reported once.
    EXPECT_EQ(table.mCount, 0);
    EXPECT_EQ(table.mObjects, nullptr);
    EXPECT_EQ(panics.messages().size(), 1u);
  }
}

}  // namespace
