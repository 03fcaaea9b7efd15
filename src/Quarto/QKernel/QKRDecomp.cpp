// The decompressor thread: one request at a time from its queue.
#include "Quarto/QKernel/QKRDecomp.h"

#include <new>

// Runs Yaz0 and Yay0 decoding on a thread of its own. create sets up the shared request queue and
// starts the thread; postRequest puts request pointers on the queue, and run decodes them in turn
// and reports back. decodeAndWait wraps this into a blocking call, and decodes on the caller's
// thread while sInstance is null.
QKRDecomp* QKRDecomp::sInstance = nullptr;

namespace {

qstl::os::MessageQueue gRequestQueue;
// The slots hold pointers, not copies, so a request must stay alive until the thread has finished
// with it.
void* gRequestSlots[4];

}  // namespace

QKRDecomp::QKRDecomp(int priority) : QKRThread(0x4000, 16, priority) { resume(); }

QKRDecomp::~QKRDecomp() {
  if (sInstance == this) sInstance = nullptr;
}

// Returns the existing instance if there is one. sInstance is set only once the thread proves
// valid, so a failed start leaves decodeAndWait decoding directly.
QKRDecomp* QKRDecomp::create(int priority) {
  if (sInstance != nullptr) return sInstance;
  QKRHeap* system = QKRHeap::getSystemHeap();
  void* block = QKRHeap::allocFrom(sizeof(QKRDecomp), 0, system);
  if (block == nullptr) return nullptr;
  // The request queue exists before the thread first runs.
  qstl::os::init_message_queue(&gRequestQueue, gRequestSlots, 4);
  auto* decomp = new (block) QKRDecomp(priority);
  if (!decomp->isValid()) {
    QKRDelete(decomp);
    return nullptr;
  }
  sInstance = decomp;
  return decomp;
}

void* QKRDecomp::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&gRequestQueue, &message, qstl::os::kMessageBlock);
    auto* request = static_cast<QKRDecompRequest*>(message);
    if (request == nullptr) continue;
    // Stored before any callback or reply, so whoever is notified can read the result at once.
    request->mResult = decode(request->mSource, request->mSourceSize, request->mDestination,
                              request->mMaxOutput, request->mOffset);
    // Requests of a non-zero kind get their result filled in but no notice of it.
    if (request->mKind != 0) continue;
    if (request->mCallback != nullptr) {
      // Runs on this thread, so the next request waits until the callback returns.
      request->mCallback(request);
    } else {
      qstl::os::MessageQueue* reply =
          request->mReplyQueue != nullptr ? request->mReplyQueue : &request->mOwnQueue;
      qstl::os::send_message(reply, reinterpret_cast<void*>(1), 0);
    }
  }
}

bool QKRDecomp::postRequest(QKRDecompRequest* request) {
  return qstl::os::send_message(&gRequestQueue, request, qstl::os::kMessageBlock);
}

// Returns true when decode reports kDecodeOk. That includes a source with neither a Yaz0 nor a
// Yay0 header, for which nothing is written.
bool QKRDecomp::decodeAndWait(const std::uint8_t* source, std::uint32_t sourceSize,
                              std::uint8_t* destination, std::uint32_t maxOutput,
                              std::uint32_t offset) {
  // Without the thread (before start-up, or in a tool) the caller decodes.
  if (sInstance == nullptr) {
    return decode(source, sourceSize, destination, maxOutput, offset) == kDecodeOk;
  }
  auto* request = static_cast<QKRDecompRequest*>(
      QKRHeap::allocFrom(sizeof(QKRDecompRequest), -16, QKRHeap::getSystemHeap()));
  if (request == nullptr) return false;
  request->mSource = source;
  request->mSourceSize = sourceSize;
  request->mDestination = destination;
  request->mMaxOutput = maxOutput;
  request->mOffset = offset;
  request->mCallback = nullptr;
  request->mSelf = request;
  request->mReplyQueue = nullptr;
  request->mKind = 0;
  request->mResult = kDecodeBadStream;
  // One slot is enough, since the thread sends a single reply per request.
  qstl::os::init_message_queue(&request->mOwnQueue, &request->mOwnSlot, 1);
  bool ok = postRequest(request);
  if (ok) {
    void* reply = nullptr;
    qstl::os::receive_message(&request->mOwnQueue, &reply, qstl::os::kMessageBlock);
    ok = request->mResult == kDecodeOk;
  }
  // The reply queue lies inside the request, so it can be freed only after the reply has arrived
  // or when posting failed.
  QKRHeap::freeFromAnyHeap(request);
  return ok;
}
