// File: Quarto/QAS/QASKernel.h
//
// The audio engine's memory: the engine heap, the small command heap of the
// task thread, the tree of auxiliary-RAM ranges that wave archives and
// stream rings take their memory from, and byte copy and clear routines.
// Each heap node has its own emulated mutex; allocations come from the game
// and task threads.
#pragma once

#include <cstdint>

#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class QKRHeap;
class QASCmdArena;

// Owner of an auxiliary-RAM range, told when the range is freed.
class QASDisposer {
 public:
  virtual ~QASDisposer();
  virtual void onDispose();
};

class QASAramHeap {
 public:
  explicit QASAramHeap(QASDisposer* owner = nullptr);

  // Root set-up: the base rounded up to 32, the size what is left of the
  // range.
  void setRange(std::uint32_t start, std::uint32_t length);
  // Takes a range of `length` (rounded up to 32) for this unallocated heap
  // from an allocated parent: right after the parent's hint when it fits,
  // else the best fitting gap. False when nothing fits.
  bool alloc(QASAramHeap* parent, std::uint32_t length);
  // The highest `length` bytes of the gap after the parent's hint.
  bool allocTail(QASAramHeap* parent, std::uint32_t length);
  // Frees the children first, then this range; owners are told. False when
  // this heap was not allocated.
  bool free();

  std::uint32_t getTailOffset() const;
  std::uint32_t getFreeAfterHint() const;
  QASAramHeap* getChildAfterHint() const;
  std::uint32_t getBase() const { return mBase; }
  std::uint32_t getSize() const { return mSize; }
  bool isAllocated() const { return mBase != 0; }
  QASAramHeap* getParent() const { return mParent; }
  QASAramHeap* getHint() const { return mHint; }
  const QSUPtrList& getChildren() const { return mChildren; }

 private:
  void place(QASAramHeap* parent, std::uint32_t base, std::uint32_t size, bool tail);

  QSUPtrList mChildren;
  QSUPtrLink mLink;
  qstl::os::Mutex mMutex{};
  QASDisposer* mOwner;
  std::uint32_t mBase = 0;
  std::uint32_t mSize = 0;
  QASAramHeap* mHint = nullptr;
  QASAramHeap* mParent = nullptr;
};

namespace QASKernel {
// Creates the command heap (`commandHeapSize` bytes, 8192 in the engine) in
// `heap`, the command arena and its first chunk, and makes `heap` the
// engine heap. False when the heap is too small.
bool initMemory(QKRHeap* heap, std::uint32_t commandHeapSize);
QKRHeap* getEngineHeap();
QKRHeap* getCommandHeap();
QASCmdArena* getCmdArena();
QASAramHeap* getAramRoot();
// Forgets every process-wide engine object (test harness only: the arena
// they lived in is discarded).
void resetProcessState();
}  // namespace QASKernel

namespace QASMem {
void copy(const void* source, void* destination, std::uint32_t length);
void zero(void* address, std::uint32_t length);
}  // namespace QASMem
