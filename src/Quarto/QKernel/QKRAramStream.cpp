// The ARAM stream thread and disc-to-ARAM loading.
#include "Quarto/QKernel/QKRAramStream.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRDecomp.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QUtility/QUTException.h"
#include "Quarto/support/QSUInputStream.h"
#include "QKRYaz0Stream.h"

// Moves disc data into ARAM, either through a worker thread that copies it in pieces or by
// unpacking Yaz0 data on the caller's thread. A loader request claims its file, takes an ARAM
// block if the caller gave no address, and then starts one of the two routes. Both end in
// QKRAramPiece::transfer, which needs 32-byte aligned addresses, so lengths are rounded up and
// padded with zeros. The stream manager must be created before a plain copy can be posted, and a
// load that started has to be finished with syncLoad, which frees the file for the next one.
QKRAramStream* QKRAramStream::sInstance = nullptr;

namespace {

// Holds up to four waiting requests; posting a fifth blocks the poster until the thread takes one.
qstl::os::MessageQueue gStreamQueue;
void* gStreamSlots[4];
std::uint8_t* gCopyBuffer = nullptr;
// The piece size used when no size is set. Keeping it a multiple of 32 lets a padded read still
// fit the buffer.
std::uint32_t gCopySize = 0x8000;
QKRHeap* gCopyHeap = nullptr;

std::uint32_t streamRound32(std::uint32_t n) { return (n + 31u) & ~31u; }

// A multiple of 32, so a full staging buffer goes over without padding and just the last piece may
// need some.
constexpr std::uint32_t kStaging = 256;
qstl::os::Mutex gUnpackMutex;
bool gUnpackMutexReady = false;

}  // namespace

// The thread is resumed from the constructor, so whatever run() uses must be ready before an
// object is made.
QKRAramStream::QKRAramStream(int priority) : QKRThread(0x4000, 16, priority) { resume(); }

QKRAramStream::~QKRAramStream() {
  // A stream that failed in create() was never published, so its destruction must leave the
  // pointer alone.
  if (sInstance == this) sInstance = nullptr;
}

QKRAramStream* QKRAramStream::create(int priority) {
  // A second call returns the existing stream and ignores the new priority.
  if (sInstance != nullptr) return sInstance;
  void* block = QKRHeap::allocFrom(sizeof(QKRAramStream), 0, QKRHeap::getSystemHeap());
  if (block == nullptr) return nullptr;
  // Must come before the constructor, which starts the thread that waits on this queue.
  qstl::os::init_message_queue(&gStreamQueue, gStreamSlots, 4);
  auto* stream = new (block) QKRAramStream(priority);
  if (!stream->isValid()) {
    QKRDelete(stream);
    return nullptr;
  }
  sInstance = stream;
  // Puts the copy settings back to their defaults, so a custom buffer has to be set after
  // create().
  setCopyBuffer(nullptr, 0, nullptr);
  return stream;
}

void QKRAramStream::setCopyBuffer(std::uint8_t* buffer, std::uint32_t size, QKRHeap* heap) {
  gCopyBuffer = nullptr;
  gCopySize = 0x8000;
  gCopyHeap = nullptr;
  if (buffer != nullptr) {
    // Moves the pointer up to the next 32-byte boundary, for example 0x1004 to 0x1020, because
    // transfer aborts on an unaligned source.
    gCopyBuffer = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(buffer) + 31) & ~std::uintptr_t{31});
  }
  if (size != 0) gCopySize = size & ~31u;
  // A heap matters just when no buffer is given: readToAram then allocates a buffer from it for
  // the request.
  if (buffer == nullptr) gCopyHeap = heap;
}

void* QKRAramStream::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&gStreamQueue, &message, qstl::os::kMessageBlock);
    auto* request = static_cast<QKRAramStreamRequest*>(message);
    // Requests are handled one after another on this thread. A message of another kind is dropped
    // without a reply, so nobody should wait on one.
    if (request != nullptr && request->mKind == 2) readToAram(request);
  }
}

void QKRAramStream::readToAram(QKRAramStreamRequest* request) {
  const std::uint32_t size = request->mBufferSize != 0 ? request->mBufferSize : 0x8000;
  std::uint8_t* buffer = request->mBuffer;
  const bool allocated = buffer == nullptr;
  if (allocated) {
    QKRHeap* heap = request->mHeap != nullptr ? request->mHeap : QKRHeap::getSystemHeap();
    // The 32-byte alignment is required by transfer, which uses this buffer as its source.
    buffer = static_cast<std::uint8_t*>(QKRHeap::allocFrom(size, -32, heap));
    if (buffer == nullptr) {
      // The request's heap tells of itself; without one, the current heap.
      QKRHeap* dumped = request->mHeap != nullptr ? heap : QKRHeap::getCurrentHeap();
      if (dumped != nullptr) dumped->dump();
      QUTException::panic("src/Quarto/QKernel/QKRAramStream", 172, "%s", ":::Cannot alloc memory\n");
    }
  }
  request->mStream->seekTo(static_cast<std::int32_t>(request->mOffset), QSURandomInputStream::kFromStart);
  std::uint32_t total = 0;
  std::uint32_t destination = request->mDestination;
  std::uint32_t left = request->mLength;
  while (left != 0) {
    const std::uint32_t n = left < size ? left : size;
    const std::int32_t got = request->mStream->read(buffer, static_cast<std::int32_t>(n));
    if (got <= 0) {
      // A failed or empty read discards the count of the pieces already copied, because an answer
      // of 0 is how the waiter learns of failure.
      total = 0;
      break;
    }
    // Whole 32-byte units go to ARAM; a short last read is padded.
    const std::uint32_t moved = streamRound32(static_cast<std::uint32_t>(got));
    if (moved > static_cast<std::uint32_t>(got)) std::memset(buffer + got, 0, moved - static_cast<std::uint32_t>(got));
    QKRAramPiece::transfer(0, reinterpret_cast<std::uintptr_t>(buffer), destination, moved, nullptr);
    // Progress and total count bytes read from the file, without the padding.
    if (request->mProgress != nullptr) *request->mProgress += static_cast<std::uint32_t>(got);
    total += static_cast<std::uint32_t>(got);
    // Advancing by the rounded size keeps the next destination aligned.
    destination += moved;
    left -= n < static_cast<std::uint32_t>(got) ? n : static_cast<std::uint32_t>(got);
    // A short read is taken as the end of the file. What was read still counts, so the load
    // succeeds with a smaller total.
    if (static_cast<std::uint32_t>(got) < n) break;
  }
  if (allocated) QKRHeap::free(buffer, nullptr);
  // The byte count travels as the message pointer itself. This has to be the last use of the
  // request, since the waiter may free it as soon as the reply arrives. A request of length 0 also
  // answers 0 and so reads as failed.
  qstl::os::send_message(&request->mReplyQueue, reinterpret_cast<void*>(static_cast<std::uintptr_t>(total)), 0);
}

// Queues a copy and returns at once. The stream must stay alive until the reply has come, and the
// request belongs to the caller, who frees it after that, as syncLoad does.
QKRAramStreamRequest* QKRAramStream::postTransfer(QSUFileInputStream* stream,
                                                  std::uint32_t destination, std::uint32_t length,
                                                  std::uint32_t offset, std::uint32_t* progress) {
  auto* request = static_cast<QKRAramStreamRequest*>(
      QKRHeap::allocFrom(sizeof(QKRAramStreamRequest), -16, QKRHeap::getSystemHeap()));
  if (request == nullptr) return nullptr;
  request->mKind = 2;
  request->mStream = stream;
  request->mDestination = destination;
  request->mLength = length;
  request->mOffset = offset;
  request->mProgress = progress;
  // The copy settings are taken at posting time, so a later setCopyBuffer doesn't affect a queued
  // request.
  request->mBuffer = gCopyBuffer;
  request->mBufferSize = gCopySize;
  request->mHeap = gCopyHeap;
  qstl::os::init_message_queue(&request->mReplyQueue, &request->mReplySlot, 1);
  // Cleared before the send; afterwards the thread may already be adding to it.
  if (progress != nullptr) *progress = 0;
  qstl::os::send_message(&gStreamQueue, request, qstl::os::kMessageBlock);
  return request;
}

QKRAramStreamRequest* QKRAramStream::waitTransfer(QKRAramStreamRequest* request, bool nonBlocking) {
  std::uint32_t bytes = 0;
  if (!receiveReply(request, nonBlocking, &bytes)) return nullptr;
  // Null can mean that the copy failed or, without blocking, that it isn't finished. Use
  // receiveReply to tell these apart.
  return bytes != 0 ? request : nullptr;
}

// Takes the reply off the queue, so it succeeds once per request. False means no reply yet, and
// bytes is then left untouched.
bool QKRAramStream::receiveReply(QKRAramStreamRequest* request, bool nonBlocking,
                                 std::uint32_t* bytes) {
  void* reply = nullptr;
  if (!qstl::os::receive_message(&request->mReplyQueue, &reply,
                                 nonBlocking ? 0 : qstl::os::kMessageBlock)) {
    return false;
  }
  *bytes = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(reply));
  return true;
}

// ---- the disc-to-ARAM loader ---------------------------------------------------

QKRAramBlock* QKRDvdAramLoader::loadToAram(const char* path, std::uint32_t aramAddress,
                                           int expandSwitch, std::uint32_t offset,
                                           std::uint32_t maxSize, std::uint32_t* sizeOut) {
  // The file can be local because loadFileToAram waits for the load to end before returning.
  QKRDvdFile file;
  if (!file.open(path)) return nullptr;
  return loadFileToAram(&file, aramAddress, expandSwitch, offset, maxSize, sizeOut);
}

QKRAramBlock* QKRDvdAramLoader::loadEntryToAram(std::int32_t entry, std::uint32_t aramAddress,
                                                int expandSwitch, std::uint32_t offset,
                                                std::uint32_t maxSize, std::uint32_t* sizeOut) {
  QKRDvdFile file;
  if (!file.openEntry(entry)) return nullptr;
  return loadFileToAram(&file, aramAddress, expandSwitch, offset, maxSize, sizeOut);
}

QKRAramBlock* QKRDvdAramLoader::loadFileToAram(QKRDvdFile* file, std::uint32_t aramAddress,
                                               int expandSwitch, std::uint32_t offset,
                                               std::uint32_t maxSize, std::uint32_t* sizeOut) {
  QKRDvdAramRequest* request = startLoad(file, aramAddress, expandSwitch, offset, maxSize, sizeOut);
  if (request == nullptr) return nullptr;
  syncLoad(request, false);
  QKRAramBlock* result = nullptr;
  if (request->mStatus >= 0) {
    // With a caller's address there is no block to return, so the pointer value -1 stands for
    // success and must not be used or deleted as a block. The parameter is tested, not the
    // request's field, because runLoad fills that field in when it allocates.
    result = aramAddress != 0 ? reinterpret_cast<QKRAramBlock*>(static_cast<std::intptr_t>(-1))
                              : request->mBlock;
  }
  QKRDelete(request);
  return result;
}

QSUPtrList& QKRDvdAramLoader::getPendingList() {
  static QSUPtrList list(true);
  return list;
}

// Returns a request whose copy may still be running or whose unpacking is already done. The caller
// passes it to syncLoad before deleting it.
QKRDvdAramRequest* QKRDvdAramLoader::startLoad(QKRDvdFile* file, std::uint32_t aramAddress,
                                               int expandSwitch, std::uint32_t offset,
                                               std::uint32_t maxSize, std::uint32_t* sizeOut) {
  void* block = QKRHeap::allocFrom(sizeof(QKRDvdAramRequest), -16, QKRHeap::getSystemHeap());
  if (block == nullptr) {
    if (sizeOut != nullptr) *sizeOut = 0;
    return nullptr;
  }
  auto* request = new (block) QKRDvdAramRequest(file);
  request->mAramAddress = aramAddress;
  request->mExpandSwitch = expandSwitch;
  request->mOffset = offset;
  request->mMaxSize = maxSize;
  request->mSizeOut = sizeOut;
  if (!runLoad(request)) {
    QKRDelete(request);
    return nullptr;
  }
  return request;
}

bool QKRDvdAramLoader::runLoad(QKRDvdAramRequest* request) {
  QKRDvdFile* file = request->mFile;
  qstl::os::lock_mutex(&file->mAramLock);
  if (request->mSizeOut != nullptr) *request->mSizeOut = 0;
  // The thread mark shows that a load of this file is under way. This exit skips the cleanup
  // below, which would destroy the running load's stream.
  if (file->mAramThread != nullptr) {
    qstl::os::unlock_mutex(&file->mAramLock);
    return false;
  }
  file->mAramThread = qstl::os::get_current_thread();
  void* streamBlock = QKRHeap::allocFrom(sizeof(QSUFileInputStream), -16, QKRHeap::getSystemHeap());
  file->mAramStream = streamBlock != nullptr ? new (streamBlock) QSUFileInputStream(file) : nullptr;
  bool ok = file->mAramStream != nullptr;

  std::uint32_t size = static_cast<std::uint32_t>(file->fileSize());
  if (request->mMaxSize != 0 && size > request->mMaxSize) size = request->mMaxSize;
  // A file of 0x1005 bytes with no limit gives 0x1020, which covers its last partial unit.
  const std::uint32_t length = streamRound32(size);
  std::uint32_t kind = 0;
  std::uint32_t expanded = 0;
  // The file's header is examined just for switch value 1. Otherwise kind stays 0 and even a
  // compressed file is copied as stored.
  if (ok && request->mExpandSwitch == 1) {
    alignas(32) std::uint8_t head[32] = {};
    ok = QKRDvdRipper::readWithRetry(file, head, 32, 0) >= 0;
    kind = QKRDecomp::getCompressionKind(head);
    expanded = QKRDecomp::getExpandedSize(head, 32);
    if (request->mMaxSize != 0 && expanded > request->mMaxSize) expanded = request->mMaxSize;
    if (kind == 0) request->mExpandSwitch = 0;
  }
  auto takeBlock = [&](std::uint32_t bytes) {
    // An address from the caller, or a block made earlier, is kept. If allocation fails the
    // address stays 0, which the checks after both calls treat as failure.
    if (request->mAramAddress != 0 || request->mBlock != nullptr) return;
    QKRAramHeap* heap = QKRAram::getAramHeap();
    request->mBlock = heap != nullptr ? heap->alloc(bytes, false) : nullptr;
    if (request->mBlock == nullptr) return;
    file->mAramBlock = request->mBlock;
    request->mAramAddress = request->mBlock->getAddress();
  };
  if (ok && kind == kQKRCompressionYaz0) {
    takeBlock(expanded);
    // The decoder reads the file as it is: past its end the host's disc
    // read fails rather than returning padding.
    ok = request->mAramAddress != 0 &&
         unpackToAram(file, request->mAramAddress, static_cast<std::uint32_t>(file->fileSize()),
                      expanded, request->mOffset, 0, request->mSizeOut) == 0;
  } else if (ok) {
    // A Yay0 file is copied as stored, into room for its expanded size; it
    // must not be larger than that room.
    const std::uint32_t room = kind == kQKRCompressionYay0 ? streamRound32(expanded) : length;
    takeBlock(room);
    ok = request->mAramAddress != 0 && QKRAramStream::getManager() != nullptr &&
         request->mOffset <= length && length - request->mOffset <= room;
    if (ok) {
      request->mStreamRequest =
          QKRAramStream::postTransfer(file->mAramStream, request->mAramAddress,
                                      length - request->mOffset, request->mOffset, request->mSizeOut);
      ok = request->mStreamRequest != nullptr;
    }
  }
  if (!ok) {
    // Undoes the claim on the file and releases what was made so far; the request itself is
    // deleted by startLoad.
    file->mAramThread = nullptr;
    file->mAramBlock = nullptr;
    QKRDelete(request->mBlock);
    request->mBlock = nullptr;
    if (file->mAramStream != nullptr) {
      // The stream was built with placement new, so it is destroyed and freed in two steps.
      file->mAramStream->~QSUFileInputStream();
      QKRHeap::free(file->mAramStream, nullptr);
      file->mAramStream = nullptr;
    }
    qstl::os::unlock_mutex(&file->mAramLock);
    return false;
  }
  getPendingList().append(&request->mLink);
  qstl::os::unlock_mutex(&file->mAramLock);
  return true;
}

// Finishes a load and releases the file. False comes back when a non-blocking call finds no reply
// yet; nothing has been released then, and the call can be repeated.
bool QKRDvdAramLoader::syncLoad(QKRDvdAramRequest* request, bool nonBlocking) {
  QKRDvdFile* file = request->mFile;
  qstl::os::lock_mutex(&file->mAramLock);
  if (request->mStreamRequest != nullptr) {
    std::uint32_t bytes = 0;
    if (!QKRAramStream::receiveReply(request->mStreamRequest, nonBlocking, &bytes)) {
      qstl::os::unlock_mutex(&file->mAramLock);
      return false;
    }
    // A copy that ended early answers 0 bytes: the load failed.
    request->mStatus = bytes != 0 ? 0 : -1;
    QKRHeap::free(request->mStreamRequest, nullptr);
    request->mStreamRequest = nullptr;
  }
  getPendingList().remove(&request->mLink);
  if (request->mStatus < 0) {
    // A failed load keeps nothing: the block it made goes back.
    QKRDelete(request->mBlock);
    request->mBlock = nullptr;
  }
  // Safe to destroy only after the reply, because the stream thread reads through this object
  // until then.
  if (file->mAramStream != nullptr) {
    file->mAramStream->~QSUFileInputStream();
    QKRHeap::free(file->mAramStream, nullptr);
    file->mAramStream = nullptr;
  }
  file->mAramBlock = nullptr;
  // Clearing the mark lets runLoad accept this file again.
  file->mAramThread = nullptr;
  qstl::os::unlock_mutex(&file->mAramLock);
  return true;
}

// Unpacks Yaz0 data through a small staging buffer, so the full output is never held in main
// memory. The caller takes 0 as success; missing buffers, a bad file offset or a failed transfer
// give -1.
int QKRDvdAramLoader::unpackToAram(QKRDvdFile* file, std::uint32_t aramAddress,
                                   std::uint32_t fileSize, std::uint32_t maxOutput,
                                   std::uint32_t outputOffset, std::uint32_t fileOffset,
                                   std::uint32_t* sizeOut) {
  if (!gUnpackMutexReady) {
    qstl::os::init_mutex(&gUnpackMutex);
    gUnpackMutexReady = true;
  }
  // Held for the whole unpacking, so one set of work buffers exists at a time.
  qstl::os::lock_mutex(&gUnpackMutex);
  if (sizeOut != nullptr) *sizeOut = 0;
  QKRHeap* system = QKRHeap::getSystemHeap();
  auto* readBuffer =
      static_cast<std::uint8_t*>(QKRHeap::allocFrom(qkr_yaz0::kReadBuffer, 32, system));
  auto* ring = static_cast<std::uint8_t*>(QKRHeap::allocFrom(qkr_yaz0::kRing, 32, system));
  auto* staging = static_cast<std::uint8_t*>(QKRHeap::allocFrom(kStaging, 32, system));
  int result = -1;
  std::uint32_t written = 0;
  if (readBuffer != nullptr && ring != nullptr && staging != nullptr && fileOffset <= fileSize) {
    qkr_yaz0::DiscByteSource in(file, readBuffer, fileOffset, fileSize - fileOffset);
    std::uint32_t filled = 0;
    bool moved = true;
    auto flush = [&] {
      if (filled == 0 || !moved) return;
      // With 300 output bytes, the first flush sends 256 and the last sends 44 padded to 64. The
      // address moves by 320 while the reported size stays 300.
      const std::uint32_t length = streamRound32(filled);
      std::memset(staging + filled, 0, length - filled);
      moved = QKRAramPiece::transfer(0, reinterpret_cast<std::uintptr_t>(staging), aramAddress,
                                     length, nullptr);
      aramAddress += length;
      filled = 0;
    };
    result = qkr_yaz0::decode(
        in, outputOffset, maxOutput, ring,
        [&](std::uint8_t byte) {
          staging[filled++] = byte;
          ++written;
          if (filled == kStaging) flush();
        },
        [](std::uint32_t) { return std::uint8_t{0}; });
    // Sends the remainder that never filled the staging buffer.
    flush();
    if (!moved) result = -1;
  }
  // Reports the decoded bytes without padding, even when the result is a failure.
  if (sizeOut != nullptr) *sizeOut = written;
  if (staging != nullptr) QKRHeap::free(staging, system);
  if (ring != nullptr) QKRHeap::free(ring, system);
  if (readBuffer != nullptr) QKRHeap::free(readBuffer, system);
  qstl::os::unlock_mutex(&gUnpackMutex);
  return result;
}
