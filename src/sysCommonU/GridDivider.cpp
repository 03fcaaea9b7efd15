// The uniform XZ grid of map collision and its "grid.bin" reader.
#include "sysCommonU/GridDivider.h"

#include "Quarto/QUtility/QUTConsole.h"
#include "sysCommonU/IntConversion.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Sys {

namespace {

// Truncation toward zero; values beyond the int range (and NaN) land far
// outside every grid instead of being undefined.
int truncToCell(float v) { return toIntSaturated(v); }

// Start values for the minimum and maximum searches: the first height found between the two limits
// replaces either of them.
constexpr float kNoHeightLow = 328000.0f;
constexpr float kNoHeightHigh = -328000.0f;

}  // namespace

// Starts with an inverted box, its minimum above its maximum, which encloses no point until create
// or read stores a real one.
GridDivider::GridDivider() {
  mBox.mMin = Vector3f(32768.0f, 32768.0f, 32768.0f);
  mBox.mMax = Vector3f(-32768.0f, -32768.0f, -32768.0f);
}

GridDivider::~GridDivider() {
  releaseCells();
  releaseOwnTables();
}

void GridDivider::releaseCells() {
  if (mCells != nullptr) {
    // The counts must still describe the block at this point, so they are cleared only after the
    // loop and the free.
    const int cells = mCountX * mCountZ;
    for (int i = 0; i < cells; ++i) {
      // The index array is freed while the list is still alive to name it. The cells were built by
      // placement new in one block, so each is destroyed by hand and the block is freed once.
      QKRHeap::freeFromAnyHeap(mCells[i].mObjects);
      mCells[i].~TriIndexList();
    }
    QKRHeap::freeFromAnyHeap(mCells);
  }
  mCells = nullptr;
  mCountX = 0;
  mCountZ = 0;
}

void GridDivider::releaseOwnTables() {
  // Tables handed to create belong to the caller and are left alone; only those made by read are
  // freed here. Clearing the flag at the end turns a second call into a no-op.
  if (!mOwnsTables) return;
  if (mVertexTable != nullptr) {
    QKRHeap::freeFromAnyHeap(mVertexTable->mObjects);
    mVertexTable->~VertexTable();
    QKRHeap::freeFromAnyHeap(mVertexTable);
  }
  if (mTriangleTable != nullptr) {
    QKRHeap::freeFromAnyHeap(mTriangleTable->mObjects);
    mTriangleTable->~TriangleTable();
    QKRHeap::freeFromAnyHeap(mTriangleTable);
  }
  mVertexTable = nullptr;
  mTriangleTable = nullptr;
  mOwnsTables = false;
}

// Replaces the cells with empty lists. Callers must bound the product of the counts first, as
// create and read do, because it is computed in int. Counts below 1 or a failed allocation leave
// the grid without cells.
void GridDivider::allocCells(int countX, int countZ) {
  releaseCells();
  if (countX < 1 || countZ < 1) return;
  const int cells = countX * countZ;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(TriIndexList)) *
                                   static_cast<std::uint32_t>(cells),
                               4, nullptr);
  if (block == nullptr) {
    Sys::panic("src/sysCommonU/gridDivider", __LINE__, "T2Assert");
    return;
  }
  mCells = static_cast<TriIndexList*>(block);
  for (int i = 0; i < cells; ++i) new (&mCells[i]) TriIndexList();
  // Stored only once all cells are constructed, so that releaseCells never walks raw memory.
  mCountX = countX;
  mCountZ = countZ;
}

void GridDivider::create(const BoundBox& box, int countX, int countZ, VertexTable* vertices,
                         TriangleTable* triangles) {
  // This must come before the new pointers are stored: it frees the tables behind the current
  // pointers and then clears them.
  releaseOwnTables();
  mVertexTable = vertices;
  mTriangleTable = triangles;
  mBox = box;
  // A grid needs at least one cell each way; fewer leaves it without cells.
  if (countX < 1 || countZ < 1 || static_cast<long long>(countX) * countZ > 0x100000) {
    Sys::panic("src/sysCommonU/gridDivider", __LINE__,
               "GridDivider::create: bad cell counts %d x %d\n", countX, countZ);
    releaseCells();
    return;
  }
  allocCells(countX, countZ);
  if (mCells == nullptr) return;
  // Each cell takes an equal share of the box: 1000 units over 10 cells make cells of 100.
  mCellSizeX = __builtin_fabsf(box.mMax.x - box.mMin.x) / static_cast<float>(countX);
  mCellSizeZ = __builtin_fabsf(box.mMax.z - box.mMin.z) / static_cast<float>(countZ);
  if (triangles == nullptr || vertices == nullptr) return;

  // Indices are collected here first because a list is allocated at its exact size, which is known
  // only after the whole table has been scanned.
  int taken[kMaxTrianglesPerCell];
  for (int i = 0; i < countX; ++i) {
    for (int k = 0; k < countZ; ++k) {
      const float minX = box.mMin.x + static_cast<float>(i) * mCellSizeX;
      const float minZ = box.mMin.z + static_cast<float>(k) * mCellSizeZ;
      int count = 0;
      int dropped = 0;
      // Every cell scans the whole table, so the cost is cells times triangles. A triangle that
      // spans several cells is entered in each of them.
      for (int t = 0; t < triangles->mCount; ++t) {
        if (!triangles->mObjects[t].overlapsRectXZ(*vertices, minX, minZ, minX + mCellSizeX,
                                                    minZ + mCellSizeZ)) {
          continue;
        }
        // Triangles are taken in table order, so a full cell keeps those with the lowest indices.
        if (count < kMaxTrianglesPerCell) {
          taken[count++] = t;
        } else {
          ++dropped;
        }
      }
#ifndef NDEBUG
      // The cap leaves holes in the collision: say so where it is seen.
      if (dropped > 0) {
        QUTReport("GridDivider: cell (%d, %d) dropped %d triangles past %d\n", i, k,
                         dropped, kMaxTrianglesPerCell);
      }
#else
      (void)dropped;
#endif
      if (count == 0) continue;
      // Cells run along Z first: with countZ 4, cell (2, 3) is entry 11. getCell and
      // findTriangleLists use the same formula, and read fills the cells in this order, so a
      // change must reach all of them.
      TriIndexList& list = mCells[i * countZ + k];
      list.alloc(count);
      for (int n = 0; n < count; ++n) list.addOne(taken[n]);
    }
  }
}

TriIndexList* GridDivider::getCell(float x, float z) {
  if (mCells == nullptr) return nullptr;
  const int i = truncToCell((x - mBox.mMin.x) / mCellSizeX);
  const int k = truncToCell((z - mBox.mMin.z) / mCellSizeZ);
  if (i < 0 || i >= mCountX || k < 0 || k >= mCountZ) return nullptr;
  return &mCells[i * mCountZ + k];
}

// Returns the lowest surface under or over the point among the triangles of its cell: heights 40
// and 10 give 10. The result is also 0 when there is no cell or no triangle answers, so it cannot
// be told from ground at height 0.
float GridDivider::findHeight(Vector3f& position) {
  TriIndexList* cell = getCell(position.x, position.z);
  if (cell == nullptr) return 0.0f;
  float lowest = kNoHeightLow;
  bool found = false;
  for (int n = 0; n < cell->mCount; ++n) {
    // getHeightAt writes the height into the y of its argument, so each triangle gets a fresh copy
    // and the caller's position stays as it was.
    Vector3f point = position;
    if (!mTriangleTable->mObjects[cell->mObjects[n]].getHeightAt(point)) continue;
    found = true;
    if (point.y < lowest) lowest = point.y;
  }
  return found ? lowest : 0.0f;
}

// Records the lowest and highest surface at the probe's position, together with one triangle. With
// surfaces at 10 and 40 both modes report 10 and 40; mWantLowest only decides whether the triangle
// and normal come from the lower or the upper one.
void GridDivider::probeTriangle(TriangleProbe& probe) {
  TriIndexList* cell = getCell(probe.mPosition.x, probe.mPosition.z);
  if (cell == nullptr) return;
  float lowest = kNoHeightLow;
  float highest = kNoHeightHigh;
  Triangle* stored = nullptr;
  for (int n = 0; n < cell->mCount; ++n) {
    Triangle& triangle = mTriangleTable->mObjects[cell->mObjects[n]];
    Vector3f point = probe.mPosition;
    if (!triangle.getHeightAt(point)) continue;
    const float y = point.y;
    if (probe.mWantLowest == 1) {
      // The strict comparison keeps the earlier triangle in the list when two lie at the same
      // height.
      if (y < lowest) {
        stored = &triangle;
        lowest = y;
      }
      if (y > highest) highest = y;
    } else {
      if (y < lowest) lowest = y;
      if (y > highest) {
        stored = &triangle;
        highest = y;
      }
    }
  }
  // Without a hit the probe is left untouched, so a caller has to preset its fields to recognise
  // this case.
  if (stored == nullptr) return;
  probe.mTriangle = stored;
  probe.mNormal = stored->mTrianglePlane.mNormal;
  probe.mMinHeight = lowest;
  probe.mMaxHeight = highest;
}

// Relinks the cells' own lists into the answer chain: the grid is not
// reentrant, and one thread (the game thread) queries it.
TriIndexList* GridDivider::findTriangleLists(Sphere& sphere) {
  if (mCells == nullptr) return nullptr;
  const Vector3f& c = sphere.mPosition;
  const float r = sphere.mRadius;
  auto clampTo = [](int v, int count) { return v < 0 ? 0 : (v > count - 1 ? count - 1 : v); };
  // Clamping the span means a sphere beyond the border still gets border cells: with 8 columns, a
  // span of -2 to 1 becomes 0 to 1, and one past the far side becomes column 7. The lists are
  // therefore candidates, not contacts.
  const int i0 = clampTo(truncToCell((c.x - r - mBox.mMin.x) / mCellSizeX), mCountX);
  const int i1 = clampTo(truncToCell((c.x + r - mBox.mMin.x) / mCellSizeX), mCountX);
  const int k0 = clampTo(truncToCell((c.z - r - mBox.mMin.z) / mCellSizeZ), mCountZ);
  const int k1 = clampTo(truncToCell((c.z + r - mBox.mMin.z) / mCellSizeZ), mCountZ);
  if (i0 > i1 || k0 > k1) return nullptr;
  TriIndexList* first = nullptr;
  TriIndexList* last = nullptr;
  for (int i = i0; i <= i1; ++i) {
    for (int k = k0; k <= k1; ++k) {
      TriIndexList* list = &mCells[i * mCountZ + k];
      // Links left by the previous query must go first, or old neighbours would join this chain.
      // It also means that a chain holds only until the next query touches its cells.
      list->mNext = list->mPrev = list->mParent = list->mChild = nullptr;
      if (first == nullptr) {
        first = list;
      } else {
        // Appending after the last link keeps the query linear in cells.
        CNode::concat(last, list);
      }
      last = list;
    }
  }
  // A triangle entered in several cells appears in several lists of the chain, so whoever walks it
  // can meet the same index more than once.
  return first;
}

// Copies the corners of the cell's upward-facing triangles into a new block, three per triangle.
// The grid keeps no pointer to that block, so releasing it falls to the caller.
void GridDivider::gatherTriangles(TriangleGather& request) {
  // Cleared first so that each early return leaves an empty result instead of the values of an
  // earlier request.
  request.mVertices = nullptr;
  request.mTriangleCount = 0;
  TriIndexList* cell = getCell(request.mPosition.x, request.mPosition.z);
  if (cell == nullptr) return;
  int taken[kMaxGatheredTriangles];
  int count = 0;
  for (int n = 0; n < cell->mCount && count < kMaxGatheredTriangles; ++n) {
    const int index = cell->mObjects[n];
    bool repeated = false;
    for (int m = 0; m < count && !repeated; ++m) repeated = taken[m] == index;
    if (repeated) continue;
    // For unit normals the limit is the cosine of the steepest slope: 0.5 keeps triangles tilted
    // less than 60 degrees.
    if (mTriangleTable->mObjects[index].mTrianglePlane.mNormal.y > request.mMinNormalY) {
      taken[count++] = index;
    }
  }
  // The four extra bytes keep the request above zero when no triangle qualifies; the caller then
  // gets a block with a count of 0.
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(Vector3f) * 3 * count + 4), 4,
                               nullptr);
  if (block == nullptr) {
    Sys::panic("src/sysCommonU/gridDivider", __LINE__, "T2Assert");
    return;
  }
  Vector3f* out = static_cast<Vector3f*>(block);
  for (int m = 0; m < count; ++m) {
    Triangle& triangle = mTriangleTable->mObjects[taken[m]];
    // Each triangle moves along its own normal, so corners shared by triangles that face different
    // ways separate.
    const Vector3f lift = triangle.mTrianglePlane.mNormal * request.mLift;
    for (int corner = 0; corner < 3; ++corner) {
      out[m * 3 + corner] = mVertexTable->mObjects[triangle.mVertices[corner]] + lift;
    }
  }
  request.mVertices = out;
  request.mTriangleCount = count;
}

void GridDivider::getBoundBox(BoundBox& box) { box = mBox; }

// Builds a grid with this one's cell counts over other tables, taking the box from the vertices'
// stored limits, which must be current. The new grid only borrows the tables, so they have to
// outlive it. The matrix is not used.
TriDivider* GridDivider::createFromTables(const Matrix34&, VertexTable& vertices,
                                          TriangleTable& triangles) {
  GridDivider* grid = new GridDivider();
  if (grid == nullptr) return nullptr;
  BoundBox box;
  box.mMin = vertices.mMin;
  box.mMax = vertices.mMax;
  grid->create(box, mCountX, mCountZ, &vertices, &triangles);
  return grid;
}

void GridDivider::read(Stream& stream) {
  releaseCells();
  releaseOwnTables();
  VertexTable* vertices = newOnCurrentHeap<VertexTable>();
  TriangleTable* triangles = newOnCurrentHeap<TriangleTable>();
  if (vertices == nullptr || triangles == nullptr) {
    Sys::panic("src/sysCommonU/gridDivider", __LINE__, "T2Assert");
    return;
  }
  mVertexTable = vertices;
  mTriangleTable = triangles;
  // Ownership is taken before anything is read, so the tables of a refused file are still freed
  // later.
  mOwnsTables = true;
  // A refusal drops the cells but keeps the tables. Queries then find no cell and return their
  // empty answers.
  auto refuse = [&](const char* what, int value) {
    Sys::panic("src/sysCommonU/gridDivider", __LINE__, "grid.bin: %s (%d)\n", what, value);
    releaseCells();
  };

  vertices->read(stream);
  triangles->read(stream);
  if (stream.hasFailed()) return refuse("truncated tables", 0);
  // The corners are checked once here because makeSpheres and gatherTriangles use them as indices
  // into the vertex table.
  for (int t = 0; t < triangles->mCount; ++t) {
    for (int v : triangles->mObjects[t].mVertices) {
      if (v < 0 || v >= vertices->mCount) return refuse("triangle corner past the vertices", v);
    }
  }
  mBox.read(stream);
  const int countX = stream.readInt();
  const int countZ = stream.readInt();
  stream.readFloat();  // the stored cell sizes: the box decides
  stream.readFloat();
  if (stream.hasFailed()) return refuse("truncated header", 0);
  if (countX < 1 || countZ < 1) return refuse("cell count below 1", countX < 1 ? countX : countZ);
  // Every cell list takes at least its four-byte count.
  const int remaining = stream.getRemaining();
  // Checked before allocating, so that a bad header cannot ask for a huge block: 100 x 100 cells
  // need at least 40,000 bytes of file. A negative remaining count skips the size test.
  if (static_cast<long long>(countX) * countZ > 0x100000 ||
      (remaining >= 0 && static_cast<long long>(countX) * countZ * 4 > remaining)) {
    return refuse("more cells than the file holds", countX);
  }
  allocCells(countX, countZ);
  if (mCells == nullptr) return;
  mCellSizeX = __builtin_fabsf(mBox.mMax.x - mBox.mMin.x) / static_cast<float>(countX);
  mCellSizeZ = __builtin_fabsf(mBox.mMax.z - mBox.mMin.z) / static_cast<float>(countZ);
  const int cells = countX * countZ;
  for (int c = 0; c < cells; ++c) {
    TriIndexList& list = mCells[c];
    const int count = stream.readInt();
    if (stream.hasFailed()) return refuse("truncated cell list", c);
    // The range check comes first and keeps the multiplication by 4 below small.
    if (count < 0 || count > kMaxTrianglesPerCell) return refuse("cell list count", count);
    const int left = stream.getRemaining();
    if (left >= 0 && count * 4 > left) return refuse("cell list past the end", count);
    list.alloc(count);
    for (int n = 0; n < count; ++n) {
      const int index = stream.readInt();
      if (index < 0 || index >= triangles->mCount) {
        return refuse("cell names a triangle past the table", index);
      }
      int entry = index;
      list.addOne(entry);
    }
    if (stream.hasFailed()) return refuse("truncated cell list", c);
  }
  // Comes last, after every index has been checked; a refused file never gets here.
  triangles->makeSpheres(*vertices);
}

}  // namespace Sys

MapCollision::~MapCollision() = default;

void MapCollision::read(Stream& stream) {
  Sys::GridDivider* grid = new Sys::GridDivider();
  // Stored before reading, so a refused file leaves a divider without cells, not a null one.
  mDivider = grid;
  if (grid != nullptr) grid->read(stream);
}

MapCollision* MapCollision::cloneTransformed(const Matrix34& matrix) {
  MapCollision* clone = new MapCollision();
  // A collision without a divider clones to one without a divider, so the result can be non-null
  // and still hold no map.
  if (clone != nullptr && mDivider != nullptr) clone->mDivider = mDivider->cloneTransformed(matrix);
  return clone;
}
