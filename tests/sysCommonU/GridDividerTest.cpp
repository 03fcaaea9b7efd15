// The grid divider: cells of points, bucketing, the queries, "grid.bin"
// and random meshes against brute force.
#include "sysCommonU/GridDivider.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/MeshFixtures.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

using common_test::BigEndianWriter;
using common_test::PanicCapture;
using common_test::TestMesh;

// Builds a box from x and z limits alone. Height gets a fixed range of -100 to 100, since the grid
// is divided only along x and z.
BoundBox box(float x0, float z0, float x1, float z1) {
  BoundBox b;
  b.mMin = Vector3f(x0, -100.0f, z0);
  b.mMax = Vector3f(x1, 100.0f, z1);
  return b;
}

// Collects the triangle indices of a whole chain of cell lists. A triangle that spans several
// cells is listed in each of them, and the set folds these repeats into one. A null chain gives an
// empty set.
std::set<int> chainTriangles(Sys::TriIndexList* chain) {
  std::set<int> out;
  for (CNode* n = chain; n != nullptr; n = n->getNext()) {
    auto* list = static_cast<Sys::TriIndexList*>(n);
    for (int i = 0; i < list->mCount; ++i) out.insert(list->mObjects[i]);
  }
  return out;
}

// A 4 x 4 grid over [0, 100]^2 (cells of 25): a floor at 10 over all of
// it, a ledge at 50 over [30, 45] x [30, 45] and a wall standing at x = 80.
struct LedgeGrid {
  // The order of these calls fixes the indices that the tests expect: 0 and 1 are the floor's
  // halves, 2 and 3 the ledge's, and 4 is the wall.
  LedgeGrid() {
    mesh.addFloor(0, 0, 100, 100, 10);
    mesh.addFloor(30, 30, 45, 45, 50);
    mesh.add({80, 0, 60}, {80, 40, 60}, {80, 0, 70});  // vertical
    grid.create(box(0, 0, 100, 100), 4, 4, &mesh.vertices, &mesh.triangles);
  }
  // The grid is given the addresses of tables inside the mesh, so the mesh is declared first and
  // is destroyed last.
  TestMesh mesh;
  Sys::GridDivider grid;
};

TEST(GridDivider, PointsOnTheEdgesAndTheBorderTriangles) {
  LedgeGrid g;
  EXPECT_EQ(g.grid.mCellSizeX, 25.0f);
  // The max-x edge is outside; less than a cell in front of min lands in 0.
  EXPECT_EQ(g.grid.getCell(100.0f, 50.0f), nullptr);
  // The cell index is truncated toward zero: -24 / 25 gives 0, while -26 / 25 gives -1 and is
  // refused.
  EXPECT_EQ(g.grid.getCell(-24.0f, 10.0f), &g.grid.mCells[0]);
  EXPECT_EQ(g.grid.getCell(-26.0f, 10.0f), nullptr);
  Vector3f p(-10.0f, 0.0f, 5.0f);
  EXPECT_EQ(g.grid.findHeight(p), 0.0f) << "no triangle holds the point itself";
  // The ledge [30, 45] touches only cell column 1; a triangle whose x range
  // ends exactly on 50 is listed in columns 1 and 2.
  TestMesh m;
  // Column 1 covers 25 to 50 and column 2 starts at 50, so the corner at x = 50 touches both: 30 /
  // 25 gives 1 and 50 / 25 gives 2.
  m.add({30, 0, 5}, {50, 0, 5}, {30, 0, 20});
  Sys::GridDivider edge;
  edge.create(box(0, 0, 100, 100), 4, 4, &m.vertices, &m.triangles);
  for (int i = 0; i < 4; ++i) {
    // Cells are stored column by column, at column * 4 + row. Row 0 is enough here, because z runs
    // from 0 to 20.
    EXPECT_EQ(edge.mCells[i * 4 + 0].mCount, (i == 1 || i == 2) ? 1 : 0) << "column " << i;
  }
}

TEST(GridDivider, HeightIsTheLowestAndProbesKeepTheirValuesOnAMiss) {
  LedgeGrid g;
  Vector3f onLedge(40.0f, 0.0f, 40.0f);
  EXPECT_EQ(g.grid.findHeight(onLedge), 10.0f);
  TestMesh empty;
  empty.add({0, 0, 0}, {10, 0, 0}, {0, 0, 10});
  Sys::GridDivider sparse;
  sparse.create(box(0, 0, 100, 100), 2, 2, &empty.vertices, &empty.triangles);
  Vector3f miss(8.0f, 0.0f, 8.0f);  // in the cell, outside the triangle
  // The point is past the slanted edge, as 8 + 8 is more than 10. The answer for a miss is 0,
  // which a caller can't tell from ground at height 0.
  EXPECT_EQ(sparse.findHeight(miss), 0.0f);

  for (std::uint8_t lowest : {0, 1}) {
    TriangleProbe probe;
    probe.mPosition = onLedge;
    probe.mWantLowest = lowest;
    g.grid.probeTriangle(probe);
    // Both extremes are gathered whatever the flag says; the flag only picks which triangle the
    // probe keeps.
    EXPECT_EQ(probe.mMinHeight, 10.0f);
    EXPECT_EQ(probe.mMaxHeight, 50.0f);
    // For a level triangle facing up, the plane offset equals its height, so it tells floor from
    // ledge.
    const float storedY = probe.mTriangle->mTrianglePlane.mOffset;
    EXPECT_EQ(storedY, lowest ? 10.0f : 50.0f) << "want-lowest " << int(lowest);
    EXPECT_EQ(probe.mFound, 0) << "the grid leaves the found flag alone";
  }
  TriangleProbe untouched;
  untouched.mPosition = miss;
  // A minimum above the maximum and an odd normal are markers: any write on a miss would show.
  untouched.mMinHeight = 7.0f;
  untouched.mMaxHeight = -7.0f;
  untouched.mNormal = Vector3f(1, 2, 3);
  sparse.probeTriangle(untouched);
  EXPECT_EQ(untouched.mTriangle, nullptr);
  EXPECT_EQ(untouched.mMinHeight, 7.0f);
  EXPECT_EQ(untouched.mMaxHeight, -7.0f);
  EXPECT_EQ(untouched.mNormal, Vector3f(1, 2, 3));
}

TEST(GridDivider, SphereListsClampToTheGridAndReverseRangesGiveNull) {
  LedgeGrid g;
  // The sphere lies wholly left of the grid, so its x range is clamped to column 0. Its z range of
  // 20 to 40 crosses the line at 25 and so takes rows 0 and 1.
  Sys::Sphere left(Vector3f(-500.0f, 0.0f, 30.0f), 10.0f);
  Sys::TriIndexList* chain = g.grid.findTriangleLists(left);
  ASSERT_NE(chain, nullptr);
  // The chain's head is the grid's own cell, not a copy. The links are shared between queries, so
  // a caller has to finish with one chain before asking for the next.
  EXPECT_EQ(chain, &g.grid.mCells[0 * 4 + 0]);
  EXPECT_EQ(chain->getChainLength(), 2) << "column 0, rows 0 and 1";
  // A later query rebuilds the chain from the same lists.
  Sys::Sphere all(Vector3f(50.0f, 0.0f, 50.0f), 100.0f);
  EXPECT_EQ(g.grid.findTriangleLists(all)->getChainLength(), 16);
  EXPECT_EQ(chainTriangles(g.grid.findTriangleLists(all)), (std::set<int>{0, 1, 2, 3, 4}));
  // A negative radius swaps the ends: z and x run from 50 + 20 = 70 to 50 - 20 = 30, or from cell
  // 2 back to cell 1, and the result is null.
  Sys::Sphere negative(Vector3f(50.0f, 0.0f, 50.0f), -20.0f);
  EXPECT_EQ(g.grid.findTriangleLists(negative), nullptr);
}

TEST(GridDivider, GatherLiftsUpwardTrianglesOnceAndAtMost128) {
  LedgeGrid g;
  TriangleGather request;
  request.mPosition = Vector3f(82.0f, 0.0f, 62.0f);  // the wall's cell
  request.mLift = 2.0f;
  // The wall's normal has a y of exactly 0, which does not pass a limit of 0; the normal must rise
  // above it.
  request.mMinNormalY = 0.0f;
  g.grid.gatherTriangles(request);
  ASSERT_EQ(request.mTriangleCount, 2) << "the floor's two halves, not the wall";
  // The lift is added to each height, 10 + 2 = 12. Vertices come three to a triangle, so index 5
  // is the last corner of the second one.
  EXPECT_EQ(request.mVertices[0], Vector3f(0, 12, 0));
  EXPECT_EQ(request.mVertices[5], Vector3f(0, 12, 100));
  // The gathered vertices belong to the caller, who has to free them.
  QKRHeap::freeFromAnyHeap(request.mVertices);

  TestMesh many(300);
  // Each triangle's height equals its index, so the first corner of the last one kept, at 127 * 3,
  // must have y = 127 if table order holds.
  for (int i = 0; i < 200; ++i) many.add({0, float(i), 0}, {10, float(i), 0}, {0, float(i), 10});
  many.add({0, 0, 0}, {0, 0, 10}, {10, 0, 0});  // downward
  Sys::GridDivider dense;
  dense.create(box(0, 0, 10, 10), 1, 1, &many.vertices, &many.triangles);
  TriangleGather full;
  full.mPosition = Vector3f(1.0f, 0.0f, 1.0f);
  dense.gatherTriangles(full);
  EXPECT_EQ(full.mTriangleCount, Sys::GridDivider::kMaxGatheredTriangles);
  EXPECT_EQ(full.mVertices[127 * 3].y, 127.0f);
  QKRHeap::freeFromAnyHeap(full.mVertices);

  TriangleGather outside;
  outside.mPosition = Vector3f(50.0f, 0.0f, 1.0f);
  // A leftover count shows that a request outside the grid is reset to zero rather than left as it
  // was.
  outside.mTriangleCount = 9;
  dense.gatherTriangles(outside);
  EXPECT_EQ(outside.mVertices, nullptr);
  EXPECT_EQ(outside.mTriangleCount, 0);
}

TEST(GridDivider, ACellKeepsTheFirst1024TrianglesInTableOrder) {
  TestMesh many(1100);
  // All 1100 triangles fall in the single cell, so the last 76 are left out of its list.
  for (int i = 0; i < 1100; ++i) many.add({1, 0, 1}, {2, 0, 1}, {1, 0, 2});
  Sys::GridDivider grid;
  grid.create(box(0, 0, 10, 10), 1, 1, &many.vertices, &many.triangles);
  ASSERT_EQ(grid.mCells[0].mCount, 1024);
  EXPECT_EQ(grid.mCells[0].mObjects[1023], 1023);
}

// "grid.bin" with the given cell sizes; cells as (count, indices).
std::vector<std::uint8_t> gridFile(TestMesh& mesh, const BoundBox& b, int cx, int cz,
                                   float storedX, float storedZ,
                                   const std::vector<std::vector<int>>& cells) {
  // Written in the order the reader expects: tables, box, cell counts, cell sizes, then the cells.
  // The counts are not taken from the cell vector, so a test can claim more cells than it writes.
  BigEndianWriter out;
  common_test::writeTables(out, mesh);
  out.vec(b.mMin);
  out.vec(b.mMax);
  out.i32(cx);
  out.i32(cz);
  out.f32(storedX);
  out.f32(storedZ);
  for (const auto& cell : cells) {
    out.i32(static_cast<int>(cell.size()));
    for (int i : cell) out.i32(i);
  }
  return out.bytes();
}

TEST(GridDivider, ReadsGridBinWithSizesFromTheBox) {
  LedgeGrid g;
  std::vector<std::vector<int>> cells;
  for (int c = 0; c < 16; ++c) {
    const auto& list = g.grid.mCells[c];
    cells.emplace_back(list.mObjects, list.mObjects + list.mCount);
  }
  // The stored sizes of 3 and 999 are wrong on purpose. Reading must yield 100 / 4 = 25 for both,
  // worked out from the box.
  auto bytes = gridFile(g.mesh, g.grid.mBox, 4, 4, 3.0f, 999.0f, cells);
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  Sys::GridDivider read;
  read.read(in);
  EXPECT_FALSE(in.hasFailed());
  EXPECT_EQ(read.mCellSizeX, 25.0f);
  EXPECT_EQ(read.mCellSizeZ, 25.0f);
  Vector3f p(40.0f, 0.0f, 40.0f);
  EXPECT_EQ(read.findHeight(p), 10.0f);
  EXPECT_EQ(read.mTriangleTable->mObjects[2].mSphere.mRadius,
            g.mesh.triangles.mObjects[2].mSphere.mRadius)
      << "spheres are made after reading";
  Sys::Sphere s(Vector3f(40.0f, 0.0f, 40.0f), 1.0f);
  // The sphere's square, 39 to 41 both ways, stays inside one cell, where floor and ledge are
  // listed but the wall is not.
  EXPECT_EQ(chainTriangles(read.findTriangleLists(s)), (std::set<int>{0, 1, 2, 3}));
}

TEST(GridDivider, RefusesMalformedGridBin) {
  LedgeGrid g;
  const BoundBox b = g.grid.mBox;
  struct Case {
    const char* name;
    int cx, cz;
    std::vector<std::vector<int>> cells;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"zero cells", 0, 4, {}, "cell count below 1"},
      {"negative cells", 2, -1, {}, "cell count below 1"},
      {"index past table", 1, 1, {{0, 5}}, "past the table"},
      {"negative index", 1, 1, {{-1}}, "past the table"},
      {"over 1024", 1, 1, {std::vector<int>(1025, 0)}, "cell list count"},
      {"missing cells", 2, 2, {{0}}, "more cells than the file holds"},
      {"huge counts", 100000, 100000, {}, "more cells than the file holds"},
  };
  for (const Case& c : cases) {
    auto bytes = gridFile(g.mesh, b, c.cx, c.cz, 1.0f, 1.0f, c.cells);
    RamStream in(bytes.data(), static_cast<int>(bytes.size()));
    PanicCapture panic;
    Sys::GridDivider read;
    read.read(in);
    EXPECT_NE(PanicCapture::only().find(c.message), std::string::npos)
        << c.name << ": " << PanicCapture::only();
    // A refused file leaves no cells behind, so a later query gets the answer for a miss instead
    // of walking half-read lists.
    EXPECT_EQ(read.mCells, nullptr) << c.name;
    Vector3f p(10.0f, 0.0f, 10.0f);
    EXPECT_EQ(read.findHeight(p), 0.0f) << c.name;
  }
  // A corner index past the vertices is refused before anything uses it.
  g.mesh.triangles.mObjects[1].mVertices[2] = 99;
  // The only cell lists triangle 0 while the bad corner is in triangle 1, so the check has to
  // cover the whole table and not just the listed triangles.
  auto bytes = gridFile(g.mesh, b, 1, 1, 1.0f, 1.0f, {{0}});
  RamStream in(bytes.data(), static_cast<int>(bytes.size()));
  PanicCapture panic;
  Sys::GridDivider read;
  read.read(in);
  EXPECT_NE(PanicCapture::only().find("corner past the vertices"), std::string::npos);
}

TEST(GridDivider, CreateRefusesCountsBelowOne) {
  LedgeGrid g;
  PanicCapture panic;
  Sys::GridDivider grid;
  grid.create(box(0, 0, 100, 100), 0, 3, &g.mesh.vertices, &g.mesh.triangles);
  EXPECT_NE(PanicCapture::only().find("bad cell counts"), std::string::npos);
  Sys::Sphere s(Vector3f(10.0f, 0.0f, 10.0f), 5.0f);
  // After the refusal the grid still answers queries, with null, as if it held nothing.
  EXPECT_EQ(grid.findTriangleLists(s), nullptr);
}

TEST(GridDivider, RandomMeshesAgreeWithBruteForce) {
  for (unsigned seed : {1u, 2u, 3u}) {
    TestMesh mesh(400);
    common_test::addRandomTriangles(mesh, 400, 0.0f, 200.0f, seed);
    Sys::GridDivider grid;
    // Cells of 20 by about 26.7, with different counts per axis, would expose a mix-up of x and z.
    grid.create(box(0, 0, 240, 240), 12, 9, &mesh.vertices, &mesh.triangles);
    std::mt19937 rng(seed * 7);
    // Query points stay inside the box, though a sphere's square may reach past it: 1 - 7.5 is
    // negative and relies on the clamping.
    std::uniform_real_distribution<float> pos(1.0f, 239.0f);
    for (int q = 0; q < 200; ++q) {
      Vector3f p(pos(rng), 0.0f, pos(rng));
      float lowest = 328000.0f;
      bool any = false;
      for (int t = 0; t < mesh.triangles.mCount; ++t) {
        // getHeightAt writes the height into its argument, so each triangle gets a fresh copy of
        // the point.
        Vector3f h = p;
        if (mesh.triangles.mObjects[t].getHeightAt(h)) {
          any = true;
          if (h.y < lowest) lowest = h.y;
        }
      }
      Vector3f asked = p;
      EXPECT_EQ(grid.findHeight(asked), any ? lowest : 0.0f) << seed << " " << q;
      // Every triangle whose rectangle meets the sphere's square is listed.
      Sys::Sphere s(p, 7.5f);
      const std::set<int> got = chainTriangles(grid.findTriangleLists(s));
      // Checked in one direction only: lists are kept per cell and may hold triangles outside the
      // square, but none that meets it may be missing.
      for (int t = 0; t < mesh.triangles.mCount; ++t) {
        if (mesh.triangles.mObjects[t].overlapsRectXZ(mesh.vertices, p.x - 7.5f, p.z - 7.5f,
                                                      p.x + 7.5f, p.z + 7.5f)) {
          EXPECT_TRUE(got.count(t)) << seed << " " << q << " triangle " << t;
        }
      }
    }
  }
}

TEST(GridDivider, TransformedCloneAndMapCollision) {
  LedgeGrid g;
  Matrix34 shift = {{{1, 0, 0, 1000}, {0, 1, 0, 5}, {0, 0, 1, 0}}};
  MapCollision collision;
  collision.mDivider = &g.grid;
  MapCollision* clone = collision.cloneTransformed(shift);
  auto* grid = static_cast<Sys::GridDivider*>(clone->mDivider);
  EXPECT_EQ(grid->mCountX, 4);
  EXPECT_EQ(grid->mBox.mMin.x, 1000.0f);
  Vector3f p(1040.0f, 0.0f, 40.0f);
  // The query moves with the mesh: x = 1040 is the old 40, and the floor at 10 is raised by 5.
  EXPECT_EQ(grid->findHeight(p), 15.0f);
  BoundBox out;
  clone->getBoundBox(out);
  EXPECT_EQ(out.mMax.x, 1100.0f);
  collision.mDivider = nullptr;
  // The clone's tables are its keeper's.
  QKRHeap::freeFromAnyHeap(grid->mVertexTable->mObjects);
  // Each array is freed before the table that points to it, and the grid goes after both, because
  // the tables are reached through it.
  QKRHeap::freeFromAnyHeap(grid->mVertexTable);
  QKRHeap::freeFromAnyHeap(grid->mTriangleTable->mObjects);
  QKRHeap::freeFromAnyHeap(grid->mTriangleTable);
  delete grid;
  delete clone;
}

}  // namespace
