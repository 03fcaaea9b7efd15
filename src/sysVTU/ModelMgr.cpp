// Model instances in solid heaps of their own.
#include "sysVTU/ModelMgr.h"

#include "Quarto/QKernel/QKRSolidHeap.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {
constexpr const char* kFile = "src\\sysVTU\\modelMgr";
}  // namespace

ModelMgr::ModelMgr(int kindCount, Q3DModelData** data, int instanceCount, std::uint32_t flags,
                   std::uint32_t mtxCalcMode, Callback callback)
    : mKindCount(kindCount < 0 ? 0 : kindCount),
      mInstanceCount(instanceCount < 0 ? 0 : instanceCount),
      mFlags(flags),
      mMtxCalcMode(mtxCalcMode),
      mCallback(callback) {
  if (mKindCount > 0) {
    mModelData = static_cast<Q3DModelData**>(QKRHeap::alloc(
        static_cast<std::uint32_t>(sizeof(Q3DModelData*) * mKindCount), 4, nullptr));
    if (mModelData == nullptr) mKindCount = 0;
    // The pointers are copied, so the caller's array need not outlive this constructor. A null
    // array gives null entries, for which createModel() returns null.
    for (int i = 0; i < mKindCount; ++i) mModelData[i] = data != nullptr ? data[i] : nullptr;
  }
  QKRHeap* current = QKRHeap::getCurrentHeap();
  std::uint32_t largest = 0;
  // Finds the heap size by trial: one model of each kind is built in the current heap, and the
  // largest drop in free space is kept, so that any instance heap can hold any kind.
  for (int i = 0; i < mKindCount; ++i) {
    if (mModelData[i] == nullptr || current == nullptr) continue;
    const std::uint32_t before = current->getTotalFreeSize();
    SysShape::Model* model = new SysShape::Model(mModelData[i], mFlags, mMtxCalcMode);
    // The callback runs inside the measurement because createModel() runs it too, and what it
    // allocates has to fit in the instance heap.
    if (model != nullptr && mCallback != nullptr) mCallback(model);
    const std::uint32_t after = current->getTotalFreeSize();
    if (before > after && before - after > largest) largest = before - after;
  }
  // Adds 124 bytes and rounds up to a multiple of 32: a largest model of 1000 bytes gives 1155
  // before masking and 1152 after.
  mHeapSize = (largest + 124 + 31) & ~31u;
  if (mInstanceCount > 0) {
    mHeaps = static_cast<QKRSolidHeap**>(QKRHeap::alloc(
        static_cast<std::uint32_t>(sizeof(QKRSolidHeap*) * mInstanceCount), 4, nullptr));
    if (mHeaps == nullptr) {
      mInstanceCount = 0;
      return;
    }
  }
  for (int i = 0; i < mInstanceCount; ++i) {
    mHeaps[i] = QKRSolidHeap::create(mHeapSize, current, true);
    if (mHeaps[i] == nullptr) Sys::panic(kFile, __LINE__, "solid heap creation failed !\n");
  }
  // Creating a heap may have made it current.
  if (current != nullptr) QKRHeap::makeCurrent(current);
}

ModelMgr::~ModelMgr() = default;

// Each instance has one heap, emptied on every call. A second call for the same instance therefore
// takes away the memory of the model made by the first, and old pointers to it must be dropped
// beforehand.
SysShape::Model* ModelMgr::createModel(int kind, int instance) {
  if (kind < 0 || kind >= mKindCount || instance < 0 || instance >= mInstanceCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  if (mModelData[kind] == nullptr) return nullptr;
  QKRSolidHeap* heap = mHeaps[instance];
  if (heap == nullptr) {
    Sys::panic(kFile, __LINE__, "solidHeap null!\n");
    return nullptr;
  }
  // The instance heap has to be current for both the model and the callback, so that their
  // allocations land in it and go with the next freeAll().
  sys->startChangeCurrentHeap(heap);
  heap->freeAll();
  SysShape::Model* model = new SysShape::Model(mModelData[kind], mFlags, mMtxCalcMode);
  if (model != nullptr && mCallback != nullptr) mCallback(model);
  sys->endChangeCurrentHeap();
  return model;
}
