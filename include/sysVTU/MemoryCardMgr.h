// File: sysVTU/MemoryCardMgr.h
//
// Runs every memory-card operation on one card task thread: the main thread
// queues commands (at most five), the task runs them one at a time against
// the card interface under the manager's recursive lock, and the outcome is
// a card state that the main thread polls through getStatus. Knows nothing
// of the save file's contents: a subclass supplies the header block, the
// file status and the commands of type 5 and above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/sync.h"
#include "vesper/card/card.h"

// A queued command: copied into the queue by copy construction.
class MemoryCardMgrCommandBase {
 public:
  virtual ~MemoryCardMgrCommandBase() = default;
  // The size the command reports; at most kSlotBytes.
  virtual int getSize() const = 0;
};

class MemoryCardMgrCommand : public MemoryCardMgrCommandBase {
 public:
  enum Type : std::int32_t {
    kNone = 0,
    kFormatA = 1,
    kFormatB = 2,
    kCheckCardA = 3,
    kUnmountA = 4,
  };
  explicit MemoryCardMgrCommand(std::int32_t type) : mType(type) {}
  int getSize() const override { return 48; }
  // Copy-constructs the command into `place` (kSlotBytes, 16-aligned).
  virtual MemoryCardMgrCommand* cloneInto(void* place) const {
    return new (place) MemoryCardMgrCommand(*this);
  }

  std::int32_t mType;
};

// The card interface calls the manager makes, on slot A unless a slot is
// given. The defaults are the console card interface; tests put a fake
// card here.
struct MemoryCardInterface {
  using FileInfo = vesper::card::FileInfo;
  using FileStatus = vesper::card::FileStatus;
  bool (*setModeFlag)(bool) = nullptr;
  void (*init)(const char* gameCode, const char* maker) = nullptr;
  std::int32_t (*probe)(std::int32_t slot) = nullptr;
  std::int32_t (*probeEx)(std::int32_t slot, std::int32_t* size, std::int32_t* sectorSize) = nullptr;
  std::int32_t (*mount)(std::int32_t slot) = nullptr;
  std::int32_t (*unmount)(std::int32_t slot) = nullptr;
  std::int32_t (*check)(std::int32_t slot) = nullptr;
  std::int32_t (*format)(std::int32_t slot) = nullptr;
  std::int32_t (*freeBlocks)(std::int32_t slot, std::int32_t* bytes, std::int32_t* entries) = nullptr;
  std::int32_t (*getSerialNo)(std::int32_t slot, std::uint64_t* serial) = nullptr;
  std::int32_t (*create)(std::int32_t slot, const char* name, std::uint32_t length,
                         FileInfo* info) = nullptr;
  std::int32_t (*open)(std::int32_t slot, const char* name, FileInfo* info) = nullptr;
  std::int32_t (*close)(FileInfo* info) = nullptr;
  std::int32_t (*read)(FileInfo* info, void* buffer, std::int32_t length,
                       std::uint32_t offset) = nullptr;
  std::int32_t (*write)(FileInfo* info, const void* data, std::int32_t length,
                        std::uint32_t offset) = nullptr;
  std::int32_t (*getStatus)(std::int32_t slot, std::int32_t index, FileStatus* status) = nullptr;
  std::int32_t (*setStatus)(std::int32_t slot, std::int32_t index,
                            const FileStatus* status) = nullptr;

  static MemoryCardInterface& get();
  static void restoreDefaults();
};

class MemoryCardMgr : public QKRHeapObject {
 public:
  static constexpr int kQueueSize = 5;
  static constexpr std::size_t kSlotBytes = 48;

  // Card states (internal); getStatus maps them to the screens' statuses.
  enum State : std::int32_t {
    kStateNoCard = 0,
    kStateReady = 1,
    kStateMounted = 2,
    kStateNoFile = 3,
    kStateEncoding = 4,
    kStateBroken = 5,
    kStateNoSpace = 6,
    kStateNoEntry = 7,
    kStateWrongDevice = 8,
    kStateSectorSize = 9,
    kStateIoError = 10,
    kStateBusy = 11,
  };

  MemoryCardMgr();
  virtual ~MemoryCardMgr();

  // Once at start-up: card mode 1, the card interface under the game and
  // maker codes, an empty queue, state 0, then onInit.
  void init();
  // The presence watch (main thread, once a frame).
  virtual void update();
  virtual void onInit() {}
  virtual bool doCommand(MemoryCardMgrCommand* command);
  virtual int getHeaderSize() { return 8192; }
  virtual void makeHeader(std::uint8_t* header) { (void)header; }
  virtual void setFileStatus(vesper::card::FileStatus* status) { (void)status; }
  virtual bool checkFileStatus(const vesper::card::FileStatus* status) {
    (void)status;
    return true;
  }
  virtual bool hasError() { return getStatus() != 2; }

  // The card task's body; never returns.
  [[noreturn]] void run();
  // One turn of the task loop without waiting: runs the command at the
  // read index and answers true, or answers false when that entry is free.
  bool runQueuedCommand();

  // The status the screens test; 11 while a command holds the lock, without
  // waiting.
  int getStatus();
  bool pushCommand(const MemoryCardMgrCommand& command);
  void setState(std::int32_t state) {
    if (mState != kStateIoError) mState = state;
  }
  void forceState(std::int32_t state) { mState = state; }
  std::int32_t getState() const { return mState; }
  bool isQueueEmpty() const { return mQueued == 0; }
  int getQueuedCount() const { return mQueued; }
  // The type of the queued command at the entry (0 for a free entry).
  std::int32_t getEntryType(int index) const;

  // File primitives on slot A; each needs status 2 on entry.
  bool openFile(const char* name);
  bool readFile(const char* name, void* buffer, std::int32_t length, std::uint32_t offset);
  bool writeFile(const char* name, const void* data, std::int32_t length, std::uint32_t offset);
  bool readFileStatus(vesper::card::FileInfo* info);
  bool writeHeader(const char* name);
  bool updateFileStatus(const char* name);
  // 0 enough room, 1 not enough free bytes, 2 no free directory entry, -1
  // when the card could not answer (the state says why).
  int checkFreeSpace(std::int32_t needed);
  bool readSerial(std::uint64_t* serial);

  // The block checksum: host-order 16-bit words, A = sum of the words, B =
  // sum of their complements, both modulo 65536; A in the upper half.
  static std::uint32_t calcChecksum(const void* bytes, std::uint32_t length);

  bool formatCard(std::int32_t slot);
  bool probeCard(std::int32_t slot);
  bool mountCard(std::int32_t slot);
  bool unmountCard(std::int32_t slot);

  bool isFileOurs() const { return mFileIsOurs; }
  QKRHeap* getCardHeap() const { return mCardHeap; }

  qstl::os::Mutex mLock;
  qstl::os::Cond mSignal;

  // Zeroed buffers from the card heap, and back.
  std::uint8_t* allocCardBuffer(std::uint32_t size);
  void freeCardBuffer(void* buffer);

 protected:
  void clearQueue();

  struct Slot {
    alignas(16) unsigned char storage[kSlotBytes];
    MemoryCardMgrCommand* command;  // null: the entry is free
  };
  Slot mSlots[kQueueSize];
  std::int32_t mReadIndex = 0;
  std::int32_t mQueued = 0;
  QKRHeap* mCardHeap = nullptr;
  bool mFileIsOurs = false;
  std::int32_t mState = kStateNoCard;

 private:
  void runEntry();
  bool openInfo(const char* name, vesper::card::FileInfo* info);
};
