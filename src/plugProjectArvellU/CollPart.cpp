// Collision parts, their trees read from collision texts, the pair tests
// and walks of two trees, and the mouth slots.
#include "Game/CollPart.h"

#include <new>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ShapeModel.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace {

// Builds trees of spheres and tubes that follow a model's joints, and tests two such trees against
// each other. A text is read into a CollPartFactory, which is itself the root of a template tree;
// CollTree copies that template with parts from a creator, or from the heap when there is none.
// CollTree::update then sets the part centres from the joint matrices. The pair tests, sphere
// queries and stick methods read those centres, so update has to run after the model's matrices
// are calculated and before a test. A tube runs from its part's centre to the centre of its first
// child, and its radius changes evenly between theirs.
constexpr const char* kFile = "collinfo";

Matrix34 identityMatrix() { return Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}; }

Vector3f translationOf(const Matrix34& m) { return Vector3f(m.mMatrix[0][3], m.mMatrix[1][3], m.mMatrix[2][3]); }

// The tube of a part to its first child.
bool tubeOf(CollPart* part, Vector3f& start, Vector3f& end, float& startRadius, float& endRadius) {
  CollPart* child = part->getChild();
  if (child == nullptr) return false;
  start = part->mCentre;
  end = child->mCentre;
  startRadius = part->mRadius;
  endRadius = child->mRadius;
  return true;
}

// The axis parameter of a point (0 for a tube without length).
float axisRatio(const Vector3f& start, const Vector3f& end, const Vector3f& point) {
  const Vector3f axis = end - start;
  const float len2 = axis.dot(axis);
  // Both ends in one place would mean a division by zero; 0 picks the start of the tube instead.
  if (len2 <= 0.0f) return 0.0f;
  return (point - start).dot(axis) / len2;
}

// Sphere against tube: the penetration and the direction away from the
// axis (zero on the axis).
bool sphereTube(CollPart* sphere, CollPart* tube, Vector3f& away, float& depth) {
  Vector3f start;
  Vector3f end;
  float r0 = 0.0f;
  float r1 = 0.0f;
  if (!tubeOf(tube, start, end, r0, r1)) return false;
  const float t = axisRatio(start, end, sphere->mCentre);
  // The tube is cut flat at both ends: a sphere whose centre projects outside the axis does not
  // touch it, however near the end is.
  if (t < 0.0f || t > 1.0f) return false;
  const Vector3f axisPoint = start + (end - start) * t;
  // The radius at the nearest axis point, mixed from both ends: with r0 = 4, r1 = 8 and t = 0.25
  // it is 0.75 * 4 + 0.25 * 8 = 5.
  const float radius = (1.0f - t) * r0 + t * r1;
  away = sphere->mCentre - axisPoint;
  const float distance = length(away);
  depth = radius + sphere->mRadius - distance;
  if (depth < 0.0f) return false;
  if (distance > 0.0f) {
    away = away * (1.0f / distance);
  } else {
    away = Vector3f(0.0f, 0.0f, 0.0f);
  }
  return true;
}

bool isInert(const CollPart* part) { return part->mKind >= 3; }

}  // namespace

// On a hit the vector points the way a has to move to leave b, and its length is the depth of the
// overlap. Two tubes do not hit each other. The vector is left alone when the answer is false.
bool testCollPartPair(CollPart* a, CollPart* b, Vector3f& vector) {
  if (isInert(a) || isInert(b)) return false;
  if (a->isSphere() && b->isSphere()) {
    const Vector3f c = b->mCentre - a->mCentre;
    const float len = length(c);
    const float overlap = len - (a->mRadius + b->mRadius);
    if (overlap > 0.0f) return false;
    // The overlap is zero or negative here, which turns the direction from a to b round. With both
    // radii 2 and b 3 to the right of a, the overlap is 3 - 4 = -1 and the vector points 1 to the
    // left. Equal centres give a zero vector, so callers need a direction of their own for that
    // case.
    vector = len > 0.0f ? c * (overlap / len) : c * overlap;
    return true;
  }
  if (a->isSphere() && b->isTube()) {
    Vector3f away;
    float depth = 0.0f;
    if (!sphereTube(a, b, away, depth)) return false;
    vector = away * depth;
    return true;
  }
  if (a->isTube() && b->isSphere()) {
    Vector3f away;
    float depth = 0.0f;
    if (!sphereTube(b, a, away, depth)) return false;
    // sphereTube gives the direction from the tube to the sphere, and here the tube is a, so the
    // sign is turned to keep the vector pointing away from b.
    vector = away * -depth;
    return true;
  }
  return false;
}

CollPart::CollPart(SysShape::Model* model) : CNode("CollPart"), mModel(model) {
  mAttribute.setID('_', '_', '_', '_');
  mPartId.setID('r', 'o', 'o', 't');
}

CollPart::~CollPart() = default;

// Scales this part, its next siblings and everything below them, which is why one call on the
// first child is enough. The radius comes from mBaseRadius and not from the last radius, so
// repeated calls do not add up: base 5 scaled by 2 twice is still 10. Offsets are not scaled.
void CollPart::setScale(float s) {
  for (CollPart* p = this; p != nullptr; p = p->getNext()) {
    p->mRadius = p->mBaseRadius * s;
    if (p->getChild() != nullptr) p->getChild()->setScale(s);
  }
}

// Sets the kinds from the shape of the tree: a part with children becomes a link of a tube chain,
// and a part without becomes the sphere that closes it.
void CollPart::makeTubeTree() {
  if (getChild() == nullptr) {
    mKind = kSphere;
    return;
  }
  mKind = kTubeChain;
  for (CollPart* c = getChild(); c != nullptr; c = c->getNext()) c->makeTubeTree();
}

void CollPart::getSphere(Sys::Sphere& sphere) {
  if (mKind != kSphere) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  sphere.mPosition = mCentre;
  sphere.mRadius = mRadius;
}

void CollPart::getTube(Sys::Tube& tube) {
  Vector3f start;
  Vector3f end;
  float r0 = 0.0f;
  float r1 = 0.0f;
  if (!isTube() || !tubeOf(this, start, end, r0, r1)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  tube = Sys::Tube(start, end, r0, r1);
}

// The offset is applied in the joint's own space, so it turns and scales with the joint. The
// result is written as identity before the checks, because the stick methods use the matrix
// without looking at the return value.
bool CollPart::getPartMatrix(Matrix34& out) {
  out = identityMatrix();
  if (mJointIndex == -1 || mModel == nullptr) return false;
  Matrix34* joint = mModel->getMatrix(mJointIndex);
  if (joint == nullptr) return false;
  Matrix34 offset = identityMatrix();
  offset.makeT(mOffset);
  vesper::mtx::concat(joint->mMatrix, offset.mMatrix, out.mMatrix);
  return true;
}

void CollPart::update() {
  Matrix34 m;
  // A part without a joint or a model lands on the world origin, not on its last place.
  mCentre = getPartMatrix(m) ? translationOf(m) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Turns a world point into a form that survives the part's movement; calcStickGlobal turns it
// back. For a tube, y is the position along the axis, 0 at the start and 1 at the end, and it is
// not clamped. For other parts it is a point on the sphere in the part's own space.
void CollPart::calcStickLocal(Vector3f& world, Vector3f& out) {
  if (isTube()) {
    Vector3f start;
    Vector3f end;
    float r0 = 0.0f;
    float r1 = 0.0f;
    const float t = tubeOf(this, start, end, r0, r1) ? axisRatio(start, end, world) : 0.0f;
    out = Vector3f(0.0f, t, 0.0f);
    return;
  }
  Matrix34 m;
  getPartMatrix(m);
  const float column = length(m.getColumn(0));
  // A joint scaled down to almost nothing has no usable inverse, and the division by the column
  // length below would blow up.
  if (column < 0.001f) {
    out = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  Matrix34 inverse;
  if (vesper::mtx::inverse(m.mMatrix, inverse.mMatrix) == 0) {
    out = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  Vector3f local = inverse.mtxMult(world);
  normalise(local);
  // The part's matrix will multiply the length by its scale again, so the scale is divided out
  // here. With radius 10 and a scale of 2 the local length is 5, and calcStickGlobal brings it
  // back to 10. One column stands for the whole scale, so the scale has to be the same on the
  // three axes.
  out = local * (mRadius / column);
}

void CollPart::calcStickGlobal(Vector3f& local, Vector3f& out) {
  if (isTube()) {
    Vector3f start;
    Vector3f end;
    float r0 = 0.0f;
    float r1 = 0.0f;
    if (!tubeOf(this, start, end, r0, r1)) {
      out = mCentre;
      return;
    }
    // The point lies on the axis of the tube, not on its surface, because calcStickLocal keeps
    // only the ratio along it.
    out = start + (end - start) * local.y;
    return;
  }
  Matrix34 m;
  getPartMatrix(m);
  out = m.mtxMult(local);
}

namespace {

// A frame whose y axis is up, x and z orthonormal to it (near the given
// x and z when possible).
void frameFromUp(Vector3f up, const Vector3f& origin, Matrix34& out) {
  // Without a usable direction the world z axis stands in, so the frame still has three unit
  // columns.
  if (normalise(up) <= 0.0f) up = Vector3f(0.0f, 0.0f, 1.0f);
  Vector3f x(1.0f, 0.0f, 0.0f);
  // Taking the part along up out of the x axis leaves a vector at right angles to it. If up is
  // itself along x nothing is left, and the z axis is used the same way below.
  x = x - up * x.dot(up);
  if (normalise(x) <= 0.0f) {
    x = Vector3f(0.0f, 0.0f, 1.0f) - up * up.z;
    normalise(x);
  }
  Vector3f z = x.cross(up);
  normalise(z);
  out.setColumn(0, x);
  out.setColumn(1, up);
  out.setColumn(2, z);
  out.setColumn(3, origin);
}

}  // namespace

// Gives something stuck to the part its place and its upright direction: along the tube for tubes,
// and straight out from the centre for spheres.
void CollPart::calcPoseMatrix(Vector3f& local, Matrix34& out) {
  out = identityMatrix();
  Vector3f point;
  calcStickGlobal(local, point);
  CollPart* child = getChild();
  if (mKind == kTubeChain && child != nullptr) {
    Vector3f axis = child->mCentre - mCentre;
    normalise(axis);
    // Smoothed with the neighbouring tubes of the chain.
    CollPart* parent = getParent();
    if (parent != nullptr && parent->mKind == kTubeChain) {
      Vector3f before = mCentre - parent->mCentre;
      normalise(before);
      // The weights make the direction run on without a jump from one tube to the next. At the end
      // of the first tube (y = 1) the sum is its own axis plus the next one; at the start of the
      // second (y = 0) it is the second axis plus the one before, which is the same sum.
      axis = axis + before * (1.0f - local.y);
    }
    CollPart* grandchild = child->getChild();
    if (grandchild != nullptr && child->mKind == kTubeChain) {
      Vector3f after = grandchild->mCentre - child->mCentre;
      normalise(after);
      axis = axis + after * local.y;
    }
    frameFromUp(axis, point, out);
    return;
  }
  if (mKind == kTube && child != nullptr) {
    frameFromUp(child->mCentre - mCentre, point, out);
    return;
  }
  Vector3f up = point - mCentre;
  // A stick point exactly at the centre has no outward direction.
  if (length(up) <= 0.0f) up = Vector3f(0.0f, 0.0f, 1.0f);
  frameFromUp(up, point, out);
}

// Reads one part and then its children, depth first, in the order the text has them. The parts
// counter is shared by the whole recursion, so it limits the size of the tree, while depth limits
// only the nesting. On failure the parts read so far stay in the tree, and readText removes them.
bool CollPart::read(Stream& stream, bool editable, int depth, int& parts) {
  if (depth > CollPartFactory::kMaxDepth) {
    Sys::panic(kFile, __LINE__, "collision parts nested deeper than %d\n", CollPartFactory::kMaxDepth);
    return false;
  }
  if (++parts > CollPartFactory::kMaxParts) {
    Sys::panic(kFile, __LINE__, "more than %d collision parts\n", CollPartFactory::kMaxParts);
    return false;
  }
  const std::int32_t children = stream.readInt();
  mBaseRadius = stream.readFloat();
  mRadius = mBaseRadius;
  mPartId.read(stream);
  mAttribute.read(stream);
  mOffset.x = stream.readFloat();
  mOffset.y = stream.readFloat();
  mOffset.z = stream.readFloat();
  mJointIndex = stream.readInt();
  mExtra = static_cast<std::int16_t>(stream.readInt());
  // Checked before the child count is used, since a stream that ran out gives no count to rely on.
  if (stream.hasFailed()) return false;
  if (children < 0 || children > CollPartFactory::kMaxChildren) {
    Sys::panic(kFile, __LINE__, "collision part with %d children\n", children);
    return false;
  }
  // -1 stands for a part that follows no joint; getPartMatrix tests for it.
  if (mJointIndex < -1 || mJointIndex > 0xFFFF) {
    Sys::panic(kFile, __LINE__, "collision part joint %d\n", mJointIndex);
    return false;
  }
  for (int i = 0; i < children; ++i) {
    CollPart* child = editable ? new AgeCollPart(mModel) : new CollPart(mModel);
    if (child == nullptr) return false;
    child->setName("CollPart");
    // The child joins the tree before it is read, so that a failure inside it still leaves it
    // where deleteChildren can find it.
    add(child);
    if (!child->read(stream, editable, depth + 1, parts)) return false;
  }
  return true;
}

namespace {

void deleteChildren(CollPart* part) {
  while (CollPart* child = part->getChild()) {
    deleteChildren(child);
    // A child is emptied and unlinked before it is deleted; unlinking is also what moves the loop
    // on to the next one.
    child->remove();
    delete child;
  }
}

}  // namespace

CollPartFactory::~CollPartFactory() { deleteChildren(this); }

// Replaces the tree below this part. After a failure no children are left, but the root's own
// fields may already hold values from the text.
bool CollPartFactory::readText(Stream& stream, bool editable) {
  deleteChildren(this);
  int parts = 0;
  if (read(stream, editable, 0, parts)) return true;
  deleteChildren(this);
  return false;
}

CollPartFactory* CollPartFactory::load(QKRArchive* archive, const char* name) {
  if (archive == nullptr) return nullptr;
  void* data = archive->loadByPath(name);
  if (data == nullptr) return nullptr;
  const std::int32_t size = archive->dataSize(data);
  RamStream stream(data, size);
  stream.setTextMode();
  CollPartFactory* factory = new CollPartFactory();
  if (factory != nullptr && !factory->readText(stream)) {
    delete factory;
    factory = nullptr;
  }
  return factory;
}

// Unlike the archive version, which leaves the data with the archive, this one owns the loaded
// buffer and frees it whether or not the text could be read. The stream reads from that buffer, so
// the freeing has to come last.
CollPartFactory* CollPartFactory::load(const char* path) {
  std::uint32_t size = 0;
  void* data = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (data == nullptr) return nullptr;
  RamStream stream(data, static_cast<int>(size));
  stream.setTextMode();
  CollPartFactory* factory = new CollPartFactory();
  if (factory != nullptr && !factory->readText(stream)) {
    delete factory;
    factory = nullptr;
  }
  QKRHeap::freeFromAnyHeap(data);
  return factory;
}

void MouthCollPart::getJointMatrix(Matrix34& out) {
  Matrix34* m = mModel != nullptr ? mModel->getMatrix(mJointIndex) : nullptr;
  out = m != nullptr ? *m : identityMatrix();
}

void MouthCollPart::getPosition(Vector3f& out) {
  Matrix34 m;
  getJointMatrix(m);
  out = translationOf(m);
}

CollPartMgr::~CollPartMgr() {
  delete[] mParts;
  QKRHeap::freeFromAnyHeap(mTaken);
}

// Makes a pool of count parts. The old pool is destroyed first, so parts handed out from it must
// no longer be in use. mMax stays 0 until both arrays exist, which makes the other methods find an
// empty pool after a failure or a count of 0.
void CollPartMgr::alloc(int count) {
  delete[] mParts;
  QKRHeap::freeFromAnyHeap(mTaken);
  mParts = nullptr;
  mTaken = nullptr;
  mMax = 0;
  if (count <= 0) return;
  mParts = new CollPart[count];
  mTaken = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(count), 1, nullptr));
  if (mParts == nullptr || mTaken == nullptr) {
    delete[] mParts;
    QKRHeap::freeFromAnyHeap(mTaken);
    mParts = nullptr;
    mTaken = nullptr;
    return;
  }
  mMax = count;
  // resetMgr runs up to mMax, so the size has to be set before it can write the first taken flags.
  resetMgr();
}

// Hands out the first free slot, or null when the pool is full. The slot already holds a
// constructed object, so it is destroyed and built again in place, without an allocation.
CollPart* CollPartMgr::createOne(SysShape::Model* model) {
  for (int i = 0; i < mMax; ++i) {
    if (mTaken[i] != 0) continue;
    mTaken[i] = 1;
    CollPart* part = &mParts[i];
    // Whatever tree it was in is gone: a fresh part.
    part->~CollPart();
    new (part) CollPart(model);
    return part;
  }
  return nullptr;
}

// Only the taken flag changes; the part's fields and links remain until createOne builds it anew.
// The caller has to unlink it first, as CollTree::releasePart does. A part from elsewhere has no
// index and is ignored.
void CollPartMgr::releaseOne(CollPart* part) {
  const int i = indexOf(part);
  if (i >= 0) mTaken[i] = 0;
}

void CollPartMgr::resetMgr() {
  for (int i = 0; i < mMax; ++i) mTaken[i] = 0;
}

int CollPartMgr::getFreeCount() const {
  int free = 0;
  for (int i = 0; i < mMax; ++i) free += mTaken[i] == 0 ? 1 : 0;
  return free;
}

int CollPartMgr::indexOf(const CollPart* part) const {
  for (int i = 0; i < mMax; ++i) {
    if (&mParts[i] == part) return i;
  }
  return -1;
}

CollTree::~CollTree() { releasePart(mPart); }

// Releases from the leaves up. Each call unlinks its part, which ends the loop over the children,
// and the part goes to mCreator or the heap. mCreator must therefore still be the one that made
// these parts.
void CollTree::releasePart(CollPart* part) {
  if (part == nullptr) return;
  // The parts go back to whoever made them.
  while (CollPart* child = part->getChild()) {
    releasePart(child);
  }
  part->remove();
  if (mCreator != nullptr) {
    mCreator->releaseOne(part);
  } else {
    delete part;
  }
}

void CollTree::release() {
  releasePart(mPart);
  mPart = nullptr;
}

CollPart* CollTree::copyPart(CollPart* source, SysShape::Model* model) {
  CollPart* part = mCreator != nullptr ? mCreator->createOne(model) : new CollPart(model);
  if (part == nullptr) {
    Sys::panic(kFile, __LINE__, "collpart birth failed !\n");
    return nullptr;
  }
  // The copy takes the source's present radius as its base. A template part of base 5 scaled to 10
  // gives a copy of base 10, which setScale(2) then makes 20.
  part->mBaseRadius = source->mRadius;
  part->mRadius = source->mRadius;
  part->mPartId = source->mPartId;
  part->mAttribute = source->mAttribute;
  part->mOffset = source->mOffset;
  part->mKind = source->mKind;
  part->mJointIndex = source->mJointIndex;
  part->mExtra = source->mExtra;
  part->mModel = model;
  for (CollPart* c = source->getChild(); c != nullptr; c = c->getNext()) {
    CollPart* copy = copyPart(c, model);
    // When no more parts can be had, the remaining siblings are left out, but the part and the
    // children copied so far are still returned.
    if (copy == nullptr) break;
    part->add(copy);
  }
  return part;
}

void CollTree::createFromFactory(SysShape::Model* model, CollPartFactory* factory, CollPartCreator* creator) {
  if (factory == nullptr) {
    mCreator = creator;
    return;
  }
  // The old parts go back to their own maker first.
  releasePart(mPart);
  mPart = nullptr;
  // copyPart takes its parts from mCreator, so the new maker has to be in place before the copy
  // starts. The factory is only read and can serve further trees.
  mCreator = creator;
  mPart = copyPart(factory, model);
}

// Makes a tree of one part on a joint. Only the radius of the given sphere is used: the offset is
// zero, so the centre becomes the joint's place at the next update.
void CollTree::createSingleSphere(SysShape::Model* model, int joint, Sys::Sphere& sphere, CollPartCreator* creator) {
  releasePart(mPart);
  mPart = nullptr;
  mCreator = creator;
  mPart = creator != nullptr ? creator->createOne(model) : new CollPart(model);
  if (mPart == nullptr) {
    Sys::panic(kFile, __LINE__, "collpart birth failed : single sphere\n");
    return;
  }
  mPart->mModel = model;
  mPart->mRadius = sphere.mRadius;
  mPart->mBaseRadius = sphere.mRadius;
  mPart->mOffset = Vector3f(0.0f, 0.0f, 0.0f);
  mPart->mJointIndex = joint;
  mPart->mExtra = 0;
  mPart->mPartId.setID('r', 'o', 'o', 't');
}

namespace {

// Visits a part, then its whole subtree, then its next sibling. For A with children B and C, and D
// below B, the order is A, B, D, C. The function must not unlink the part it is given, since the
// links are read after the call.
template <typename F>
void forEachInTreeOrder(CollPart* part, F&& f) {
  for (CollPart* p = part; p != nullptr; p = p->getNext()) {
    f(p);
    if (p->getChild() != nullptr) forEachInTreeOrder(p->getChild(), f);
  }
}

}  // namespace

void CollTree::update() {
  forEachInTreeOrder(mPart, [](CollPart* p) { p->update(); });
}

void CollTree::attachModel(SysShape::Model* model) {
  forEachInTreeOrder(mPart, [model](CollPart* p) { p->mModel = model; });
}

namespace {

// The part, its next siblings (each with its subtree), then its children.
CollPart* findPart(CollPart* part, std::uint32_t id) {
  if (part == nullptr) return nullptr;
  if (part->mPartId.match(id)) return part;
  if (CollPart* found = findPart(part->getNext(), id)) return found;
  return findPart(part->getChild(), id);
}

// Siblings come before children here, so the same tree gives A, B, C, D. The order matters when
// the limit cuts the list short: what is deep below the first siblings drops out first.
void collect(CollPart* part, CollPart** out, int limit, int& count) {
  if (part == nullptr || count >= limit) return;
  out[count++] = part;
  collect(part->getNext(), out, limit, count);
  collect(part->getChild(), out, limit, count);
}

}  // namespace

CollPart* CollTree::getCollPart(std::uint32_t id) { return findPart(mPart, id); }

int CollTree::collectParts(CollPart** out, int limit) {
  int count = 0;
  collect(mPart, out, limit, count);
  return count;
}

// Walks both trees with one pointer each and stops at the first contact it can report. Each step
// moves a pointer down or along and never back, so the walk ends. The out values are written only
// when the answer is true.
bool CollTree::checkCollision(CollTree* other, CollPart** mine, CollPart** theirs, Vector3f& vector) {
  if (other == nullptr) return false;
  CollPart* p = mPart;
  CollPart* q = other->mPart;
  while (p != nullptr && q != nullptr) {
    Vector3f v;
    if (testCollPartPair(p, q, v)) {
      // A part with children that is not a tube acts as a bound for them: touching it only means
      // that the walk goes down. A tube's child is its far end, so the tube itself is a contact.
      if (p->getChild() != nullptr && !p->isTube()) {
        p = p->getChild();
        continue;
      }
      if (q->getChild() != nullptr && !q->isTube()) {
        if (p->getChild() != nullptr) {
          p = p->getChild();
        } else {
          q = q->getChild();
        }
        continue;
      }
      *mine = p;
      *theirs = q;
      vector = v;
      return true;
    }
    if (p->getNext() != nullptr) {
      p = p->getNext();
    } else if (q->getNext() != nullptr) {
      q = q->getNext();
    } else {
      return false;
    }
  }
  return false;
}

// Reports the touching pairs below p and q. A bounding part that is not hit cuts off its whole
// subtree, and one that is hit is replaced by its children, so the callback gets only tubes and
// parts without children.
void CollTree::multiPair(CollPart* p, CollPart* q, CollisionPairCallback* callback) {
  Vector3f v;
  if (testCollPartPair(p, q, v)) {
    if (!p->isTube() && p->getChild() != nullptr) {
      for (CollPart* c = p->getChild(); c != nullptr; c = c->getNext()) multiPair(c, q, callback);
      return;
    }
    if (!q->isTube() && q->getChild() != nullptr) {
      for (CollPart* c = q->getChild(); c != nullptr; c = c->getNext()) multiPair(p, c, callback);
      // Each of the calls above follows the tube chains for its own pair. Without the return, the
      // chain step below would visit the same pairs again through q.
      return;
    }
    callback->invoke(p, q, v);
  }
  // A tube's child continues its chain.
  if (p->isTube() && p->getChild() != nullptr) {
    multiPair(p->getChild(), q, callback);
  } else if (q->isTube() && q->getChild() != nullptr) {
    multiPair(p, q->getChild(), callback);
  }
}

void CollTree::checkCollisionMulti(CollTree* other, CollisionPairCallback* callback) {
  if (other == nullptr || callback == nullptr) return;
  for (CollPart* p = mPart; p != nullptr; p = p->getNext()) {
    for (CollPart* q = other->mPart; q != nullptr; q = q->getNext()) multiPair(p, q, callback);
  }
}

void CollTree::checkSphere(Sys::Sphere& sphere, CollPartQueryCallback* callback) {
  if (callback == nullptr) return;
  CollPart probe(nullptr);
  probe.mCentre = sphere.mPosition;
  probe.mRadius = sphere.mRadius;
  forEachInTreeOrder(mPart, [&](CollPart* p) {
    if (isInert(p)) return;
    if (p->isTube()) {
      Vector3f away;
      float depth = 0.0f;
      // The reported point is on the sphere's surface, on the side facing the axis: a sphere of
      // radius 2 centred 5 from the axis gives a point 3 from it. For a sphere part below it is
      // the part's centre.
      if (sphereTube(&probe, p, away, depth)) callback->invoke(p, sphere.mPosition - away * sphere.mRadius);
    } else if (p->getChild() == nullptr) {
      Vector3f v;
      if (testCollPartPair(&probe, p, v)) callback->invoke(p, p->mCentre);
    }
  });
}

// Takes a squared distance and a plain radius: s = 25 and r = 4 give 5 - 4, which is true, while r
// = 5 gives 0 and false, so mere touching does not count as apart.
bool rootExceedsNear(float s, float r) { return sqrtfSafe(s) - r > 0.0f; }

// Uses the root part alone, so its radius has to enclose the tree. The sphere is left unchanged
// when there are no parts.
void CollTree::getBoundingSphere(Sys::Sphere& sphere) {
  if (mPart == nullptr) return;
  sphere.mPosition = mPart->mCentre;
  sphere.mRadius = mPart->mRadius;
}

CollPart* CollTree::getNearestCollPart(const Vector3f& position, CollPartCondition* condition) {
  CollPart* parts[kNearestLimit];
  const int count = collectParts(parts, kNearestLimit);
  CollPart* best = nullptr;
  float bound = 128000.0f;
  for (int i = 0; i < count; ++i) {
    CollPart* p = parts[i];
    if (!p->isSphere()) continue;
    if (condition != nullptr && !condition->satisfy(p)) continue;
    const Vector3f d = p->mCentre - position;
    // Compares squared distance less squared radius, which needs no root but is not the gap to the
    // surface. A part 10 away with radius 1 gives 99 and wins over one 20 away with radius 15,
    // which gives 400 - 225 = 175. Equal values keep the earlier part, and values of 128000 or
    // more are not considered.
    const float value = d.dot(d) - p->mRadius * p->mRadius;
    if (value < bound) {
      bound = value;
      best = p;
    }
  }
  return best;
}

CollPart* CollTree::getRandomCollPart() {
  CollPart* parts[kRandomLimit];
  const int count = collectParts(parts, kRandomLimit);
  // Scales the draw to the number of parts: 16384 with 5 parts gives 2.5 and so index 2. An empty
  // tree gives index 0, which the check below turns away because it is not less than the count.
  const int index = static_cast<int>(static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * static_cast<float>(count));
  if (index < 0 || index >= count) {
    Sys::panic(kFile, __LINE__, "num=%d : random=%d\n", count, index);
    return nullptr;
  }
  return parts[index];
}

MouthSlots::~MouthSlots() { delete[] mSlots; }

void MouthSlots::alloc(int n) {
  delete[] mSlots;
  mSlots = nullptr;
  mMax = 0;
  if (n <= 0) return;
  mSlots = new MouthCollPart[n];
  if (mSlots != nullptr) mMax = n;
}

MouthCollPart* MouthSlots::getSlot(int index) {
  if (index < 0 || index >= mMax) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mSlots[index];
}

// Binds a slot to a joint and empties it. alloc has to come first, since getSlot has no slots
// before that.
void MouthSlots::setup(int index, SysShape::Model* model, const char* jointName) {
  MouthCollPart* slot = getSlot(index);
  if (slot == nullptr || model == nullptr) return;
  slot->mModel = model;
  slot->mJoint = model->getJoint(jointName);
  slot->mOffset = Vector3f(0.0f, 0.0f, 0.0f);
  slot->mRadius = 0.0f;
  slot->mJointIndex = model->getJointIndex(jointName);
  slot->mStuckCreature = nullptr;
}

void MouthSlots::update() {
  for (int i = 0; i < mMax; ++i) mSlots[i].update();
}

// Editable parts.

namespace {
float kitJointRadius(SysShape::Model& model, int index) {
  if (index < 0 || index >= model.mJointCount || model.mJoints == nullptr) return 0.0f;
  const Q3DJoint* joint = model.mJoints[index].mKitJoint;
  return joint != nullptr ? joint->mRadius : 0.0f;
}
}  // namespace

bool AgeCollPart::getDebugSphere(Sys::Sphere& out) {
  if ((mFlags & kDrawJoint) == 0 || mModel == nullptr || mJointIndex < 0) return false;
  const Matrix34* matrix = mModel->getMatrix(mJointIndex);
  if (matrix == nullptr) return false;
  float radius = kitJointRadius(*mModel, mJointIndex);
  // A joint with hardly any radius of its own would give an invisible sphere, so it takes 0.3 of
  // the first joint's: 20 there gives 6 here.
  if (radius < 0.1f) radius = 0.3f * kitJointRadius(*mModel, 0);
  out.mPosition = Vector3f(matrix->mMatrix[0][3], matrix->mMatrix[1][3], matrix->mMatrix[2][3]);
  out.mRadius = radius;
  return true;
}

void AgeCollPart::debugDraw(Graphics& graphics) {
  Sys::Sphere sphere;
  if (getDebugSphere(sphere)) graphics.drawSphere(sphere.mPosition, sphere.mRadius);
}

}  // namespace Game
