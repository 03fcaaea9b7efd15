// The kit's expandable heap: block headers, free and used lists, head and
// tail allocation, recycling with neighbour merges, resize and group frees.
#include "Quarto/QKernel/QKRExpHeap.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "QKRExpHeapFreeIndex.h"
#include "QKRHeapPoison.h"

#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/fatal.h"
#include "qstl/os/zero_fill.h"

namespace {

using Block = QKRExpHeap::CMemBlock;

// Addresses are compared and added as integers, because the blocks are laid over raw heap memory
// and headers are found by arithmetic.
std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
Block* blockAt(std::uintptr_t a) { return reinterpret_cast<Block*>(a); }
// Wraps to 0 for sizes above 0xFFFFFFFC, which is why the callers that allocate compare the result
// with the size they passed in.
std::uint32_t round4(std::uint32_t n) { return (n + 3u) & ~3u; }
// Padding from `a` up to the next multiple of `alignment` (any alignment).
std::uint32_t padTo(std::uintptr_t a, std::uint32_t alignment) {
  const std::uintptr_t rest = a % alignment;
  return rest == 0 ? 0 : static_cast<std::uint32_t>(alignment - rest);
}

// Joins prev and next in a free list over the block between them (a null
// prev makes next the head, a null next makes prev the tail).
void linkFreeNeighbours(Block*& head, Block*& tail, Block* prev, Block* next) {
  if (prev != nullptr) prev->mNext = next; else head = next;
  if (next != nullptr) next->mPrev = prev; else tail = prev;
}

}  // namespace

namespace {

// The heap objects live in console memory, which may be dropped without
// destruction, so each heap's index is owned here by the heap's address and
// reset when a heap is built there again.
struct IndexRegistry {
  // Guards the map only, not the indexes in it; those are used under the lock of their own heap.
  std::mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<QKRExpHeap::FreeIndex>> byHeap;
};

IndexRegistry& indexRegistry() {
  static auto* registry = new IndexRegistry;  // outlives heaps destroyed at exit
  return *registry;
}

QKRExpHeap::FreeIndex* acquireFreeIndex(const void* heap) {
  IndexRegistry& registry = indexRegistry();
  std::lock_guard lock(registry.mutex);
  auto& slot = registry.byHeap[heap];
  // An index left by a heap that was dropped at this address without destruction is used again.
  // The constructor resets it before its first use.
  if (slot == nullptr) slot = std::make_unique<QKRExpHeap::FreeIndex>();
  return slot.get();
}

void releaseFreeIndex(const void* heap) {
  IndexRegistry& registry = indexRegistry();
  std::lock_guard lock(registry.mutex);
  registry.byHeap.erase(heap);
}

}  // namespace

// create and createRoot put the heap object into the first kObjectReserve bytes of its own memory,
// so a larger object would run into the first block header.
static_assert(sizeof(QKRExpHeap) <= QKRExpHeap::kObjectReserve);

QKRExpHeap::QKRExpHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag)
    : QKRHeap(start, size, parent, errorFlag), mIndex(acquireFreeIndex(this)) {
  mIndex->reset(mStart, mSize);
  initFreeBlock();
}

// Both ways of searching must choose the same block, since the list walks stand in whenever this
// is false.
bool QKRExpHeap::useIndex() const { return !mWalkFreeList && mIndex->usable(); }

QKRExpHeap::~QKRExpHeap() {
  // Objects in the heap are disposed of while the lists and the index still exist, because their
  // destructors may free blocks here.
  disposeAll();
  releaseFreeIndex(this);
  mIndex = nullptr;
}

// Turns the whole heap into one free block. Each block has a 32-byte header in front of its data
// and mSize counts the data only, so a heap of 0x1000 bytes starts with 0xFE0 free. Blocks still
// in use are simply forgotten.
void QKRExpHeap::initFreeBlock() {
  Block* block = reinterpret_cast<Block*>(mStart);
  block->mMagic = kUsedMagic;
  block->mFlags = 0;
  block->mGroupId = 0;
  block->mSize = mSize - 32;
  block->mPrev = nullptr;
  block->mNext = nullptr;
  mFreeHead = block;
  mFreeTail = block;
  mUsedHead = nullptr;
  mUsedTail = nullptr;
  mIndex->clear();
  mIndex->put(block);
  qkr_poison::markFreeBlock(block, block->mSize);
}

QKRExpHeap* QKRExpHeap::createRoot(int maxHeaps, bool errorFlag) {
  char* start = nullptr;
  std::uint32_t size = 0;
  // Needs room for the object and a first block with its header; anything less gives null.
  if (!initArena(&start, &size, maxHeaps) || size < kObjectReserve + 64) return nullptr;
  // The arena is the kit's from now on, whatever marks an earlier heap left.
  qkr_poison::unpoison(reinterpret_cast<std::uintptr_t>(start),
                       reinterpret_cast<std::uintptr_t>(start) + size);
  auto* heap = new (start) QKRExpHeap(start + kObjectReserve, size - kObjectReserve, nullptr,
                                      errorFlag);
  sRootHeap = heap;
  heap->mIsRoot = 1;
  return heap;
}

QKRExpHeap* QKRExpHeap::create(std::uint32_t size, QKRHeap* parent, bool errorFlag) {
  // A null parent means the root heap, so createRoot has to come first or the result is null.
  if (parent == nullptr) parent = sRootHeap;
  if (parent == nullptr) return nullptr;
  size = childHeapSize(size, parent);
  // Below the object and one block header a heap could not hold anything.
  if (size < kObjectReserve + 32) return nullptr;
  size &= ~15u;
  qstl::os::set_zero_fill_limit(kObjectReserve);
  // The object and the memory it manages are a single block of the parent, which is why
  // destroyImpl can give back everything by freeing `this`.
  void* block = allocFrom(size, 16, parent);
  if (block == nullptr) return nullptr;
  auto* heap = new (block) QKRExpHeap(static_cast<char*>(block) + kObjectReserve,
                                      size - kObjectReserve, parent, errorFlag);
  heap->mIsRoot = 0;
  return heap;
}

void QKRExpHeap::destroyImpl() {
  // Read before the destructor runs, as the members must not be used afterwards.
  QKRHeap* parent = getParent();
  this->~QKRExpHeap();
  if (parent != nullptr) parent->freeBlock(this);
}

// ---- block primitives -------------------------------------------------------

[[gnu::always_inline]] inline
Block* QKRExpHeap::splitFront(Block* block, std::uint32_t n, std::uint8_t group,
                              std::uint8_t flags, std::uint8_t restGroup,
                              std::uint8_t restFlags) {
  block->mGroupId = group;
  block->mFlags = flags;
  // The rest needs 32 bytes for its own header. A block of 100 split at 64 leaves a rest of 4; a
  // block of 92 cannot be split, and the caller gets all of it. The rest is not linked anywhere
  // yet, that is left to the caller.
  if (block->mSize < n + 32) return nullptr;
  Block* rest = blockAt(addr(block->getData()) + n);
  rest->mSize = block->mSize - n - 32;
  rest->mGroupId = restGroup;
  rest->mFlags = restFlags;
  block->mSize = n;
  return rest;
}

Block* QKRExpHeap::splitBack(Block* block, std::uint32_t n, std::uint8_t frontGroup,
                             std::uint8_t frontFlags, std::uint8_t backGroup,
                             std::uint8_t backFlags) {
  if (block->mSize < n + 32) {
    block->mGroupId = backGroup;
    block->mFlags = 0x80;
    return nullptr;
  }
  // The back part ends where the block's data ended. For a block at 0x1000 of size 0x100 and n =
  // 0x40, its header is at 0x10C0 and its data runs from 0x10E0 to 0x1120. The front keeps 0xA0
  // bytes, up to that header.
  Block* back = blockAt(addr(block) + block->mSize - n);
  back->mSize = n;
  back->mGroupId = backGroup;
  back->mFlags = static_cast<std::uint8_t>(backFlags | 0x80);
  block->mSize -= n + 32;
  block->mGroupId = frontGroup;
  block->mFlags = frontFlags;
  return back;
}

[[gnu::always_inline]] inline
void QKRExpHeap::setFreeBlock(Block* block, Block* prev, Block* next, bool enter) {
  // The caller picks the neighbours and must keep the free list in address order, since merging
  // looks only at the next block in the list.
  block->mPrev = prev;
  block->mNext = next;
  if (prev != nullptr) prev->mNext = block; else mFreeHead = block;
  if (next != nullptr) next->mPrev = block; else mFreeTail = block;
  // Without the magic, usedHeaderOf no longer takes this for a block in use.
  block->mMagic = 0;
  // Callers that are about to join the block pass false, so that the index does not get a size
  // that changes at once.
  if (enter) mIndex->put(block);
}

[[gnu::always_inline]] inline void QKRExpHeap::removeFreeBlock(Block* block) {
  linkFreeNeighbours(mFreeHead, mFreeTail, block->mPrev, block->mNext);
  mIndex->drop(block);
}

[[gnu::always_inline]] inline void QKRExpHeap::removeUsedBlock(Block* block) {
  // Only the neighbours are changed; the block keeps its own links until they are overwritten by
  // its next list.
  Block* prev = block->mPrev;
  Block* next = block->mNext;
  if (prev != nullptr) prev->mNext = next; else mUsedHead = next;
  if (next != nullptr) next->mPrev = prev; else mUsedTail = prev;
}

[[gnu::always_inline]] inline void QKRExpHeap::appendUsedList(Block* block) {
  if (block == nullptr) OSPanic("src/Quarto/QKernel/QKRExpHeap", 1567, ":::ERROR! appendUsedList\n");
  block->mMagic = kUsedMagic;
  // New blocks go to the end, so the used list is in order of allocation, not of address.
  block->mPrev = mUsedTail;
  block->mNext = nullptr;
  if (mUsedTail != nullptr) mUsedTail->mNext = block; else mUsedHead = block;
  mUsedTail = block;
}

// ---- allocation --------------------------------------------------------------

void* QKRExpHeap::allocImpl(std::uint32_t size, int alignment) {
  Lock lock(this);
  // Even a request for 0 bytes gets a block of 4, so each allocation has an address of its own.
  if (size < 5) size = 4;
  void* data;
  // The sign selects the end of the heap and the magnitude the alignment. Magnitudes up to 4 need
  // no padding search, because sizes are rounded to 4 there.
  if (alignment >= 0) {
    data = alignment > 4 ? allocFromHead(size, static_cast<std::uint32_t>(alignment))
                         : allocFromHead(size);
  } else {
    // Negated in 64 bits, as the smallest int has no positive counterpart in 32.
    const std::uint32_t magnitude = static_cast<std::uint32_t>(-static_cast<std::int64_t>(alignment));
    data = magnitude > 4 ? allocFromTail(size, magnitude) : allocFromTail(size);
  }
  if (data != nullptr) qkr_poison::markUsedBlock(data, usedHeaderOf(data)->mSize, mEnd);
  if (data == nullptr) {
    QUTReport(":::cannot alloc memory (0x%x byte).\n", size);
    callErrorHandler(size, alignment);
  }
  return data;
}

[[gnu::always_inline]] inline void* QKRExpHeap::takeFreeFront(CMemBlock* chosen, std::uint32_t n) {
  // Taken out of the index before splitFront changes its size.
  mIndex->drop(chosen);
  if (Block* rest = splitFront(chosen, n, mCurrentGroupId, 0, 0, 0)) {
    // The rest lies between the same neighbours and takes over the chosen block's place, which
    // keeps the address order. The links are read here because appendUsedList overwrites them.
    setFreeBlock(rest, chosen->mPrev, chosen->mNext);
  } else {
    removeFreeBlock(chosen);
  }
  appendUsedList(chosen);
  return chosen->getData();
}

void* QKRExpHeap::allocFromHead(std::uint32_t size) {
  const std::uint32_t n = round4(size);
  if (n < size) return nullptr;
  Block* chosen = nullptr;
  if (mAllocMode == 0 && useIndex()) {
    // Smallest fit, first in address order among equals.
    Block* fit = mIndex->bestFit(n);
    return fit != nullptr ? takeFreeFront(fit, n) : nullptr;
  }
  for (Block* b = mFreeHead; b != nullptr; b = b->mNext) {
    if (b->mSize < n) continue;
    // Any mode other than 0 takes the first block that fits. With free sizes 64, 32 and 48 and n =
    // 40, such a mode takes the 64 and mode 0 the 48.
    if (mAllocMode != 0) {
      chosen = b;
      break;
    }
    if (chosen == nullptr || b->mSize < chosen->mSize) chosen = b;
    if (b->mSize == n) break;
  }
  if (chosen == nullptr) return nullptr;
  return takeFreeFront(chosen, n);
}

void* QKRExpHeap::allocFromHead(std::uint32_t size, std::uint32_t alignment) {
  const std::uint32_t n = round4(size);
  if (n < size) return nullptr;
  Block* chosen = nullptr;
  std::uint32_t chosenPad = 0;
  const bool indexed = mAllocMode == 0 && useIndex();
  if (indexed) {
    // In size then address order, the first block that fits with its
    // padding is the smallest fit and the first of equals.
    bool handled;
    chosen = mIndex->bestFitByLine(n, alignment, &chosenPad, &handled);
    if (!handled) chosen = mIndex->bestFitAligned(n, alignment, &chosenPad);
  }
  for (Block* b = indexed ? nullptr : mFreeHead; b != nullptr; b = b->mNext) {
    const std::uint32_t pad = padTo(addr(b->getData()), alignment);
    // Added in 64 bits, so a size near the limit plus its padding cannot wrap and seem to fit.
    if (static_cast<std::uint64_t>(b->mSize) < static_cast<std::uint64_t>(n) + pad) continue;
    if (mAllocMode != 0) {
      chosen = b;
      chosenPad = pad;
      break;
    }
    if (chosen == nullptr || b->mSize < chosen->mSize) {
      chosen = b;
      chosenPad = pad;
    }
    // Reached only when the block fits with its padding, so here the padding is 0 and no later
    // block can be smaller.
    if (b->mSize == n) break;
  }
  if (chosen == nullptr) return nullptr;

  // For a block at 0x1000 and an alignment of 0x100, the data at 0x1020 needs 0xE0 of padding. The
  // used header goes to 0x10E0, its data starts at 0x1100, and the front stays free with 0xC0
  // bytes, ending at that header.
  if (chosenPad >= 32) {
    // The front stays free, shrunk to the padding less a header.
    const std::uint32_t oldSize = chosen->mSize;
    Block* used = blockAt(addr(chosen) + chosenPad);
    chosen->mSize = chosenPad - 32;
    mIndex->put(chosen);
    used->mSize = oldSize - chosenPad;
    if (Block* rest = splitFront(used, n, mCurrentGroupId, 0, 0, 0)) {
      // The shrunk front keeps its place in the free list and the rest follows directly behind it.
      setFreeBlock(rest, chosen, chosen->mNext);
    }
    appendUsedList(used);
    return used->getData();
  }
  if (chosenPad > 0) {
    // The header moves forward; the padding in front of it belongs to it.
    // The moved header overwrites the chosen one's links: they are kept.
    Block* prev = chosen->mPrev;
    Block* next = chosen->mNext;
    const std::uint32_t oldSize = chosen->mSize;
    mIndex->drop(chosen);
    Block* used = blockAt(addr(chosen) + chosenPad);
    used->mSize = oldSize - chosenPad;
    // The padding is below 32 here and fits in the flags. recycleFreeBlock reads it back to find
    // where the block really began.
    used->mFlags = static_cast<std::uint8_t>(chosenPad);
    used->mGroupId = mCurrentGroupId;
    // The rest takes the chosen block's place in the free list.
    if (Block* rest = splitFront(used, n, mCurrentGroupId, static_cast<std::uint8_t>(chosenPad), 0, 0)) {
      setFreeBlock(rest, prev, next);
    } else {
      linkFreeNeighbours(mFreeHead, mFreeTail, prev, next);
    }
    appendUsedList(used);
    return used->getData();
  }
  return takeFreeFront(chosen, n);
}

void* QKRExpHeap::allocFromTail(std::uint32_t size) {
  const std::uint32_t n = round4(size);
  if (n < size) return nullptr;
  // Searches from the highest address down and takes the first fit, whatever mAllocMode says.
  for (Block* b = mFreeTail; b != nullptr; b = b->mPrev) {
    if (b->mSize < n) continue;
    Block* used = splitBack(b, n, 0, 0, mCurrentGroupId, 0);
    if (used == nullptr) {
      removeFreeBlock(b);
      used = b;
    } else {
      // The front keeps its place in the list, since its address is the same; only its size has to
      // be entered anew.
      mIndex->put(b);
    }
    appendUsedList(used);
    return used->getData();
  }
  return nullptr;
}

void* QKRExpHeap::allocFromTail(std::uint32_t size, std::uint32_t alignment) {
  for (Block* b = mFreeTail; b != nullptr; b = b->mPrev) {
    const std::uintptr_t data = addr(b->getData());
    const std::uintptr_t end = data + b->mSize;
    if (size > b->mSize) continue;
    // The highest aligned address that leaves room for the data. With data from 0x1020 to 0x1120,
    // size 0x30 and alignment 32, 0x10F0 is lowered to 0x10E0.
    const std::uintptr_t d = (end - size) - (end - size) % alignment;
    if (d < data) continue;
    const std::uint32_t r = static_cast<std::uint32_t>(d - data);
    Block* used;
    // Enough is left in front for a header, so the low part stays free. In the example above r is
    // 0xC0, the front keeps 0xA0 bytes and the used header is at 0x10C0.
    if (r >= 32) {
      b->mSize = r - 32;
      mIndex->put(b);
      used = blockAt(d - 32);
      used->mFlags = 0x80;
    } else {
      // The new header may overlap the old one, so the block is unlinked while its links are still
      // intact. The r bytes in front are recorded in the flags as padding.
      removeFreeBlock(b);
      used = blockAt(d - 32);
      used->mFlags = static_cast<std::uint8_t>(0x80 | r);
    }
    // Runs to the end of the free block, so bytes lost to the alignment belong to the allocation:
    // 0x40 for the 0x30 asked for above.
    used->mSize = static_cast<std::uint32_t>(end - d);
    used->mGroupId = mCurrentGroupId;
    appendUsedList(used);
    return reinterpret_cast<void*>(d);
  }
  return nullptr;
}

// ---- freeing -----------------------------------------------------------------

[[gnu::always_inline]] inline Block* QKRExpHeap::usedHeaderOf(void* data) {
  const std::uintptr_t p = addr(data);
  // Tested before the header is read, so null and pointers from other memory are turned away
  // without touching what lies in front of them.
  if (p < addr(mStart) + 32 || p > addr(mEnd)) return nullptr;
  std::uint16_t magic;
  std::memcpy(&magic, reinterpret_cast<const void*>(p - 32), sizeof magic);
  if (magic != kUsedMagic || (p & 3) != 0) return nullptr;
  return blockAt(p - 32);
}

void QKRExpHeap::freeImpl(void* data) {
  Lock lock(this);
  Block* block = usedHeaderOf(data);
  // A pointer that is not a used block of this heap is ignored without any report.
  if (block == nullptr) return;
  // Recycling moves the header down over its padding.
  qkr_poison::markFreeBlock(reinterpret_cast<char*>(block) - block->getPadding(),
                            block->mSize + block->getPadding());
  removeUsedBlock(block);
  recycleFreeBlock(block);
}

[[gnu::always_inline]] inline void QKRExpHeap::recycleFreeBlock(Block* block) {
  // Cleared at the address the caller's pointer leads to, before the header moves, so that freeing
  // the same pointer again finds no magic here as long as these bytes stay as they are.
  block->mMagic = 0;
  const std::uint32_t pad = block->getPadding();
  if (pad != 0) {
    // Read first, because the header written further down can overlap the old one.
    const std::uint32_t size = block->mSize;
    block = blockAt(addr(block) - pad);
    block->mMagic = 0;
    block->mSize = size + pad;
  }
  block->mFlags = 0;
  block->mGroupId = 0;
  if (mFreeHead == nullptr) {
    block->mPrev = nullptr;
    block->mNext = nullptr;
    mFreeHead = block;
    mFreeTail = block;
    mIndex->put(block);
    return;
  }
  if (addr(mFreeHead) > addr(block)) {
    // Entered in the index once, at its final size.
    setFreeBlock(block, nullptr, mFreeHead, false);
    if (!joinTwoBlocks(block)) mIndex->put(block);
    return;
  }
  if (addr(mFreeTail) < addr(block)) {
    Block* oldTail = mFreeTail;
    setFreeBlock(block, oldTail, nullptr, false);
    // If the old tail takes the block in, it enters the index at its new size and the block is no
    // longer a block of its own.
    if (!joinTwoBlocks(oldTail)) mIndex->put(block);
    return;
  }
  if (useIndex()) {
    // Head and tail lie on either side, so a block above and one below are
    // listed; one at the block's own address means the lists overlap.
    Block* f = mIndex->atOrBelow(addr(block));
    if (f != nullptr && f != block) {
      Block* next = f->mNext;
      if (next != nullptr && addr(next) > addr(block)) {
        recycleBetween(block, f, next);
        return;
      }
    }
  }
  for (Block* f = useIndex() ? nullptr : mFreeHead; f != nullptr; f = f->mNext) {
    Block* next = f->mNext;
    if (addr(f) < addr(block) && next != nullptr && addr(next) > addr(block)) {
      // The plain steps, which the index's one step must match.
      setFreeBlock(block, f, next, false);
      // The block takes in its successor first, then its predecessor takes in the result, so three
      // touching blocks become one.
      joinTwoBlocks(block, false);
      if (!joinTwoBlocks(f)) mIndex->put(block);
      return;
    }
  }
  // The block overlaps a listed free block: the lists are broken.
  QUTReport(":::Heap may be broken. (block = %x)", QKRAddr32(block));
  OSPanic("src/Quarto/QKernel/QKRExpHeap", 1819, ":::: Bad Block\n");
}

[[gnu::always_inline]] inline
void QKRExpHeap::recycleBetween(Block* block, Block* prev, Block* next) {
  // As linking the block in and joining it with next and then prev with
  // it, in one step: each block's links are written once, and the block
  // enters the index once, at its final size, or not at all when it joins
  // the block before it. The block's padding is 0 by now.
  const std::uintptr_t end = addr(block->getData()) + block->mSize;
  const std::uintptr_t prevEnd = addr(prev->getData()) + prev->mSize;
  // Paddings are below 128 bytes: a successor further away neither touches
  // nor overlaps, and its header is not read.
  const bool nearNext = addr(next) <= end + 0x7F;
  const std::uintptr_t nextStart = nearNext ? addr(next) - next->getPadding() : 0;
  if ((nearNext && end > nextStart) || prevEnd > addr(block)) {
    // Overlapping blocks: the plain steps report them.
    setFreeBlock(block, prev, next, false);
    joinTwoBlocks(block, false);
    joinTwoBlocks(prev);
    return;
  }
  std::uint32_t size = block->mSize;
  Block* after = next;
  // With prev at 0x1000 holding 0x20, the block at 0x1040 holding 0x40 and next at 0x10A0 holding
  // 0x60, size becomes 0xC0. Prev then grows to 0x100 and ends at 0x1120, just where next ended.
  // Each join also gains the 32 bytes of a header.
  if (nearNext && end == nextStart) {
    mIndex->drop(next);
    size += next->getPadding() + next->mSize + 32;
    after = next->mNext;
  }
  block->mMagic = 0;
  if (prevEnd == addr(block)) {
    prev->mSize += size + 32;
    prev->mNext = after;
    if (after != nullptr) after->mPrev = prev; else mFreeTail = prev;
    mIndex->put(prev);
    return;
  }
  block->mSize = size;
  block->mPrev = prev;
  block->mNext = after;
  prev->mNext = block;
  if (after != nullptr) after->mPrev = block; else mFreeTail = block;
  mIndex->put(block);
}

// Merges a free block with its successor in the list when the two touch. True means the successor
// is gone; false means there is none or there is a gap, and the caller must then enter the block
// in the index itself.
bool QKRExpHeap::joinTwoBlocks(Block* block, bool enter) {
  Block* next = block->mNext;
  if (next == nullptr) return false;
  const std::uintptr_t end = addr(block->getData()) + block->mSize;
  // Paddings are below 128 bytes: a successor further away neither touches
  // nor overlaps the block, and its header (seldom in cache) is not read.
  if (addr(next) > end + 0x7F) return false;
  const std::uintptr_t nextStart = addr(next) - next->getPadding();
  if (end > nextStart) {
    QUTReport(":::Heap may be broken. (block = %x)", QKRAddr32(block));
    if (QKRHeap* current = getCurrentHeap()) current->dump();
    OSPanic("src/Quarto/QKernel/QKRExpHeap", 1819, ":::: Bad Block\n");
  }
  if (end != nextStart) return false;
  mIndex->drop(next);
  block->mSize += next->getPadding() + next->mSize + 32;
  if (enter) mIndex->put(block);
  Block* after = next->mNext;
  block->mNext = after;
  if (after != nullptr) after->mPrev = block; else mFreeTail = block;
  return true;
}

void QKRExpHeap::freeAllImpl() {
  Lock lock(this);
  // Objects are disposed of before the lists are thrown away. After this no pointer into the heap
  // may be used.
  disposeAll();
  initFreeBlock();
}

void QKRExpHeap::freeTailImpl() {
  // freeImpl takes the lock again while it is held here, so the lock has to allow nesting in one
  // thread.
  Lock lock(this);
  for (Block* b = mUsedHead; b != nullptr;) {
    if (!b->isTemporary()) {
      b = b->mNext;
      continue;
    }
    disposeBlock(b->getData(), b->mSize);
    // Read after the disposal and before the free, because recycling uses the same header fields
    // for the free list.
    Block* next = b->mNext;
    freeImpl(b->getData());
    b = next;
  }
}

// Frees the blocks that carry this group id and returns how many there were; a group without
// blocks gives 0.
int QKRExpHeap::freeGroup(std::uint8_t id) {
  Lock lock(this);
  int count = 0;
  for (Block* b = mUsedHead; b != nullptr;) {
    if (b->mGroupId != id) {
      b = b->mNext;
      continue;
    }
    disposeBlock(b->getData(), b->mSize);
    Block* next = b->mNext;
    freeImpl(b->getData());
    ++count;
    b = next;
  }
  return count;
}

// ---- resize and queries ------------------------------------------------------

std::int32_t QKRExpHeap::resizeImpl(void* data, std::uint32_t size) {
  Lock lock(this);
  Block* block = usedHeaderOf(data);
  if (block == nullptr) return -1;
  const std::uint32_t n = round4(size);
  if (n == block->mSize) return static_cast<std::int32_t>(n);
  if (n > block->mSize) {
    Block* follower = nullptr;
    const std::uintptr_t end = addr(block->getData()) + block->mSize;
    if (useIndex() && mIndex->contains(end)) follower = blockAt(end);
    for (Block* f = useIndex() ? nullptr : mFreeHead; f != nullptr; f = f->mNext) {
      if (addr(f) == end) {
        follower = f;
        break;
      }
    }
    // The follower's header is won as well, which is where the 32 comes from. The sum is 64 bits
    // wide so it cannot wrap.
    if (follower == nullptr ||
        static_cast<std::uint64_t>(block->mSize) + follower->mSize + 32 < n) {
      return -1;
    }
    removeFreeBlock(follower);
    block->mSize += follower->mSize + 32;
  }
  // A remainder of 32 or less could not hold a header and data, so it stays with the block: going
  // from 64 to 40 leaves 24 and the result is still 64. Above that, splitFront always returns a
  // rest.
  if (block->mSize - n > 32) {
    // Group and flags are passed back in, since the flags hold the padding that freeing needs.
    Block* rest = splitFront(block, n, block->mGroupId, block->mFlags, 0, 0);
    qkr_poison::markFreeBlock(rest, rest->mSize);
    recycleFreeBlock(rest);
  }
  qkr_poison::markUsedBlock(data, block->mSize, mEnd);
  return static_cast<std::int32_t>(block->mSize);
}

std::int32_t QKRExpHeap::getSizeImpl(void* data) {
  Lock lock(this);
  Block* block = usedHeaderOf(data);
  // The size of the block, which can be larger than what was asked for because of rounding and
  // unsplit remainders.
  return block != nullptr ? static_cast<std::int32_t>(block->mSize) : -1;
}

// The largest single free block, not the sum: this is the limit for one allocation before
// alignment.
std::uint32_t QKRExpHeap::getFreeSizeImpl() {
  Lock lock(this);
  if (useIndex()) return mIndex->largestSize();
  std::uint32_t largest = 0;
  for (Block* b = mFreeHead; b != nullptr; b = b->mNext) {
    if (b->mSize > largest) largest = b->mSize;
  }
  return largest;
}

void* QKRExpHeap::getMaxFreeBlockImpl() {
  Lock lock(this);
  if (useIndex()) {
    // The largest size, first in address order among equals.
    return mIndex->largest();
  }
  Block* largest = nullptr;
  for (Block* b = mFreeHead; b != nullptr; b = b->mNext) {
    // The list is in address order, so a strict comparison keeps the lowest of equal blocks, as
    // the index does. The result points at the block header, not at its data.
    if (largest == nullptr || b->mSize > largest->mSize) largest = b;
  }
  return largest;
}

std::uint32_t QKRExpHeap::getTotalFreeSizeImpl() {
  Lock lock(this);
  std::uint32_t total = 0;
  // Counts data bytes only. Free blocks of 64 and 32 give 96, though a single request for 96 would
  // fail.
  for (Block* b = mFreeHead; b != nullptr; b = b->mNext) total += b->mSize;
  return total;
}

std::uint8_t QKRExpHeap::changeGroupIdImpl(std::uint8_t id) {
  Lock lock(this);
  // Only later allocations get the new id. The old one is returned so that a caller can put it
  // back.
  const std::uint8_t previous = mCurrentGroupId;
  mCurrentGroupId = id;
  return previous;
}

std::uint32_t QKRExpHeap::getUsedSize(std::uint8_t id) {
  Lock lock(this);
  std::uint32_t total = 0;
  for (Block* b = mUsedHead; b != nullptr; b = b->mNext) {
    // Headers are included, so even a 4-byte block counts as 36.
    if (b->mGroupId == id) total += b->mSize + 32;
  }
  return total;
}

// Takes a fingerprint of the used blocks for compareState: one group for ids up to 255, the whole
// heap for larger ids.
void QKRExpHeap::registerState(State* state, std::uint32_t id) {
  Lock lock(this);
  state->mHeap = this;
  state->mId = id;
  std::uint32_t code = 0;
  if (id <= 255) {
    state->mUsedSize = getUsedSize(static_cast<std::uint8_t>(id));
    for (Block* b = mUsedHead; b != nullptr; b = b->mNext) {
      // A sum of addresses that wraps at 32 bits and does not depend on list order. Blocks at
      // 0x100 and 0x200 give 0x900.
      if (b->mGroupId == id) code += 3u * QKRAddr32(b);
    }
  } else {
    // Here the headers of free blocks count as used, because the free total leaves them out.
    state->mUsedSize = mSize - getTotalFreeSize();
    for (Block* b = mUsedHead; b != nullptr; b = b->mNext) code += 3u * QKRAddr32(b);
  }
  state->mCheckCode = code;
}

bool QKRExpHeap::compareState(const State& a, const State& b) {
  // Heap and id are not compared, so the caller has to pass two states taken from the same heap
  // with the same id.
  return a.mUsedSize == b.mUsedSize && a.mCheckCode == b.mCheckCode;
}
