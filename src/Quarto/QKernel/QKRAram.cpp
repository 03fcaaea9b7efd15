// The ARAM manager: layout, the transfer thread and the copy operations.
#include "Quarto/QKernel/QKRAram.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRAramStream.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QUtility/QUTException.h"
#include "qstl/fatal.h"
#include "vesper/ar/aram.h"

// Set by create once the object has passed its checks, and cleared by the destructor of that same
// object.
QKRAram* QKRAram::sInstance = nullptr;
qstl::os::MessageQueue QKRAram::sRequestQueue;

namespace {

// Storage for the request queue; its length must match the count given to init_message_queue.
void* gAramRequestSlots[4];

// Reads a big-endian word whatever the host's byte order: 00 01 02 03 gives 0x00010203. The casts
// keep the shift into the top bit unsigned.
std::uint32_t aramBe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Rounds up to a multiple of 32: 1 gives 32, 32 stays 32 and 33 gives 64.
std::uint32_t round32(std::uint32_t n) { return (n + 31u) & ~31u; }

}  // namespace

// Builds the manager on the first call. Later calls ignore the sizes and return the existing one,
// though the stream and decompression create calls and the resume run each time.
QKRAram* QKRAram::create(std::uint32_t audioSize, std::uint32_t graphicsSize, int streamPriority,
                         int decompPriority, int aramPriority) {
  if (sInstance == nullptr) {
    void* block = QKRHeap::allocFrom(sizeof(QKRAram), 0, QKRHeap::getSystemHeap());
    if (block == nullptr) return nullptr;
    // The queue must be ready before the thread is resumed, as run waits on it straight away.
    qstl::os::init_message_queue(&sRequestQueue, gAramRequestSlots, 4);
    auto* aram = new (block) QKRAram(audioSize, graphicsSize, aramPriority);
    // The constructor cannot return an error, so a missing thread or ARAM heap is found here and
    // the half-built object deleted.
    if (!aram->isValid() || aram->mAramHeap == nullptr) {
      QKRDelete(aram);
      return nullptr;
    }
    sInstance = aram;
  }
  QKRAramStream::create(streamPriority);
  QKRDecomp::create(decompPriority);
  sInstance->resume();
  return sInstance;
}

QKRAram::QKRAram(std::uint32_t audioSize, std::uint32_t graphicsSize, int priority)
    : QKRThread(0x4000, 16, priority) {
  vesper::ar::Aram& ar = vesper::ar::aram();
  // ARAM that is already initialised is not set up a second time; its first usable address then
  // serves as the base.
  const std::uint32_t base = ar.initialized() ? vesper::ar::kFirstAddress : ARInit(mStack, 3);
  const std::uint32_t total = ar.size();
  // The areas never pass the end of ARAM, whatever sizes were configured.
  const std::uint32_t room = total > base ? total - base : 0;
  // Audio is served first, graphics from what is left, and the user area gets the rest. With room
  // for 100, audio 60 and graphics 50 become 60 and 40, and the user area is 0.
  mAudioSize = audioSize < room ? audioSize : room;
  // This value asks for all the room that audio leaves, so there is no user area.
  if (graphicsSize == 0xFFFF'FFFF) {
    mGraphicsSize = room - mAudioSize;
    mUserSize = 0;
  } else {
    mGraphicsSize = graphicsSize < room - mAudioSize ? graphicsSize : room - mAudioSize;
    mUserSize = room - mAudioSize - mGraphicsSize;
  }
  mAudioAddress = vesper::ar::alloc(mAudioSize);
  mGraphicsAddress = vesper::ar::alloc(mGraphicsSize);
  mUserAddress = mUserSize != 0 ? vesper::ar::alloc(mUserSize) : 0;
  void* heapBlock = QKRHeap::allocFrom(sizeof(QKRAramHeap), 0, QKRHeap::getSystemHeap());
  // The ARAM heap manages the graphics area alone. If its object could not be allocated, mAramHeap
  // stays unset and create gives up.
  if (heapBlock != nullptr) mAramHeap = new (heapBlock) QKRAramHeap(mGraphicsAddress, mGraphicsSize);
}

QKRAram::~QKRAram() {
  // An object that create rejected never became the instance, so the pointer is left alone for it.
  if (sInstance == this) sInstance = nullptr;
  QKRDelete(mAramHeap);
}

// Thread body: sleeps until a message arrives, then starts the transfer it asks for. It never
// returns.
void* QKRAram::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&sRequestQueue, &message, qstl::os::kMessageBlock);
    auto* aramMessage = static_cast<QKRAramMessage*>(message);
    if (aramMessage == nullptr) continue;
    const std::uint32_t kind = aramMessage->mKind;
    QKRAramTransferRequest* request = aramMessage->mRequest;
    // The message belongs to this thread once received. Its kind and request are copied out first,
    // because they cannot be read after the free.
    QKRHeap::freeFromAnyHeap(aramMessage);
    if (kind == 1) QKRAramPiece::startTransfer(request);
  }
}

void QKRAram::checkAlignment(const void* mainAddress, std::uint32_t aramAddress,
                             const QKRAramBlock* block, bool blockMode) {
  // In block mode aramAddress is an offset, so the sum is what must be aligned: offset 0x10 in a
  // block at 0x20 gives 0x30 and panics. A null block passes here and is caught by copyFromBlock.
  if (blockMode) {
    if (block != nullptr && ((aramAddress + block->mAddress) & 31u) != 0) {
      QUTException::panic("src/Quarto/QKernel/QKRAram", 227, "%s", ":::address not 32Byte aligned.");
    }
    return;
  }
  if ((reinterpret_cast<std::uintptr_t>(mainAddress) & 31u) != 0 && (aramAddress & 31u) != 0) {
    QUTException::panic("src/Quarto/QKernel/QKRAram", 219, "%s", ":::address not 32Byte aligned.");
  }
}

// Tags a main RAM buffer with a group id by writing to the block header 32 bytes in front of it.
// It looks at the current heap, which must be an expandable one; a negative id means leave the tag
// alone.
void QKRAram::setBlockGroup(void* buffer, int groupId) {
  if (groupId < 0) return;
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  if (heap == nullptr || heap->getHeapType() != QKRHeap::kTypeExpandable) return;
  auto* block = reinterpret_cast<QKRExpHeap::CMemBlock*>(static_cast<char*>(buffer) - 32);
  // The header is written just when the heap reports a size for the buffer. The id is cut to 8
  // bits.
  if (heap->getSize(buffer) >= 0) block->mGroupId = static_cast<std::uint8_t>(groupId);
}

// Copies main RAM to ARAM, expanding compressed data first if expandSwitch is 1. An aramAddress of
// 0 means a block is allocated and returned; otherwise the data goes to the caller's address and
// the result is the marker -1, which must not be dereferenced. Null means failure.
QKRAramBlock* QKRAram::copyToAram(const std::uint8_t* source, std::uint32_t aramAddress,
                                  std::uint32_t length, int expandSwitch, std::uint32_t maxSize,
                                  QKRHeap* heap, int groupId, std::uint32_t* lengthOut) {
  checkAlignment(source, aramAddress, nullptr, false);
  QKRAramHeap* aramHeap = getAramHeap();
  QKRAramBlock* block = nullptr;
  // Does nothing for a caller's address. Otherwise it allocates the block, gives it the requested
  // group or the heap's own, and stores its address in aramAddress.
  auto takeBlock = [&](std::uint32_t size) -> bool {
    if (aramAddress != 0) return true;
    if (aramHeap == nullptr || (block = aramHeap->alloc(size, false)) == nullptr) return false;
    block->mGroupId = groupId < 0 ? aramHeap->getGroupId() : static_cast<std::uint8_t>(groupId);
    aramAddress = block->mAddress;
    return true;
  };
  // Must be noted before takeBlock runs, since that overwrites aramAddress and the two cases could
  // no longer be told apart.
  const bool caller = aramAddress != 0;
  std::uint32_t n = length;
  const std::uint32_t kind = expandSwitch == 1 ? QKRDecomp::getCompressionKind(source) : 0;
  if (kind != kQKRCompressionNone) {
    const std::uint32_t expanded = aramBe32(source + 4);
    // With an expanded size of 100, a maxSize of 0 or 200 gives 128, and a maxSize of 64 gives 64.
    const std::uint32_t size = maxSize == 0 || maxSize > expanded ? round32(expanded) : maxSize;
    if (!takeBlock(size)) return nullptr;
    auto* buffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(size, -32, heap));
    if (buffer == nullptr) {
      // The block is null if the caller supplied the address, so just a block made here is given
      // up.
      QKRDelete(block);
      return nullptr;
    }
    // The stream's own length is not known here: the caller's length when
    // given, else what its expanded size allows it to be.
    const std::uint32_t streamSize = length != 0 ? length : 0xFFFF'FFFFu;
    QKRDecomp::decodeAndWait(source, streamSize, buffer, size, 0);
    n = length >= 1 && length <= expanded ? length : round32(expanded);
    // Keeps the transfer inside both the buffer and the block: with 100 expanded bytes, maxSize 64
    // and length 0, n falls from 128 to 64.
    if (n > size) n = size;
    QKRAramPiece::transfer(0, reinterpret_cast<std::uintptr_t>(buffer), aramAddress, n, block);
    QKRHeap::free(buffer, nullptr);
  } else {
    if (maxSize != 0 && n > maxSize) n = maxSize;
    if (!takeBlock(n)) return nullptr;
    QKRAramPiece::transfer(0, reinterpret_cast<std::uintptr_t>(source), aramAddress, n, block);
  }
  if (lengthOut != nullptr) *lengthOut = n;
  return caller ? reinterpret_cast<QKRAramBlock*>(static_cast<std::intptr_t>(-1)) : block;
}

// Copies ARAM to main RAM and, if expandSwitch is 1, expands Yay0 or Yaz0 data on the way. A null
// destination means the buffer is allocated from heap and belongs to the caller.
std::uint8_t* QKRAram::copyFromAram(std::uint32_t source, std::uint8_t* destination,
                                    std::uint32_t length, int expandSwitch, std::uint32_t maxSize,
                                    QKRHeap* heap, int groupId, std::uint32_t* lengthOut) {
  // Cleared first, so the early failure returns report a length of 0.
  if (lengthOut != nullptr) *lengthOut = 0;
  checkAlignment(destination, source, nullptr, false);
  if (expandSwitch == 1) {
    alignas(32) std::uint8_t head[32] = {};
    // The first 32 bytes are enough to tell the compression kind and the expanded size, which are
    // needed before a buffer can be chosen.
    QKRAramPiece::transfer(1, source, reinterpret_cast<std::uintptr_t>(head), 32, nullptr);
    const std::uint32_t kind = QKRDecomp::getCompressionKind(head);
    const std::uint32_t expanded = aramBe32(head + 4);
    // A maxSize of 0 means no limit: 1000 expanded bytes stay 1000, while a maxSize of 256 cuts
    // them to 256.
    const std::uint32_t size = maxSize != 0 && maxSize < expanded ? maxSize : expanded;
    // For Yay0 the whole packed stream is brought into a temporary buffer, then decoded into the
    // destination.
    if (kind == kQKRCompressionYay0) {
      auto* buffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(round32(length), -32, heap));
      if (buffer == nullptr) return nullptr;
      QKRAramPiece::transfer(1, source, reinterpret_cast<std::uintptr_t>(buffer), round32(length), nullptr);
      // Remembers who owns the destination, so that a failed decode frees it just when it was
      // allocated here.
      const bool allocated = destination == nullptr;
      if (allocated) destination = static_cast<std::uint8_t*>(QKRHeap::allocFrom(size, 32, heap));
      if (destination == nullptr) {
        QKRHeap::free(buffer, nullptr);
        return nullptr;
      }
      setBlockGroup(destination, groupId);
      const bool ok = QKRDecomp::decodeAndWait(buffer, round32(length), destination, size, 0);
      QKRHeap::free(buffer, nullptr);
      if (!ok) {
        if (allocated) QKRHeap::free(destination, nullptr);
        return nullptr;
      }
      if (lengthOut != nullptr) *lengthOut = size;
      return destination;
    }
    if (kind == kQKRCompressionYaz0) {
      const bool allocated = destination == nullptr;
      if (allocated) destination = static_cast<std::uint8_t*>(QKRHeap::allocFrom(size, 32, heap));
      if (destination == nullptr) return nullptr;
      setBlockGroup(destination, groupId);
      // Yaz0 is left to unpackFromAram, which fetches the stream itself and fills in lengthOut.
      if (unpackFromAram(source, destination, length, size, 0, lengthOut) != 0) {
        if (allocated) QKRHeap::free(destination, nullptr);
        return nullptr;
      }
      return destination;
    }
  }
  // Reached for plain data, for other compression kinds and when no expansion was asked for. The
  // bytes are copied as they are and maxSize plays no part.
  if (destination == nullptr) {
    destination = static_cast<std::uint8_t*>(QKRHeap::allocFrom(length, 32, heap));
    if (destination == nullptr) return nullptr;
  }
  setBlockGroup(destination, groupId);
  QKRAramPiece::transfer(1, source, reinterpret_cast<std::uintptr_t>(destination), length, nullptr);
  if (lengthOut != nullptr) *lengthOut = length;
  return destination;
}

std::uint8_t* QKRAram::copyFromBlock(QKRAramBlock* block, std::uint8_t* destination,
                                     std::uint32_t length, std::uint32_t offset, int expandSwitch,
                                     std::uint32_t maxSize, QKRHeap* heap, int groupId,
                                     std::uint32_t* lengthOut) {
  checkAlignment(destination, offset, block, true);
  if (block == nullptr) OSPanic("src/Quarto/QKernel/QKRAram", 733, ":::Bad Aram Block specified.\n");
  // Besides refusing an empty range, this keeps the subtraction two lines below from wrapping.
  if (offset >= block->mUsedSize) return nullptr;
  // A length of 0 asks for everything from the offset on. With 256 used bytes and offset 64, n
  // starts as 256 and is then cut to 192.
  std::uint32_t n = length == 0 ? block->mUsedSize : length;
  if (n > block->mUsedSize - offset) n = block->mUsedSize - offset;
  return copyFromAram(block->mAddress + offset, destination, n, expandSwitch, maxSize, heap,
                      groupId, lengthOut);
}

// Decodes Yaz0 data from ARAM into destination. Returns 0 for success and -1 for failure. Data
// that is not Yaz0 also returns 0 but leaves *lengthOut at 0, so the length tells the two apart.
int QKRAram::unpackFromAram(std::uint32_t source, std::uint8_t* destination,
                            std::uint32_t compressedLength, std::uint32_t maxOutput,
                            std::uint32_t outputOffset, std::uint32_t* lengthOut) {
  if (lengthOut != nullptr) *lengthOut = 0;
  const std::uint32_t total = vesper::ar::aram().size();
  if (source >= total) return -1;
  // Unbounded streams may run to the end of ARAM.
  const std::uint32_t available = total - source;
  std::uint32_t length = compressedLength == 0 || compressedLength > available ? available
                                                                               : compressedLength;
  alignas(32) std::uint8_t head[32] = {};
  QKRAramPiece::transfer(1, source, reinterpret_cast<std::uintptr_t>(head), 32, nullptr);
  if (QKRDecomp::getCompressionKind(head) != kQKRCompressionYaz0) return 0;
  // Whole 32-byte units are fetched. Rounding up is dropped where it would pass the end of ARAM:
  // with 100 bytes left and a length of 100, 128 is too much and 96 is fetched.
  const std::uint32_t fetch = round32(length) <= available ? round32(length) : length & ~31u;
  auto* input = static_cast<std::uint8_t*>(QKRHeap::allocFrom(fetch, -32, QKRHeap::getSystemHeap()));
  if (input == nullptr) return -1;
  QKRAramPiece::transfer(1, source, reinterpret_cast<std::uintptr_t>(input), fetch, nullptr);
  const std::uint32_t expanded = aramBe32(head + 4);
  // An offset at or past the expanded size leaves 0 bytes instead of wrapping to a huge count.
  const std::uint32_t left = expanded > outputOffset ? expanded - outputOffset : 0;
  const std::uint32_t out = left < maxOutput ? left : maxOutput;
  const int result = QKRDecomp::decodeYaz0(input, fetch, destination, out, outputOffset);
  QKRHeap::free(input, nullptr);
  if (result != kDecodeOk) return -1;
  if (lengthOut != nullptr) *lengthOut = out;
  return 0;
}
