// File: sysVTU/ModelMgr.h
//
// A fixed number of model instances, each in a solid heap of its own sized
// for the largest of the manager's model kinds, so an instance is rebuilt
// in place without fragmenting anything: `createModel` frees everything
// the instance's heap held and builds the new model there. Game thread
// only (the heap switch takes System's heap lock).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Q3DModelData;
class QKRSolidHeap;

namespace SysShape {
class Model;
}

class ModelMgr : public QKRHeapObject {
 public:
  using Callback = void (*)(SysShape::Model* model);

  // Measures every kind by building one model of it on the current heap
  // (kept there), then carves the instance heaps from the current heap.
  ModelMgr(int kindCount, Q3DModelData** data, int instanceCount, std::uint32_t flags,
           std::uint32_t mtxCalcMode, Callback callback);
  virtual ~ModelMgr();

  // A new model of the kind in the instance's heap (whatever it held is
  // gone); null for a kind without data.
  SysShape::Model* createModel(int kind, int instance);

  int mKindCount = 0;
  Q3DModelData** mModelData = nullptr;
  int mInstanceCount = 0;
  QKRSolidHeap** mHeaps = nullptr;
  std::uint32_t mFlags = 0;
  std::uint32_t mMtxCalcMode = 0;
  Callback mCallback = nullptr;
  std::uint32_t mHeapSize = 0;
};
