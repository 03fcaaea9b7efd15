// The kit's solid (bump) heap.
#include "Quarto/QKernel/QKRSolidHeap.h"

#include <new>

#include "QKRHeapPoison.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/os/zero_fill.h"

// Hands out memory by moving two pointers towards each other, mHead up from the start and mTail
// down from the end, with mFreeSize as the gap between them. Single blocks cannot be given back;
// space returns through freeAll or freeTail. When the gap is too small, a request moves to an
// overflow heap, created on demand inside a separately set parent, before it is reported as
// failed. The heap object sits at the front of its own block and its data range follows it.
static_assert(sizeof(QKRSolidHeap) <= QKRSolidHeap::kObjectReserve);

namespace {

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The heaps with an overflow parent or an overflow (kept outside the heap
// object, which fills its reserve).
struct Overflow {
  QKRSolidHeap* mHeap = nullptr;
  QKRHeap* mParent = nullptr;
  QKRSolidHeap* mOverflow = nullptr;
};
Overflow sOverflows[4];

// A null heap marks an unused slot, so overflowOf(nullptr) finds a free one, or returns null when
// the table is full.
Overflow* overflowOf(const QKRSolidHeap* heap) {
  for (Overflow& entry : sOverflows) {
    if (entry.mHeap == heap) return &entry;
  }
  return nullptr;
}

}  // namespace

QKRSolidHeap::QKRSolidHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag)
    : QKRHeap(start, size, parent, errorFlag), mFreeSize(size), mHead(mStart), mTail(mEnd) {
  // The range starts out poisoned and each allocation opens only its own bytes, so alignment gaps
  // stay marked.
  qkr_poison::poison(addr(mStart), addr(mEnd));
  // What a heap gone without its destructor left at this place is not ours.
  if (Overflow* entry = overflowOf(this)) *entry = Overflow();
}

// Disposers go first, while the memory they live in is still there. With the overflow gone,
// clearing the parent then releases the table slot.
QKRSolidHeap::~QKRSolidHeap() {
  disposeAll();
  destroyOverflow();
  setOverflowParent(nullptr);
}

QKRSolidHeap* QKRSolidHeap::create(std::uint32_t size, QKRHeap* parent, bool errorFlag) {
  if (parent == nullptr) parent = sRootHeap;
  if (parent == nullptr) return nullptr;
  size = childHeapSize(size, parent);
  // 239 bytes or less cannot hold the object (240 makes an empty heap).
  if (size < kObjectReserve) return nullptr;
  // Rounding down comes after the size test and cannot undo it, since the reserve is itself a
  // multiple of 16. A size of 1000 becomes 992, leaving 752 bytes of data after the 240-byte
  // reserve.
  size &= ~15u;
  // Limits the zero fill of the next allocation to the heap object, so the whole data range is not
  // cleared just to create the heap.
  qstl::os::set_zero_fill_limit(kObjectReserve);
  void* block = allocFrom(size, 16, parent);
  if (block == nullptr) return nullptr;
  return new (block) QKRSolidHeap(static_cast<char*>(block) + kObjectReserve,
                                  size - kObjectReserve, parent, errorFlag);
}

void QKRSolidHeap::destroyImpl() {
  // Read before the destructor runs, because that unlinks the heap and getParent would then return
  // null. A heap without a parent is left as it is.
  QKRHeap* parent = getParent();
  if (parent == nullptr) return;
  this->~QKRSolidHeap();
  parent->freeBlock(this);
}

// Shrinks the heap's block to the part used from the head, rounded up to 32: 100 used bytes give
// 128, and with the reserve a block of 368. The return value is that size even if the parent
// refused the resize, and -1 only without a parent.
std::int32_t QKRSolidHeap::adjustSize() {
  QKRHeap* parent = getParent();
  if (parent == nullptr) return -1;
  Lock lock(this);
  const std::uint32_t used = (static_cast<std::uint32_t>(mHead - mStart) + 31u) & ~31u;
  const std::uint32_t blockSize = kObjectReserve + used;
  if (parent->resize(reinterpret_cast<char*>(this), blockSize) != -1) {
    // The tail area is given up too, so no tail block may still be in use. trimOverflow checks for
    // this before it calls here.
    mFreeSize = 0;
    mSize = used;
    mEnd = mStart + used;
    mHead = mEnd;
    mTail = mEnd;
  }
  return static_cast<std::int32_t>(blockSize);
}

// Sizes are rounded up to multiples of 4, with 4 as the minimum even for 0. The sign of the
// alignment picks the end: negative allocates from the tail, anything else from the head.
void* QKRSolidHeap::allocImpl(std::uint32_t size, int alignment) {
  Lock lock(this);
  if (size < 5) size = 4;
  const std::uint32_t n = (size + 3u) & ~3u;
  // Rounding wraps for sizes close to the 32-bit limit: 0xFFFFFFFE would become 0.
  if (n < size) return nullptr;
  if (alignment >= 0) {
    return allocFromHead(n, alignment < 5 ? 4u : static_cast<std::uint32_t>(alignment));
  }
  const std::uint32_t magnitude = static_cast<std::uint32_t>(-static_cast<std::int64_t>(alignment));
  return allocFromTail(n, magnitude < 5 ? 4u : magnitude);
}

void* QKRSolidHeap::allocFromHead(std::uint32_t n, std::uint32_t alignment) {
  const auto head = reinterpret_cast<std::uintptr_t>(mHead);
  const std::uintptr_t rest = head % alignment;
  const std::uintptr_t address = rest == 0 ? head : head + (alignment - rest);
  // The alignment gap is charged along with the block. With the head at 0x1004, 8 bytes at
  // alignment 16 land at 0x1010 and cost 20 bytes.
  const std::uint64_t need = address + n - head;
  if (need > mFreeSize) {
    if (void* block = allocFromOverflow(n, static_cast<int>(alignment))) return block;
    QUTReport("allocFromHead: cannot alloc memory (0x%x byte).\n", static_cast<std::uint32_t>(need));
    callErrorHandler(n, static_cast<int>(alignment));
    return nullptr;
  }
  mHead += need;
  mFreeSize -= static_cast<std::uint32_t>(need);
  qkr_poison::unpoison(address, address + n);
  return reinterpret_cast<void*>(address);
}

void* QKRSolidHeap::allocFromTail(std::uint32_t n, std::uint32_t alignment) {
  const auto tail = reinterpret_cast<std::uintptr_t>(mTail);
  // Below the start the block cannot fit; need then exceeds the free size.
  const std::uintptr_t base = tail >= n ? tail - n : 0;
  // Aligning downwards leaves any gap above the block. With the tail at 0x2000, 24 bytes at
  // alignment 16 land at 0x1FE0 and cost 32.
  const std::uintptr_t address = base - base % alignment;
  const std::uint64_t need = tail - address;
  if (need > mFreeSize) {
    // The sign is put back so that the overflow heap also allocates from its tail.
    if (void* block = allocFromOverflow(n, -static_cast<int>(alignment))) return block;
    QUTReport("allocFromTail: cannot alloc memory (0x%x byte).\n", static_cast<std::uint32_t>(need));
    callErrorHandler(n, static_cast<int>(alignment));
    return nullptr;
  }
  mTail = reinterpret_cast<char*>(address);
  mFreeSize -= static_cast<std::uint32_t>(need);
  qkr_poison::unpoison(address, address + n);
  return reinterpret_cast<void*>(address);
}


// Clearing the parent stops new overflow heaps but keeps an existing one, so the slot is released
// only when both are gone. With no free slot the call has no effect.
void QKRSolidHeap::setOverflowParent(QKRHeap* parent) {
  Overflow* entry = overflowOf(this);
  if (entry == nullptr) {
    if (parent == nullptr) return;
    entry = overflowOf(nullptr);
    if (entry == nullptr) return;
    entry->mHeap = this;
  }
  entry->mParent = parent;
  if (parent == nullptr && entry->mOverflow == nullptr) *entry = Overflow();
}

void* QKRSolidHeap::allocFromOverflow(std::uint32_t size, int alignment) {
  Overflow* entry = overflowOf(this);
  if (entry == nullptr || entry->mParent == nullptr) return nullptr;
  if (entry->mOverflow == nullptr) {
    // The first request that does not fit creates the overflow with half of the parent's free
    // space. Its error flag is off, so only the outer heap calls the error handler.
    entry->mOverflow = create(entry->mParent->getFreeSizeAligned(16) / 2, entry->mParent, false);
    if (entry->mOverflow == nullptr) return nullptr;
  }
  // Calls allocImpl directly, because the outer allocBlock has already clamped the alignment and
  // will do the zero fill.
  return entry->mOverflow->allocImpl(size, alignment);
}

void QKRSolidHeap::destroyOverflow() {
  Overflow* entry = overflowOf(this);
  if (entry == nullptr || entry->mOverflow == nullptr) return;
  QKRSolidHeap* overflow = entry->mOverflow;
  // The slot lets go of the overflow before it is destroyed. If the parent is still set, the next
  // request that does not fit creates a new one.
  entry->mOverflow = nullptr;
  if (entry->mParent == nullptr) *entry = Overflow();
  overflow->destroy();
}

std::uint32_t QKRSolidHeap::getOverflowUsed() {
  const Overflow* entry = overflowOf(this);
  if (entry == nullptr || entry->mOverflow == nullptr) return 0;
  return entry->mOverflow->mSize - entry->mOverflow->mFreeSize;
}

void QKRSolidHeap::trimOverflow() {
  const Overflow* entry = overflowOf(this);
  if (entry == nullptr || entry->mOverflow == nullptr) return;
  if (entry->mOverflow->mTail == entry->mOverflow->mEnd) entry->mOverflow->adjustSize();
}

// Only reports, so deleting an object from this heap runs its destructor but returns no space.
void QKRSolidHeap::freeImpl(void* block) {
  QUTReport("free: cannot free memory block (%08x)\n", QKRAddr32(block));
}

void QKRSolidHeap::freeAllImpl() {
  Lock lock(this);
  // Disposal must come before the poisoning below, as the destructors still use this memory.
  disposeAll();
  destroyOverflow();
  mHead = mStart;
  mTail = mEnd;
  mFreeSize = mSize;
  qkr_poison::poison(addr(mStart), addr(mEnd));
}

void QKRSolidHeap::freeTailImpl() {
  Lock lock(this);
  if (mTail >= mEnd) return;
  // Only objects in the tail area are destroyed; blocks taken from the head stay valid.
  disposeRange(mTail, mEnd);
  qkr_poison::poison(addr(mTail), addr(mEnd));
  mFreeSize += static_cast<std::uint32_t>(mEnd - mTail);
  mTail = mEnd;
}

std::int32_t QKRSolidHeap::resizeImpl(void* block, std::uint32_t size) {
  QUTReport("resize: cannot resize memory block (%08x: %d)\n", QKRAddr32(block),
            static_cast<int>(size));
  return -1;
}

std::int32_t QKRSolidHeap::getSizeImpl(void* block) {
  QUTReport("getSize: cannot get memory block size (%08x)\n", QKRAddr32(block));
  return -1;
}

bool QKRSolidHeap::check() {
  Lock lock(this);
  // Head use, free space and tail use must always add up to the heap size, so code that moves
  // mHead or mTail has to change mFreeSize by the same amount.
  const std::uint32_t total = static_cast<std::uint32_t>(mHead - mStart) + mFreeSize +
                              static_cast<std::uint32_t>(mEnd - mTail);
  if (total != mSize) {
    QUTReport("check: bad total memory block size (%08X, %08X)\n", mSize, total);
    return false;
  }
  return true;
}

bool QKRSolidHeap::dump() {
  Lock lock(this);
  // check takes the lock again while it is held here, so the mutex must allow nested locking by
  // one thread.
  const bool result = check();
  const std::uint32_t headUsed = static_cast<std::uint32_t>(mHead - mStart);
  const std::uint32_t tailUsed = static_cast<std::uint32_t>(mEnd - mTail);
  QUTReport("head %08x: %08x\n", QKRAddr32(mStart), headUsed);
  QUTReport("tail %08x: %08x\n", QKRAddr32(mTail), tailUsed);
  const std::uint32_t used = headUsed + tailUsed;
  const double percent = mSize != 0 ? static_cast<double>(used) * 100.0 / mSize : 0.0;
  QUTReport("%d / %d bytes (%6.2f%%) used\n", static_cast<int>(used), static_cast<int>(mSize),
            percent);
  return result;
}

void QKRSolidHeap::registerState(State* state, std::uint32_t id) {
  Lock lock(this);
  state->mHeap = this;
  state->mId = id;
  state->mUsedSize = mSize - getTotalFreeSize();
  // The two ends carry different weights so that opposite moves do not cancel: head up 16 and tail
  // down 16 changes the code by -32, where a plain sum would stay the same.
  state->mCheckCode = 3u * QKRAddr32(mTail) + QKRAddr32(mHead);
}

bool QKRSolidHeap::compareState(const State& a, const State& b) {
  return a.mUsedSize == b.mUsedSize && a.mCheckCode == b.mCheckCode;
}
