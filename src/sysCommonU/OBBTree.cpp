// The oriented-bounding-box tree of object collision meshes: building,
// reading and the queries.
#include "sysCommonU/OBBTree.h"

#include <initializer_list>

#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Matrix3f.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/mtx/mtx.h"

namespace Sys {

namespace {

// Builds a binary tree of triangle index lists over a mesh and uses it to narrow height, sphere
// and ray queries to a few leaves. create() fits a box to the root list and divides it, while the
// stream readers load the tables first and then the nodes, whose indices are checked against them.
// Queries walk down from mRoot through visitColumn() or visitSphere() and test the leaves'
// triangles, except findTriangleLists(), which hands out the lists. A triangle touching a split
// plane can sit in both children, so a query may meet it twice. Ownership flags decide which
// tables the tree frees.
constexpr float kColumnSlack = 0.01f;

void clearLinks(CNode& node) { node.mNext = node.mPrev = node.mParent = node.mChild = nullptr; }

// Either chain may be null; when both exist, first stays the head.
TriIndexList* joinChains(TriIndexList* first, TriIndexList* second) {
  if (first == nullptr) return second;
  if (second != nullptr) CNode::concat(first, second);
  return first;
}

// The 3 x 3 part of m transposed, applied to v.
Vector3f transposedRotate(const Matrix34& m, const Vector3f& v) {
  return Vector3f(m.mMatrix[0][0] * v.x + m.mMatrix[1][0] * v.y + m.mMatrix[2][0] * v.z,
                  m.mMatrix[0][1] * v.x + m.mMatrix[1][1] * v.y + m.mMatrix[2][1] * v.z,
                  m.mMatrix[0][2] * v.x + m.mMatrix[1][2] * v.y + m.mMatrix[2][2] * v.z);
}

// Visits the leaves a column (x, z) reaches, front first.
template <typename Visit>
void visitColumn(OBB& node, float x, float y, float z, Visit&& visit) {
  if (node.isLeaf()) {
    visit(node);
    return;
  }
  const Plane& plane = node.mSplitPlane;
  Vector3f p(x, y, z);
  // Here p slides vertically onto the plane, so for a plane that isn't vertical s comes out near 0
  // and both children are visited: normal (0.6, 0.8, 0) with offset 4 at x = 0 gives p.y = 5 and s
  // = 0. Only vertical planes rule out a side.
  if (plane.mNormal.y != 0.0f) {
    p.y = (plane.mOffset - plane.mNormal.x * x - plane.mNormal.z * z) / plane.mNormal.y;
  }
  const float s = plane.calcDist(p);
  // The slack sends a column within 0.01 of the plane to both sides, so rounding can't lose a
  // triangle on the seam.
  if (s > kColumnSlack) {
    if (node.mFront != nullptr) visitColumn(*node.mFront, x, y, z, visit);
  } else if (s < -kColumnSlack) {
    if (node.mBack != nullptr) visitColumn(*node.mBack, x, y, z, visit);
  } else {
    if (node.mFront != nullptr) visitColumn(*node.mFront, x, y, z, visit);
    if (node.mBack != nullptr) visitColumn(*node.mBack, x, y, z, visit);
  }
}

// Visits the leaves the sphere reaches, front first; the sphere is read at
// every node, so a visit may move it.
template <typename Visit>
void visitSphere(OBB& node, const Sphere& sphere, Visit&& visit) {
  if (node.isLeaf()) {
    visit(node);
    return;
  }
  // One side is skipped only when the sphere clears the plane by more than its radius: radius 2 at
  // distance 3 goes to the front, at distance 1 to both. The choice is made before either child
  // runs, so a push-out in the front subtree doesn't cancel the back visit.
  const float s = node.mSplitPlane.calcDist(sphere.mPosition);
  if (s > sphere.mRadius) {
    if (node.mFront != nullptr) visitSphere(*node.mFront, sphere, visit);
  } else if (s < -sphere.mRadius) {
    if (node.mBack != nullptr) visitSphere(*node.mBack, sphere, visit);
  } else {
    if (node.mFront != nullptr) visitSphere(*node.mFront, sphere, visit);
    if (node.mBack != nullptr) visitSphere(*node.mBack, sphere, visit);
  }
}

}  // namespace

OBB::~OBB() = default;

// Fits the box to this node's triangles by principal component analysis: the axes are eigenvectors
// of the corners' covariance and the extents are projections onto them. split() takes its
// candidate planes from mAxes and mCentre, so this must run before divide(). An empty list leaves
// the box untouched.
void OBB::setupBox(VertexTable& vertices, TriangleTable& triangles) {
  const int count = mTriangles.mCount;
  if (count <= 0) return;
  // Each triangle contributes three corners, so a vertex shared by several triangles is weighted
  // once per use.
  const float scale = 1.0f / static_cast<float>(3 * count);
  Vector3f sum(0.0f, 0.0f, 0.0f);
  for (int n = 0; n < count; ++n) {
    const Triangle& t = triangles.mObjects[mTriangles.mObjects[n]];
    for (int v : t.mVertices) sum += vertices.mObjects[v];
  }
  const Vector3f mean = sum * scale;

  Matrix3f covariance;
  for (auto& row : covariance.mMatrix) row[0] = row[1] = row[2] = 0.0f;
  for (int n = 0; n < count; ++n) {
    const Triangle& t = triangles.mObjects[mTriangles.mObjects[n]];
    for (int v : t.mVertices) {
      const Vector3f d = vertices.mObjects[v] - mean;
      const float c[3] = {d.x, d.y, d.z};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) covariance.mMatrix[i][j] += c[i] * c[j];
      }
    }
  }
  for (auto& row : covariance.mMatrix) {
    for (float& e : row) e = scale * e;
  }
  Matrix3f eigenvalues;
  Matrix3f eigenvectors;
  eigenvectors.makeIdentity();
  // The eigenvectors come back one per column, which is why mAxes[k] gathers column k across the
  // rows.
  covariance.jacobi(eigenvalues, eigenvectors);
  for (int k = 0; k < 3; ++k) {
    mAxes[k] = Vector3f(eigenvectors.mMatrix[0][k], eigenvectors.mMatrix[1][k],
                        eigenvectors.mMatrix[2][k]);
  }

  // The extents start inverted so that the first corner projected replaces both.
  for (int k = 0; k < 3; ++k) {
    mMinExtents[k] = 1e10f;
    mMaxExtents[k] = -1e10f;
  }
  for (int n = 0; n < count; ++n) {
    const Triangle& t = triangles.mObjects[mTriangles.mObjects[n]];
    for (int v : t.mVertices) {
      const Vector3f d = vertices.mObjects[v] - mean;
      for (int k = 0; k < 3; ++k) {
        const float e = mAxes[k].dot(d);
        if (e < mMinExtents[k]) mMinExtents[k] = e;
        if (e > mMaxExtents[k]) mMaxExtents[k] = e;
      }
    }
  }

  // This is the mean of the corners, not the middle of the box. The extents are measured from it,
  // and the sphere finds the box's middle from two opposite corners.
  mCentre = mean;
  Vector3f high = mean;
  Vector3f low = mean;
  for (int k = 0; k < 3; ++k) {
    high += mAxes[k] * mMaxExtents[k];
    low += mAxes[k] * mMinExtents[k];
  }
  mSphere.mPosition = (high + low) * 0.5f;
  // Both corners are equally far from the midpoint apart from rounding; taking the larger distance
  // covers both.
  const float rHigh = length(high - mSphere.mPosition);
  const float rLow = length(low - mSphere.mPosition);
  mSphere.mRadius = rHigh > rLow ? rHigh : rLow;

  // Faces 0 to 2 look along the axes and 3 to 5 against them, all outwards. With an axis along x,
  // a mean x of 2 and extents -3 and 5, face 0 gets offset 7 and face 3 offset 1, which bounds x
  // to -1..7.
  for (int k = 0; k < 3; ++k) {
    mFaces[k].mNormal = mAxes[k];
    mFaces[k].mOffset = mAxes[k].dot(mean + mAxes[k] * mMaxExtents[k]);
    mFaces[3 + k].mNormal = -mAxes[k];
    mFaces[3 + k].mOffset = -mAxes[k].dot(mean + mAxes[k] * mMinExtents[k]);
  }
}

// Tries a plane through mCentre across each axis and shares the list out along the best one. When
// it returns false the node stays a leaf, though mSplitPlane has already been overwritten.
bool OBB::split(VertexTable& vertices, TriangleTable& triangles) {
  const int count = mTriangles.mCount;
  auto classify = [&](const Plane& plane, int& front, int& back) {
    front = 0;
    back = 0;
    for (int n = 0; n < count; ++n) {
      // A result of zero counts on both sides, so front + back can exceed count.
      const float r = triangles.mObjects[mTriangles.mObjects[n]].classifyToPlane(plane, vertices);
      if (r >= 0.0f) ++front;
      if (r <= 0.0f) ++back;
    }
  };

  Plane candidates[3];
  int scores[3];
  for (int k = 0; k < 3; ++k) {
    candidates[k].mNormal = mAxes[k];
    candidates[k].mOffset = mAxes[k].dot(mCentre);
    int front = 0;
    int back = 0;
    classify(candidates[k], front, back);
    // The lowest score wins. Triangles on both sides count twice, and a plane with the whole list
    // on one side is penalised: of 10 triangles, 6 front and 6 back score 12, while 10 front and 0
    // back score 20.
    int score = front + back;
    if (front == count) score += front;
    if (back == count) score += back;
    scores[k] = score;
  }
  if (scores[0] > 100000000) scores[0] = 100000000;
  int axis = 0;
  // Ties go to the lower axis.
  if (scores[2] < scores[0] && scores[2] < scores[1]) {
    axis = 2;
  } else if (scores[1] < scores[0]) {
    axis = 1;
  }
  mSplitPlane = candidates[axis];

  int front = 0;
  int back = 0;
  classify(mSplitPlane, front, back);
  // An empty side or two full sides would only hand the same list down again, so the division
  // stops here.
  if (front == 0 || back == 0 || (front == count && back == count)) return false;

  OBB* frontNode = new OBB();
  OBB* backNode = new OBB();
  if (frontNode == nullptr || backNode == nullptr) {
    delete frontNode;
    delete backNode;
    Sys::panic("src/sysCommonU/obbTree", __LINE__, "T2Assert");
    return false;
  }
  add(frontNode);
  add(backNode);
  mFront = frontNode;
  mBack = backNode;
  // The lists are sized by the counts from classify(); the loop below repeats the same two tests,
  // so addOne() fills each list exactly.
  frontNode->mTriangles.alloc(front);
  backNode->mTriangles.alloc(back);
  for (int n = 0; n < count; ++n) {
    int& index = mTriangles.mObjects[n];
    const float r = triangles.mObjects[index].classifyToPlane(mSplitPlane, vertices);
    if (r >= 0.0f) frontNode->mTriangles.addOne(index);
    if (r <= 0.0f) backNode->mTriangles.addOne(index);
  }
  frontNode->setupBox(vertices, triangles);
  backNode->setupBox(vertices, triangles);
  return true;
}

// Stops at minTriangles or when depth runs out. A child can be as long as its parent, for example
// 10 front and 4 back out of 10, so the count alone can't guarantee an end; depth does.
void OBB::divide(VertexTable& vertices, TriangleTable& triangles, int minTriangles, int depth) {
  if (depth <= 0 || mTriangles.mCount <= minTriangles) return;
  if (!split(vertices, triangles)) return;
  mFront->divide(vertices, triangles, minTriangles, depth - 1);
  mBack->divide(vertices, triangles, minTriangles, depth - 1);
}

// Counts the steps down to the deepest leaf, so a leaf gives 0 and a node with two leaves gives 1.
int OBB::getDepth() const {
  const int front = mFront != nullptr ? mFront->getDepth() + 1 : 0;
  const int back = mBack != nullptr ? mBack->getDepth() + 1 : 0;
  return front > back ? front : back;
}

// Loads a node and then its children in the order write() emits them. On failure it returns false
// with the part built so far still attached, and readNodes() releases that from the root.
bool OBB::read(Stream& stream, int triangleCount, int depth) {
  auto refuse = [&](const char* what, int value) {
    Sys::panic("src/sysCommonU/obbTree", __LINE__, "OBB: %s (%d)\n", what, value);
    return false;
  };
  // The nesting is dictated by the stream, so this limit bounds the recursion.
  if (depth > OBBTree::kMaxReadDepth) return refuse("nodes nested too deep", depth);
  for (Plane& face : mFaces) face.read(stream);
  stream.readVector3(mCentre);
  for (Vector3f& axis : mAxes) stream.readVector3(axis);
  for (int k = 0; k < 3; ++k) {
    mMinExtents[k] = stream.readFloat();
    mMaxExtents[k] = stream.readFloat();
  }
  mSplitPlane.read(stream);
  stream.readVector3(mSphere.mPosition);
  mSphere.mRadius = stream.readFloat();
  const std::uint8_t listFlag = stream.readByte();
  if (stream.hasFailed()) return refuse("truncated node", depth);
  mTriangles.alloc(0);
  if (listFlag == 1) {
    const int count = stream.readInt();
    const int left = stream.getRemaining();
    // An index takes at least one byte, so a count above the bytes left is refused before memory
    // is requested for it. A negative remainder means the stream has no known end, and the
    // comparison is skipped.
    if (stream.hasFailed() || count < 0 || (left >= 0 && count > left)) {
      return refuse("triangle list count", count);
    }
    mTriangles.alloc(count);
    for (int n = 0; n < count; ++n) {
      int index = stream.readInt();
      // Queries use these numbers to index the triangle table without another check, so a bad one
      // has to be stopped here.
      if (index < 0 || index >= triangleCount) {
        return refuse("list names a triangle past the table", index);
      }
      mTriangles.addOne(index);
    }
  }
  const std::uint8_t children = stream.readByte();
  if (stream.hasFailed()) return refuse("truncated node", depth);
  // Bit 0 announces a front child and bit 1 a back child: 3 means both, front first, and 0 means a
  // leaf.
  if (children & 1) {
    mFront = new OBB();
    if (mFront == nullptr || !mFront->read(stream, triangleCount, depth + 1)) return false;
  }
  if (children & 2) {
    mBack = new OBB();
    if (mBack == nullptr || !mBack->read(stream, triangleCount, depth + 1)) return false;
  }
  return true;
}

// The field order is the format: read() takes the same sequence back, so the two must change
// together.
void OBB::write(Stream& stream) {
  for (Plane& face : mFaces) face.write(stream);
  mCentre.write(stream);
  for (Vector3f& axis : mAxes) axis.write(stream);
  for (int k = 0; k < 3; ++k) {
    stream.writeFloat(mMinExtents[k]);
    stream.writeFloat(mMaxExtents[k]);
  }
  mSplitPlane.write(stream);
  mSphere.mPosition.write(stream);
  stream.writeFloat(mSphere.mRadius);
  // The count follows only a flag of 1, so an empty list costs a single byte value.
  stream.writeByte(mTriangles.mCount > 0 ? 1 : 0);
  if (mTriangles.mCount > 0) {
    stream.writeInt(mTriangles.mCount);
    for (int n = 0; n < mTriangles.mCount; ++n) stream.writeInt(mTriangles.mObjects[n]);
  }
  stream.writeByte(static_cast<std::uint8_t>((mFront != nullptr ? 1 : 0) | (mBack != nullptr ? 2 : 0)));
  if (mFront != nullptr) mFront->write(stream);
  if (mBack != nullptr) mBack->write(stream);
}

// Strings the reached leaves' own lists together through their link fields, without copying. The
// chain therefore belongs to the tree and holds only until the next call relinks the lists or the
// nodes are released. Null means no leaf was reached.
TriIndexList* OBB::findTriangleLists(const Sphere& sphere) {
  TriIndexList* chain = nullptr;
  visitSphere(*this, sphere, [&](OBB& leaf) {
    // Links left by an earlier query would otherwise drag in leaves this sphere doesn't reach.
    clearLinks(leaf.mTriangles);
    chain = joinChains(chain, &leaf.mTriangles);
  });
  return chain;
}

OBBTree::~OBBTree() {
  releaseNodes(mRoot);
  // The root is a member and releaseNodes() frees only what hangs below it, so its index array is
  // released separately.
  QKRHeap::freeFromAnyHeap(mRoot.mTriangles.mObjects);
  releaseOwnTables();
}

// Works bottom up: a child's subtree goes first, then its index array, then the child. The node
// passed in survives without children and can be built again.
void OBBTree::releaseNodes(OBB& node) {
  for (OBB** child : {&node.mFront, &node.mBack}) {
    if (*child == nullptr) continue;
    releaseNodes(**child);
    QKRHeap::freeFromAnyHeap((*child)->mTriangles.mObjects);
    delete *child;
    *child = nullptr;
  }
  // split() also linked the children through add(), and this link would otherwise point at deleted
  // nodes.
  node.mChild = nullptr;
}

// Borrowed tables keep their pointers and contents. Owned ones are taken down by hand in a fixed
// order: the array while the table can still name it, then the destructor, then the table's own
// memory. Clearing the flags makes a second call do nothing.
void OBBTree::releaseOwnTables() {
  if (mOwnsVertices && mVertexTable != nullptr) {
    QKRHeap::freeFromAnyHeap(mVertexTable->mObjects);
    mVertexTable->~VertexTable();
    QKRHeap::freeFromAnyHeap(mVertexTable);
    mVertexTable = nullptr;
  }
  if (mOwnsTriangles && mTriangleTable != nullptr) {
    QKRHeap::freeFromAnyHeap(mTriangleTable->mObjects);
    mTriangleTable->~TriangleTable();
    QKRHeap::freeFromAnyHeap(mTriangleTable);
    mTriangleTable = nullptr;
  }
  mOwnsVertices = false;
  mOwnsTriangles = false;
}

// Stores the table pointers without copying and leaves the ownership flags alone. Borrowed tables
// must outlive the tree; cloneTransformed() sets the vertex flag itself before calling this.
void OBBTree::create(VertexTable* vertices, TriangleTable* triangles, int minTriangles,
                     int maxDepth) {
  releaseNodes(mRoot);
  mVertexTable = vertices;
  mTriangleTable = triangles;
  mRoot.mTriangles.alloc(triangles->mCount);
  for (int n = 0; n < triangles->mCount; ++n) mRoot.mTriangles.addOne(n);
  // The root needs its box first, because the first split reads its axes and centre.
  mRoot.setupBox(*vertices, *triangles);
  mRoot.divide(*vertices, *triangles, minTriangles, maxDepth);
}

void OBBTree::readNodes(Stream& stream) {
  // A refused stream leaves a partial tree, so it is dropped and the root's list emptied, which
  // gives queries no triangles to test.
  if (!mRoot.read(stream, mTriangleTable->mCount, 0)) {
    releaseNodes(mRoot);
    mRoot.mTriangles.alloc(0);
  }
}

void OBBTree::read(Stream& stream) {
  releaseNodes(mRoot);
  releaseOwnTables();
  VertexTable* vertices = newOnCurrentHeap<VertexTable>();
  if (vertices == nullptr) {
    Sys::panic("src/sysCommonU/obbTree", __LINE__, "T2Assert");
    return;
  }
  mVertexTable = vertices;
  // Ownership is taken before the contents are read, so the table is released later even if
  // reading fails.
  mOwnsVertices = true;
  vertices->read(stream);
  readWithVertices(stream, *vertices);
}

void OBBTree::readWithVertices(Stream& stream, VertexTable& vertices) {
  releaseNodes(mRoot);
  if (mOwnsTriangles) {
    // Lowering the vertex flag during the call makes releaseOwnTables() free the triangle table
    // alone; the flag is then put back.
    const bool ownsVertices = mOwnsVertices;
    mOwnsVertices = false;
    releaseOwnTables();
    mOwnsVertices = ownsVertices;
  }
  TriangleTable* triangles = newOnCurrentHeap<TriangleTable>();
  if (triangles == nullptr) {
    Sys::panic("src/sysCommonU/obbTree", __LINE__, "T2Assert");
    return;
  }
  mVertexTable = &vertices;
  mTriangleTable = triangles;
  mOwnsTriangles = true;
  triangles->read(stream);
  // Corners are checked before any node is read because setupBox() and addWithMatrix() use them
  // directly as vertex indices.
  for (int t = 0; t < triangles->mCount; ++t) {
    for (int v : triangles->mObjects[t].mVertices) {
      if (v < 0 || v >= vertices.mCount) {
        Sys::panic("src/sysCommonU/obbTree", __LINE__,
                   "OBBTree: triangle corner past the vertices (%d)\n", v);
        triangles->alloc(0);
        return;
      }
    }
  }
  if (stream.hasFailed()) return;
  readNodes(stream);
}

// Returns the greatest height found in the column through position, or -128000 when no triangle is
// hit or no table is set.
float OBBTree::findHeight(Vector3f& position) {
  float highest = -128000.0f;
  if (mTriangleTable == nullptr) return highest;
  visitColumn(mRoot, position.x, position.y, position.z, [&](OBB& leaf) {
    for (int n = 0; n < leaf.mTriangles.mCount; ++n) {
      // getHeightAt() puts its result in the point's y, so it works on a copy and position stays
      // as given.
      Vector3f point = position;
      if (mTriangleTable->mObjects[leaf.mTriangles.mObjects[n]].getHeightAt(point) &&
          point.y > highest) {
        highest = point.y;
      }
    }
  });
  return highest;
}

// Tracks the lowest and highest heights together but records a triangle only for the end asked
// for: mWantLowest 1 for the lowest, 0 for the highest. The limits aren't reset here, so the
// caller must set them first, and one probe can gather results over several trees.
void OBBTree::probeTriangle(TriangleProbe& probe) {
  probe.mTriangleTable = mTriangleTable;
  if (mTriangleTable == nullptr) return;
  visitColumn(mRoot, probe.mPosition.x, probe.mPosition.y, probe.mPosition.z, [&](OBB& leaf) {
    for (int n = 0; n < leaf.mTriangles.mCount; ++n) {
      Triangle& triangle = mTriangleTable->mObjects[leaf.mTriangles.mObjects[n]];
      Vector3f point = probe.mPosition;
      if (!triangle.getHeightAt(point)) continue;
      if (point.y < probe.mMinHeight) {
        probe.mMinHeight = point.y;
        if (probe.mWantLowest == 1) {
          probe.mTriangle = &triangle;
          probe.mNormal = triangle.mTrianglePlane.mNormal;
          probe.mFound = 1;
        }
      }
      if (point.y > probe.mMaxHeight) {
        probe.mMaxHeight = point.y;
        if (probe.mWantLowest == 0) {
          probe.mTriangle = &triangle;
          probe.mNormal = triangle.mTrianglePlane.mNormal;
          probe.mFound = 1;
        }
      }
    }
  });
}

TriIndexList* OBBTree::findTriangleLists(Sphere& sphere) { return mRoot.findTriangleLists(sphere); }

// Copies and transforms the vertices, then builds a new tree over them. The clone owns those
// vertices but borrows this tree's triangle table, which must outlive it. Returns null if either
// table is missing.
TriDivider* OBBTree::cloneTransformed(const Matrix34& matrix) {
  if (mVertexTable == nullptr || mTriangleTable == nullptr) return nullptr;
  OBBTree* tree = new OBBTree();
  VertexTable* vertices = newOnCurrentHeap<VertexTable>();
  if (tree == nullptr || vertices == nullptr) {
    Sys::panic("src/sysCommonU/obbTree", __LINE__, "T2Assert");
    return tree;
  }
  vertices->alloc(mVertexTable->mCount);
  for (int v = 0; v < mVertexTable->mCount; ++v) vertices->addOne(mVertexTable->mObjects[v]);
  vertices->transform(matrix);
  tree->mOwnsVertices = true;
  tree->create(vertices, mTriangleTable, 8, 8);
  return tree;
}

// Carries the sphere into the tree's space, resolves its hits one triangle at a time and carries
// it back. Contact points, normals and velocity are handled in world space; only the overlap tests
// and the push-out are local.
void OBBTree::traceMove(const Matrix34& localToWorld, const Matrix34& worldToLocal,
                        MoveInfo& info) {
  Sphere& sphere = *info.mMoveSphere;
  sphere.mPosition = worldToLocal.mtxMult(sphere.mPosition);
  if (mTriangleTable != nullptr && sphere.overlaps(mRoot.mSphere)) {
    visitSphere(mRoot, sphere, [&](OBB& leaf) {
      for (int n = 0; n < leaf.mTriangles.mCount; ++n) {
        const int index = leaf.mTriangles.mObjects[n];
        Triangle& triangle = mTriangleTable->mObjects[index];
        SphereTriangleHit hit{};
        // Old and new position are both the current one, which already includes the push-outs from
        // earlier triangles, so hits are resolved in visiting order.
        hit.mOldPosition = sphere.mPosition;
        hit.mNewPosition = sphere.mPosition;
        hit.mRadius = sphere.mRadius;
        hit.mMode = info.mUseToleranceMode == 1 ? 1 : 0;
        if (!triangle.collideSphere(*mVertexTable, hit)) continue;
        Vector3f worldPoint = localToWorld.mtxMult(hit.mContactPoint);
        // Normals go through the transpose of the inverse matrix, which keeps them perpendicular
        // to the surface even under uneven scaling.
        Vector3f worldNormal = transposedRotate(worldToLocal, hit.mNormal);
        if (info.mCallback != nullptr) info.mCallback->invoke(worldPoint, worldNormal);
        if (info.mHitRecorder != nullptr) {
          info.mHitRecorder->addWithMatrix(localToWorld, triangle, *mVertexTable, index);
        }
        // The floor test comes first, then the wall test on the absolute value, and whatever
        // neither accepts goes to the ceiling slot. A later hit of the same kind replaces an
        // earlier one.
        if (worldNormal.y >= info.mFloorThreshold) {
          info.mFloorTriangle = &triangle;
          info.mFloorNormal = worldNormal;
        } else if ((worldNormal.y < 0.0f ? -worldNormal.y : worldNormal.y) <=
                   info.mWallThreshold) {
          info.mWallTriangle = &triangle;
          info.mWallNormal = worldNormal;
        } else {
          info.mCeilingTriangle = &triangle;
          info.mCeilingNormal = worldNormal;
        }
        if (info.mVelocity != nullptr) {
          Vector3f& v = *info.mVelocity;
          // Removes the velocity along the normal and adds the bounce: a fall of (0, -10, 0) on
          // normal (0, 1, 0) with factor 0.5 gives k = -15 and leaves (0, 5, 0). A factor of 0
          // leaves only the sliding part.
          const float k = v.dot(worldNormal) * (1.0f + info.mBounceFactor);
          v = v - worldNormal * k;
        }
        sphere.mPosition = sphere.mPosition + hit.mNormal * hit.mDepth;
      }
    });
  }
  // Needed on a miss as well, since the position was converted before the overlap test.
  sphere.mPosition = localToWorld.mtxMult(sphere.mPosition);
}

// Gives the same response as traceMove() with the sphere, velocity and results all in the tree's
// space. Nothing is converted, so it can return early without restoring the position.
void OBBTree::traceMoveLocal(MoveInfo& info) {
  Sphere& sphere = *info.mMoveSphere;
  if (mTriangleTable == nullptr || !sphere.overlaps(mRoot.mSphere)) return;
  visitSphere(mRoot, sphere, [&](OBB& leaf) {
    for (int n = 0; n < leaf.mTriangles.mCount; ++n) {
      Triangle& triangle = mTriangleTable->mObjects[leaf.mTriangles.mObjects[n]];
      SphereTriangleHit hit{};
      hit.mOldPosition = sphere.mPosition;
      hit.mNewPosition = sphere.mPosition;
      hit.mRadius = sphere.mRadius;
      hit.mMode = info.mUseToleranceMode == 1 ? 1 : 0;
      if (!triangle.collideSphere(*mVertexTable, hit)) continue;
      if (info.mCallback != nullptr) info.mCallback->invoke(hit.mContactPoint, hit.mNormal);
      const Vector3f& normal = hit.mNormal;
      if (normal.y >= info.mFloorThreshold) {
        info.mFloorTriangle = &triangle;
        info.mFloorNormal = normal;
      } else if ((normal.y < 0.0f ? -normal.y : normal.y) <= info.mWallThreshold) {
        info.mWallTriangle = &triangle;
        info.mWallNormal = normal;
      } else {
        info.mCeilingTriangle = &triangle;
        info.mCeilingNormal = normal;
      }
      if (info.mVelocity != nullptr) {
        Vector3f& v = *info.mVelocity;
        const float k = v.dot(normal) * (1.0f + info.mBounceFactor);
        v = v - normal * k;
      }
      sphere.mPosition = sphere.mPosition + normal * hit.mDepth;
    }
  });
}

// Returns true for any hit, but fills the hit fields only when it is nearer than mBestDistance2.
// One probe can thus pass through several trees and keep the nearest hit; the distance is squared
// and measured in local space.
bool OBBTree::findRayIntersection(RayProbe& probe, const Matrix34& localToWorld,
                                  const Matrix34& worldToLocal) {
  if (mTriangleTable == nullptr) return false;
  const Vector3f worldStart = probe.mStart;
  const Vector3f worldEnd = probe.mEnd;
  const Vector3f localStart = worldToLocal.mtxMult(worldStart);
  const Vector3f localEnd = worldToLocal.mtxMult(worldEnd);
  // The radius is the segment's full length, not half: for a segment of length 10 and a matrix
  // that keeps lengths, the sphere reaches 5 past each end.
  const Sphere bounds((localStart + localEnd) * 0.5f, length(worldStart - worldEnd));
  if (!bounds.overlaps(mRoot.mSphere)) return false;
  probe.mBoundingSphere = bounds;
  probe.mTriangleTable = mTriangleTable;
  probe.mStart = localStart;
  probe.mEnd = localEnd;
  const Segment segment(localStart, localEnd);
  bool result = false;
  visitSphere(mRoot, bounds, [&](OBB& leaf) {
    for (int n = 0; n < leaf.mTriangles.mCount; ++n) {
      const int index = leaf.mTriangles.mObjects[n];
      Triangle& triangle = mTriangleTable->mObjects[index];
      const float ny = triangle.mTrianglePlane.mNormal.y;
      // Walls here are triangles whose normal y lies strictly between -0.1 and 0.5.
      if (probe.mWallsOnly && !(ny > -0.1f && ny < 0.5f)) continue;
      Vector3f point;
      if (!triangle.intersectThickSegment(segment, probe.mRadius, point)) continue;
      result = true;
      const float d2 = (point - localStart).sqrMagnitude();
      if (d2 < probe.mBestDistance2) {
        probe.mBestDistance2 = d2;
        probe.mHitPosition = localToWorld.mtxMult(point);
        probe.mHitNormalY = ny;
        probe.mHitTriangle = &triangle;
        probe.mHitIndex = index;
      }
    }
  });
  // The probe held local ends during the walk, so the caller's world ends are put back.
  probe.mStart = worldStart;
  probe.mEnd = worldEnd;
  return result;
}

}  // namespace Sys

void TriangleHitRecorder::add(Sys::Triangle& triangle, Sys::VertexTable& vertices, int index) {
  static const Matrix34 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  addWithMatrix(kIdentity, triangle, vertices, index);
}

// Hits beyond mCapacity are dropped. The corners are stored as transformed copies, while the
// triangle is kept by address and must outlive the entry.
void TriangleHitRecorder::addWithMatrix(const Matrix34& matrix, Sys::Triangle& triangle,
                                        Sys::VertexTable& vertices, int index) {
  if (mEntries == nullptr || mCount >= mCapacity) return;
  Entry& entry = mEntries[mCount++];
  entry.mTriangle = &triangle;
  for (int c = 0; c < 3; ++c) {
    entry.mCorners[c] = matrix.mtxMult(vertices.mObjects[triangle.mVertices[c]]);
  }
  entry.mMark = 1;
  entry.mIndex = index;
  vesper::mtx::copy(matrix.mMatrix, entry.mMatrix);
}
