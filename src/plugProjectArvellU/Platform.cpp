// Platforms: object meshes with their OBB trees, read from platform and
// platAttacher files, cloned into the world and queried through a placing
// matrix.
#include "Game/Platform.h"

#include <new>

#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/support/QSUPtrList.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

constexpr const char* kFile = "platform";

// The named resource of the loader, or of the first mounted loader that
// has it, with its size; null when none has it.
void* findFile(QKRFileLoader* loader, const char* name, int& size) {
  // The size is cleared first, so on a miss the caller gets null together with 0.
  size = 0;
  // A loader that is given is searched alone: if it lacks the name the result is null, and the
  // mounted loaders are not tried.
  if (loader != nullptr) {
    void* data = loader->loadByName(0, name);
    if (data != nullptr) size = loader->dataSize(data);
    return data;
  }
  for (QSUPtrLink* link = QKRFileLoader::getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* each = static_cast<QKRFileLoader*>(link->getObject());
    if (void* data = each->loadByName(0, name)) {
      size = each->dataSize(data);
      return data;
    }
  }
  return nullptr;
}

}  // namespace

Platform::~Platform() {
  // A tree that is not owned is part of another object, as in AgePlatform, where it is a member
  // and deleting it would corrupt the heap.
  if (mOwnsTree) delete mTree;
}

void Platform::read(Stream& stream) {
  // Reading again replaces the tree, so an owned one goes first; pointers into it are dead after
  // this.
  if (mOwnsTree) delete mTree;
  mTree = new Sys::OBBTree();
  mOwnsTree = true;
  if (mTree != nullptr) mTree->read(stream);
}

// Works as read does, but hands the tree a vertex table from the caller. PlatAttacher passes the
// same table for each of its platforms.
void Platform::readWithVertices(Stream& stream, Sys::VertexTable& vertices) {
  if (mOwnsTree) delete mTree;
  mTree = new Sys::OBBTree();
  mOwnsTree = true;
  if (mTree != nullptr) mTree->readWithVertices(stream, vertices);
}

bool Platform::load(QKRFileLoader* loader, const char* name) {
  int size = 0;
  void* data = findFile(loader, name, size);
  // An empty resource is reported in the same way as a missing one.
  if (data == nullptr || size <= 0) {
    Sys::panic(kFile, __LINE__, "platform %s not found !\n", name);
    return false;
  }
  RamStream stream(data, size);
  read(stream);
  // The tree is already replaced by now, so a false result does not mean that the former tree is
  // still there.
  return !stream.hasFailed();
}

// The matrix goes into the copied tree itself, and the copy owns that tree. A platform without a
// tree gives a copy without one, and the caller must delete the copy.
Platform* Platform::clone(const Matrix34& matrix) {
  Platform* copy = new Platform();
  if (copy == nullptr || mTree == nullptr) return copy;
  copy->mTree = static_cast<Sys::OBBTree*>(mTree->cloneTransformed(matrix));
  copy->mOwnsTree = true;
  return copy;
}

// The code is stored in the triangles, so it changes for everything that uses this tree's table.
void Platform::setTriangleCode(char code) {
  if (mTree == nullptr || mTree->mTriangleTable == nullptr) return;
  Sys::TriangleTable& table = *mTree->mTriangleTable;
  for (int i = 0; i < table.mCount; ++i) table.mObjects[i].mCode.mContents = static_cast<std::uint8_t>(code);
}

// The sphere is the one at the root of the tree, with no placing matrix applied. Without a tree it
// is a point at the origin with radius 0.
void Platform::getBoundingSphere(Sys::Sphere& sphere) {
  if (mTree == nullptr) {
    sphere = Sys::Sphere(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    return;
  }
  sphere = mTree->mRoot.mSphere;
}

void Platform::traceMove(const Matrix34& matrix, const Matrix34& inverse, MoveInfo& info) {
  if (mTree != nullptr) mTree->traceMove(matrix, inverse, info);
}

void Platform::traceMoveLocal(MoveInfo& info) {
  if (mTree != nullptr) mTree->traceMoveLocal(info);
}

bool Platform::findRayIntersection(RayProbe& probe, const Matrix34& matrix, const Matrix34& inverse) {
  return mTree != nullptr && mTree->findRayIntersection(probe, matrix, inverse);
}

void Platform::probeTriangle(TriangleProbe& probe) {
  if (mTree != nullptr) mTree->probeTriangle(probe);
}

AgePlatform::AgePlatform() {
  // The box starts inside out, with its minimum above its maximum, so it contains no point until a
  // grid is read.
  mGrid.mBox.mMin = Vector3f(32768.0f, 32768.0f, 32768.0f);
  mGrid.mBox.mMax = Vector3f(-32768.0f, -32768.0f, -32768.0f);
  // The base class works through mTree, so it is aimed at the member tree and marked as not owned
  // to keep the base from deleting it.
  mTree = &mObbTree;
  mOwnsTree = false;
}

AgePlatform::~AgePlatform() = default;

void AgePlatform::read(const void* bytes, int size) {
  if (bytes == nullptr || size <= 0) return;
  RamStream stream(const_cast<void*>(bytes), size);
  // The tree and the grid lie back to back in one stream, so the tree must be read first to leave
  // the stream at the grid.
  mObbTree.read(stream);
  mGrid.read(stream);
  mTree = &mObbTree;
  mOwnsTree = false;
}

PlatAttacher::~PlatAttacher() { release(); }

// Each pointer is nulled after it is freed, so this can run twice, as it does when read fails and
// the destructor follows. The platforms go before the vertex table their trees were read with.
void PlatAttacher::release() {
  delete[] mPlatforms;
  mPlatforms = nullptr;
  QKRHeap::freeFromAnyHeap(mJointIndices);
  mJointIndices = nullptr;
  delete mVertices;
  mVertices = nullptr;
  mCount = 0;
}

bool PlatAttacher::read(Stream& stream) {
  release();
  const std::int32_t count = stream.readInt();
  const int remaining = stream.getRemaining();
  // Each platform takes its joint index and at least a triangle count.
  if (stream.hasFailed() || count < 0 || count > kMaxCount || (remaining >= 0 && count > remaining / 6)) {
    Sys::panic(kFile, __LINE__, "platAttacher count %d does not fit the %d bytes left\n", count, remaining);
    return false;
  }
  if (count > 0) {
    mJointIndices = static_cast<std::int16_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(std::int16_t) * count), 4, nullptr));
    if (mJointIndices == nullptr) return false;
    for (int i = 0; i < count; ++i) mJointIndices[i] = static_cast<std::int16_t>(stream.readShort());
  }
  mVertices = new Sys::VertexTable();
  if (mVertices == nullptr) {
    release();
    return false;
  }
  const std::int32_t vertexCount = stream.readInt();
  const int left = stream.getRemaining();
  // A vertex takes three four-byte floats, so 120 bytes left allow 10. The test comes before
  // alloc, so a damaged count cannot ask for a huge table.
  if (stream.hasFailed() || vertexCount < 0 || (left >= 0 && vertexCount > left / 12)) {
    Sys::panic(kFile, __LINE__, "platAttacher vertex count %d does not fit the %d bytes left\n", vertexCount, left);
    release();
    return false;
  }
  mVertices->alloc(vertexCount);
  for (int i = 0; i < vertexCount; ++i) {
    Vector3f v;
    mVertices->readObject(stream, v);
    mVertices->addOne(v);
  }
  if (count > 0) {
    mPlatforms = new Platform[count];
    if (mPlatforms == nullptr) {
      release();
      return false;
    }
  }
  // The count is set only once the arrays exist, because the getters check an index against
  // nothing else.
  mCount = count;
  for (int i = 0; i < count; ++i) {
    // Each platform starts where the one before it ended, so after a failure none of the rest can
    // be found and everything is released.
    mPlatforms[i].readWithVertices(stream, *mVertices);
    if (stream.hasFailed()) {
      Sys::panic(kFile, __LINE__, "platAttacher platform %d cut short\n", i);
      release();
      return false;
    }
  }
  return true;
}

// The caller owns the attacher. A failed read deletes it, so a half-filled one is not handed out.
PlatAttacher* PlatAttacher::load(QKRFileLoader* loader, const char* name) {
  int size = 0;
  void* data = findFile(loader, name, size);
  if (data == nullptr || size <= 0) {
    Sys::panic(kFile, __LINE__, "platAttacher %s not found !\n", name);
    return nullptr;
  }
  RamStream stream(data, size);
  PlatAttacher* attacher = new PlatAttacher();
  if (attacher != nullptr && !attacher->read(stream)) {
    delete attacher;
    return nullptr;
  }
  return attacher;
}

std::int16_t PlatAttacher::getJointIndex(int index) {
  if (index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return -1;
  }
  return mJointIndices[index];
}

// The pointer leads into the attacher's own array and is dead after release or another read.
Platform* PlatAttacher::getPlatform(int index) {
  if (index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mPlatforms[index];
}

void PlatAttacher::setTriangleCode(char code) {
  for (int i = 0; i < mCount; ++i) mPlatforms[i].setTriangleCode(code);
}
