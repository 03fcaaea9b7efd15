// File: Quarto/QKernel/QKRExpHeap.h
//
// The kit's general-purpose heap: every block, used or free, sits behind a
// 32-byte header; free blocks are kept in address order and merged on free,
// used blocks in allocation order. Blocks come from the head (best fit by
// default) or the tail (marked temporary) with any alignment, and carry a
// group id so a group can be measured or freed at once. The heap object
// lies in the 256 bytes before the managed range. Emulated console threads
// only; every block operation holds the heap's lock.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QKRExpHeap : public QKRHeap {
 public:
  static constexpr std::uint32_t kObjectReserve = 256;
  static constexpr std::uint16_t kUsedMagic = 0x484D;  // "HM"

  // The header in front of every block's data. Headers sit at 4-byte
  // boundaries (block sizes are multiples of 4), so the record is packed to
  // that alignment and its pointers are read without alignment traps.
  struct __attribute__((packed, aligned(4))) CMemBlock {
    std::uint16_t mMagic;    // kUsedMagic on used blocks, 0 on listed free ones
    std::uint8_t mFlags;     // bit 7 temporary, bits 0-6 padding before the header
    std::uint8_t mGroupId;
    std::uint32_t mSize;     // data bytes after the header
    CMemBlock* mPrev;
    CMemBlock* mNext;
    std::uint8_t mReserved[8];

    char* getData() { return reinterpret_cast<char*>(this) + 32; }
    std::uint32_t getPadding() const { return mFlags & 0x7Fu; }
    bool isTemporary() const { return (mFlags & 0x80u) != 0; }
  };
  static_assert(sizeof(CMemBlock) == 32);

  // The root heap over the whole console arena; null for an empty arena.
  static QKRExpHeap* createRoot(int maxHeaps, bool errorFlag);
  // A child heap carved from `parent` (the root heap when null); a size of
  // 0xFFFFFFFF takes all the parent offers. Null for a result below 288
  // bytes (the object and one block header) or when the parent is full.
  static QKRExpHeap* create(std::uint32_t size, QKRHeap* parent, bool errorFlag);

  ~QKRExpHeap() override;

  std::uint32_t getHeapType() override { return kTypeExpandable; }
  bool check() override;
  bool dumpSorted() override;
  bool dump() override;
  void destroyImpl() override;
  void* allocImpl(std::uint32_t size, int alignment) override;
  void freeImpl(void* block) override;
  void freeAllImpl() override;
  void freeTailImpl() override;
  void fillFreeAreaImpl() override {}
  std::int32_t resizeImpl(void* block, std::uint32_t size) override;
  std::int32_t getSizeImpl(void* block) override;
  std::uint32_t getFreeSizeImpl() override;
  void* getMaxFreeBlockImpl() override;
  std::uint32_t getTotalFreeSizeImpl() override;
  std::uint8_t changeGroupIdImpl(std::uint8_t id) override;
  std::uint8_t getCurrentGroupIdImpl() override { return mCurrentGroupId; }
  void registerState(State* state, std::uint32_t id) override;
  bool compareState(const State& a, const State& b) override;
  void dumpState(const State&) override {}

  // Frees every used block of the group; returns how many.
  int freeGroup(std::uint8_t id);
  // Sum of (size + 32) over the group's used blocks.
  std::uint32_t getUsedSize(std::uint8_t id);

  // 0 best fit (the default), anything else first fit; head allocation only.
  void setAllocMode(std::uint8_t mode) { mAllocMode = mode; }
  bool isRoot() const { return mIsRoot != 0; }
  // Chooses blocks and insertion points by walking the free list instead of
  // through the index (the same choices, slower); for cross-checks.
  void useFreeListWalk(bool walk) { mWalkFreeList = walk; }

  // The host index over the free list (defined with the heap).
  struct FreeIndex;
  CMemBlock* getFreeListHead() const { return mFreeHead; }
  CMemBlock* getUsedListHead() const { return mUsedHead; }

 private:
  QKRExpHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag);

  void initFreeBlock();
  // Whether choices go through the index (not walking the list).
  bool useIndex() const;
  // Uses the front `n` bytes of the free block `chosen` (no padding): the
  // rest stays free in its place, or the block leaves the free list whole.
  void* takeFreeFront(CMemBlock* chosen, std::uint32_t n);
  void* allocFromHead(std::uint32_t size);
  void* allocFromHead(std::uint32_t size, std::uint32_t alignment);
  void* allocFromTail(std::uint32_t size);
  void* allocFromTail(std::uint32_t size, std::uint32_t alignment);
  CMemBlock* splitFront(CMemBlock* block, std::uint32_t n, std::uint8_t group, std::uint8_t flags,
                        std::uint8_t restGroup, std::uint8_t restFlags);
  CMemBlock* splitBack(CMemBlock* block, std::uint32_t n, std::uint8_t frontGroup,
                       std::uint8_t frontFlags, std::uint8_t backGroup, std::uint8_t backFlags);
  // Links a block into the free list between prev and next; `enter` also
  // enters it in the index.
  void setFreeBlock(CMemBlock* block, CMemBlock* prev, CMemBlock* next, bool enter = true);
  void removeFreeBlock(CMemBlock* block);
  void removeUsedBlock(CMemBlock* block);
  void appendUsedList(CMemBlock* block);
  void recycleFreeBlock(CMemBlock* block);
  // Recycles a block that goes between the listed free blocks prev and next.
  void recycleBetween(CMemBlock* block, CMemBlock* prev, CMemBlock* next);
  // Merges the block's free successor into it when they touch; true when
  // they did. `enter` re-enters the grown block in the index.
  bool joinTwoBlocks(CMemBlock* block, bool enter = true);
  // The header of a data pointer given by a caller; null when the pointer
  // lies outside the heap or its header lacks the used signature.
  CMemBlock* usedHeaderOf(void* data);
  bool dumpList(bool sorted);

  std::uint8_t mAllocMode = 0;
  bool mWalkFreeList = false;
  std::uint8_t mCurrentGroupId = 0xFF;
  std::uint8_t mIsRoot = 0;
  CMemBlock* mFreeHead = nullptr;
  CMemBlock* mFreeTail = nullptr;
  CMemBlock* mUsedHead = nullptr;
  CMemBlock* mUsedTail = nullptr;
  FreeIndex* mIndex = nullptr;
};
