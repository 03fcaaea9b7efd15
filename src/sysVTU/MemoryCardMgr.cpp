// The card command manager: queue, task loop, card states and the file
// primitives over the card interface.
#include "sysVTU/MemoryCardMgr.h"

#include <cstring>

#include "qstl/os/report.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/System.h"

namespace {

// Runs memory card work as queued commands, so that slow card calls can happen on another thread
// than the one asking for them. pushCommand clones a command into a ring of fixed slots; run or
// runQueuedCommand takes the one at mReadIndex and executes it with mLock held throughout. Card
// results end up in mState, which getStatus translates for the screens without waiting. Card calls
// go through a replaceable function table, and the file helpers share openInfo, which demands
// status 2 before opening. update keeps the state in step with the card being present or not.
constexpr const char* kFile = "src\\sysVTU\\memoryCard";
constexpr std::int32_t kSlotA = 0;

MemoryCardInterface makeDefaults() {
  namespace card = vesper::card;
  MemoryCardInterface api;
  api.setModeFlag = &card::set_mode_flag;
  api.init = &CARDInit;
  api.probe = &card::probe;
  api.probeEx = &card::probe_ex;
  // Fixes the last two mount arguments to null, so callers of the table pass just the slot.
  api.mount = [](std::int32_t slot) { return card::mount(slot, nullptr, nullptr); };
  api.unmount = &card::unmount;
  api.check = &card::check;
  api.format = &card::format;
  api.freeBlocks = &card::free_blocks;
  api.getSerialNo = &card::get_serial_no;
  api.create = &card::create;
  api.open = &card::open;
  api.close = &card::close;
  api.read = &card::read;
  api.write = &card::write;
  api.getStatus = &card::get_status;
  api.setStatus = &card::set_status;
  return api;
}

// The screens' status of each card state.
constexpr int kStatusOfState[12] = {0, 2, 2, 1, 4, 3, 8, 9, 6, 7, 5, 11};

}  // namespace

// The table is built on the first call and returned by reference, so replacing an entry affects
// every later card call until restoreDefaults.
MemoryCardInterface& MemoryCardInterface::get() {
  static MemoryCardInterface api = makeDefaults();
  return api;
}

void MemoryCardInterface::restoreDefaults() { get() = makeDefaults(); }

MemoryCardMgr::MemoryCardMgr() {
  for (Slot& slot : mSlots) {
    // Empty storage holds the 0xCD pattern, here and again after each command; a null command
    // pointer, not the pattern, marks a slot as free.
    std::memset(slot.storage, 0xCD, sizeof(slot.storage));
    slot.command = nullptr;
  }
  // Every card buffer comes from the system heap as it is now.
  mCardHeap = QKRHeap::getSystemHeap() != nullptr ? QKRHeap::getSystemHeap()
                                                  : QKRHeap::getCurrentHeap();
  qstl::os::init_mutex(&mLock);
  qstl::os::init_cond(&mSignal);
}

MemoryCardMgr::~MemoryCardMgr() { clearQueue(); }

void MemoryCardMgr::init() {
  MemoryCardInterface& card = MemoryCardInterface::get();
  card.setModeFlag(true);
  card.init("ZTKE", "99");
  // The queue is emptied without the lock and the lock is then set up anew, so no other thread may
  // be using the manager during this call.
  clearQueue();
  mState = kStateNoCard;
  qstl::os::init_mutex(&mLock);
  qstl::os::init_cond(&mSignal);
  onInit();
}

// Takes no lock: runEntry calls it with the lock held, while init and the destructor rely on
// running alone.
void MemoryCardMgr::clearQueue() {
  for (Slot& slot : mSlots) {
    // Commands live inside the slot's storage, so they are destroyed by hand and no memory is
    // freed.
    if (slot.command != nullptr) slot.command->~MemoryCardMgrCommand();
    slot.command = nullptr;
  }
  mReadIndex = 0;
  mQueued = 0;
}

// Returns 0 both for an index out of range and for an empty slot.
std::int32_t MemoryCardMgr::getEntryType(int index) const {
  if (index < 0 || index >= kQueueSize || mSlots[index].command == nullptr) return 0;
  return mSlots[index].command->mType;
}

// Receives the command types runEntry doesn't handle itself; this version does nothing with them,
// and runEntry ignores the result.
bool MemoryCardMgr::doCommand(MemoryCardMgrCommand*) { return true; }

int MemoryCardMgr::getStatus() {
  // A command runs with the lock held, so a failed try means the card is in use. Answering 11 at
  // once keeps the caller from waiting for the card.
  if (!qstl::os::try_lock_mutex(&mLock)) return 11;
  int status = 11;
  if (mState == kStateBusy) {
    qstl::os::report("impossible case\n");
  } else if (mState < 0 || mState > kStateBusy) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  } else {
    // States 1 and 2 both come out as status 2, the one openInfo accepts.
    status = kStatusOfState[mState];
  }
  qstl::os::unlock_mutex(&mLock);
  return status;
}

bool MemoryCardMgr::pushCommand(const MemoryCardMgrCommand& command) {
  // The clone is built in a fixed block of kSlotBytes, so a larger command would write past it.
  if (command.getSize() > static_cast<int>(kSlotBytes)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  qstl::os::lock_mutex(&mLock);
  if (mQueued >= kQueueSize) {
    qstl::os::report("command Queue is full.");
    qstl::os::unlock_mutex(&mLock);
    // Signals even when refusing, which wakes a worker that is asleep while commands wait.
    qstl::os::signal_cond(&mSignal);
    return false;
  }
  // Searching from the read position keeps commands in order. With mReadIndex 1 and slots 1 and 2
  // taken, the new one goes to slot 3, or wraps to 0 if kQueueSize is 3.
  int index = mReadIndex;
  for (int tries = 0; tries < kQueueSize && mSlots[index].command != nullptr; ++tries) {
    index = (index + 1) % kQueueSize;
  }
  if (mSlots[index].command != nullptr) {
    // Every entry taken while the count says otherwise: refuse.
    qstl::os::report("command queue is broken.flag:%d num:%d", getEntryType(index), mQueued);
    qstl::os::unlock_mutex(&mLock);
    return false;
  }
  mSlots[index].command = command.cloneInto(mSlots[index].storage);
  ++mQueued;
  qstl::os::unlock_mutex(&mLock);
  // Signalling after the unlock loses nothing, because run checks the slot under the lock before
  // it waits.
  qstl::os::signal_cond(&mSignal);
  return true;
}

void MemoryCardMgr::run() {
  for (;;) {
    qstl::os::lock_mutex(&mLock);
    // A loop and not a single test: pushCommand also signals when it refuses, and a wakeup alone
    // doesn't prove that a command is there.
    while (mSlots[mReadIndex].command == nullptr) {
      if (mQueued != 0) {
        qstl::os::report("command queue is broken.flag:%d num:%d", 0, mQueued);
      }
      qstl::os::wait_cond(&mSignal, &mLock);
    }
    runEntry();
    qstl::os::unlock_mutex(&mLock);
  }
}

// Runs at most one command on the calling thread and returns false when none is waiting, for use
// without the endless run loop.
bool MemoryCardMgr::runQueuedCommand() {
  qstl::os::lock_mutex(&mLock);
  if (mSlots[mReadIndex].command == nullptr) {
    if (mQueued != 0) qstl::os::report("command queue is broken.flag:%d num:%d", 0, mQueued);
    qstl::os::unlock_mutex(&mLock);
    return false;
  }
  runEntry();
  qstl::os::unlock_mutex(&mLock);
  return true;
}

// Needs mLock held and a command at mReadIndex, both of which run and runQueuedCommand make sure
// of.
void MemoryCardMgr::runEntry() {
  Slot& slot = mSlots[mReadIndex];
  MemoryCardMgrCommand* command = slot.command;
  switch (command->mType) {
    case MemoryCardMgrCommand::kFormatA:
      formatCard(0);
      break;
    case MemoryCardMgrCommand::kFormatB:
      formatCard(1);
      break;
    case MemoryCardMgrCommand::kCheckCardA:
      probeCard(kSlotA);
      break;
    case MemoryCardMgrCommand::kUnmountA:
      unmountCard(kSlotA);
      break;
    default:
      doCommand(command);
      break;
  }
  // The destructor has to run before its storage is overwritten, and the pointer is cleared last
  // to free the slot.
  command->~MemoryCardMgrCommand();
  std::memset(slot.storage, 0xCD, sizeof(slot.storage));
  slot.command = nullptr;
  --mQueued;
  if (mQueued < 0) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    mQueued = 0;
  }
  mReadIndex = (mReadIndex + 1) % kQueueSize;
  // After an error the waiting commands are dropped rather than run against a failed card. This
  // comes last because clearQueue resets the index and count changed above.
  if (hasError()) clearQueue();
}

void MemoryCardMgr::update() {
  // Leaves before touching the card while a command is running, since status 11 means the lock is
  // taken or the state has no status to give.
  if (getStatus() == 11) return;
  if (sys != nullptr && sys->mResetManager != nullptr && sys->isResetting()) return;
  const bool present = MemoryCardInterface::get().probe(kSlotA) != 0;
  // Asked again after the probe, as a command may have started meanwhile.
  const int status = getStatus();
  // With a command still waiting nothing is added, so repeated updates don't pile up checks for
  // the same card.
  if (!isQueueEmpty() || status == 11) return;
  // Status 0 is read as no card known: a card that is present then gets a check, and any other
  // status without a card leads to an unmount.
  if (present && status == 0) {
    pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kCheckCardA));
  } else if (!present && status != 0) {
    pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kUnmountA));
  }
}

bool MemoryCardMgr::formatCard(std::int32_t slot) {
  MemoryCardInterface& card = MemoryCardInterface::get();
  // The mount result is not looked at; success depends on format alone.
  card.mount(slot);
  setState(kStateBusy);
  const bool ok = card.format(slot) == 0;
  setState(ok ? kStateMounted : kStateIoError);
  return ok;
}

bool MemoryCardMgr::probeCard(std::int32_t slot) {
  std::int32_t size = 0;
  std::int32_t sectorSize = 0;
  const std::int32_t result = MemoryCardInterface::get().probeEx(slot, &size, &sectorSize);
  if (result == -2) {
    setState(kStateWrongDevice);
    return false;
  }
  // Only cards with 8192-byte sectors go on to be mounted.
  if (sectorSize != 8192) {
    setState(kStateSectorSize);
    return false;
  }
  if (!mountCard(slot)) return false;
  setState(kStateMounted);
  return true;
}

// Returns true only for a card that passes the check, and leaves setting kStateMounted to the
// caller. On failure the state records the reason, except for results not listed, which leave it
// as it was.
bool MemoryCardMgr::mountCard(std::int32_t slot) {
  MemoryCardInterface& card = MemoryCardInterface::get();
  const std::int32_t result = card.mount(slot);
  switch (result) {
    case 0:
    // A mount result of -6, which checkFreeSpace reports as broken, still gets a check; if that
    // returns 0 the card counts as mounted.
    case -6: {
      const std::int32_t checked = card.check(slot);
      if (checked == 0) return true;
      setState(checked == -128 || checked == -5 ? kStateIoError : kStateBroken);
      // Undoes the mount, so a card that fails the check isn't left mounted.
      card.unmount(slot);
      return false;
    }
    case -128:
    case -5:
      setState(kStateIoError);
      return false;
    case -13:
      setState(kStateEncoding);
      return false;
    case -3:
      setState(kStateNoCard);
      return false;
    default:
      return false;
  }
}

bool MemoryCardMgr::unmountCard(std::int32_t slot) {
  MemoryCardInterface::get().unmount(slot);
  forceState(kStateNoCard);
  return true;
}

// Opens the file and moves the state to kStateReady. On true the caller owns the open info and
// must close it; on false there is nothing to close.
bool MemoryCardMgr::openInfo(const char* name, vesper::card::FileInfo* info) {
  if (getStatus() != 2) return false;
  const std::int32_t result = MemoryCardInterface::get().open(kSlotA, name, info);
  if (result == 0) {
    setState(kStateReady);
    return true;
  }
  // Result -3 means the card is gone; every other failure is put down to the file.
  setState(result == -3 ? kStateNoCard : kStateNoFile);
  return false;
}

// Tells whether the file can be opened, closing it again at once; the state change made by
// openInfo remains.
bool MemoryCardMgr::openFile(const char* name) {
  vesper::card::FileInfo info{};
  if (!openInfo(name, &info)) return false;
  MemoryCardInterface::get().close(&info);
  return true;
}

bool MemoryCardMgr::readFile(const char* name, void* buffer, std::int32_t length,
                             std::uint32_t offset) {
  vesper::card::FileInfo info{};
  if (!openInfo(name, &info)) return false;
  MemoryCardInterface& card = MemoryCardInterface::get();
  // Refreshes mFileIsOurs for this file. Its result doesn't stop the read, which goes ahead either
  // way.
  readFileStatus(&info);
  setState(kStateBusy);
  const bool ok = card.read(&info, buffer, length, offset) == 0;
  setState(ok ? kStateReady : kStateIoError);
  // Closed on success and failure alike, since openInfo handed over an open file.
  card.close(&info);
  return ok;
}

bool MemoryCardMgr::writeFile(const char* name, const void* data, std::int32_t length,
                              std::uint32_t offset) {
  vesper::card::FileInfo info{};
  if (!openInfo(name, &info)) return false;
  MemoryCardInterface& card = MemoryCardInterface::get();
  setState(kStateBusy);
  const bool ok = card.write(&info, data, length, offset) == 0;
  setState(ok ? kStateReady : kStateIoError);
  card.close(&info);
  return ok;
}

// Expects an info that is already open. False means either a failed card call or a file that
// checkFileStatus rejects; the state tells them apart, being kStateIoError only for the first.
bool MemoryCardMgr::readFileStatus(vesper::card::FileInfo* info) {
  setState(kStateBusy);
  vesper::card::FileStatus status{};
  if (MemoryCardInterface::get().getStatus(kSlotA, info->file_no, &status) != 0) {
    setState(kStateIoError);
    mFileIsOurs = false;
    return false;
  }
  mFileIsOurs = checkFileStatus(&status);
  setState(kStateReady);
  return mFileIsOurs;
}

bool MemoryCardMgr::writeHeader(const char* name) {
  vesper::card::FileInfo info{};
  if (!openInfo(name, &info)) return false;
  MemoryCardInterface& card = MemoryCardInterface::get();
  const int size = getHeaderSize();
  std::uint8_t* buffer = allocCardBuffer(static_cast<std::uint32_t>(size));
  bool ok = false;
  // If the allocation fails the card isn't written and the result is false, with the state still
  // as openInfo left it.
  if (buffer != nullptr) {
    // makeHeader gets no size, so it has to stay within the getHeaderSize() bytes allocated above.
    makeHeader(buffer);
    setState(kStateBusy);
    ok = card.write(&info, buffer, size, 0) == 0;
    setState(ok ? kStateReady : kStateIoError);
    freeCardBuffer(buffer);
  }
  card.close(&info);
  return ok;
}

bool MemoryCardMgr::updateFileStatus(const char* name) {
  vesper::card::FileInfo info{};
  if (!openInfo(name, &info)) return false;
  MemoryCardInterface& card = MemoryCardInterface::get();
  vesper::card::FileStatus status{};
  bool ok = true;
  if (card.getStatus(kSlotA, info.file_no, &status) != 0) {
    setState(kStateIoError);
    ok = false;
  } else if (!checkFileStatus(&status)) {
    setFileStatus(&status);
    setState(kStateBusy);
    ok = card.setStatus(kSlotA, info.file_no, &status) == 0;
    setState(ok ? kStateReady : kStateIoError);
  }
  card.close(&info);
  return ok;
}

// Returns 0 when the file fits, 1 for too few bytes, 2 for no free file entry and -1 for a card
// error, with the state set. Bytes are tested first: needing 16384 with 8192 free gives 1 even if
// no entry is free.
int MemoryCardMgr::checkFreeSpace(std::int32_t needed) {
  std::int32_t bytes = 0;
  std::int32_t entries = 0;
  const std::int32_t result = MemoryCardInterface::get().freeBlocks(kSlotA, &bytes, &entries);
  switch (result) {
    case 0:
      break;
    case -3:
      setState(kStateNoCard);
      return -1;
    case -6:
      setState(kStateBroken);
      return -1;
    default:
      setState(kStateIoError);
      return -1;
  }
  if (bytes < needed) return 1;
  if (entries <= 0) return 2;
  return 0;
}

bool MemoryCardMgr::readSerial(std::uint64_t* serial) {
  const std::int32_t result = MemoryCardInterface::get().getSerialNo(kSlotA, serial);
  if (result == 0) return true;
  // Other failures also return false but leave the state alone.
  if (result == -128) setState(kStateIoError);
  if (result == -3) setState(kStateNoCard);
  return false;
}

// Sums the 16-bit words and their complements, each wrapping at 65536, and puts the plain sum in
// the upper half. Bytes 01 02 03 04 form 0x0201 and 0x0403: the sum is 0x0604, the complements add
// up to 0xF9FA, and the result is 0x0604F9FA.
std::uint32_t MemoryCardMgr::calcChecksum(const void* bytes, std::uint32_t length) {
  if (length < 2) return 0;
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  std::uint16_t sum = 0;
  std::uint16_t inverse = 0;
  // A last odd byte is left out: with length 5 only bytes 0 to 3 count.
  for (std::uint32_t i = 0; i + 1 < length; i += 2) {
    // Least significant byte first, as the console card holds them.
    const auto word = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    sum = static_cast<std::uint16_t>(sum + word);
    inverse = static_cast<std::uint16_t>(inverse + static_cast<std::uint16_t>(~word));
  }
  return (static_cast<std::uint32_t>(sum) << 16) | inverse;
}

std::uint8_t* MemoryCardMgr::allocCardBuffer(std::uint32_t size) {
  // Aligned to 32 bytes and taken from the heap chosen in the constructor, not from whichever heap
  // is current.
  auto* buffer = static_cast<std::uint8_t*>(QKRHeap::alloc(size, 32, mCardHeap));
  // The padding bytes of a written block are zero, not what the heap held.
  if (buffer != nullptr) std::memset(buffer, 0, size);
  return buffer;
}

// Must be given blocks from allocCardBuffer, because it frees to that same heap.
void MemoryCardMgr::freeCardBuffer(void* buffer) { QKRHeap::free(buffer, mCardHeap); }
