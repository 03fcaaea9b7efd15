// File: Quarto/QKernel/QKRSolidHeap.h
//
// The kit's bump heap: a head cursor moving up and a tail cursor moving
// down, no block headers and no single frees. Filled, optionally shrunk to
// what its head part used, and emptied or destroyed whole. The heap object
// lies in the 240 bytes before the managed range. Emulated console threads
// only; allocation, free all, free tail, adjust, check and dump hold the
// heap's lock.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QKRSolidHeap : public QKRHeap {
 public:
  static constexpr std::uint32_t kObjectReserve = 240;

  // A solid heap carved from `parent` (the root heap when null); 0xFFFFFFFF
  // takes all the parent offers. Null for 240 bytes or less (no room after
  // the object) or when the parent is full.
  static QKRSolidHeap* create(std::uint32_t size, QKRHeap* parent, bool errorFlag);

  ~QKRSolidHeap() override;

  // Shrinks the heap's block in its parent to the object reserve plus the
  // head part's use rounded up to 32 (the tail part is cut off). Returns the
  // new block size whether or not the parent agreed, -1 without a parent.
  std::int32_t adjustSize();

  std::uint32_t getHeapType() override { return kTypeSolid; }
  bool check() override;
  bool dump() override;
  void destroyImpl() override;
  void* allocImpl(std::uint32_t size, int alignment) override;
  void freeImpl(void* block) override;
  void freeAllImpl() override;
  void freeTailImpl() override;
  void fillFreeAreaImpl() override {}
  std::int32_t resizeImpl(void* block, std::uint32_t size) override;
  std::int32_t getSizeImpl(void* block) override;
  std::uint32_t getFreeSizeImpl() override { return mFreeSize; }
  void* getMaxFreeBlockImpl() override { return mHead; }
  std::uint32_t getTotalFreeSizeImpl() override { return mFreeSize; }
  void registerState(State* state, std::uint32_t id) override;
  bool compareState(const State& a, const State& b) override;
  void dumpState(const State&) override {}

  char* getHead() const { return mHead; }
  char* getTail() const { return mTail; }

  // While a parent is set, a request this heap cannot hold is taken,
  // without an error, from an overflow heap carved at the first such
  // request from half of what that parent offers; only when the overflow
  // cannot hold it either does the request fail. The overflow goes with
  // this heap's contents (free all, destroy). Null clears the parent. At
  // most four heaps have an overflow parent at a time (a fifth is refused
  // and fails as before); set and cleared on one thread.
  void setOverflowParent(QKRHeap* parent);
  // Bytes taken from the overflow so far (0 without one).
  std::uint32_t getOverflowUsed();
  // Gives the overflow's unused part back to its parent (when its tail
  // part is unused).
  void trimOverflow();

 private:
  QKRSolidHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag);

  void* allocFromHead(std::uint32_t size, std::uint32_t alignment);
  void* allocFromTail(std::uint32_t size, std::uint32_t alignment);
  void* allocFromOverflow(std::uint32_t size, int alignment);
  void destroyOverflow();

  std::uint32_t mFreeSize;
  char* mHead;
  char* mTail;
};
