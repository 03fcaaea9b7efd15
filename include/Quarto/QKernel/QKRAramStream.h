// File: Quarto/QKernel/QKRAramStream.h
//
// Disc-to-ARAM loading: QKRAramStream, the kit thread that copies a disc
// file into ARAM through a main-memory buffer in chunks, and
// QKRDvdAramLoader, which loads whole disc files into ARAM (allocating the
// ARAM block when asked, decompressing Yaz0 on the way), in the background
// through a list of pending loads or blocking. One ARAM load per file at a
// time. Emulated console threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class QKRAramBlock;
class QKRDvdFile;
class QSUFileInputStream;

struct QKRAramStreamRequest {
  std::uint32_t mKind;  // 2: copy from the stream to ARAM
  QSUFileInputStream* mStream;
  std::uint32_t mDestination;
  std::uint32_t mLength;
  std::uint32_t mOffset;
  std::uint32_t* mProgress;
  std::uint8_t* mBuffer;
  std::uint32_t mBufferSize;
  QKRHeap* mHeap;
  qstl::os::MessageQueue mReplyQueue;
  void* mReplySlot;
};

class QKRAramStream : public QKRThread {
 public:
  static QKRAramStream* create(int priority);
  static QKRAramStream* getManager() { return sInstance; }
  // Buffer (rounded up to 32), size (rounded down to 32; 0 keeps 0x8000) and
  // heap (only without a buffer) of later copies.
  static void setCopyBuffer(std::uint8_t* buffer, std::uint32_t size, QKRHeap* heap);
  // Queues a copy and returns at once; null when the system heap is full.
  static QKRAramStreamRequest* postTransfer(QSUFileInputStream* stream, std::uint32_t destination,
                                            std::uint32_t length, std::uint32_t offset,
                                            std::uint32_t* progress);
  // The request once it reported a non-zero byte count, else null.
  static QKRAramStreamRequest* waitTransfer(QKRAramStreamRequest* request, bool nonBlocking);
  // Whether the copy has answered (waiting for it unless non-blocking); the
  // answer, the bytes copied (0: failed), goes to `bytes`.
  static bool receiveReply(QKRAramStreamRequest* request, bool nonBlocking, std::uint32_t* bytes);

  ~QKRAramStream() override;
  void* run() override;

  static QKRAramStream* sInstance;

 private:
  explicit QKRAramStream(int priority);
  static void readToAram(QKRAramStreamRequest* request);
};

// One disc-to-ARAM load, from QKRDvdAramLoader::startLoad to
// QKRDvdAramLoader::syncLoad; on the system heap.
struct QKRDvdAramRequest {
  explicit QKRDvdAramRequest(QKRDvdFile* file) : mLink(this), mFile(file) {}
  QSUPtrLink mLink;  // in the list of pending loads
  QKRDvdFile* mFile;
  std::uint32_t mAramAddress = 0;  // 0: the load allocates a block
  QKRAramBlock* mBlock = nullptr;  // the block the load allocated
  int mExpandSwitch = 0;
  std::uint32_t mOffset = 0;
  std::uint32_t mMaxSize = 0;  // 0: none
  std::uint32_t* mSizeOut = nullptr;
  QKRAramStreamRequest* mStreamRequest = nullptr;  // a plain copy
  std::int32_t mStatus = 0;  // 0 success, -1 failure
  bool mOwnsFile = false;
};

class QKRDvdAramLoader {
 public:
  // Starts a load in the background: a Yaz0 file is expanded into ARAM at
  // once, anything else is queued on the ARAM stream. Null when the load
  // cannot start (the file is loading already, no ARAM block, no memory);
  // nothing it took is kept then.
  static QKRDvdAramRequest* startLoad(QKRDvdFile* file, std::uint32_t aramAddress,
                                      int expandSwitch, std::uint32_t offset,
                                      std::uint32_t maxSize, std::uint32_t* sizeOut);
  // Finishes a load: false while a non-blocking poll finds the copy still
  // running (nothing changes then). Otherwise the status is set, the load
  // leaves the pending list and gives back what it held (on failure also
  // the ARAM block it allocated), and the result is true. The caller then
  // deletes the request (QKRDelete).
  static bool syncLoad(QKRDvdAramRequest* request, bool nonBlocking);
  // The loads started and not yet finished, oldest first.
  static QSUPtrList& getPendingList();

  // The block the load made when `aramAddress` is 0, the value -1 as a
  // pointer when the caller gave the address, null on failure.
  static QKRAramBlock* loadToAram(const char* path, std::uint32_t aramAddress, int expandSwitch,
                                  std::uint32_t offset, std::uint32_t maxSize,
                                  std::uint32_t* sizeOut);
  static QKRAramBlock* loadEntryToAram(std::int32_t entry, std::uint32_t aramAddress,
                                       int expandSwitch, std::uint32_t offset,
                                       std::uint32_t maxSize, std::uint32_t* sizeOut);
  static QKRAramBlock* loadFileToAram(QKRDvdFile* file, std::uint32_t aramAddress,
                                      int expandSwitch, std::uint32_t offset,
                                      std::uint32_t maxSize, std::uint32_t* sizeOut);
  // Streams a Yaz0 file off the disc into ARAM at `aramAddress`: the bytes
  // after `outputOffset`, at most `maxOutput`, through a 256-byte staging
  // buffer moved in lengths rounded up to 32. `sizeOut` gets the bytes
  // produced. 0, or -1 for a stream that is not Yaz0, is damaged or cannot
  // get its buffers. One at a time, process-wide.
  static int unpackToAram(QKRDvdFile* file, std::uint32_t aramAddress, std::uint32_t fileSize,
                          std::uint32_t maxOutput, std::uint32_t outputOffset,
                          std::uint32_t fileOffset, std::uint32_t* sizeOut);

 private:
  static bool runLoad(QKRDvdAramRequest* request);
};
