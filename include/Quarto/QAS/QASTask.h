// File: Quarto/QAS/QASTask.h
//
// The audio engine's two emulated threads. The task thread performs slow
// work (disc reads, transfers to auxiliary RAM) strictly in the order it
// was posted; its records live in a chunked arena on the command heap. The
// audio thread sets the engine up and then turns output interrupts and
// sub-frame mails into mixes and sub-frame updates. Posting is safe from
// any emulated thread; the interrupt handlers only send messages.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRThread.h"
#include "qstl/os/sync.h"

class QKRArchive;
class QKRHeap;

// Chunked record storage of the task thread (own emulated mutex).
class QASCmdArena {
 public:
  using Function = void (*)(void* argument);
  static constexpr std::uint32_t kChunkSpace = 1024;
  static constexpr std::uint32_t kHeader = 16;
  static constexpr std::uint32_t kMaxInline = kChunkSpace - kHeader;

  struct Record {
    Function mFunction;
    std::uint32_t mInline;  // 1: argument bytes follow, 0: a pointer follows
    std::uint32_t mPad;
    void* argument() {
      return mInline != 0 ? static_cast<void*>(this + 1) : *reinterpret_cast<void**>(this + 1);
    }
  };
  static_assert(sizeof(Record) == kHeader);

  explicit QASCmdArena(QKRHeap* heap);
  bool isValid() const { return mHead != nullptr; }
  // Null when the argument is longer than 1008 bytes or no chunk can be had.
  Record* allocCopy(Function function, const void* argument, std::uint32_t size);
  Record* allocPointer(Function function, void* pointer);
  void release(Record* record);
  int chunkCount() const;

 private:
  struct Chunk {
    Chunk* mNext;
    std::uint64_t mUsed;
    std::uint32_t mLive;
    std::uint32_t mPad;
    alignas(8) unsigned char mSpace[kChunkSpace];
  };
  Record* place(std::uint32_t size);

  QKRHeap* mHeap;
  Chunk* mHead = nullptr;
  qstl::os::Mutex mMutex{};
};

class QASTaskThread : public QKRThread {
 public:
  QASTaskThread(QKRHeap* heap, int messageCount, int priority, std::uint32_t stackSize);
  ~QASTaskThread() override;
  void* run() override;

  // False when the argument is over 1008 bytes or the queue is full.
  bool postCopy(QASCmdArena::Function function, const void* argument, std::uint32_t size);
  bool postPointer(QASCmdArena::Function function, void* pointer);
  // Asks the thread to end once every earlier record has run (the engine's
  // threads otherwise run for the life of the process).
  bool postExit();
};

namespace QASDiscTask {
bool createThread(int priority, int messageCount, std::uint32_t stackSize);
QASTaskThread* getThread();
// Stores `value` through `out` and calls `function` with it once the
// thread reaches this record.
bool postNotify(std::int32_t value, std::int32_t* out, void (*function)(std::int32_t));
// Size of archive entry `index`, 0 when there is none (or it is a folder).
std::uint32_t getResourceSize(QKRArchive* archive, std::uint32_t index);
// Reads the entry into `destination` (at most `size` bytes) on the task
// thread and blocks the caller until it is done: `size` when data came, 0
// when nothing was read or the post failed.
std::uint32_t loadResource(QKRArchive* archive, std::uint32_t index, void* destination,
                           std::uint32_t size);
// The same without waiting; `callback` (when given) gets the bytes read
// and `user` on the task thread.
bool loadResourceAsync(QKRArchive* archive, std::uint32_t index, void* destination,
                       std::uint32_t size, void (*callback)(std::uint32_t, void*), void* user);
// Ends the task thread after the records already posted and waits for it.
void stopThread();
}  // namespace QASDiscTask

class QASAudioThread : public QKRThread {
 public:
  enum : std::uintptr_t { kDma = 0, kSubFrame = 1, kExit = 2 };

  QASAudioThread(QKRHeap* heap, int messageCount, int priority, std::uint32_t stackSize);
  ~QASAudioThread() override;
  void* run() override;

  static bool create(int priority);
  static QASAudioThread* get();
  // Puts the exit message at the front of the queue (blocking while full).
  static void stop();
  // Stops the thread and waits until it has ended.
  static void stopAndJoin();

  static void onDmaInterrupt();
  static void onDspInterrupt();
};
