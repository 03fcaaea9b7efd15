// File: Quarto/QKernel/QKRThread.h
//
// The kit's thread objects: QKRThread owns one emulated console thread with
// its console stack, thread record and message queue (all from a kit heap)
// and runs the object's `run` on it; QKRTask is a thread that executes
// queued requests one after another. Emulated console threads only; one
// runs at a time, so the lists and request slots need no lock.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"

class QKRThread : public QKRDisposer {
 public:
  // On the heap holding the object (the system heap when none holds it).
  QKRThread(std::uint32_t stackSize, int messageCount, int priority);
  // On `heap`, or the current heap when null.
  QKRThread(QKRHeap* heap, std::uint32_t stackSize, int messageCount, int priority);
  // Wraps an emulated thread that already runs; messages from the system heap.
  QKRThread(qstl::os::Thread* osThread, int messageCount);
  ~QKRThread() override;

  // The thread body; the emulated thread ends when it returns.
  virtual void* run();

  // False when the stack, the record or the host thread could not be had:
  // such an object never runs.
  bool isValid() const { return mThreadRecord != nullptr; }
  void resume();
  qstl::os::Thread* getThreadRecord() const { return mThreadRecord; }
  qstl::os::MessageQueue* getMessageQueue() { return &mQueue; }
  QKRHeap* getHeap() const { return mHeap; }
  std::uint32_t getStackSize() const { return mStackSize; }

  // Every kit thread, and the game's main thread wrapped at start-up.
  static QSUPtrList& getList();
  static QKRThread* sMainThread;

 protected:
  QSUPtrLink mLink;
  QKRHeap* mHeap = nullptr;
  qstl::os::Thread* mThreadRecord = nullptr;
  qstl::os::MessageQueue mQueue;
  void** mMessages = nullptr;
  int mMessageCount = 0;
  void* mStack = nullptr;
  std::uint32_t mStackSize = 0;

 private:
  void setUp(QKRHeap* heap, std::uint32_t stackSize, int messageCount, int priority);
  static void* entry(void* self);
};

class QKRTask : public QKRThread {
 public:
  using Callback = void (*)(void* argument);
  struct Request {
    Callback mCallback;  // null: the slot is free
    void* mArgument;
    void* mReply;        // sent to the reply queue when the request is done
  };

  // A running task with `requestCount` request and message slots on `heap`
  // (the current heap when null); null when the heap is full.
  static QKRTask* create(int requestCount, int priority, std::uint32_t stackSize, QKRHeap* heap);
  ~QKRTask() override;

  void* run() override;
  // False when every slot is busy or the queue is full.
  bool request(Callback callback, void* argument, void* reply);
  Request* findFreeRequest();

  void setReplyQueue(qstl::os::MessageQueue* queue) { mReplyQueue = queue; }

  static QSUPtrList& getTaskList();

 private:
  QKRTask(QKRHeap* heap, std::uint32_t stackSize, int requestCount, int priority);

  QSUPtrLink mTaskLink;
  Request* mRequests = nullptr;
  int mRequestCount = 0;
  qstl::os::MessageQueue* mReplyQueue = nullptr;
};
