// Named kit draw buffers and their arrays.
#include "sysVTU/DrawBuffer.h"

#include <new>

#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DDrawPass.h"
#include "sysCommonU/SysPanic.h"

namespace Sys {

namespace {
// Wraps a heap-allocated Q3DDrawBuffer in a named node and keeps arrays of such nodes. A node
// starts empty; create must succeed before draw or frameInit, which otherwise panic. Both classes
// build objects by placement new on QKRHeap memory, so they run destructors by hand and then free
// the raw block.
constexpr const char* kFile = "src\\sysVTU\\sysDrawBuffer";
}  // namespace

DrawBuffer::DrawBuffer() : CNode("DrawBuffer") {}

DrawBuffer::~DrawBuffer() {
  // The inner array goes first, while the object holding its pointer is still alive; then the
  // object, then its block.
  if (mBuffer != nullptr) {
    QKRHeap::freeFromAnyHeap(mBuffer->mBuffer);
    mBuffer->~Q3DDrawBuffer();
    QKRHeap::freeFromAnyHeap(mBuffer);
  }
}

void DrawBuffer::create(const CreateArg& arg) {
  // A second create panics and leaves the existing buffer as it was.
  if (mBuffer != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  void* block = QKRHeap::alloc(sizeof(Q3DDrawBuffer), 4, nullptr);
  if (block == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mBuffer = new (block) Q3DDrawBuffer();
  mBuffer->allocBuffer(static_cast<std::uint32_t>(arg.mSize));
  mBuffer->mSortMode = arg.mSortType;
  mBuffer->mDrawMode = arg.mDrawMode;
  // Flags are added to those already set, so create cannot clear one.
  mFlags |= arg.mFlags;
  setName(arg.mName);
  mSortType = arg.mSortType;
  mDrawMode = arg.mDrawMode;
}

void DrawBuffer::draw() {
  if (mBuffer == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The pass global must be set before the draw that follows it.
  q3dDrawPass = (mFlags & kTranslucent) != 0 ? 4 : 3;
  mBuffer->draw();
}

void DrawBuffer::frameInit() {
  if (mBuffer == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mBuffer->frameInit();
}

DrawBuffers::~DrawBuffers() {
  for (int i = 0; i < mCount; ++i) mBuffers[i].~DrawBuffer();
  QKRHeap::freeFromAnyHeap(mBuffers);
}

void DrawBuffers::allocate(int n) {
  for (int i = 0; i < mCount; ++i) mBuffers[i].~DrawBuffer();
  QKRHeap::freeFromAnyHeap(mBuffers);
  mBuffers = nullptr;
  // Pointer and count are reset before any early return, so n <= 0 or a failed allocation leaves a
  // valid empty array.
  mCount = 0;
  if (n <= 0) return;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(DrawBuffer)) *
                                   static_cast<std::uint32_t>(n),
                               4, nullptr);
  if (block == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mBuffers = static_cast<DrawBuffer*>(block);
  for (int i = 0; i < n; ++i) {
    new (&mBuffers[i]) DrawBuffer();
    mBuffers[i].mIndex = i;
  }
  // The count is raised only once all n nodes are constructed, as the destructor relies on it.
  mCount = n;
}

DrawBuffer* DrawBuffers::get(int index) {
  if (mBuffers == nullptr || index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mBuffers[index];
}

void DrawBuffers::frameInitAll() {
  for (int i = 0; i < mCount; ++i) mBuffers[i].frameInit();
}

}  // namespace Sys
