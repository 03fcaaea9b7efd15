// The box tree: building limits, split axes, heights, trace moves, rays,
// the node stream and random meshes against brute force.
#include "sysCommonU/OBBTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MeshFixtures.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

using common_test::BigEndianWriter;
using common_test::PanicCapture;
using common_test::TestMesh;

// Builds box trees over small meshes and compares their answers with a plain loop over the
// triangles or with values worked out by hand. A created tree points at the mesh's vertex and
// triangle tables, and its leaves hold indices into the triangle table, so each mesh is declared
// before its tree and outlives it. Queries start from the tree in world or local space, with a
// pair of matrices where the two differ. A second route writes tables and nodes to a big-endian
// stream and reads them back, with malformed input captured as panics.
const Matrix34 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// Visits a node before its children, with the root at the depth the caller passes. The two child
// pointers are tested apart, so a node with just one child is walked too.
void forEachNode(Sys::OBB& node, int depth, const std::function<void(Sys::OBB&, int)>& f) {
  f(node, depth);
  if (node.mFront) forEachNode(*node.mFront, depth + 1, f);
  if (node.mBack) forEachNode(*node.mBack, depth + 1, f);
}

// A bumpy floor of n x n cells (two triangles each) over [0, 10 n]^2.
void addBumpyFloor(TestMesh& mesh, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      // The base height cycles through 0 to 4: cell (2, 1) gives (14 + 3) % 5 = 2. Both triangles
      // of a cell lie on one slope that rises by 1 along x, and neighbouring cells may meet at a
      // step.
      const float x0 = i * 10.0f, z0 = k * 10.0f, y = float((i * 7 + k * 3) % 5);
      mesh.add({x0, y, z0}, {x0 + 10, y + 1, z0}, {x0, y, z0 + 10});
      mesh.add({x0 + 10, y + 1, z0}, {x0 + 10, y + 1, z0 + 10}, {x0, y, z0 + 10});
    }
  }
}

TEST(OBBTree, BuildKeepsSmallNodesWholeAndStaysWithinDepth) {
  TestMesh mesh(2 * 40 * 40);
  addBumpyFloor(mesh, 40);
  Sys::OBBTree tree;
  tree.create(&mesh.vertices, &mesh.triangles, 8, 8);
  // 3200 triangles in at most 2^8 = 256 leaves average 12.5 or more, so some leaves must hold more
  // than 8. That is why the size check below covers inner nodes and leaves are merely collected.
  EXPECT_EQ(tree.mRoot.getDepth(), 8);
  // A multiset, because a triangle may be listed in more than one leaf; the check is that no
  // triangle is lost.
  std::multiset<int> inLeaves;
  forEachNode(tree.mRoot, 0, [&](Sys::OBB& node, int depth) {
    EXPECT_LE(depth, 8);
    if (!node.isLeaf()) {
      EXPECT_GT(node.mTriangles.mCount, 8);
      EXPECT_GT(node.mFront->mTriangles.mCount, 0);
      EXPECT_GT(node.mBack->mTriangles.mCount, 0);
      EXPECT_EQ(node.mFront->getParent(), &node) << "built children are CNode children";
    } else {
      for (int i = 0; i < node.mTriangles.mCount; ++i) inLeaves.insert(node.mTriangles.mObjects[i]);
    }
  });
  for (int t = 0; t < mesh.triangles.mCount; ++t) EXPECT_GE(inLeaves.count(t), 1u) << t;

  TestMesh eight;
  addBumpyFloor(eight, 2);  // 8 triangles
  Sys::OBBTree small;
  // Exactly 8 triangles are still within the limit, so the root is not split.
  small.create(&eight.vertices, &eight.triangles, 8, 8);
  EXPECT_TRUE(small.mRoot.isLeaf());
}

TEST(OBBTree, SplitAxisScoresAndTies) {
  // Four small flat triangles in the quadrants around the origin; the node
  // axes are set by hand so the candidate planes are x = 0, y = 0, z = 0.
  struct Case {
    const char* name;
    bool straddleX;  // a fifth triangle across x = 0
    bool straddleZ;
    int axis;
  };
  // The four quadrant triangles are parted two and two by both x = 0 and z = 0, and that tie goes
  // to x.
  for (const Case& c : {Case{"x and z tie: x", false, false, 0},
                        Case{"x straddled: z", true, false, 2},
                        Case{"both straddled twice by x: z", true, true, 2}}) {
    TestMesh mesh;
    for (float sx : {-1.0f, 1.0f}) {
      for (float sz : {-1.0f, 1.0f}) {
        const float x = sx * 5.0f, z = sz * 5.0f;
        mesh.add({x, 0, z}, {x + 1, 0, z}, {x, 0, z + 1});
      }
    }
    // Both extra triangles cross x = 0 but lie on opposite sides of z = 0, so z still parts the
    // mesh evenly, three and three.
    if (c.straddleX) {
      mesh.add({-1, 0, 3}, {1, 0, 3}, {-1, 0, 4});
      mesh.add({-1, 0, -3}, {1, 0, -3}, {-1, 0, -4});
    }
    // This one crosses z = 0, which makes one crossing for z against two for x, and z still wins.
    if (c.straddleZ) mesh.add({3, 0, -1}, {4, 0, -1}, {3, 0, 1});
    Sys::OBB node;
    node.mTriangles.alloc(mesh.triangles.mCount);
    for (int t = 0; t < mesh.triangles.mCount; ++t) node.mTriangles.addOne(t);
    node.mCentre = Vector3f(0, 0, 0);
    ASSERT_TRUE(node.split(mesh.vertices, mesh.triangles)) << c.name;
    const Vector3f& n = node.mSplitPlane.mNormal;
    const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
    EXPECT_EQ(axis, c.axis) << c.name;
    // The node was split outside a tree, so the test releases the children itself. The index
    // buffer goes first, since it is reached through the child.
    for (Sys::OBB* child : {node.mFront, node.mBack}) {
      QKRHeap::freeFromAnyHeap(child->mTriangles.mObjects);
      delete child;
    }
    QKRHeap::freeFromAnyHeap(node.mTriangles.mObjects);
  }
  // Triangles straddling every candidate plane: the split is refused.
  TestMesh star;
  // Each triangle reaches from -5 to at least 4 on all three axes, so no plane through the middle
  // leaves one whole on either side.
  for (int i = 0; i < 3; ++i) star.add({-5, -5, -5}, {5, 5, 5 - i * 0.5f}, {-5, 5, 5});
  Sys::OBB node;
  node.mTriangles.alloc(3);
  for (int t = 0; t < 3; ++t) node.mTriangles.addOne(t);
  EXPECT_FALSE(node.split(star.vertices, star.triangles));
  EXPECT_TRUE(node.isLeaf());
  QKRHeap::freeFromAnyHeap(node.mTriangles.mObjects);
}

TEST(OBBTree, HeightsAndProbesAgreeWithBruteForce) {
  for (unsigned seed : {4u, 5u}) {
    TestMesh mesh(300);
    common_test::addRandomTriangles(mesh, 300, 0.0f, 150.0f, seed);
    Sys::OBBTree tree;
    tree.create(&mesh.vertices, &mesh.triangles, 8, 8);
    std::mt19937 rng(seed);
    // The mesh spans 0 to at most 180 on x and z, so queries from -10 to 190 also fall outside it
    // and test the answer for no ground.
    std::uniform_real_distribution<float> pos(-10.0f, 190.0f);
    for (int q = 0; q < 300; ++q) {
      Vector3f p(pos(rng), 0.0f, pos(rng));
      // -128000 is the height that means nothing was found, so it serves as the start value and as
      // the expected answer for a miss.
      float highest = -128000.0f;
      for (int t = 0; t < mesh.triangles.mCount; ++t) {
        // getHeightAt writes the height into the y of its argument, so each triangle gets a fresh
        // copy of the query point.
        Vector3f h = p;
        if (mesh.triangles.mObjects[t].getHeightAt(h) && h.y > highest) highest = h.y;
      }
      Vector3f asked = p;
      EXPECT_EQ(tree.findHeight(asked), highest) << seed << " " << q;
      TriangleProbe probe;
      probe.mPosition = p;
      // The lowest height starts far above and the highest far below the mesh, so the first
      // triangle found replaces both.
      probe.mMinHeight = 128000.0f;
      probe.mMaxHeight = -128000.0f;
      tree.probeTriangle(probe);
      EXPECT_EQ(probe.mMaxHeight, highest);
      // The flag stays at 1 however many triangles lie under the point, and the table pointer
      // below is set even on a miss.
      EXPECT_EQ(probe.mFound, highest > -128000.0f ? 1 : 0);
      EXPECT_EQ(probe.mTriangleTable, &mesh.triangles);
    }
  }
}

struct FloorTree {
  FloorTree() {
    mesh.addFloor(-50, -50, 50, 50, 0);
    tree.create(&mesh.vertices, &mesh.triangles, 8, 8);
  }
  TestMesh mesh;
  Sys::OBBTree tree;
};

TEST(OBBTree, TraceMoveOnAFloorRemovesOrReversesTheFall) {
  // The two matrices are inverse translations. They put the floor, built at height 0 around the
  // origin, at world y = 20 around x = 100.
  const Matrix34 toWorld = {{{1, 0, 0, 100}, {0, 1, 0, 20}, {0, 0, 1, 0}}};
  const Matrix34 toLocal = {{{1, 0, 0, -100}, {0, 1, 0, -20}, {0, 0, 1, 0}}};
  for (float bounce : {0.0f, 1.0f}) {
    FloorTree f;
    // In the tree's space the centre is (10, 3, 5). With radius 5 the sphere reaches y = -2, so it
    // has to rise by 2, from world y = 23 to 25.
    Sys::Sphere sphere(Vector3f(110.0f, 23.0f, 5.0f), 5.0f);  // 2 into the floor at y = 20
    Vector3f velocity(1.0f, -4.0f, 0.0f);
    MoveInfo info(&sphere, &velocity, bounce);
    info.mFloorThreshold = 0.5f;
    info.mWallThreshold = 0.3f;
    f.tree.traceMove(toWorld, toLocal, info);
    // The part of the velocity along the normal is taken out 1 + bounce times: -4 + 4 = 0 without
    // bounce, -4 + 8 = 4 with full bounce. The sideways 1 is untouched.
    EXPECT_EQ(velocity, Vector3f(1.0f, bounce == 0.0f ? 0.0f : 4.0f, 0.0f)) << bounce;
    EXPECT_EQ(sphere.mPosition, Vector3f(110.0f, 25.0f, 5.0f)) << "pushed out, back in world";
    EXPECT_NE(info.mFloorTriangle, nullptr);
    EXPECT_EQ(info.mFloorNormal, Vector3f(0, 1, 0));
    EXPECT_EQ(info.mWallTriangle, nullptr);
    EXPECT_EQ(info.mCeilingTriangle, nullptr);
  }
  FloorTree f;
  // A sphere far outside the floor must come back from the trip through local space with position
  // and velocity exactly as they were.
  Sys::Sphere far(Vector3f(1000.0f, 0.0f, 0.0f), 5.0f);
  Vector3f velocity(0.0f, -4.0f, 0.0f);
  MoveInfo info(&far, &velocity, 0.0f);
  f.tree.traceMove(toWorld, toLocal, info);
  EXPECT_EQ(far.mPosition, Vector3f(1000.0f, 0.0f, 0.0f));
  EXPECT_EQ(velocity, Vector3f(0.0f, -4.0f, 0.0f));
  EXPECT_EQ(info.mFloorTriangle, nullptr);
}

TEST(OBBTree, WallsOnlyRaysSkipNormalYOfOneHalf) {
  // A ramp whose normal y is exactly 0.5 (60 degrees from the floor) and a
  // wall behind it.
  const float s = 0.8660254f;  // sqrt(3) / 2
  for (bool wallsOnly : {false, true}) {
    TestMesh mesh;
    const Vector3f n(0.0f, 0.5f, -s);  // the ramp's normal
    (void)n;
    mesh.add({-10, 0, 0}, {10, 0, 0}, {-10, 10 * s, 5});
    mesh.add({10, 0, 0}, {10, 10 * s, 5}, {-10, 10 * s, 5});
    // The normal's y is set to exactly 0.5, because computing it from the rounded corners could
    // land on either side of the limit this test is about.
    mesh.triangles.mObjects[0].mTrianglePlane.mNormal.y = 0.5f;
    mesh.triangles.mObjects[1].mTrianglePlane.mNormal.y = 0.5f;
    Sys::OBBTree tree;
    tree.create(&mesh.vertices, &mesh.triangles, 8, 8);
    RayProbe probe;
    // The segment runs level at y = 4 and meets the ramp at z = 5 * 4 / 8.66, about 2.3.
    probe.mStart = Vector3f(0, 4, -10);
    probe.mEnd = Vector3f(0, 4, 10);
    probe.mRadius = 0.5f;
    probe.mWallsOnly = wallsOnly;
    // The best squared distance must start above any possible hit; the whole segment is 20 long,
    // so 400 is the most it can be.
    probe.mBestDistance2 = 1e9f;
    const bool hit = tree.findRayIntersection(probe, kIdentity, kIdentity);
    EXPECT_EQ(hit, !wallsOnly);
    EXPECT_EQ(probe.mStart, Vector3f(0, 4, -10)) << "the world segment is put back";
    EXPECT_EQ(probe.mBoundingSphere.mRadius, 20.0f) << "the full segment length";
  }
}

TEST(OBBTree, NodeStreamReadsBackEqual) {
  TestMesh mesh(2 * 12 * 12);
  addBumpyFloor(mesh, 12);
  Sys::OBBTree built;
  built.create(&mesh.vertices, &mesh.triangles, 8, 8);
  std::vector<char> buffer(1 << 20);
  RamStream out(buffer.data(), -1);
  BigEndianWriter tables;
  common_test::writeTables(tables, mesh);
  out.write(tables.bytes().data(), static_cast<int>(tables.bytes().size()));
  // The position is set just past the tables, so that the nodes follow them without a gap, as the
  // reader expects.
  out.mPosition = static_cast<int>(tables.bytes().size());
  built.mRoot.write(out);
  RamStream in(buffer.data(), out.mPosition);
  Sys::OBBTree read;
  read.read(in);
  EXPECT_FALSE(in.hasFailed());
  // Equal positions show that the reader consumes exactly the bytes the writer produced.
  EXPECT_EQ(in.mPosition, out.mPosition);
  int nodes = 0;
  // A std::function rather than a plain lambda, because it calls itself for the children.
  std::function<void(Sys::OBB&, Sys::OBB&)> same = [&](Sys::OBB& a, Sys::OBB& b) {
    ++nodes;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(a.mFaces[k].mOffset, b.mFaces[k].mOffset);
    EXPECT_EQ(a.mCentre, b.mCentre);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.mAxes[k], b.mAxes[k]);
      EXPECT_EQ(a.mMinExtents[k], b.mMinExtents[k]);
      EXPECT_EQ(a.mMaxExtents[k], b.mMaxExtents[k]);
    }
    EXPECT_EQ(a.mSplitPlane.mNormal, b.mSplitPlane.mNormal);
    EXPECT_EQ(a.mSphere.mRadius, b.mSphere.mRadius);
    // The counts must match before the loop indexes both lists; a failed ASSERT leaves just this
    // call of the lambda.
    ASSERT_EQ(a.mTriangles.mCount, b.mTriangles.mCount);
    for (int i = 0; i < a.mTriangles.mCount; ++i) {
      EXPECT_EQ(a.mTriangles.mObjects[i], b.mTriangles.mObjects[i]);
    }
    ASSERT_EQ(a.mFront == nullptr, b.mFront == nullptr);
    ASSERT_EQ(a.mBack == nullptr, b.mBack == nullptr);
    // A created tree's children answer getParent with their parent, while read ones answer null,
    // so code that climbs through getParent cannot rely on it for a tree from a stream.
    EXPECT_EQ(b.mFront == nullptr || b.mFront->getParent() == nullptr, true)
        << "read nodes are not linked as children";
    if (a.mFront) same(*a.mFront, *b.mFront);
    if (a.mBack) same(*a.mBack, *b.mBack);
  };
  same(built.mRoot, read.mRoot);
  // Guards against a comparison that passes because both trees are little more than a root.
  EXPECT_GT(nodes, 15);
  Vector3f p(33.0f, 0.0f, 71.0f);
  Vector3f q = p;
  EXPECT_EQ(read.findHeight(p), built.findHeight(q));
}

// A node without children: planes, centre, axes, extents, split, sphere.
void writeLeafHead(BigEndianWriter& out) {
  // That is 24 + 3 + 9 + 6 + 4 + 4 = 50 floats. The caller must add the list flag and the child
  // byte that complete a node.
  for (int i = 0; i < 6 * 4 + 3 + 9 + 6 + 4 + 4; ++i) out.f32(1.0f);
}

TEST(OBBTree, RefusesMalformedNodeStreams) {
  TestMesh mesh;
  mesh.addFloor(0, 0, 10, 10, 0);
  struct Case {
    const char* name;
    std::function<void(BigEndianWriter&)> nodes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"index past the table",
       [](BigEndianWriter& o) {
         // The list flag 1 is followed by a count of 1 and the index 2. The floor has two
         // triangles, so 1 is the last valid index.
         writeLeafHead(o);
         o.u8(1), o.i32(1), o.i32(2), o.u8(0);
       },
       "past the table"},
      {"list count past the data",
       [](BigEndianWriter& o) {
         writeLeafHead(o);
         // The count claims 100000 indices where a single byte is left.
         o.u8(1), o.i32(100000), o.u8(0);
       },
       "list count"},
      {"front child missing",
       [](BigEndianWriter& o) {
         writeLeafHead(o);
         // The list is empty and the child byte 1 announces a front child, but the data ends
         // there.
         o.u8(0), o.u8(1);
       },
       "out of bounds"},
      {"nesting too deep",
       [](BigEndianWriter& o) {
         // Each node has an empty list and announces one more child, so the nesting goes on until
         // the reader's depth limit stops it.
         for (int d = 0; d < 80; ++d) writeLeafHead(o), o.u8(0), o.u8(2);
       },
       "too deep"},
  };
  for (const Case& c : cases) {
    BigEndianWriter out;
    // The tables in front are well formed, so a refusal can only come from the nodes.
    common_test::writeTables(out, mesh);
    c.nodes(out);
    RamStream in(out.bytes().data(), static_cast<int>(out.bytes().size()));
    PanicCapture panic;
    Sys::OBBTree tree;
    tree.read(in);
    ASSERT_FALSE(PanicCapture::messages().empty()) << c.name;
    EXPECT_NE(PanicCapture::messages()[0].find(c.message), std::string::npos)
        << c.name << ": " << PanicCapture::messages()[0];
    EXPECT_TRUE(tree.mRoot.isLeaf()) << c.name;
    Vector3f p(5.0f, 0.0f, 5.0f);
    // The height itself does not matter here; a tree left by a refused read must still answer a
    // query.
    tree.findHeight(p);
  }
  // A list flag of 0 gives an empty list.
  BigEndianWriter out;
  // The vertices are left out of the stream, so the reader has to be handed the mesh's own vertex
  // table.
  common_test::writeTables(out, mesh, false);
  writeLeafHead(out);
  out.u8(0), out.u8(0);
  RamStream in(out.bytes().data(), static_cast<int>(out.bytes().size()));
  Sys::OBBTree tree;
  tree.readWithVertices(in, mesh.vertices);
  EXPECT_EQ(tree.mRoot.mTriangles.mCount, 0);
  EXPECT_EQ(tree.mTriangleTable->mCount, 2);
  Vector3f p(5.0f, 0.0f, 5.0f);
  // The floor lies under this point, but a tree finds triangles through its nodes' lists, and the
  // one list is empty.
  EXPECT_EQ(tree.findHeight(p), -128000.0f);
}

TEST(OBBTree, CloneTransformsAndRebuilds) {
  TestMesh mesh(2 * 10 * 10);
  addBumpyFloor(mesh, 10);
  Sys::OBBTree tree;
  tree.create(&mesh.vertices, &mesh.triangles, 8, 8);
  const Matrix34 up = {{{1, 0, 0, 0}, {0, 1, 0, 30}, {0, 0, 1, 0}}};
  auto* clone = static_cast<Sys::OBBTree*>(tree.cloneTransformed(up));
  EXPECT_EQ(clone->mTriangleTable, &mesh.triangles) << "shares the triangle table";
  // The floor's lowest vertex is at 0, so the lift puts it at 30; the clone has moved vertices of
  // its own.
  EXPECT_EQ(clone->mVertexTable->mMin.y, 30.0f);
  // The cell under (55, 55) has base height 0, so its lifted surface is at 30.5 there, and the
  // sphere reaches down to 30.
  Sys::Sphere s(Vector3f(55.0f, 33.0f, 55.0f), 3.0f);
  EXPECT_NE(clone->findTriangleLists(s), nullptr);
  // The caller owns the clone. Deleting it must leave the shared triangle table alone, as the mesh
  // frees that itself.
  delete clone;
}

// The hit list keeps each hit triangle's corners (through the matrix it
// was given, with that matrix) until it is full; later hits are dropped.
TEST(OBBTree, TheHitRecorderKeepsCornersThroughTheirMatrixUpToItsCapacity) {
  TestMesh mesh(1);
  mesh.add({1, 2, 3}, {4, 5, 6}, {7, 8, -9});
  Sys::Triangle& triangle = mesh.triangles.mObjects[0];
  // The entries belong to the test; the recorder just writes through the pointer, up to the
  // capacity set here.
  TriangleHitRecorder::Entry entries[2] = {};
  TriangleHitRecorder recorder;
  recorder.mCapacity = 2;
  recorder.mEntries = entries;
  // A quarter turn about y under an offset parent.
  const Matrix34 turned = {{{0, 0, 1, 10}, {0, 1, 0, 20}, {-1, 0, 0, 30}}};
  recorder.add(triangle, mesh.vertices, 5);
  recorder.addWithMatrix(turned, triangle, mesh.vertices, 6);
  recorder.add(triangle, mesh.vertices, 7);
  ASSERT_EQ(recorder.mCount, 2) << "the third hit finds the list full";
  const Vector3f corners[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9}};
  for (int c = 0; c < 3; ++c) {
    const Vector3f& v = corners[c];
    EXPECT_EQ(entries[0].mCorners[c], v) << c;
    EXPECT_EQ(entries[1].mCorners[c], Vector3f(10 + v.z, 20 + v.y, 30 - v.x)) << c;
  }
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(entries[0].mMatrix[r][k], kIdentity.mMatrix[r][k]);
      EXPECT_EQ(entries[1].mMatrix[r][k], turned.mMatrix[r][k]);
    }
  }
  EXPECT_EQ(entries[0].mTriangle, &triangle);
  EXPECT_EQ(entries[0].mIndex, 5);
  EXPECT_EQ(entries[1].mIndex, 6);
  EXPECT_EQ(entries[1].mMark, 1);
  TriangleHitRecorder::clearMark(entries[1]);
  EXPECT_EQ(entries[1].mMark, 0);
}

}  // namespace
