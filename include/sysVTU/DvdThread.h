// File: sysVTU/DvdThread.h
//
// The game's disc-loading worker. Callers own a DvdThreadRequest, queue it
// with DvdThread::sendCommand and poll it each frame; the worker runs the
// jobs one at a time in the order sent: load a file, mount an archive, or
// run a delegate. AppThread is the kit thread the worker (and the game's
// other worker threads) derive from.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class IDelegate;
class QKRHeap;

class AppThread : public QKRThread {
 public:
  AppThread(std::uint32_t stackSize, int messageCount, int priority);
  ~AppThread() override;
  void* run() override;
};

// One job of the disc thread; owned by the caller and reusable once done.
struct DvdThreadRequest {
  enum Mode : std::int32_t { kLoadFile = 0, kMountArchive = 1, kRunDelegate = 2 };
  enum State : std::int32_t { kQueued = 0, kRunning = 1, kDone = 2 };
  // Sent to the reply queue each time the request completes: "DTLF".
  static constexpr std::uint32_t kReplyWord = 0x44544C46;

  DvdThreadRequest();
  DvdThreadRequest(const DvdThreadRequest&) = delete;
  DvdThreadRequest& operator=(const DvdThreadRequest&) = delete;

  // Stores the delegate, switches to mode 2 and clears state, path and
  // result.
  void setFunction(IDelegate* delegate);

  IDelegate* mDelegate = nullptr;
  std::int32_t mMode = kMountArchive;
  const char* mPath = nullptr;
  void* mResult = nullptr;
  std::int32_t mAlignment = 32;
  // 1 allocates from the head of the heap, anything else from its tail.
  std::int32_t mDirection = 1;
  volatile std::int32_t mState = kQueued;
  qstl::os::Mutex mMutex;
  // None: the current heap.
  QKRHeap* mHeap = nullptr;
  qstl::os::MessageQueue mReplyQueue;
  void* mReplySlot[1] = {};
  QSUPtrLink mLink{this};
};

class DvdThread : public AppThread {
 public:
  DvdThread(std::uint32_t stackSize, int messageCount, int priority);
  ~DvdThread() override;

  void* run() override;

  // Queues the request (state 0, appended to the pending list) and then
  // runs the port's disc-wait hook, which makes the call synchronous in
  // harness and lockstep runs. A full queue makes the caller yield until
  // the worker takes a job.
  void sendCommand(DvdThreadRequest* request);
  // With noWait: whether the request is done. Without: blocks on the
  // request's reply queue until it is.
  bool isDone(DvdThreadRequest* request, bool noWait);
  // The requests of the pending list that are not done.
  int countPending(bool noWait);

  QSUPtrList mPending;

 private:
  void serve(DvdThreadRequest* request);
};
