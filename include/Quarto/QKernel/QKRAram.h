// File: Quarto/QKernel/QKRAram.h
//
// Auxiliary RAM: QKRAram lays out the ARAM (audio, graphics, user areas)
// and runs every transfer on its thread; QKRAramHeap and QKRAramBlock keep
// a best-fit heap of 32-byte blocks over the graphics area; QKRAramPiece is
// the synchronous transfer the rest uses. Emulated console threads; the
// requester sleeps while the manager's thread transfers.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class QKRAramBlock {
 public:
  QKRAramBlock(std::uint32_t address, std::uint32_t usedSize, std::uint32_t freeSize,
               std::uint8_t groupId, bool temporary);
  // Gives its room to the block before it, then leaves the block list.
  virtual ~QKRAramBlock();

  std::uint32_t getAddress() const { return mAddress; }
  std::uint32_t getSize() const { return mUsedSize; }
  std::uint32_t getFreeSize() const { return mFreeSize; }
  bool isTemporary() const { return mTemporary; }

  QSUPtrLink mLink;
  std::uint32_t mAddress;
  std::uint32_t mUsedSize;
  std::uint32_t mFreeSize;
  std::uint8_t mGroupId;
  bool mTemporary;
};

class QKRAramHeap : public QKRDisposer {
 public:
  QKRAramHeap(std::uint32_t base, std::uint32_t size);
  ~QKRAramHeap() override;

  // A block of `size` rounded up to 32: best fit, or from the end.
  QKRAramBlock* alloc(std::uint32_t size, bool fromTail);
  std::uint32_t largestFreeSize();
  std::uint8_t getGroupId() const { return mGroupId; }
  std::uint32_t getBase() const { return mBase; }
  std::uint32_t getHeapSize() const { return mSize; }

  // Every block of the heap, in address order.
  static QSUPtrList& getBlockList();

 private:
  QKRAramBlock* takeBestFit(std::uint32_t size);
  QKRAramBlock* takeFromEnd(std::uint32_t size);

  qstl::os::Mutex mMutex;
  QKRHeap* mHeap;
  std::uint32_t mBase;
  std::uint32_t mEnd;
  std::uint32_t mSize;
  std::uint8_t mGroupId = 255;
};

struct QKRAramTransferRequest {
  QSUPtrLink* mLink;
  std::uint32_t mDirection;  // 0 main memory to ARAM, 1 ARAM to main memory
  std::uint32_t mLength;
  std::uint64_t mSource;
  std::uint64_t mDestination;
  QKRAramBlock* mBlock;
  qstl::os::MessageQueue mReplyQueue;
  void* mReplySlot;
};

// A request to the manager's thread, on the system heap.
struct QKRAramMessage {
  std::uint32_t mKind;  // 1: transfer
  QKRAramTransferRequest* mRequest;
};

class QKRAramPiece {
 public:
  // Runs the transfer on the manager's thread and waits for it. Misaligned
  // addresses end the program ("Abort.").
  static bool transfer(std::uint32_t direction, std::uint64_t source, std::uint64_t destination,
                       std::uint32_t length, QKRAramBlock* block);
  static void startTransfer(QKRAramTransferRequest* request);
  static void onTransferDone(void* request);
};

class QKRAram : public QKRThread {
 public:
  // The manager (once), then the ARAM stream and the decompressor; its
  // thread is resumed.
  static QKRAram* create(std::uint32_t audioSize, std::uint32_t graphicsSize, int streamPriority,
                         int decompPriority, int aramPriority);
  static QKRAram* getManager() { return sInstance; }
  static QKRAramHeap* getAramHeap() { return sInstance != nullptr ? sInstance->mAramHeap : nullptr; }

  ~QKRAram() override;
  void* run() override;

  // Returns the block made when `aramAddress` is 0, the value -1 as a
  // pointer when the caller gave the address, null on failure.
  static QKRAramBlock* copyToAram(const std::uint8_t* source, std::uint32_t aramAddress,
                                  std::uint32_t length, int expandSwitch, std::uint32_t maxSize,
                                  QKRHeap* heap, int groupId, std::uint32_t* lengthOut);
  static std::uint8_t* copyFromAram(std::uint32_t source, std::uint8_t* destination,
                                    std::uint32_t length, int expandSwitch, std::uint32_t maxSize,
                                    QKRHeap* heap, int groupId, std::uint32_t* lengthOut);
  static std::uint8_t* copyFromBlock(QKRAramBlock* block, std::uint8_t* destination,
                                     std::uint32_t length, std::uint32_t offset, int expandSwitch,
                                     std::uint32_t maxSize, QKRHeap* heap, int groupId,
                                     std::uint32_t* lengthOut);
  // Decompresses a Yaz0 stream held in ARAM (compressed length 0: read up
  // to the end of ARAM as needed). 0, or -1 for a malformed stream.
  static int unpackFromAram(std::uint32_t source, std::uint8_t* destination,
                            std::uint32_t compressedLength, std::uint32_t maxOutput,
                            std::uint32_t outputOffset, std::uint32_t* lengthOut);
  static void checkAlignment(const void* mainAddress, std::uint32_t aramAddress,
                             const QKRAramBlock* block, bool blockMode);
  static void setBlockGroup(void* buffer, int groupId);

  std::uint32_t getAudioAddress() const { return mAudioAddress; }
  std::uint32_t getAudioSize() const { return mAudioSize; }
  std::uint32_t getGraphicsAddress() const { return mGraphicsAddress; }
  std::uint32_t getGraphicsSize() const { return mGraphicsSize; }
  std::uint32_t getUserAddress() const { return mUserAddress; }
  std::uint32_t getUserSize() const { return mUserSize; }

  static QKRAram* sInstance;
  static qstl::os::MessageQueue sRequestQueue;

 private:
  QKRAram(std::uint32_t audioSize, std::uint32_t graphicsSize, int priority);

  std::uint32_t mStack[3] = {};
  std::uint32_t mAudioAddress = 0;
  std::uint32_t mAudioSize = 0;
  std::uint32_t mGraphicsAddress = 0;
  std::uint32_t mGraphicsSize = 0;
  std::uint32_t mUserAddress = 0;
  std::uint32_t mUserSize = 0;
  QKRAramHeap* mAramHeap = nullptr;
};
