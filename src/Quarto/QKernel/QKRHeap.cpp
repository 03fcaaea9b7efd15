// The kit's heap framework: roles, the heap tree, disposers, the host
// fallback before the root heap exists and the kit's operator new forms.
#include "Quarto/QKernel/QKRHeap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "qstl/fatal.h"
#include "qstl/os/zero_fill.h"
#include "vesper/os/heap.h"
#include "vesper/os/memory.h"

// Keeps a tree of heaps under sRootHeap and routes allocations, frees and object disposal to the
// heap that should handle them. Constructing a heap links it under its parent and may hand it the
// current or system role, and destroying it unlinks it and passes those roles on. Requests without
// a heap go to sCurrentHeap, or to the host allocator while there is none. Frees and disposers
// work the other way round: findFromRoot walks the tree by address to find the owning heap. The
// public calls forward to the Impl methods that each kind of heap supplies.
QKRHeap* QKRHeap::sRootHeap = nullptr;
QKRHeap* QKRHeap::sSystemHeap = nullptr;
QKRHeap* QKRHeap::sCurrentHeap = nullptr;
QKRHeap::ErrorHandler QKRHeap::sErrorHandler = nullptr;
void* QKRHeap::sMemoryStart = nullptr;
void* QKRHeap::sCodeEnd = nullptr;
void* QKRHeap::sUserRamStart = nullptr;
void* QKRHeap::sUserRamEnd = nullptr;
std::uint32_t QKRHeap::sMemorySize = 0;
bool QKRHeap::sStateReport = false;

std::uint32_t QKRAddr32(const void* address) { return vesper::os::host_to_physical(address); }

// The owning heap is found from the object's own address, so the object joins the innermost heap
// whose range contains it. An object on the stack or in host memory gets a null mHeap and joins no
// list, so no heap will dispose it.
QKRDisposer::QKRDisposer() : mHeap(QKRHeap::findFromRoot(this)), mLink(this) {
  if (mHeap != nullptr) mHeap->mDisposers.append(&mLink);
}

// The link's own destructor takes it out of the heap's list.
QKRDisposer::~QKRDisposer() = default;

// The start and size describe the data range that find tests against. A heap without a parent
// takes both the system and the current role at once.
QKRHeap::QKRHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag)
    : mChildren(this), mLink(this) {
  qstl::os::init_mutex(&mMutex);
  mStart = static_cast<char*>(start);
  mSize = size;
  mEnd = mStart + size;
  if (parent != nullptr) {
    parent->mChildren.append(&mLink);
    // A role still held by the root heap passes to the first child built under any parent. Once a
    // child holds it, later heaps leave it alone and need an explicit makeCurrent or
    // becomeSystemHeap call.
    if (sSystemHeap == sRootHeap) becomeSystemHeap(this);
    if (sCurrentHeap == sRootHeap) makeCurrent(this);
  } else {
    becomeSystemHeap(this);
    makeCurrent(this);
  }
  mErrorFlag = errorFlag ? 1 : 0;
  // The default handler is installed only if none is set, so a handler chosen earlier survives the
  // building of more heaps.
  if (mErrorFlag != 0 && sErrorHandler == nullptr) sErrorHandler = &QKRHeap::defaultErrorHandler;
}

QKRHeap::~QKRHeap() {
  // Unlinking comes first, because the heir below is the root's first child and this heap must not
  // be chosen as its own heir.
  if (QSUPtrList* list = mLink.getList()) list->remove(&mLink);
  if (sRootHeap != nullptr && sRootHeap != this) {
    QSUPtrLink* first = sRootHeap->mChildren.getFirst();
    // With no children left under the root, the root itself takes over the roles.
    QKRHeap* heir = first != nullptr ? static_cast<QKRHeap*>(first->getObject()) : sRootHeap;
    if (sCurrentHeap == this) sCurrentHeap = heir;
    if (sSystemHeap == this) sSystemHeap = heir;
  } else {
    if (sCurrentHeap == this) sCurrentHeap = nullptr;
    if (sSystemHeap == this) sSystemHeap = nullptr;
  }
  // The lists' destructors detach whatever links are still in them.
}

// The parent is not stored but read from the list that holds this heap's link. The result is
// therefore null for a heap without a parent, and also once the destructor has unlinked it.
QKRHeap* QKRHeap::getParent() const {
  QSUPtrList* list = mLink.getList();
  return list != nullptr ? static_cast<QKRHeapChildList*>(list)->mOwner : nullptr;
}

// Runs the destructors only and frees no memory. Reading the first link afresh on each pass means
// that a destructor may also destroy other disposers in the list.
void QKRHeap::disposeAll() {
  while (QSUPtrLink* link = mDisposers.getFirst()) {
    static_cast<QKRDisposer*>(link->getObject())->~QKRDisposer();
    // A destructor always removes its own link; this only guards the loop.
    if (mDisposers.getFirst() == link) mDisposers.remove(link);
  }
}

// Destroys the disposers that lie in the half-open range from begin up to but not including end.
// Those outside it keep their place in the list.
void QKRHeap::disposeRange(const void* begin, const void* end) {
  const auto* lo = static_cast<const char*>(begin);
  const auto* hi = static_cast<const char*>(end);
  QSUPtrLink* passed = nullptr;  // the last link left in place
  QSUPtrLink* link = mDisposers.getFirst();
  while (link != nullptr) {
    auto* object = static_cast<const char*>(link->getObject());
    if (object >= lo && object < hi) {
      static_cast<QKRDisposer*>(link->getObject())->~QKRDisposer();
      // The link was part of the object just destroyed, so the walk cannot continue from it. It
      // resumes after the last link left in place, or at the head if none was passed.
      link = passed != nullptr ? passed->getNext() : mDisposers.getFirst();
      // A destructor always unlinks itself; guard against a loop regardless.
      if (link != nullptr && link->getObject() == object) link = link->getNext();
    } else {
      passed = link;
      link = link->getNext();
    }
  }
}

int QKRHeap::disposeBlock(const void* block, std::uint32_t size) {
  disposeRange(block, static_cast<const char*>(block) + size);
  return 0;
}

// Defaults for heaps that keep no groups or state records. The default comparison looks at the
// check code alone.
bool QKRHeap::dumpSorted() { return true; }
std::uint8_t QKRHeap::changeGroupIdImpl(std::uint8_t) { return 0; }
std::uint8_t QKRHeap::getCurrentGroupIdImpl() { return 0; }
void QKRHeap::registerState(State*, std::uint32_t) {}
bool QKRHeap::compareState(const State& a, const State& b) { return a.mCheckCode == b.mCheckCode; }
void QKRHeap::dumpState(const State&) {}

// Raises the magnitude to at least 16 and keeps the sign, by which a heap can choose the end to
// allocate from. So 4 becomes 16, -4 becomes -16, 0 counts as positive, and 32 or -32 passes
// unchanged.
int QKRHeap::clampAlignment(int alignment) {
  if (alignment >= 0 && alignment <= 16) return 16;
  if (alignment >= -16 && alignment < 0) return -16;
  return alignment;
}

void* QKRHeap::allocBlock(std::uint32_t size, int alignment) {
  void* block = allocImpl(size, clampAlignment(alignment));
  // A failed allocation still spends the thread's zero-fill limit (the fill
  // leaves a null block alone): a heap creation that found no room must not
  // leave its header-sized limit to the caller's next block.
  return qstl::os::zero_fill_allocation(block, size);
}

// A heap built without the error flag fails quietly. If the handler returns, so does this call,
// and the allocator goes on to return null.
void QKRHeap::callErrorHandler(std::uint32_t size, int alignment) {
  if (mErrorFlag == 1 && sErrorHandler != nullptr) sErrorHandler(this, size, alignment);
}

void QKRHeap::freeBlock(void* block) { freeImpl(block); }
void QKRHeap::freeAll() { freeAllImpl(); }
void QKRHeap::freeTail() { freeTailImpl(); }
std::int32_t QKRHeap::resize(void* block, std::uint32_t size) { return resizeImpl(block, size); }
std::int32_t QKRHeap::getSize(void* block) { return getSizeImpl(block); }
std::uint32_t QKRHeap::getFreeSize() { return getFreeSizeImpl(); }
void* QKRHeap::getMaxFreeBlock() { return getMaxFreeBlockImpl(); }
std::uint32_t QKRHeap::getTotalFreeSize() { return getTotalFreeSizeImpl(); }
std::uint8_t QKRHeap::changeGroupId(std::uint8_t id) { return changeGroupIdImpl(id); }
std::uint8_t QKRHeap::getCurrentGroupId() { return getCurrentGroupIdImpl(); }
void QKRHeap::destroy() { destroyImpl(); }

// Gives the bytes usable in the largest free block once its start is aligned, rounded down to a
// multiple of the alignment. The alignment must be a power of two for the masks to work. With a
// block at 0x1008, 100 bytes free and alignment 16, the pad is 8 and the result is 92 rounded down
// to 80.
std::uint32_t QKRHeap::getFreeSizeAligned(std::uint32_t alignment) {
  void* block = getMaxFreeBlock();
  if (block == nullptr) return 0;
  const std::uint32_t size = getFreeSize();
  const auto low = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
  // The outer mask turns a pad equal to the full alignment into 0 when the block is already
  // aligned.
  const std::uint32_t pad = (alignment - (low & (alignment - 1))) & (alignment - 1);
  if (size < pad) return 0;
  return (size - pad) & ~(alignment - 1);
}

// Doubles a requested size when it is at most a quarter of the parent's free space, so the result
// takes at most half of it. With 4096 bytes free, 1000 becomes 2000 but 1500 stays 1500. The value
// 0xFFFFFFFF is passed through, as childHeapSize gives it a meaning of its own.
std::uint32_t QKRHeap::scaleHeapSize(std::uint32_t size, QKRHeap* parent) {
  if (size == 0xFFFF'FFFF || parent == nullptr) return size;
  if (parent->getFreeSizeAligned(16) / 4 >= size) return size * 2;
  return size;
}

// A size of 0xFFFFFFFF asks for all that the parent can give in one aligned block. The parent must
// not be null in that case.
std::uint32_t QKRHeap::childHeapSize(std::uint32_t size, QKRHeap* parent) {
  if (size == 0xFFFF'FFFF) return parent->getFreeSizeAligned(16);
  return scaleHeapSize(size, parent);
}

// Returns the deepest heap whose range holds the address, or null if it lies outside this heap. An
// address in this range but in no child's range, such as a child's own heap object, belongs to
// this heap.
QKRHeap* QKRHeap::find(const void* address) {
  const auto* p = static_cast<const char*>(address);
  if (p < mStart || p >= mEnd) return nullptr;
  // Down the tree through the first child holding the address at each level.
  QKRHeap* heap = this;
  for (QSUPtrLink* link = heap->mChildren.getFirst(); link != nullptr;) {
    auto* child = static_cast<QKRHeap*>(link->getObject());
    if (p >= child->mStart && p < child->mEnd) {
      heap = child;
      link = child->mChildren.getFirst();
    } else {
      link = link->getNext();
    }
  }
  return heap;
}

QKRHeap* QKRHeap::findFromRoot(const void* address) {
  return sRootHeap != nullptr ? sRootHeap->find(address) : nullptr;
}

// The explicit heap comes first, then the current heap, then the host. On the host path the sign
// of the alignment has no effect.
void* QKRHeap::alloc(std::uint32_t size, int alignment, QKRHeap* heap) {
  if (heap == nullptr) heap = sCurrentHeap;
  if (heap != nullptr) return heap->allocBlock(size, alignment);
  // Widening before the negation keeps the most negative int from overflowing.
  const std::size_t magnitude = alignment < 0 ? -static_cast<std::int64_t>(alignment) : alignment;
  // posix_memalign wants a power of two that is a multiple of the pointer size, so small
  // alignments such as 4 are raised to 8.
  const std::size_t align = magnitude > 8 ? magnitude : 8;
  void* block = nullptr;
  if (posix_memalign(&block, align, size > 0 ? size : 1) != 0) return nullptr;
  return block;
}

// Unlike alloc this never falls back to the host, so a block it returns always lies in a kit heap.
void* QKRHeap::allocFrom(std::uint32_t size, int alignment, QKRHeap* heap) {
  if (heap == nullptr) heap = sCurrentHeap;
  return heap != nullptr ? heap->allocBlock(size, alignment) : nullptr;
}

// A block that no heap in the tree holds is ignored here, so host blocks must go through
// freeFromAnyHeap instead.
void QKRHeap::free(void* block, QKRHeap* heap) {
  if (heap == nullptr) heap = findFromRoot(block);
  if (heap != nullptr) heap->freeBlock(block);
}

// Chooses the owner by address alone, which is why the delete forms can ignore their heap and
// alignment arguments. A block outside the tree is taken for one from posix_memalign, which
// std::free accepts.
void QKRHeap::freeFromAnyHeap(void* block) {
  if (block == nullptr) return;
  if (QKRHeap* heap = findFromRoot(block)) {
    heap->freeImpl(block);
    return;
  }
  std::free(block);
}

// Returns the previous heap so that the caller can put it back later.
QKRHeap* QKRHeap::makeCurrent(QKRHeap* heap) {
  QKRHeap* previous = sCurrentHeap;
  sCurrentHeap = heap;
  return previous;
}

QKRHeap* QKRHeap::becomeSystemHeap(QKRHeap* heap) {
  QKRHeap* previous = sSystemHeap;
  sSystemHeap = heap;
  return previous;
}

// Passing null selects the default handler; it does not turn error handling off.
QKRHeap::ErrorHandler QKRHeap::setErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = sErrorHandler;
  sErrorHandler = handler != nullptr ? handler : &QKRHeap::defaultErrorHandler;
  return previous;
}

void QKRHeap::defaultErrorHandler(QKRHeap*, std::uint32_t, int) {
  OSPanic("src/Quarto/QKernel/QKRHeap", 791, "abort\n");
}

// Claims the whole remaining arena for the root heap, with both ends brought inwards to 32-byte
// boundaries. If the reserved start is 0x1005 and the top 0x2FFF, the range is 0x1020 to 0x2FE0,
// or 0x1FC0 bytes. The outputs are written only on success.
bool QKRHeap::initArena(char** start, std::uint32_t* size, int maxHeaps) {
  void* lo = vesper::os::get_arena_lo();
  void* hi = vesper::os::get_arena_hi();
  if (lo == hi) return false;
  void* reserved = vesper::os::init_alloc(lo, hi, maxHeaps);
  if (reserved == nullptr) return false;
  const std::uintptr_t low = (reinterpret_cast<std::uintptr_t>(reserved) + 31) & ~std::uintptr_t{31};
  const std::uintptr_t high = reinterpret_cast<std::uintptr_t>(hi) & ~std::uintptr_t{31};
  if (high <= low) return false;
  sMemoryStart = vesper::os::main_memory();
  sCodeEnd = reinterpret_cast<void*>(low);
  sUserRamStart = reinterpret_cast<void*>(low);
  sUserRamEnd = reinterpret_cast<void*>(high);
  sMemorySize = vesper::os::get_physical_mem_size();
  // Both ends now meet, so nothing else can take this memory from the arena, and a second call
  // fails at the equality test above.
  vesper::os::set_arena_lo(reinterpret_cast<void*>(high));
  vesper::os::set_arena_hi(reinterpret_cast<void*>(high));
  *start = reinterpret_cast<char*>(low);
  *size = static_cast<std::uint32_t>(high - low);
  return true;
}

void QKRHeap::copyMemory(void* destination, const void* source, std::uint32_t byteCount) {
  // Word by word upwards, so an overlapping copy to a higher address repeats
  // the source pattern, as callers of the console routine may expect.
  auto* dst = static_cast<unsigned char*>(destination);
  const auto* src = static_cast<const unsigned char*>(source);
  // The count is rounded up to whole words, so both buffers must have room for that: 5 bytes copy
  // 8. In an overlap where the destination is 4 bytes above the source, a 12-byte copy repeats the
  // first word three times.
  const std::uint32_t words = (byteCount + 3) / 4;
  for (std::uint32_t i = 0; i < words; ++i) {
    std::uint32_t word;
    // Going through a local word keeps the access valid when either pointer is unaligned.
    std::memcpy(&word, src + i * 4, 4);
    std::memcpy(dst + i * 4, &word, 4);
  }
}

// A null heap means the current one. The snapshot itself is filled in by the heap's registerState,
// which does nothing in the base class.
QKRHeap::State::State(QKRHeap* heap, std::uint32_t id, bool compareOnDestroy)
    : mHeap(heap != nullptr ? heap : sCurrentHeap), mId(id), mCompareOnDestroy(compareOnDestroy) {
  if (mHeap != nullptr) mHeap->registerState(this, id);
}

QKRHeap::State::~State() {
  if (mCompareOnDestroy != 1 || mHeap == nullptr) return;
  // The second snapshot is built with comparison off, or its own destructor would take another
  // snapshot and recurse without end.
  State now(mHeap, mId, false);
  if (!mHeap->compareState(*this, now) && sStateReport) {
    mHeap->dumpState(*this);
    mHeap->dumpState(now);
  }
}

// Because these forms are noexcept, a null result makes the new expression yield null without
// running the constructor.
void* operator new(std::size_t size, int alignment) noexcept {
  return QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, nullptr);
}
void* operator new[](std::size_t size, int alignment) noexcept {
  return QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, nullptr);
}
void* operator new(std::size_t size, QKRHeap* heap, int alignment) noexcept {
  return QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, heap);
}
void* operator new[](std::size_t size, QKRHeap* heap, int alignment) noexcept {
  return QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, heap);
}
// The compiler calls these placement forms when a constructor throws during the matching new.
void operator delete(void* block, int) noexcept { QKRHeap::freeFromAnyHeap(block); }
void operator delete[](void* block, int) noexcept { QKRHeap::freeFromAnyHeap(block); }
void operator delete(void* block, QKRHeap*, int) noexcept { QKRHeap::freeFromAnyHeap(block); }
void operator delete[](void* block, QKRHeap*, int) noexcept { QKRHeap::freeFromAnyHeap(block); }

namespace {

// A kit object's block: from the given or current heap, or zero-filled from
// the host before the root heap exists.
void* allocKitObject(std::size_t size, int alignment, QKRHeap* heap) {
  // The heap interface takes 32-bit sizes, so a larger request must fail here, before the cast
  // shortens it.
  if (size > 0xFFFFFFFFu) return nullptr;
  // This is the same condition under which alloc turns to the host. Blocks from a kit heap are
  // left alone here, because allocBlock applies its own zero fill.
  const bool host = heap == nullptr && QKRHeap::getCurrentHeap() == nullptr;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, heap);
  if (host && block != nullptr) std::memset(block, 0, size > 0 ? size : 1);
  return block;
}

}  // namespace

// The alignment of 4 is a minimum: a heap raises it to 16 and the host path to 8.
void* QKRHeapObject::operator new(std::size_t size) noexcept { return allocKitObject(size, 4, nullptr); }
void* QKRHeapObject::operator new[](std::size_t size) noexcept {
  return allocKitObject(size, 4, nullptr);
}
void* QKRHeapObject::operator new(std::size_t size, int alignment) noexcept {
  return allocKitObject(size, alignment, nullptr);
}
void* QKRHeapObject::operator new[](std::size_t size, int alignment) noexcept {
  return allocKitObject(size, alignment, nullptr);
}
void* QKRHeapObject::operator new(std::size_t size, QKRHeap* heap, int alignment) noexcept {
  return allocKitObject(size, alignment, heap);
}
void* QKRHeapObject::operator new[](std::size_t size, QKRHeap* heap, int alignment) noexcept {
  return allocKitObject(size, alignment, heap);
}
void QKRHeapObject::operator delete(void* block) noexcept { QKRHeap::freeFromAnyHeap(block); }
void QKRHeapObject::operator delete[](void* block) noexcept { QKRHeap::freeFromAnyHeap(block); }
void QKRHeapObject::operator delete(void* block, int) noexcept { QKRHeap::freeFromAnyHeap(block); }
void QKRHeapObject::operator delete[](void* block, int) noexcept {
  QKRHeap::freeFromAnyHeap(block);
}
void QKRHeapObject::operator delete(void* block, QKRHeap*, int) noexcept {
  QKRHeap::freeFromAnyHeap(block);
}
void QKRHeapObject::operator delete[](void* block, QKRHeap*, int) noexcept {
  QKRHeap::freeFromAnyHeap(block);
}
