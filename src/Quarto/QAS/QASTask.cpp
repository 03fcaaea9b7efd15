// The task thread with its record arena, and the audio thread.
#include "Quarto/QAS/QASTask.h"

#include <cstring>
#include <new>

#include "QASState.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/audio/dsp.h"

namespace {

QASTaskThread* gTaskThread = nullptr;
QASAudioThread* gAudioThread = nullptr;
bool gDspHandlerInstalled = false;

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays.
std::uint32_t align8(std::uint32_t n) { return (n + 7u) & ~7u; }

class ArenaLock {
 public:
  explicit ArenaLock(qstl::os::Mutex* m) : mMutex(m) { qstl::os::lock_mutex(m); }
  ~ArenaLock() { qstl::os::unlock_mutex(mMutex); }
  // A copy would unlock the same mutex a second time.
  ArenaLock(const ArenaLock&) = delete;
  ArenaLock& operator=(const ArenaLock&) = delete;

 private:
  qstl::os::Mutex* mMutex;
};

// These arguments are copied into the task's record, but what they point to is not; it must stay
// valid until the task has run.
struct NotifyArgs {
  std::int32_t mValue;
  std::int32_t* mOut;
  void (*mFunction)(std::int32_t);
};

struct ReadArgs {
  QKRArchive* mArchive;
  std::uint32_t mIndex;
  void* mDestination;
  std::uint32_t mSize;
  void (*mCallback)(std::uint32_t, void*);
  void* mUser;
  qstl::os::MessageQueue* mReply;
};

QKRArchive::SEntry* fileEntry(QKRArchive* archive, std::uint32_t index) {
  if (archive == nullptr) return nullptr;
  QKRArchive::SEntry* entry = archive->entryAt(index);
  // An entry with bit 0x02 in its top byte is treated like a missing one, so its size reads as 0
  // and nothing is fetched.
  if (entry == nullptr || ((entry->flags_and_name >> 24) & 0x02) != 0) return nullptr;
  return entry;
}

void runRead(void* argument) {
  const ReadArgs* args = static_cast<const ReadArgs*>(argument);
  std::uint32_t got = 0;
  if (QKRArchive::SEntry* entry = fileEntry(args->mArchive, args->mIndex)) {
    args->mArchive->fetchInto(args->mDestination, args->mSize, entry, &got);
  }
  if (args->mCallback != nullptr) args->mCallback(got, args->mUser);
  // The reply is sent even when nothing was fetched, with 0, because loadResource blocks until it
  // arrives.
  if (args->mReply != nullptr) {
    qstl::os::send_message(args->mReply, reinterpret_cast<void*>(static_cast<std::uintptr_t>(got)),
                           qstl::os::kMessageBlock);
  }
}

void runNotify(void* argument) {
  NotifyArgs* args = static_cast<NotifyArgs*>(argument);
  // Stored before the call, so the function already finds the new value in *mOut.
  if (args->mOut != nullptr) *args->mOut = args->mValue;
  if (args->mFunction != nullptr) args->mFunction(args->mValue);
}

}  // namespace

namespace QASState {
void resetThreads() {
  // The pointers are dropped without stopping or joining the threads.
  gTaskThread = nullptr;
  gAudioThread = nullptr;
  gDspHandlerInstalled = false;
}
}  // namespace QASState

// ---- arena ----------------------------------------------------------------

QASCmdArena::QASCmdArena(QKRHeap* heap) : mHeap(heap) {
  qstl::os::init_mutex(&mMutex);
  // If this allocation fails, mHead stays null, place returns null and each post reports false.
  mHead = static_cast<Chunk*>(heap->allocBlock(sizeof(Chunk), 8));
  if (mHead != nullptr) {
    mHead->mNext = nullptr;
    mHead->mUsed = 0;
    mHead->mLive = 0;
  }
}

// Hands out space from the front chunk by moving mUsed up; the caller holds the lock. A record of
// 20 bytes moves it by 24, so the next one starts on a multiple of 8. When the chunk is full, it
// is rewound if none of its records is live; otherwise a new chunk goes in front, as queued tasks
// still use the old one.
QASCmdArena::Record* QASCmdArena::place(std::uint32_t size) {
  if (mHead == nullptr) return nullptr;
  if (size > kChunkSpace - mHead->mUsed) {
    if (mHead->mLive != 0) {
      Chunk* chunk = static_cast<Chunk*>(mHeap->allocBlock(sizeof(Chunk), 8));
      if (chunk == nullptr) return nullptr;
      chunk->mNext = mHead;
      chunk->mUsed = 0;
      chunk->mLive = 0;
      mHead = chunk;
    } else {
      mHead->mUsed = 0;
    }
  }
  Record* record = reinterpret_cast<Record*>(mHead->mSpace + mHead->mUsed);
  mHead->mUsed += align8(size);
  ++mHead->mLive;
  return record;
}

QASCmdArena::Record* QASCmdArena::allocCopy(Function function, const void* argument,
                                            std::uint32_t size) {
  if (size > kMaxInline) return nullptr;
  ArenaLock lock(&mMutex);
  Record* record = place(kHeader + size);
  if (record == nullptr) return nullptr;
  record->mFunction = function;
  record->mInline = 1;
  record->mPad = 0;
  // The bytes go right behind the record, so the caller's argument may go out of scope once the
  // post returns. They are copied raw, so the type must allow memcpy.
  if (size != 0) std::memcpy(record + 1, argument, size);
  return record;
}

// Stores the pointer itself, not what it points to, so the target must outlive the task.
QASCmdArena::Record* QASCmdArena::allocPointer(Function function, void* pointer) {
  ArenaLock lock(&mMutex);
  Record* record = place(kHeader + sizeof(void*));
  if (record == nullptr) return nullptr;
  record->mFunction = function;
  record->mInline = 0;
  record->mPad = 0;
  std::memcpy(record + 1, &pointer, sizeof(void*));
  return record;
}

// The owning chunk is found by address, since a record does not name it. An older chunk is freed
// with its last live record. The front chunk is kept even when empty, because place needs one to
// work in.
void QASCmdArena::release(Record* record) {
  ArenaLock lock(&mMutex);
  Chunk* previous = nullptr;
  for (Chunk* chunk = mHead; chunk != nullptr; previous = chunk, chunk = chunk->mNext) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(record);
    if (at < chunk->mSpace || at >= chunk->mSpace + kChunkSpace) continue;
    if (chunk->mLive != 0) --chunk->mLive;
    if (chunk->mLive == 0 && chunk != mHead) {
      previous->mNext = chunk->mNext;
      QKRHeap::free(chunk, mHeap);
    }
    return;
  }
}

int QASCmdArena::chunkCount() const {
  int n = 0;
  for (Chunk* chunk = mHead; chunk != nullptr; chunk = chunk->mNext) ++n;
  return n;
}

// ---- task thread ----------------------------------------------------------

QASTaskThread::QASTaskThread(QKRHeap* heap, int messageCount, int priority,
                             std::uint32_t stackSize)
    : QKRThread(heap, stackSize, messageCount, priority) {}

QASTaskThread::~QASTaskThread() {
  // Records still queued are released, not run.
  void* message = nullptr;
  while (qstl::os::receive_message(&mQueue, &message, 0)) {
    // A null message is an exit request and has no record to give back.
    if (message != nullptr && QASKernel::getCmdArena() != nullptr) {
      QASKernel::getCmdArena()->release(static_cast<QASCmdArena::Record*>(message));
    }
  }
}

void* QASTaskThread::run() {
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&mQueue, &message, qstl::os::kMessageBlock);
    if (message == nullptr) return nullptr;  // the exit request
    QASCmdArena::Record* record = static_cast<QASCmdArena::Record*>(message);
    record->mFunction(record->argument());
    // Released after the function returns, because its argument lies inside the record. Tasks run
    // one at a time in queue order, which the stream player's shared read buffer depends on.
    QASKernel::getCmdArena()->release(record);
  }
}

bool QASTaskThread::postCopy(QASCmdArena::Function function, const void* argument,
                             std::uint32_t size) {
  QASCmdArena* arena = QASKernel::getCmdArena();
  if (arena == nullptr) return false;
  QASCmdArena::Record* record = arena->allocCopy(function, argument, size);
  if (record == nullptr) return false;
  // The send does not block, so a task may post to its own thread without waiting on itself when
  // the queue is full. The record then goes back to the arena, as run will never see it.
  if (!qstl::os::send_message(&mQueue, record, 0)) {
    arena->release(record);
    return false;
  }
  return true;
}

bool QASTaskThread::postPointer(QASCmdArena::Function function, void* pointer) {
  QASCmdArena* arena = QASKernel::getCmdArena();
  if (arena == nullptr) return false;
  QASCmdArena::Record* record = arena->allocPointer(function, pointer);
  if (record == nullptr) return false;
  if (!qstl::os::send_message(&mQueue, record, 0)) {
    arena->release(record);
    return false;
  }
  return true;
}

// The request joins the end of the queue, so tasks posted earlier still run first. The send waits
// for a free slot.
bool QASTaskThread::postExit() {
  return qstl::os::send_message(&mQueue, nullptr, qstl::os::kMessageBlock);
}

namespace QASDiscTask {

bool createThread(int priority, int messageCount, std::uint32_t stackSize) {
  QKRHeap* heap = QASKernel::getEngineHeap();
  gTaskThread = new (heap, 0) QASTaskThread(heap, messageCount, priority, stackSize);
  if (gTaskThread == nullptr || !gTaskThread->isValid()) return false;
  gTaskThread->resume();
  return true;
}

QASTaskThread* getThread() { return gTaskThread; }

bool postNotify(std::int32_t value, std::int32_t* out, void (*function)(std::int32_t)) {
  if (gTaskThread == nullptr) return false;
  const NotifyArgs args{value, out, function};
  return gTaskThread->postCopy(runNotify, &args, sizeof(args));
}

std::uint32_t getResourceSize(QKRArchive* archive, std::uint32_t index) {
  QKRArchive::SEntry* entry = fileEntry(archive, index);
  return entry != nullptr ? entry->data_size : 0;
}

// Waits for the task thread to do the read. It must not be called from a task: that thread would
// wait for a record that only it can run.
std::uint32_t loadResource(QKRArchive* archive, std::uint32_t index, void* destination,
                           std::uint32_t size) {
  if (gTaskThread == nullptr) return 0;
  qstl::os::MessageQueue reply;
  void* slot[1];
  qstl::os::init_message_queue(&reply, slot, 1);
  const ReadArgs args{archive, index, destination, size, nullptr, nullptr, &reply};
  if (!gTaskThread->postCopy(runRead, &args, sizeof args)) return 0;
  void* got = nullptr;
  qstl::os::receive_message(&reply, &got, qstl::os::kMessageBlock);
  // The fetched count serves only as a success test; the result is the size asked for, or 0.
  return reinterpret_cast<std::uintptr_t>(got) != 0 ? size : 0;
}

// The callback runs on the task thread with the fetched byte count, 0 on failure. If this returns
// false, it is not called at all.
bool loadResourceAsync(QKRArchive* archive, std::uint32_t index, void* destination,
                       std::uint32_t size, void (*callback)(std::uint32_t, void*), void* user) {
  if (gTaskThread == nullptr) return false;
  const ReadArgs args{archive, index, destination, size, callback, user, nullptr};
  return gTaskThread->postCopy(runRead, &args, sizeof args);
}

void stopThread() {
  if (gTaskThread == nullptr) return;
  gTaskThread->postExit();
  qstl::os::join_thread(gTaskThread->getThreadRecord(), nullptr);
}

}  // namespace QASDiscTask

// ---- audio thread ---------------------------------------------------------

QASAudioThread::QASAudioThread(QKRHeap* heap, int messageCount, int priority,
                               std::uint32_t stackSize)
    : QKRThread(heap, stackSize, messageCount, priority) {}

QASAudioThread::~QASAudioThread() = default;

void* QASAudioThread::run() {
  QASDriver::initOutput();
  const QASDevice& device = QASDriver::getDevice();
  // The handlers and voices are set up before the device opens, so they are in place when output
  // starts.
  device.setDmaCallback(&QASAudioThread::onDmaInterrupt);
  if (!gDspHandlerInstalled) {
    device.setDspCallback(&QASAudioThread::onDspInterrupt);
    gDspHandlerInstalled = true;
  }
  QASDriver::initVoices();
  device.open();
  for (;;) {
    void* message = nullptr;
    qstl::os::receive_message(&mQueue, &message, qstl::os::kMessageBlock);
    switch (reinterpret_cast<std::uintptr_t>(message)) {
      case kExit:
        return nullptr;
      case kSubFrame:
        QASDriver::onSubFrameDone();
        break;
      case kDma:
        QASDriver::onOutputInterrupt();
        break;
      default:
        break;
    }
  }
}

bool QASAudioThread::create(int priority) {
  QKRHeap* heap = QASKernel::getEngineHeap();
  gAudioThread = new (heap, 0) QASAudioThread(heap, 16, priority, 4096);
  if (gAudioThread == nullptr || !gAudioThread->isValid()) return false;
  gAudioThread->resume();
  return true;
}

QASAudioThread* QASAudioThread::get() { return gAudioThread; }

// The exit message is put at the front of the queue, so it overtakes waiting sub-frame and output
// messages. This returns without waiting for the thread to end; stopAndJoin does wait.
void QASAudioThread::stop() {
  if (gAudioThread == nullptr) return;
  qstl::os::jam_message(gAudioThread->getMessageQueue(), reinterpret_cast<void*>(kExit),
                        qstl::os::kMessageBlock);
}

void QASAudioThread::stopAndJoin() {
  if (gAudioThread == nullptr) return;
  stop();
  qstl::os::join_thread(gAudioThread->getThreadRecord(), nullptr);
}

void QASAudioThread::onDmaInterrupt() {
  if (gAudioThread == nullptr) return;
  // An interrupt handler must not block, so the message is dropped if the queue is full.
  qstl::os::send_message(gAudioThread->getMessageQueue(), reinterpret_cast<void*>(kDma), 0);
}

void QASAudioThread::onDspInterrupt() {
  const QASDevice& device = QASDriver::getDevice();
  // The mixer posts the mail before it raises the interrupt, so this ends
  // at once; the bound keeps a broken device from hanging the handler.
  for (int spins = 0; !device.mailPending(); ++spins) {
    if (spins > 100000) return;
  }
  // Read before any check, so a mail that is then ignored has still been taken from the device.
  const std::uint32_t mail = device.readMail();
  // The top half must be 0xF355 and the next byte 0xFF; the low byte is not looked at. So
  // 0xF355FF01 is passed on as a sub-frame, while 0xF3550001 is dropped.
  if ((mail >> 16) != 0xF355u) return;
  if (((mail >> 8) & 0xFFu) != 0xFFu) return;
  if (gAudioThread == nullptr) return;
  qstl::os::send_message(gAudioThread->getMessageQueue(), reinterpret_cast<void*>(kSubFrame), 0);
}
