// The engine's memory: heaps, the auxiliary-RAM range tree and the block
// copy routines.
#include "Quarto/QAS/QASKernel.h"

#include <cstring>
#include <new>

#include "QASState.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace {

QKRHeap* gEngineHeap = nullptr;
QKRHeap* gCommandHeap = nullptr;
QASCmdArena* gArena = nullptr;
// The root range is built in static storage, so creating it needs no heap.
alignas(QASAramHeap) unsigned char gRootStorage[sizeof(QASAramHeap)];
QASAramHeap* gRoot = nullptr;

// Rounds up to a multiple of 32: 1 gives 32, 32 stays 32, and 33 gives 64.
std::uint32_t roundUp32(std::uint32_t n) { return (n + 31u) & ~31u; }

class MutexHold {
 public:
  explicit MutexHold(qstl::os::Mutex* m) : mMutex(m) { qstl::os::lock_mutex(m); }
  ~MutexHold() { qstl::os::unlock_mutex(mMutex); }
  // A copy would unlock the same mutex twice.
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  qstl::os::Mutex* mMutex;
};

}  // namespace

QASDisposer::~QASDisposer() = default;
void QASDisposer::onDispose() {}

// The link carries a pointer back to this object, which is how list walks get from a link to its
// range.
QASAramHeap::QASAramHeap(QASDisposer* owner) : mLink(this), mOwner(owner) {
  qstl::os::init_mutex(&mMutex);
}

void QASAramHeap::setRange(std::uint32_t start, std::uint32_t length) {
  MutexHold hold(&mMutex);
  mBase = roundUp32(start);
  // Rounding the start up must not move the end: start 100 and length 1000 give base 128 and size
  // 972. The length has to cover the bytes skipped.
  mSize = start + length - mBase;
  mHint = nullptr;
}

// Offset from this base to the end of the hint child, or 0 without a hint. alloc tries this
// position first.
std::uint32_t QASAramHeap::getTailOffset() const {
  if (mHint == nullptr) return 0;
  return mHint->mBase + mHint->mSize - mBase;
}

QASAramHeap* QASAramHeap::getChildAfterHint() const {
  if (mHint == nullptr) {
    QSUPtrLink* first = mChildren.getFirst();
    return first != nullptr ? static_cast<QASAramHeap*>(first->getObject()) : nullptr;
  }
  QSUPtrLink* next = mHint->mLink.getNext();
  return next != nullptr ? static_cast<QASAramHeap*>(next->getObject()) : nullptr;
}

// Returns the offset at which the free space ends, not its size. With the hint ending at offset
// 256 and the next child at 768 it returns 768, and callers subtract the tail offset to get 512.
std::uint32_t QASAramHeap::getFreeAfterHint() const {
  const QASAramHeap* next = getChildAfterHint();
  return next != nullptr ? next->mBase - mBase : mSize;
}

void QASAramHeap::place(QASAramHeap* parent, std::uint32_t base, std::uint32_t size, bool tail) {
  MutexHold hold(&parent->mMutex);
  // Taken before the insertion, while the hint still describes the old layout.
  const std::uint32_t hintEnd = parent->mBase + parent->getTailOffset();
  QSUPtrLink* before = nullptr;
  // Children stay sorted by base address; the gap search in alloc and the neighbour lookups depend
  // on it.
  for (QSUPtrLink* l = parent->mChildren.getFirst(); l != nullptr; l = l->getNext()) {
    if (static_cast<QASAramHeap*>(l->getObject())->mBase > base) {
      before = l;
      break;
    }
  }
  parent->mChildren.insert(before, &mLink);
  mParent = parent;
  mBase = base;
  mSize = size;
  mHint = nullptr;
  // The hint advances just for a block that directly continues the front run. Tail blocks and
  // refilled gaps leave it alone.
  if (!tail && base == hintEnd) parent->mHint = this;
}

bool QASAramHeap::alloc(QASAramHeap* parent, std::uint32_t length) {
  MutexHold hold(&mMutex);
  // A nonzero base means this range is already allocated, and a parent with base 0 has no range to
  // give.
  if (mBase != 0 || parent == nullptr || parent->mBase == 0) return false;
  length = roundUp32(length);
  const std::uint32_t t = parent->getTailOffset();
  const std::uint32_t f = parent->getFreeAfterHint();
  // The quick case places the block right behind the hint, without a search.
  if (f >= t && f - t >= length) {
    place(parent, parent->mBase + t, length, false);
    return true;
  }
  // The search covers gaps up to the child that follows the hint; space beyond that child is not
  // tried.
  const std::uint32_t limit = parent->mBase + f;
  std::uint32_t end = parent->mBase;
  std::uint32_t best = 0;
  std::uint32_t bestSize = 0;
  bool found = false;
  for (QSUPtrLink* l = parent->mChildren.getFirst(); l != nullptr && end < limit; l = l->getNext()) {
    const QASAramHeap* child = static_cast<QASAramHeap*>(l->getObject());
    const std::uint32_t gap = child->mBase - end;
    // Best fit: for a rounded length of 64 and gaps of 128 and 64, the second wins. Equal gaps
    // keep the earlier one.
    if (gap >= length && (!found || gap < bestSize)) {
      best = end;
      bestSize = gap;
      found = true;
    }
    end = child->mBase + child->mSize;
  }
  const std::uint32_t parentEnd = parent->mBase + parent->mSize;
  if (end != parent->mBase && end < limit && parentEnd > end) {
    const std::uint32_t gap = parentEnd - end;
    if (gap >= length && (!found || gap < bestSize)) {
      best = end;
      found = true;
    }
  }
  if (!found) return false;
  place(parent, best, length, false);
  return true;
}

// Allocates downwards from the end of the space behind the hint. In an empty parent of size 1024,
// two requests for 100 bytes round to 128 and land at offsets 896 and 768.
bool QASAramHeap::allocTail(QASAramHeap* parent, std::uint32_t length) {
  MutexHold hold(&mMutex);
  if (mBase != 0 || parent == nullptr || parent->mBase == 0) return false;
  length = roundUp32(length);
  const std::uint32_t t = parent->getTailOffset();
  const std::uint32_t f = parent->getFreeAfterHint();
  if (f < t || f - t < length) return false;
  place(parent, parent->mBase + f - length, length, true);
  return true;
}

bool QASAramHeap::free() {
  MutexHold hold(&mMutex);
  if (mBase == 0) return false;
  // A successful child free unlinks the child from this list, which moves the loop on. That call
  // locks this range's mutex again on the same thread, so the mutex must allow its owner to relock
  // it.
  while (QSUPtrLink* first = mChildren.getFirst()) {
    QASAramHeap* child = static_cast<QASAramHeap*>(first->getObject());
    if (!child->free()) {
      // A child without a range refuses to free itself and would stay first, so the loop would not
      // end.
      mChildren.remove(first);  // never left linked
      child->mParent = nullptr;
    }
  }
  if (QASAramHeap* parent = getParent()) {
    MutexHold parentHold(&parent->mMutex);
    if (parent->mHint == this) {
      // Read before the link is removed, since the neighbour is found through it. Moving the hint
      // back makes the released space available to the quick case again.
      QSUPtrLink* prev = mLink.getPrev();
      parent->mHint = prev != nullptr ? static_cast<QASAramHeap*>(prev->getObject()) : nullptr;
    }
    parent->mChildren.remove(&mLink);
  }
  mParent = nullptr;
  mBase = 0;
  mSize = 0;
  mHint = nullptr;
  // Told last, when the range already reads as unallocated. Owners of child ranges have been told
  // before this.
  if (mOwner != nullptr) mOwner->onDispose();
  return true;
}

namespace QASKernel {

// The command heap and the arena object both come out of the given heap, so it must outlive them.
bool initMemory(QKRHeap* heap, std::uint32_t commandHeapSize) {
  gEngineHeap = heap;
  gCommandHeap = QKRExpHeap::create(commandHeapSize, heap, false);
  if (gCommandHeap == nullptr) return false;
  gArena = new (heap, 0) QASCmdArena(gCommandHeap);
  return gArena != nullptr && gArena->isValid();
}

QKRHeap* getEngineHeap() { return gEngineHeap; }
QKRHeap* getCommandHeap() { return gCommandHeap; }
QASCmdArena* getCmdArena() { return gArena; }

QASAramHeap* getAramRoot() {
  if (gRoot == nullptr) gRoot = new (gRootStorage) QASAramHeap(nullptr);
  return gRoot;
}

// Clears pointers without freeing memory or destroying objects. The next getAramRoot call builds a
// new root in the same storage, so ranges placed under the old one must no longer be used.
void resetProcessState() {
  gEngineHeap = nullptr;
  gCommandHeap = nullptr;
  gArena = nullptr;
  gRoot = nullptr;
  QASState::resetDriver();
  QASState::resetVoices();
  QASState::resetThreads();
  QASState::resetBanks();
  QASState::resetTracks();
  QASState::resetStreams();
  QASState::resetEffects();
}

}  // namespace QASKernel

namespace QASMem {
// The source comes first, unlike memcpy, and the areas may overlap. The length test allows null
// pointers with a zero length.
void copy(const void* source, void* destination, std::uint32_t length) {
  if (length != 0) std::memmove(destination, source, length);
}
void zero(void* address, std::uint32_t length) {
  if (length != 0) std::memset(address, 0, length);
}
}  // namespace QASMem
