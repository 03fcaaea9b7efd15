// The ARAM heap's blocks and the synchronous ARAM transfer.
#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "qstl/fatal.h"
#include "qstl/os/report.h"
#include "vesper/ar/aram.h"

namespace {

// Serialises QKRAramPiece::transfer, so one caller at a time has a request in flight.
qstl::os::Mutex gPieceMutex;
bool gPieceMutexReady = false;

}  // namespace

// One list serves the whole program, whichever heap asks. Placement new into static storage means
// no destructor runs for it at exit. The heap's methods keep the blocks in address order, and a
// block covers its used bytes followed by its free bytes.
QSUPtrList& QKRAramHeap::getBlockList() {
  alignas(QSUPtrList) static unsigned char storage[sizeof(QSUPtrList)];
  static QSUPtrList* list = new (storage) QSUPtrList(true);
  return *list;
}

// Joins no list itself: the maker links the block in once it knows the allocation succeeded.
QKRAramBlock::QKRAramBlock(std::uint32_t address, std::uint32_t usedSize, std::uint32_t freeSize,
                           std::uint8_t groupId, bool temporary)
    : mLink(this),
      mAddress(address),
      mUsedSize(usedSize),
      mFreeSize(freeSize),
      mGroupId(groupId),
      mTemporary(temporary) {}

QKRAramBlock::~QKRAramBlock() {
  // The space folds into the previous block, which lies directly below. If this block has 32 used
  // and 96 free, the neighbour gains 128 free bytes. This must come before the removal below,
  // while the link still knows its neighbour.
  if (QSUPtrLink* prev = mLink.getPrev(); prev != nullptr && mLink.getList() != nullptr) {
    static_cast<QKRAramBlock*>(prev->getObject())->mFreeSize += mUsedSize + mFreeSize;
  }
  if (QSUPtrList* list = mLink.getList()) list->remove(&mLink);
}

QKRAramHeap::QKRAramHeap(std::uint32_t base, std::uint32_t size) {
  qstl::os::init_mutex(&mMutex);
  mHeap = QKRHeap::findFromRoot(this);
  // The base rounds up and the size rounds down to 32 bytes: 0x1010 becomes 0x1020, and 0x7F
  // becomes 0x60.
  mBase = (base + 31u) & ~31u;
  mSize = size & ~31u;
  mEnd = mBase + mSize;
  // A block with nothing used holds the whole area as its free part, so allocation needs no case
  // for an empty heap.
  auto* first = new (mHeap, 0) QKRAramBlock(mBase, 0, mSize, mGroupId, false);
  if (first != nullptr) getBlockList().append(&first->mLink);
}

QKRAramHeap::~QKRAramHeap() {
  // Works from the tail; the loop ends because a block's destructor takes it off the list.
  while (QSUPtrLink* link = getBlockList().getLast()) {
    QKRDelete(static_cast<QKRAramBlock*>(link->getObject()));
  }
}

QKRAramBlock* QKRAramHeap::alloc(std::uint32_t size, bool fromTail) {
  qstl::os::lock_mutex(&mMutex);
  // Both helpers walk and change the list without locking, so the mutex has to be held here.
  QKRAramBlock* block = fromTail ? takeFromEnd(size) : takeBestFit(size);
  qstl::os::unlock_mutex(&mMutex);
  return block;
}

std::uint32_t QKRAramHeap::largestFreeSize() {
  qstl::os::lock_mutex(&mMutex);
  std::uint32_t largest = 0;
  for (QSUPtrLink* link = getBlockList().getFirst(); link != nullptr; link = link->getNext()) {
    const auto* block = static_cast<QKRAramBlock*>(link->getObject());
    // This is the largest single gap, not the sum of the gaps, since an allocation can't span
    // blocks.
    if (block->mFreeSize > largest) largest = block->mFreeSize;
  }
  qstl::os::unlock_mutex(&mMutex);
  return largest;
}

QKRAramBlock* QKRAramHeap::takeBestFit(std::uint32_t size) {
  const std::uint32_t n = (size + 31u) & ~31u;
  QKRAramBlock* chosen = nullptr;
  for (QSUPtrLink* link = getBlockList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* block = static_cast<QKRAramBlock*>(link->getObject());
    if (block->mFreeSize < n) continue;
    // The strict comparison keeps the earliest of equally good gaps.
    if (chosen == nullptr || block->mFreeSize < chosen->mFreeSize) chosen = block;
    if (block->mFreeSize == n) break;
  }
  if (chosen == nullptr) return nullptr;
  // The new block starts where the chosen one's used part ends and takes over the rest of its gap.
  // With address 0x1000, used 0x40, free 0x100 and n 0x60, it sits at 0x1040 with 0xA0 free. The
  // chosen block is changed only after this succeeds.
  auto* made = new (mHeap, 0) QKRAramBlock(chosen->mAddress + chosen->mUsedSize, n,
                                           chosen->mFreeSize - n, mGroupId, false);
  if (made == nullptr) return nullptr;
  chosen->mFreeSize = 0;
  getBlockList().insert(chosen->mLink.getNext(), &made->mLink);
  return made;
}

QKRAramBlock* QKRAramHeap::takeFromEnd(std::uint32_t size) {
  const std::uint32_t n = (size + 31u) & ~31u;
  for (QSUPtrLink* link = getBlockList().getLast(); link != nullptr; link = link->getPrev()) {
    auto* block = static_cast<QKRAramBlock*>(link->getObject());
    if (block->mFreeSize < n) continue;
    // Cuts from the top of the gap: address 0x1000, used 0x40, free 0x100 and n 0x60 give 0x10E0,
    // leaving 0xA0 free below.
    auto* made = new (mHeap, 0) QKRAramBlock(
        block->mAddress + block->mUsedSize + block->mFreeSize - n, n, 0, mGroupId, true);
    if (made == nullptr) return nullptr;
    block->mFreeSize -= n;
    getBlockList().insert(block->mLink.getNext(), &made->mLink);
    return made;
  }
  return nullptr;
}

bool QKRAramPiece::transfer(std::uint32_t direction, std::uint64_t source,
                            std::uint64_t destination, std::uint32_t length, QKRAramBlock* block) {
  if (!gPieceMutexReady) {
    qstl::os::init_mutex(&gPieceMutex);
    gPieceMutexReady = true;
  }
  qstl::os::lock_mutex(&gPieceMutex);
  // The mutex is taken twice, so its owner must be able to re-enter it, and both unlocks at the
  // end are needed.
  qstl::os::lock_mutex(&gPieceMutex);
  if ((source & 31u) != 0 || (destination & 31u) != 0) {
    // Addresses are reported as the console's 32-bit values.
    qstl::os::report("direction = %x\n", direction);
    qstl::os::report("source = %x\n", static_cast<std::uint32_t>(source));
    qstl::os::report("destination = %x\n", static_cast<std::uint32_t>(destination));
    qstl::os::report("length = %x\n", length);
    OSPanic("src/Quarto/QKernel/QKRAramPiece", 107, "Abort.");
  }
  QKRHeap* system = QKRHeap::getSystemHeap();
  auto* request = static_cast<QKRAramTransferRequest*>(
      QKRHeap::allocFrom(sizeof(QKRAramTransferRequest), -16, system));
  auto* message = static_cast<QKRAramMessage*>(QKRHeap::allocFrom(sizeof(QKRAramMessage), -16, system));
  bool done = false;
  if (request != nullptr && message != nullptr && QKRAram::getManager() != nullptr) {
    request->mLink = nullptr;
    request->mDirection = direction;
    request->mLength = length;
    request->mSource = source;
    request->mDestination = destination;
    request->mBlock = block;
    // The single slot is enough, because a request gets one reply.
    qstl::os::init_message_queue(&request->mReplyQueue, &request->mReplySlot, 1);
    message->mKind = 1;
    message->mRequest = request;
    qstl::os::send_message(&QKRAram::sRequestQueue, message, qstl::os::kMessageBlock);
    void* reply = nullptr;
    // The request holds the reply queue, so it can't be freed until this returns.
    qstl::os::receive_message(&request->mReplyQueue, &reply, qstl::os::kMessageBlock);
    done = true;
  } else if (message != nullptr) {
    // An unsent message is freed here; a sent one is left to the receiver.
    QKRHeap::freeFromAnyHeap(message);
  }
  if (request != nullptr) QKRHeap::freeFromAnyHeap(request);
  qstl::os::unlock_mutex(&gPieceMutex);
  qstl::os::unlock_mutex(&gPieceMutex);
  return done;
}

void QKRAramPiece::startTransfer(QKRAramTransferRequest* request) {
  vesper::ar::dma(request, 0, request->mDirection, 0, request->mSource, request->mDestination,
                  request->mLength, &QKRAramPiece::onTransferDone);
}

void QKRAramPiece::onTransferDone(void* request) {
  auto* transfer = static_cast<QKRAramTransferRequest*>(request);
  // Flag 0 doesn't block, and the empty one-slot queue has room for this reply.
  qstl::os::send_message(&transfer->mReplyQueue, transfer, 0);
}
