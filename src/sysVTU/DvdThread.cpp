// The disc-loading worker and its requests.
#include "sysVTU/DvdThread.h"

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/game_hooks.h"
#include "qstl/os/thread.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Delegate.h"

namespace {

// Runs disc jobs on a worker thread, one request at a time. sendCommand puts a request on the
// pending list and the message queue; run receives it and serve loads a file, mounts an archive or
// invokes a delegate. serve then takes the request off the list, marks it kDone and posts a reply
// word to the request's own queue, which isDone can wait on. The caller owns the request and must
// keep it alive until it is done.
constexpr const char* kFile = "src\\sysVTU\\dvdThread";

bool requestDone(void* request) {
  return static_cast<DvdThreadRequest*>(request)->mState == DvdThreadRequest::kDone;
}

// Compares thread records; before a main thread is registered the answer is false.
bool onGameMainThread() {
  return QKRThread::sMainThread != nullptr &&
         QKRThread::sMainThread->getThreadRecord() == qstl::os::get_current_thread();
}

}  // namespace

AppThread::AppThread(std::uint32_t stackSize, int messageCount, int priority)
    : QKRThread(stackSize, messageCount, priority) {}

AppThread::~AppThread() = default;

void* AppThread::run() { return nullptr; }

DvdThreadRequest::DvdThreadRequest() {
  qstl::os::init_mutex(&mMutex);
  // One slot is enough, as a served request posts a single reply.
  qstl::os::init_message_queue(&mReplyQueue, mReplySlot, 1);
}

// Prepares a request to run a delegate and clears the path and result of an earlier use. Nothing
// runs until sendCommand queues it.
void DvdThreadRequest::setFunction(IDelegate* delegate) {
  mDelegate = delegate;
  mMode = kRunDelegate;
  mState = kQueued;
  mPath = nullptr;
  mResult = nullptr;
}

DvdThread::DvdThread(std::uint32_t stackSize, int messageCount, int priority)
    : AppThread(stackSize, messageCount, priority) {
  // Started here and not in AppThread's constructor, where a virtual call of run would still reach
  // AppThread::run, which returns at once.
  resume();
}

DvdThread::~DvdThread() = default;

void* DvdThread::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(getMessageQueue(), &message, 1);
    serve(static_cast<DvdThreadRequest*>(message));
  }
}

void DvdThread::serve(DvdThreadRequest* request) {
  // Held for the whole job and released just before the reply is posted.
  qstl::os::lock_mutex(&request->mMutex);
  request->mState = DvdThreadRequest::kRunning;
  switch (request->mMode) {
    case DvdThreadRequest::kLoadFile: {
      // The request's heap becomes current for the load, so the buffer comes from it; the previous
      // heap is restored before the case ends.
      QKRHeap* previous = QKRHeap::makeCurrent(request->mHeap != nullptr ? request->mHeap
                                                                           : QKRHeap::getCurrentHeap());
      // The file object is short-lived and goes in the system heap, leaving the request's heap for
      // the data alone.
      QKRDvdFile* file = new (QKRHeap::getSystemHeap(), 0) QKRDvdFile();
      void* buffer = nullptr;
      if (file != nullptr && file->open(request->mPath)) {
        const std::int32_t size = file->fileSize();
        // The sign carries the direction: an mAlignment of 32 is passed as 32 for direction 1 and
        // as -32 for any other.
        const int alignment = request->mDirection == 1 ? request->mAlignment : -request->mAlignment;
        buffer = QKRHeap::alloc(static_cast<std::uint32_t>(size), alignment, nullptr);
        // A short read frees the buffer, so mResult is either the complete file or null.
        if (buffer != nullptr && file->readFully(buffer, size, 0) != size) {
          QKRHeap::free(buffer, nullptr);
          buffer = nullptr;
        }
      }
      delete file;
      request->mResult = buffer;
      QKRHeap::makeCurrent(previous);
      break;
    }
    case DvdThreadRequest::kMountArchive: {
      QKRHeap* heap = request->mHeap != nullptr ? request->mHeap : QKRHeap::getCurrentHeap();
      QKRHeap* previous = QKRHeap::makeCurrent(heap);
      QKRArchive* archive = QKRArchive::mount(request->mPath, QKRArchive::kMountMem, heap,
                                              request->mDirection == 1 ? 1 : 2);
      if (archive == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
      request->mResult = archive;
      QKRHeap::makeCurrent(previous);
      break;
    }
    case DvdThreadRequest::kRunDelegate:
      if (request->mDelegate == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
      } else {
        request->mDelegate->invoke();
      }
      break;
    // An unknown mode does no work but still completes below, so its owner is not left waiting.
    default:
      break;
  }
  // The request is done with before its completion word goes out: the word
  // wakes the waiting owner at once (it runs at a higher priority), and the
  // owner may then reuse or free the request.
  mPending.remove(&request->mLink);
  request->mState = DvdThreadRequest::kDone;
  qstl::os::unlock_mutex(&request->mMutex);
  qstl::os::send_message(&request->mReplyQueue,
                         reinterpret_cast<void*>(std::uintptr_t{DvdThreadRequest::kReplyWord}), 0);
}

void DvdThread::sendCommand(DvdThreadRequest* request) {
  request->mState = DvdThreadRequest::kQueued;
  // A request sent again while still listed is not linked a second time.
  if (request->mLink.getList() != &mPending) mPending.append(&request->mLink);
  // A full queue blocks the sender until the worker takes a job: a retry
  // loop that never blocks would keep the worker from ever running under
  // the emulated scheduler.
  qstl::os::send_message(getMessageQueue(), request, 1);
  // Waits on the state through requestDone, telling the hook whether the caller is the game's main
  // thread.
  qstl::game_hooks::dvd_wait(&requestDone, request, onGameMainThread());
}

// With noWait it only polls the state. Otherwise it sleeps on the reply queue and checks the state
// again after each reply, so a reply left over from an earlier round does not end the wait too
// soon.
bool DvdThread::isDone(DvdThreadRequest* request, bool noWait) {
  if (noWait) return request->mState == DvdThreadRequest::kDone;
  while (request->mState != DvdThreadRequest::kDone) {
    void* message = nullptr;
    qstl::os::receive_message(&request->mReplyQueue, &message, 1);
    if (reinterpret_cast<std::uintptr_t>(message) != DvdThreadRequest::kReplyWord) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
  }
  return true;
}

int DvdThread::countPending(bool noWait) {
  int count = 0;
  for (QSUPtrLink* link = mPending.getFirst(); link != nullptr; link = link->getNext()) {
    if (!isDone(static_cast<DvdThreadRequest*>(link->getObject()), noWait)) ++count;
  }
  return count;
}
