// File: Quarto/QKernel/QKRDecomp.h
//
// Yaz0 and Yay0 decompression: the test that tells the two formats apart,
// the in-memory decoders, and QKRDecomp, the kit thread that decodes for
// other threads one request at a time. The decoders check their input: a
// stream that is cut short or refers before the start of its output is
// refused with kDecodeBadStream, never read or written past its buffers.
// The decoders run on any thread; requests come from emulated threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"
#include "qstl/os/sync.h"

// Compression kinds of a buffer's first bytes and of archive entries.
inline constexpr std::uint32_t kQKRCompressionNone = 0;
inline constexpr std::uint32_t kQKRCompressionYay0 = 1;
inline constexpr std::uint32_t kQKRCompressionYaz0 = 2;

// Results of the decoders.
inline constexpr int kDecodeOk = 0;
inline constexpr int kDecodeBadStream = -1;

struct QKRDecompRequest;
using QKRDecompCallback = void (*)(QKRDecompRequest* request);

// One decompression request, allocated by the requester.
struct QKRDecompRequest {
  const std::uint8_t* mSource;
  std::uint32_t mSourceSize;  // bytes readable at mSource
  std::uint8_t* mDestination;
  std::uint32_t mMaxOutput;
  std::uint32_t mOffset;
  QKRDecompCallback mCallback;    // null: reply on the queue
  QKRDecompRequest* mSelf;
  qstl::os::MessageQueue* mReplyQueue;  // null: the request's own
  std::uint32_t mKind;            // 0: decompress and report
  int mResult;                    // the decoder's result
  qstl::os::MessageQueue mOwnQueue;
  void* mOwnSlot;
};

class QKRDecomp : public QKRThread {
 public:
  // 0 none, 1 "Yay0", 2 "Yaz0"; fewer than four readable bytes give 0.
  static std::uint32_t getCompressionKind(const void* buffer, std::uint32_t size = 4);
  // The expanded size of a stream's header (big-endian u32 at 4); 0 for a
  // buffer under 8 bytes.
  static std::uint32_t getExpandedSize(const void* stream, std::uint32_t size);

  // Decodes by the stream's kind (kind 0 does nothing and succeeds). At most
  // maxOutput bytes are written; the first `offset` output bytes are
  // dropped (Yaz0 writes the first kept byte at the destination, Yay0 at
  // destination + offset).
  static int decode(const std::uint8_t* source, std::uint32_t sourceSize,
                    std::uint8_t* destination, std::uint32_t maxOutput, std::uint32_t offset);
  static int decodeYaz0(const std::uint8_t* source, std::uint32_t sourceSize,
                        std::uint8_t* destination, std::uint32_t maxOutput, std::uint32_t offset);
  static int decodeYay0(const std::uint8_t* source, std::uint32_t sourceSize,
                        std::uint8_t* destination, std::uint32_t maxOutput, std::uint32_t offset);

  // The one decompressor on the system heap (0x4000 stack, 16 message
  // slots), running; null when it cannot be made.
  static QKRDecomp* create(int priority);
  static QKRDecomp* getManager() { return sInstance; }
  // Sends a request and sleeps until the decompressor has served it (without
  // a decompressor the caller decodes itself). True when the stream decoded;
  // false for a malformed stream or a full system heap.
  static bool decodeAndWait(const std::uint8_t* source, std::uint32_t sourceSize,
                            std::uint8_t* destination, std::uint32_t maxOutput,
                            std::uint32_t offset);
  // Posts a prepared request, blocking while the queue is full.
  static bool postRequest(QKRDecompRequest* request);

  ~QKRDecomp() override;
  void* run() override;

  static QKRDecomp* sInstance;

 private:
  explicit QKRDecomp(int priority);
};
