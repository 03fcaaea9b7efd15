// The kit's thread objects over emulated console threads.
#include "Quarto/QKernel/QKRThread.h"

#include <new>
#include <system_error>

QKRThread* QKRThread::sMainThread = nullptr;

QSUPtrList& QKRThread::getList() {
  // Never destroyed: threads may outlive static destruction.
  alignas(QSUPtrList) static unsigned char storage[sizeof(QSUPtrList)];
  static QSUPtrList* list = new (storage) QSUPtrList(true);
  return *list;
}

QKRThread::QKRThread(std::uint32_t stackSize, int messageCount, int priority) : mLink(this) {
  QKRHeap* heap = QKRHeap::findFromRoot(this);
  setUp(heap != nullptr ? heap : QKRHeap::getSystemHeap(), stackSize, messageCount, priority);
}

QKRThread::QKRThread(QKRHeap* heap, std::uint32_t stackSize, int messageCount, int priority)
    : mLink(this) {
  setUp(heap != nullptr ? heap : QKRHeap::getCurrentHeap(), stackSize, messageCount, priority);
}

QKRThread::QKRThread(qstl::os::Thread* osThread, int messageCount) : mLink(this) {
  mHeap = nullptr;
  mThreadRecord = osThread;
  if (osThread != nullptr) {
    mStack = osThread->stack_end;
    mStackSize = static_cast<std::uint32_t>(static_cast<char*>(osThread->stack_base) -
                                            static_cast<char*>(osThread->stack_end));
  }
  mMessageCount = messageCount;
  mMessages = static_cast<void**>(
      QKRHeap::allocFrom(static_cast<std::uint32_t>(messageCount) * 8, 0, QKRHeap::getSystemHeap()));
  qstl::os::init_message_queue(&mQueue, mMessages, mMessages != nullptr ? messageCount : 0);
  getList().append(&mLink);
}

void QKRThread::setUp(QKRHeap* heap, std::uint32_t stackSize, int messageCount, int priority) {
  mHeap = heap;
  mStackSize = stackSize & ~31u;
  mStack = QKRHeap::allocFrom(mStackSize, 32, heap);
  auto* record = static_cast<qstl::os::Thread*>(
      QKRHeap::allocFrom(sizeof(qstl::os::Thread), 32, heap));
  mMessageCount = messageCount;
  mMessages = static_cast<void**>(
      QKRHeap::allocFrom(static_cast<std::uint32_t>(messageCount) * 8, 0, heap));
  qstl::os::init_message_queue(&mQueue, mMessages, mMessages != nullptr ? messageCount : 0);
  // A thread without its stack or record would run on memory nobody owns:
  // such an object stays without a thread.
  if (mStack != nullptr && record != nullptr && mMessages != nullptr) {
    try {
      qstl::os::create_thread(record, &QKRThread::entry, this,
                              static_cast<char*>(mStack) + mStackSize, mStackSize, priority, 1);
      mThreadRecord = record;
    } catch (const std::system_error&) {
      mThreadRecord = nullptr;
    }
  }
  if (mThreadRecord == nullptr && record != nullptr) QKRHeap::free(record, heap);
  getList().append(&mLink);
}

QKRThread::~QKRThread() {
  getList().remove(&mLink);
  if (mHeap != nullptr) {
    if (mThreadRecord != nullptr && !qstl::os::is_thread_terminated(mThreadRecord)) {
      qstl::os::detach_thread(mThreadRecord);
      qstl::os::cancel_thread(mThreadRecord);
    }
    if (mStack != nullptr) QKRHeap::free(mStack, mHeap);
    if (mThreadRecord != nullptr) QKRHeap::free(mThreadRecord, mHeap);
  }
  if (mMessages != nullptr) QKRHeap::free(mMessages, nullptr);
}

void* QKRThread::run() { return nullptr; }

void QKRThread::resume() {
  if (mThreadRecord != nullptr) qstl::os::resume_thread(mThreadRecord);
}

void* QKRThread::entry(void* self) { return static_cast<QKRThread*>(self)->run(); }

// ---- tasks ---------------------------------------------------------------

QSUPtrList& QKRTask::getTaskList() {
  alignas(QSUPtrList) static unsigned char storage[sizeof(QSUPtrList)];
  static QSUPtrList* list = new (storage) QSUPtrList(true);
  return *list;
}

QKRTask::QKRTask(QKRHeap* heap, std::uint32_t stackSize, int requestCount, int priority)
    : QKRThread(heap, stackSize, requestCount, priority), mTaskLink(this) {
  mReplyQueue = nullptr;
  resume();
}

QKRTask::~QKRTask() { getTaskList().remove(&mTaskLink); }

QKRTask* QKRTask::create(int requestCount, int priority, std::uint32_t stackSize, QKRHeap* heap) {
  if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
  void* block = QKRHeap::allocFrom(sizeof(QKRTask), 0, heap);
  if (block == nullptr) return nullptr;
  auto* task = new (block) QKRTask(heap, stackSize, requestCount, priority);
  task->mRequests = static_cast<Request*>(
      QKRHeap::allocFrom(static_cast<std::uint32_t>(requestCount) * sizeof(Request), 0, heap));
  if (task->mRequests == nullptr || !task->isValid()) {
    QKRDelete(task);
    return nullptr;
  }
  task->mRequestCount = requestCount;
  for (int i = 0; i < requestCount; ++i) task->mRequests[i].mCallback = nullptr;
  getTaskList().append(&task->mTaskLink);
  return task;
}

void* QKRTask::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&mQueue, &message, qstl::os::kMessageBlock);
    auto* request = static_cast<Request*>(message);
    if (request == nullptr) continue;
    if (request->mCallback != nullptr) {
      request->mCallback(request->mArgument);
      if (mReplyQueue != nullptr) qstl::os::send_message(mReplyQueue, request->mReply, 0);
    }
    request->mCallback = nullptr;
  }
}

QKRTask::Request* QKRTask::findFreeRequest() {
  for (int i = 0; i < mRequestCount; ++i) {
    if (mRequests[i].mCallback == nullptr) return &mRequests[i];
  }
  return nullptr;
}

bool QKRTask::request(Callback callback, void* argument, void* reply) {
  Request* slot = findFreeRequest();
  if (slot == nullptr) return false;
  slot->mCallback = callback;
  slot->mArgument = argument;
  slot->mReply = reply;
  if (!qstl::os::send_message(&mQueue, slot, 0)) {
    slot->mCallback = nullptr;
    return false;
  }
  return true;
}
