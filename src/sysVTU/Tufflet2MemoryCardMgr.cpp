// The save file and the game commands of the card manager.
#include "sysVTU/Tufflet2MemoryCardMgr.h"

#include <cstdio>
#include <cstring>

#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/System.h"
#include "vesper/os/time.h"

namespace Game::MemoryCard {

namespace {

// Keeps the game's save file on the memory card: two copies of the options, and four slots shared
// by three players. The request functions run on the main thread and only queue commands, each
// behind the checks it needs; doCommand() later carries them out on the card task. A slot holds
// either a save ("aVlP") or a marker ("nIlP") naming a player without one, and the spare fourth
// slot lets a new save be written before the old one is given up. Counters tell the newer of two
// copies, and checksums tell a whole one.
constexpr const char* kFile = "src\\sysVTU\\tufflet2MemoryCardMgr";
constexpr std::uint32_t kPlayerInfoSize = kSlotSize;
constexpr int kWipeBlocks = 27;
// Stored in place of the cave index when the player is not in a cave.
constexpr std::uint32_t kNoCave = 123;
// Each repair rewrites one slot. If all four slots claim one player, three repairs leave a single
// claim for the fourth scan to find.
constexpr int kMaxScans = 4;
// A pass repairs one slot; four slots bound the passes.
constexpr int kMaxHeaderPasses = kSlotCount + 1;

// Values are put together byte by byte, so the file reads the same whatever the host's byte order
// or the alignment of the buffer: bytes 34 12 give 0x1234.
std::uint16_t getLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t getLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void putLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void putLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Compares four bytes without a terminator, so eight-byte tags are tested in two halves.
bool hasMagic(const std::uint8_t* p, const char* magic) { return std::memcmp(p, magic, 4) == 0; }

std::uint32_t slotOffset(int slot) { return kSlotBase + static_cast<std::uint32_t>(slot) * kSlotSize; }

CommonSaveData* saveData() { return sys != nullptr ? sys->mCommonSaveData : nullptr; }

void localCalendar(vesper::os::CalendarTime* time) {
  vesper::os::ticks_to_calendar(vesper::os::get_time(), time);
}

// Every buffer a command takes goes back before the command ends.
class Buffer {
 public:
  // The allocation can fail, so get() has to be tested for null before use.
  Buffer(MemoryCardMgr& mgr, std::uint32_t size) : mgr_(mgr), data_(mgr.allocCardBuffer(size)) {}
  ~Buffer() {
    if (data_ != nullptr) mgr_.freeCardBuffer(data_);
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  std::uint8_t* get() const { return data_; }

 private:
  MemoryCardMgr& mgr_;
  std::uint8_t* data_;
};

}  // namespace

// A replaceable pointer, so another clock can supply the date that makeHeader() writes into the
// file.
void (*Mgr::sCalendar)(vesper::os::CalendarTime* time) = &localCalendar;

void PlayerHeader::clear() { std::memset(this, 0, sizeof(*this)); }

// Expects the bytes from offset 0x0C of a slot, not from its start. The offsets here therefore
// match those in savePlayer() less 0x0C: the counter at 4 is written at 0x10, the money at 32 at
// 0x2C. Both functions have to change together.
void PlayerHeader::decode(const std::uint8_t* bytes) {
  mBroken = bytes[0];
  mDataFlag = bytes[1];
  mSlotValue = getLE16(bytes + 2);
  mSaveCounter = getLE32(bytes + 4);
  mDay = getLE32(bytes + 8);
  for (int i = 0; i < 5; ++i) mTuffs[i] = getLE32(bytes + 12 + 4 * i);
  mMoney = getLE32(bytes + 32);
  mTreasures = getLE32(bytes + 36);
  mCaveId = getLE32(bytes + 40);
  mCaveIndexPlusOne = getLE32(bytes + 44);
  mPlayMinutes = getLE32(bytes + 48);
}

// The banner and icon belong to an archive in the same heap as this object. Clearing the pointers
// when it goes makes makeHeader() take its branch without pictures instead of reading freed
// memory.
Resource::~Resource() {
  if (mMgr != nullptr) {
    mMgr->mBannerData = nullptr;
    mMgr->mIconData = nullptr;
    mMgr->mBannerSize = 0;
    mMgr->mIconSize = 0;
  }
}

#define CARD_BUFFER(name, size) Buffer name(*this, (size))

Mgr::Mgr() {
  qstl::os::report("sizeof(PlayerInfo): %d BLOCKSIZE %d padding:%d \n",
                   static_cast<int>(kPlayerInfoSize), static_cast<int>(kSlotSize),
                   static_cast<int>(kSlotChecksumOffset - kPlayerBodyOffset - kPlayerBodyBound));
}

Mgr::~Mgr() = default;

// Only status 2 is refined by the error detail, for instance to 13 for damaged slots. Any other
// status goes out unchanged.
int Mgr::getCardStatus() {
  const int status = getStatus();
  if (status != 2) return status;
  switch (mErrorDetail) {
    case kErrorOptions:
      return 12;
    case kErrorSlots:
      return 13;
    case kErrorCard:
      return 14;
    default:
      return 2;
  }
}

// Needs a buffer of kBlockSize bytes. Each picture part is clipped to its own area, so an
// oversized resource cannot run into the next one: banner up to 0xE00, the same icon frame at
// 0xE00 and 0x1200, palette at 0x1600, text from 0x1800.
void Mgr::makeHeader(std::uint8_t* header) {
  std::memset(header, 0, kBlockSize);
  if (mBannerData != nullptr && mIconData != nullptr) {
    std::memcpy(header, mBannerData, mBannerSize < 0xE00 ? mBannerSize : 0xE00);
    const std::uint32_t frame = mIconSize < 0x400 ? mIconSize : 0x400;
    std::memcpy(header + 0x0E00, mIconData, frame);
    std::memcpy(header + 0x1200, mIconData, frame);
    if (mIconSize > 0x400) {
      const std::uint32_t palette = mIconSize - 0x400 < 0x200 ? mIconSize - 0x400 : 0x200;
      std::memcpy(header + 0x1600, mIconData + 0x400, palette);
    }
  } else {
    // Without pictures, the last 0x200 bytes of the banner area and the palette area are filled
    // with 0xFF, and the rest of the picture stays zero.
    std::memset(header + 0x0C00, 0xFF, 0x200);
    std::memset(header + 0x1600, 0xFF, 0x200);
  }
  std::memcpy(header + 0x1800, "TUFFLET 2", 10);
  vesper::os::CalendarTime time{};
  sCalendar(&time);
  // The month counts from 0 in the calendar and from 1 in the text. The usual 19 characters and
  // their terminator fit in the 32 bytes.
  std::snprintf(reinterpret_cast<char*>(header + 0x1820), 32, "%02d/%02d/%04d %02d:%02d:%02d",
                time.mon + 1, time.mday, time.year, time.hour, time.min, time.sec);
}

// Only the low three bits of the banner format are replaced. The values set here are the ones
// checkFileStatus() compares, so a change to one needs the same change in the other.
void Mgr::setFileStatus(vesper::card::FileStatus* status) {
  status->banner_format = static_cast<std::uint8_t>((status->banner_format & ~7u) | 5u);
  status->icon_address = 0;
  status->icon_formats = 0x0005;
  status->icon_speeds = 0x000F;
  status->comment_address = 0x1800;
}

bool Mgr::checkFileStatus(const vesper::card::FileStatus* status) {
  return (status->banner_format & 7) == 5 && status->icon_address == 0 &&
         status->icon_formats == 0x0005 && status->icon_speeds == 0x000F &&
         status->comment_address == 0x1800;
}

void Mgr::loadResource(QKRHeap* heap) {
  // The object goes into the heap that will hold the archive, so the manager's pointers are
  // cleared when that heap's contents go.
  auto* resource = new (heap, 0) Resource(this);
  (void)resource;
  QKRArchive* archive =
      QKRArchive::mount("/memoryCard/memoryCardHeader.szs", QKRArchive::kMountMem, heap, 1);
  T2_ASSERT(kFile, archive != nullptr);
  if (archive == nullptr) return;
  void* banner = archive->loadByPath("banner.dat");
  void* icon = archive->loadByPath("icon.dat");
  T2_ASSERT(kFile, banner != nullptr);
  T2_ASSERT(kFile, icon != nullptr);
  if (banner == nullptr || icon == nullptr) return;
  const std::int32_t bannerSize = archive->dataSize(banner);
  const std::int32_t iconSize = archive->dataSize(icon);
  // The pointers are set only after both files were found, so makeHeader() sees both pictures or
  // neither. A negative size becomes 0 and copies nothing.
  mBannerData = static_cast<const std::uint8_t*>(banner);
  mIconData = static_cast<const std::uint8_t*>(icon);
  mBannerSize = bannerSize > 0 ? static_cast<std::uint32_t>(bannerSize) : 0;
  mIconSize = iconSize > 0 ? static_cast<std::uint32_t>(iconSize) : 0;
}

// Also forgets the card's serial, so the next save is accepted on whichever card is in.
// prepareNewGame() differs in keeping the serial, which loadPlayer() has just recorded.
void Mgr::startNewGame(std::uint8_t player) {
  if (CommonSaveData* data = saveData()) {
    data->setCurrentPlayer(player);
    data->forgetSerial();
  }
  if (Game::playData != nullptr) Game::playData->reset();
}

void Mgr::prepareNewGame(std::uint8_t player) {
  if (CommonSaveData* data = saveData()) data->setCurrentPlayer(player);
  if (Game::playData != nullptr) Game::playData->reset();
}

// --- requests (main thread) ---

bool Mgr::pushLocked(const MemoryCardMgrCommand& command) { return pushCommand(command); }

bool Mgr::checkCard() {
  qstl::os::lock_mutex(&mLock);
  bool ok = true;
  // A probe result of 0 needs no check command and counts as success. Otherwise a check is queued,
  // and the old error detail is dropped.
  if (MemoryCardInterface::get().probe(0) != 0) {
    ok = pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kCheckCardA));
    mErrorDetail = kErrorNone;
  }
  qstl::os::unlock_mutex(&mLock);
  return ok;
}

namespace {

// Tries the manager's lock for a request; gives up while a command runs.
class RequestLock {
 public:
  // Request functions call each other while they hold the lock, so one thread takes it several
  // times over. That works only with a mutex its owner may lock again.
  explicit RequestLock(qstl::os::Mutex* lock) : lock_(lock), held_(qstl::os::try_lock_mutex(lock)) {}
  ~RequestLock() {
    if (held_) qstl::os::unlock_mutex(lock_);
  }
  RequestLock(const RequestLock&) = delete;
  RequestLock& operator=(const RequestLock&) = delete;
  bool held() const { return held_; }

 private:
  qstl::os::Mutex* lock_;
  bool held_;
};

}  // namespace

// Puts up to two commands in the queue: the card check, if the probe asks for one, and the file
// check. The requests built on it add their own command behind these. If a later push fails, the
// earlier commands stay queued.
bool Mgr::requestCheckFile() {
  RequestLock lock(&mLock);
  if (!lock.held()) return false;
  if (!checkCard()) return false;
  return pushLocked(MemoryCardMgrCommand(kCheckFile));
}

bool Mgr::requestCheckFileAndCard() {
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MemoryCardMgrCommand(kCheckFileAndCard));
}

// Queues no card or file check first, so a card on which those would fail can still be formatted.
bool Mgr::requestFormat() {
  RequestLock lock(&mLock);
  if (!lock.held()) return false;
  return pushLocked(MemoryCardMgrCommand(MemoryCardMgrCommand::kFormatA));
}

bool Mgr::requestCreateFile() {
  RequestLock lock(&mLock);
  // Only the card is checked here, since the file is not expected to exist yet.
  if (!lock.held() || !checkCard()) return false;
  return pushLocked(MemoryCardMgrCommand(kCreateFile));
}

bool Mgr::requestWriteOptions() {
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MemoryCardMgrCommand(kWriteOptions));
}

bool Mgr::requestReadOptions() {
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MemoryCardMgrCommand(kReadOptions));
}

namespace {

std::int32_t currentPlayerOr(std::int32_t none) {
  CommonSaveData* data = saveData();
  if (data == nullptr || data->mCurrentPlayer > 2) return none;
  return data->mCurrentPlayer;
}

}  // namespace

bool Mgr::requestSavePlayer(std::int32_t player) {
  // An unknown player means the current one, or player 0 if none is set.
  if (player < 0 || player > 2) player = currentPlayerOr(0);
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandPlayerNo(kSavePlayer, player));
}

// A player from 0 to 2 is saved without comparing the card's serial. Any other value means the
// current player and does compare it: with current player 2, a request for -1 queues
// kSaveCheckedPlayer for player 2. With no current player nothing is queued.
bool Mgr::requestSaveCheckedPlayer(std::int32_t player) {
  std::int32_t type = kSavePlayer;
  if (player < 0 || player >= 3) {
    player = currentPlayerOr(-1);
    if (player < 0) return false;
    type = kSaveCheckedPlayer;
  }
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandPlayerNo(type, player));
}

bool Mgr::requestLoadPlayer(std::int32_t player) {
  if (player < 0 || player > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandPlayerNo(kLoadPlayer, player));
}

bool Mgr::requestDeletePlayer(std::int32_t player) {
  if (player < 0 || player > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandPlayerNo(kDeletePlayer, player));
}

bool Mgr::requestCopyPlayer(std::int32_t from, std::int32_t to) {
  if (from < 0 || from > 2 || to < 0 || to > 2) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandCopyPlayer(kCopyPlayer, from, to));
}

// The caller's array is filled later by the card task, so it must have room for three headers and
// stay alive until the command has run.
bool Mgr::requestPlayerHeaders(PlayerHeader* headers) {
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MgrCommandGetPlayerHeader(kPlayerHeaders, headers));
}

// --- commands (card task) ---

bool Mgr::requestCheckCardSerial() {
  RequestLock lock(&mLock);
  if (!lock.held() || !requestCheckFile()) return false;
  return pushLocked(MemoryCardMgrCommand(kCheckCardSerial));
}

bool Mgr::doCommand(MemoryCardMgrCommand* command) {
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  const std::uint32_t freeBefore = heap != nullptr ? heap->getTotalFreeSize() : 0;
  // Each command starts without an error detail, so what getCardStatus() reports comes from the
  // latest one.
  mErrorDetail = kErrorNone;
  bool ok = false;
  switch (command->mType) {
    case kWriteOptions:
    case kSaveCheckedPlayer:
    case kSavePlayer:
    case kDeletePlayer:
    case kCopyPlayer:
      ok = runWriteFrame(command);
      break;
    default:
      ok = runCommand(command);
      break;
  }
  QKRHeap* after = QKRHeap::getCurrentHeap();
  // A command must leave the same heap current and give back every byte it took. An early return
  // that kept a buffer would be caught here.
  T2_ASSERT(kFile, after == heap);
  T2_ASSERT(kFile, (after != nullptr ? after->getTotalFreeSize() : 0) == freeBefore);
  return ok;
}

// Puts a write between preCheck(), which makes sure the file is ours, and finish(), which renews
// header and status. The first failure skips the later steps, but the writing flag is taken down
// in every case.
bool Mgr::runWriteFrame(MemoryCardMgrCommand* command) {
  mFlags |= kWriting;
  bool ok = preCheck();
  if (ok) ok = runCommand(command);
  if (ok) ok = finish();
  mFlags &= static_cast<std::uint8_t>(~kWriting);
  return ok;
}

bool Mgr::runCommand(MemoryCardMgrCommand* command) {
  // Null for commands that carry no player. The player cases test it before they call playerOf(),
  // and leave the switch for the panic below if it is null.
  auto* withPlayer = dynamic_cast<MgrCommandPlayerNo*>(command);
  auto playerOf = [withPlayer] { return static_cast<std::uint8_t>(withPlayer->mPlayer); };
  switch (command->mType) {
    case kWriteOptions:
      return writeOptions(false, false);
    case kReadOptions:
      return readOptions();
    case kCreateFile:
      return createFile();
    case kSaveCheckedPlayer:
    case kSavePlayer:
    case kLoadPlayer:
    case kDeletePlayer:
      if (withPlayer == nullptr) break;
      // The serial is compared before any slot is touched, so a save meant for another card
      // changes nothing on this one.
      if (command->mType == kSaveCheckedPlayer && !checkCardSerial()) return false;
      if (command->mType == kLoadPlayer) return loadPlayer(playerOf());
      if (command->mType == kDeletePlayer) return deletePlayer(playerOf());
      return savePlayer(playerOf());
    case kCopyPlayer: {
      auto* copy = dynamic_cast<MgrCommandCopyPlayer*>(command);
      if (copy == nullptr) break;
      return copyPlayer(static_cast<std::uint8_t>(copy->mFrom), static_cast<std::uint8_t>(copy->mTo));
    }
    case kPlayerHeaders:
      if (auto* list = dynamic_cast<MgrCommandGetPlayerHeader*>(command); list != nullptr) {
        return fillPlayerHeaders(list->mHeaders);
      }
      break;
    case kCheckCardSerial:
      return checkCardCommand();
    case kCheckFileAndCard:
      if (openFile(kFileName)) return checkCardCommand();
      freeSpaceCheck();
      // freeSpaceCheck() has already set a state if the card lacks room or entries. Only if the
      // state is still mounted is the missing file what has to be reported.
      if (getState() == kStateMounted) setState(kStateNoFile);
      return false;
    case kCheckFile:
      if (openFile(kFileName)) return true;
      if (freeSpaceCheck()) setState(kStateNoFile);
      return false;
    default:
      break;
  }
  // An unknown command, or one without its arguments.
  Sys::panic(kFile, __LINE__, "T2Assert");
  return false;
}

bool Mgr::preCheck() {
  vesper::card::FileInfo info{};
  // Reads the file's status afresh, so the test below judges the card that is in now.
  if (getStatus() == 2 && MemoryCardInterface::get().open(0, kFileName, &info) == 0) {
    readFileStatus(&info);
    MemoryCardInterface::get().close(&info);
  }
  if (isFileOurs()) return true;
  {
    CARD_BUFFER(fill, kBlockSize);
    if (fill.get() == nullptr) return false;
    // A file that is not ours is overwritten with 0xCD. The slots then carry neither a save nor a
    // marker tag, and owner byte 0xCD is above 2, so chooseSlot() takes them as free.
    std::memset(fill.get(), 0xCD, kBlockSize);
    for (int block = 0; block < kWipeBlocks; ++block) {
      if (errorPending()) break;
      writeFile(kFileName, fill.get(), static_cast<std::int32_t>(kBlockSize),
                static_cast<std::uint32_t>(block) * kBlockSize);
    }
  }
  if (!errorPending()) writeHeader(kFileName);
  if (!errorPending()) updateFileStatus(kFileName);
  // Set only after wipe, header and status have all gone through, so a half-done wipe is not taken
  // for our file.
  if (!errorPending()) mFileIsOurs = true;
  return !errorPending();
}

bool Mgr::finish() {
  if (errorPending()) return false;
  if (!openFile(kFileName)) {
    setState(kStateNoFile);
    return false;
  }
  writeHeader(kFileName);
  if (!errorPending()) updateFileStatus(kFileName);
  return !errorPending();
}

// Results 1 and 2 become separate states, for too little space and no free entry. Any other result
// leaves the state alone and returns false.
bool Mgr::freeSpaceCheck() {
  switch (checkFreeSpace(static_cast<std::int32_t>(kFileLength))) {
    case 0:
      setState(kStateMounted);
      return true;
    case 1:
      setState(kStateNoSpace);
      return false;
    case 2:
      setState(kStateNoEntry);
      return false;
    default:
      return false;
  }
}

bool Mgr::checkCardSerial() {
  CommonSaveData* data = saveData();
  // With no serial recorded there is nothing to compare, so any card passes.
  if (data == nullptr || !data->isSerialRecorded()) return true;
  std::uint64_t serial = 0;
  if (!readSerial(&serial)) return false;
  if (serial == data->mCardSerial) return true;
  mErrorDetail = kErrorCard;
  return false;
}

bool Mgr::checkCardCommand() {
  CommonSaveData* data = saveData();
  // Here a missing serial is reported through the error detail, while the command itself still
  // succeeds; checkCardSerial() would pass it without a word.
  if (data == nullptr || !data->isSerialRecorded()) {
    mErrorDetail = kErrorCard;
    return true;
  }
  return checkCardSerial();
}

bool Mgr::isOptionValid(const std::uint8_t* block) {
  return isFileOurs() &&
         getLE32(block + kOptionChecksumOffset) == calcChecksum(block, kOptionChecksumOffset) &&
         hasMagic(block, "aVpO") && hasMagic(block + 4, "2000");
}

bool Mgr::isSlotValid(const std::uint8_t* block) {
  return isFileOurs() &&
         getLE32(block + kSlotChecksumOffset) == calcChecksum(block, kSlotChecksumOffset) &&
         hasMagic(block, "aVlP") && hasMagic(block + 4, "3000");
}

// Keeps two copies of the options and writes one of them. By parity, an even counter picks B and
// an odd one A: counter 6 writes 7 to B, and the next write puts 8 in A, so the other copy
// outlives a broken write. Unless byParity is set, both copies are read first, and a damaged one
// is replaced before a sound one, A before B.
bool Mgr::writeOptions(bool skipCardCheck, bool byParity) {
  if (!skipCardCheck && !checkCardSerial()) return false;
  CommonSaveData* data = saveData();
  if (data == nullptr) return false;
  CARD_BUFFER(buffer, kBlockSize);
  std::uint8_t* block = buffer.get();
  if (block == nullptr) return false;
  const bool even = (data->mOptionCounter & 1u) == 0;
  std::uint32_t target = even ? kOptionOffsetB : kOptionOffsetA;
  if (!byParity) {
    if (!readFile(kFileName, block, static_cast<std::int32_t>(kBlockSize), kOptionOffsetA)) return false;
    if (!isOptionValid(block)) {
      target = kOptionOffsetA;
    } else {
      if (!readFile(kFileName, block, static_cast<std::int32_t>(kBlockSize), kOptionOffsetB)) {
        return false;
      }
      if (!isOptionValid(block)) target = kOptionOffsetB;
    }
  }
  ++data->mOptionCounter;
  std::memset(block, 0, kBlockSize);
  std::memcpy(block, "aVpO2000", 8);
  putLE32(block + 8, data->mOptionCounter);
  {
    RamStream stream(block + kOptionBodyOffset, kOptionBodyBound);
    data->writeOptionBody(stream);
  }
  // Must come last, since it covers everything in the block before its own offset.
  putLE32(block + kOptionChecksumOffset, calcChecksum(block, kOptionChecksumOffset));
  const bool ok = writeFile(kFileName, block, static_cast<std::int32_t>(kBlockSize), target);
  // The options count as saved only after the write has succeeded; otherwise the mark of unsaved
  // changes stays.
  if (ok && sys != nullptr) sys->clearCommonDataChanged();
  return ok;
}

bool Mgr::readOptions() {
  CommonSaveData* data = saveData();
  bool taken = false;
  std::uint64_t serial = 0;
  if (data != nullptr && readSerial(&serial)) {
    CARD_BUFFER(copyA, kBlockSize);
    CARD_BUFFER(copyB, kBlockSize);
    if (copyA.get() != nullptr && copyB.get() != nullptr &&
        readFile(kFileName, copyA.get(), static_cast<std::int32_t>(kBlockSize), kOptionOffsetA) &&
        readFile(kFileName, copyB.get(), static_cast<std::int32_t>(kBlockSize), kOptionOffsetB)) {
      const bool validA = isOptionValid(copyA.get());
      const bool validB = isOptionValid(copyB.get());
      const std::uint8_t* chosen = nullptr;
      if (validA && validB) {
        // The higher counter is the later write. With equal counters A is taken.
        chosen = getLE32(copyB.get() + 8) > getLE32(copyA.get() + 8) ? copyB.get() : copyA.get();
      } else if (validA) {
        chosen = copyA.get();
      } else if (validB) {
        chosen = copyB.get();
      }
      if (chosen == nullptr) {
        // With neither copy sound, the options go back to their defaults and the command fails
        // with kErrorOptions.
        mErrorDetail = kErrorOptions;
        data->reset();
      } else {
        taken = true;
        data->mOptionCounter = getLE32(chosen + 8);
        RamStream stream(const_cast<std::uint8_t*>(chosen) + kOptionBodyOffset, kOptionBodyBound);
        data->readOptionBody(stream);
      }
      // Recorded even if the options were damaged, because the card itself could be read.
      data->recordSerial(serial);
    }
  }
  if (data != nullptr) data->applySettings();
  return taken;
}

// Looks only at the owner byte and the save tag, not at the checksum, so a true result does not
// yet mean a sound save. After a failed read the header is filled with 0xFF, whose owner byte
// matches no player.
bool Mgr::isPlayerSlot(int slot, std::uint8_t player, std::uint8_t* header) {
  CARD_BUFFER(buffer, kSlotProbeSize);
  std::uint8_t* probe = buffer.get();
  bool read = probe != nullptr && readFile(kFileName, probe, static_cast<std::int32_t>(kSlotProbeSize),
                                           slotOffset(slot));
  if (!read || !isFileOurs()) {
    if (header != nullptr) std::memset(header, 0xFF, kSlotHeaderSize);
    return false;
  }
  if (header != nullptr) std::memcpy(header, probe, kSlotHeaderSize);
  return probe[8] == player && hasMagic(probe, "aVlP");
}

// Finds the one slot that holds the player's save. No match ends the search with -1; several
// matches call for a repair and a new scan. When nothing is found, the header tells the caller
// why: a marker stands for a player without a save, anything else for a damaged one.
int Mgr::findPlayerSlot(std::uint8_t player, std::uint8_t* header, bool* repaired) {
  std::uint8_t headers[kSlotCount][kSlotHeaderSize];
  int located = -1;
  for (int scan = 0; scan < kMaxScans; ++scan) {
    int yes[kSlotCount];
    int count = 0;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (isPlayerSlot(slot, player, headers[slot])) yes[count++] = slot;
    }
    if (count == 1) {
      located = yes[0];
      break;
    }
    if (count == 0) break;
    bool changed = false;
    // The last scan only judges the repairs made before it. If it still sees several saves, the
    // slots count as damaged.
    if (scan == kMaxScans - 1 || !repairSlots(player, &changed)) {
      mErrorDetail = kErrorSlots;
      break;
    }
    if (changed && repaired != nullptr) *repaired = true;
  }
  if (header != nullptr) {
    if (located >= 0) {
      std::memcpy(header, headers[located], kSlotHeaderSize);
    } else {
      int held = -1;
      for (int slot = 0; slot < kSlotCount; ++slot) {
        if (headers[slot][8] != player) continue;
        // A marker is preferred to another slot naming the same player, so an empty player is not
        // reported as broken because of a leftover block.
        if (held < 0 || (hasMagic(headers[slot], "nIlP") && !hasMagic(headers[held], "nIlP"))) {
          held = slot;
        }
      }
      if (held >= 0) {
        std::memcpy(header, headers[held], kSlotHeaderSize);
      } else {
        // No slot names this player. The fill carries no tag, so callers do not take it for a
        // marker.
        std::memset(header, 0xCD, kSlotHeaderSize);
      }
    }
  }
  return located;
}

// Sorts the slots into one best save and at most one marker per player, and calls the rest bad. It
// rewrites a single bad slot per call, so callers have to scan again. True means that a slot was
// rewritten or that none was bad.
bool Mgr::repairSlots(std::uint8_t player, bool* repaired) {
  CARD_BUFFER(buffer, kSlotSize * kSlotCount);
  std::uint8_t* all = buffer.get();
  if (all == nullptr) return false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!readFile(kFileName, all + slot * kSlotSize, static_cast<std::int32_t>(kSlotSize),
                  slotOffset(slot))) {
      return false;
    }
  }
  int best[kPlayerCount] = {-1, -1, -1};
  std::uint32_t bestCounter[kPlayerCount] = {0, 0, 0};
  bool markerKept[kPlayerCount] = {false, false, false};
  bool bad[kSlotCount] = {false, false, false, false};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::uint8_t* block = all + slot * kSlotSize;
    const std::uint8_t owner = block[8];
    const bool sound = getLE32(block + kSlotChecksumOffset) == calcChecksum(block, kSlotChecksumOffset) &&
                       isFileOurs() && hasMagic(block, "aVlP");
    if (sound) {
      // The checksum holds, but the version or the owner is not one this code can load.
      if (!hasMagic(block + 4, "3000") || owner > 2) {
        bad[slot] = true;
        continue;
      }
      const std::uint32_t counter = getLE32(block + 0x10);
      // With counter 5 in slot 1 and 7 in slot 2, slot 1 is given up when slot 2 is reached. With
      // equal counters the earlier slot is kept.
      if (bestCounter[owner] != 0 && bestCounter[owner] >= counter) {
        bad[slot] = true;
      } else {
        if (best[owner] >= 0) bad[best[owner]] = true;
        best[owner] = slot;
        bestCounter[owner] = counter;
      }
    } else if (hasMagic(block, "nIlP") && owner <= 2 && !markerKept[owner]) {
      markerKept[owner] = true;
    } else {
      bad[slot] = true;
    }
  }
  bool anyBad = false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!bad[slot]) continue;
    anyBad = true;
    // The freed slot becomes a marker for the given player, unless he already has a save or
    // marker. Then it goes to the first player with neither: with player 0 saved and nothing for
    // player 1, the marker names player 1.
    std::uint8_t markerOf = player;
    const bool playerHasOne = player < kPlayerCount && (best[player] >= 0 || markerKept[player]);
    if (playerHasOne) {
      for (std::uint8_t q = 0; q < kPlayerCount; ++q) {
        if (best[q] < 0 && !markerKept[q]) {
          markerOf = q;
          break;
        }
      }
    }
    // If this write fails, the next bad slot is tried.
    if (writeMarker(slot, markerOf)) {
      if (repaired != nullptr) *repaired = true;
      return true;
    }
  }
  return !anyBad;
}

// Picks the slot for a new save: first one that names the player without holding a save, then a
// spare among two slots of one player, then one with foreign content. None of these holds a save
// of players 0 to 2, so the old save stays whole until the new one is written.
int Mgr::chooseSlot(std::uint8_t player, std::uint32_t counter, bool refuseNewer) {
  std::uint8_t headers[kSlotCount][kSlotHeaderSize];
  {
    CARD_BUFFER(buffer, kSlotProbeSize);
    if (buffer.get() == nullptr) return -1;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      if (!readFile(kFileName, buffer.get(), static_cast<std::int32_t>(kSlotProbeSize),
                    slotOffset(slot))) {
        return -1;
      }
      std::memcpy(headers[slot], buffer.get(), kSlotHeaderSize);
    }
  }
  auto isSave = [&](int slot) { return hasMagic(headers[slot], "aVlP"); };
  if (refuseNewer) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
      // Refuses if the card already holds this player's save with the same or a higher counter.
      // Writing counter 8 over 7 goes ahead; over 8 or 9 it fails with kErrorCard.
      if (isSave(slot) && headers[slot][8] == player && getLE32(headers[slot] + 0x10) >= counter) {
        mErrorDetail = kErrorCard;
        return -1;
      }
    }
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (headers[slot][8] == player && !isSave(slot)) return slot;
  }
  // Four slots for three players: if each slot names a player, two of them name the same one. The
  // one of the pair that is not a save is given up; if both are saves, the search goes on.
  int firstOf[kPlayerCount] = {-1, -1, -1};
  if (headers[0][8] < kPlayerCount) firstOf[headers[0][8]] = 0;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::uint8_t q = headers[slot][8];
    if (q >= kPlayerCount) continue;
    const int earlier = firstOf[q];
    if (earlier < 0) {
      firstOf[q] = slot;
      continue;
    }
    if (!isSave(slot)) return slot;
    if (!isSave(earlier)) return earlier;
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (headers[slot][8] > 2 || (!isSave(slot) && !hasMagic(headers[slot], "nIlP"))) return slot;
  }
  mErrorDetail = kErrorSlots;
  // Reached when some player has two saves and nothing is spare. The repair frees a slot, but this
  // save still fails; a later one can use it.
  repairSlots(player, nullptr);
  return -1;
}

// Writes one block at the start of the slot, which is where the tag and owner byte are read from.
// That is enough to stop the slot counting as a save.
bool Mgr::writeMarker(int slot, std::uint8_t player) {
  CARD_BUFFER(buffer, kBlockSize);
  std::uint8_t* block = buffer.get();
  if (block == nullptr) return false;
  std::memset(block, 0xCD, kBlockSize);
  std::memcpy(block, "nIlP", 4);
  block[8] = player;
  return writeFile(kFileName, block, static_cast<std::int32_t>(kBlockSize), slotOffset(slot));
}

bool Mgr::writePlayerSlot(std::uint8_t player, std::uint8_t* block, bool refuseNewer) {
  const int slot = chooseSlot(player, getLE32(block + 0x10), refuseNewer);
  if (slot < 0) return false;
  // Worked out here, after the callers have set owner and counter, because a later change to the
  // block would break the checksum.
  putLE32(block + kSlotChecksumOffset, calcChecksum(block, kSlotChecksumOffset));
  if (!writeFile(kFileName, block, static_cast<std::int32_t>(kSlotSize), slotOffset(slot))) return false;
  // The old saves become markers only after the new one is written. A stop in between leaves two
  // saves, of which repairSlots() keeps the one with the higher counter.
  for (int other = 0; other < kSlotCount; ++other) {
    if (other == slot || !isPlayerSlot(other, player, nullptr)) continue;
    if (!writeMarker(other, player)) return false;
  }
  return true;
}

bool Mgr::savePlayer(std::uint8_t player) {
  CommonSaveData* data = saveData();
  Game::PlayData* play = Game::playData;
  if (data == nullptr || play == nullptr || player > 2) return false;
  std::uint64_t serial = 0;
  if (!readSerial(&serial)) return false;
  CARD_BUFFER(buffer, kSlotSize);
  std::uint8_t* block = buffer.get();
  if (block == nullptr) return false;
  // Kept so that a failed save can put the counter back.
  const std::uint32_t previousCounter = data->mSaveCounter;
  ++data->mSaveCounter;
  std::memcpy(block, "aVlP3000", 8);
  block[8] = player;
  // From here to 0x3F is the part PlayerHeader::decode() reads for the file list. The zero byte
  // lands in mBroken.
  block[0x0C] = 0;
  block[0x0D] = 1;
  putLE16(block + 0x0E, data->mSlotValue);
  putLE32(block + 0x10, data->mSaveCounter);
  // Days are stored counting from 1, so a day count of 0 is written as 1.
  putLE32(block + 0x14, (Game::timeMgr != nullptr ? Game::timeMgr->mDayCount : 0u) + 1u);
  // The file's order of the five counts: the first place holds colour 1, the second colour 0.
  static const int kColours[5] = {1, 0, 2, 4, 3};
  for (int i = 0; i < 5; ++i) {
    putLE32(block + 0x18 + 4 * i, static_cast<std::uint32_t>(play->getTuffCount(kColours[i])));
  }
  putLE32(block + 0x2C, static_cast<std::uint32_t>(play->mMoney));
  putLE32(block + 0x30, static_cast<std::uint32_t>(play->countCollected()));
  const bool inCave = play->isInCave();
  putLE32(block + 0x34, inCave ? play->mCaveSaveData.mCurrentCave.mId : 0u);
  // Floors are stored counting from 1, so floor 0 is written as 1.
  putLE32(block + 0x38, inCave ? static_cast<std::uint32_t>(play->mCaveSaveData.mFloor + 1) : kNoCave);
  putLE32(block + 0x3C, data->mPlayMinutes + play->getPlayMinutes());
  bool written = false;
  {
    RamStream stream(block + kPlayerBodyOffset, kPlayerBodyBound);
    written = play->write(stream, kPlayerBodyBound);
  }
  if (!written || !writePlayerSlot(player, block, true)) {
    // Nothing was saved: the next save must not skip past the card's.
    data->mSaveCounter = previousCounter;
    return false;
  }
  data->recordSerial(serial);
  // The options go along with each save, without a serial check as the serial was recorded just
  // above. The slot is already written by then, so false from here concerns the options alone.
  return writeOptions(true, false);
}

// There are three outcomes: true with a whole slot in the block, false with newGame set for a
// player who has only a marker, and false without it on an error. For a marker the play data has
// already been reset.
bool Mgr::readPlayerSlot(std::uint8_t player, std::uint8_t* block, bool* newGame) {
  std::uint8_t header[kSlotHeaderSize];
  const int slot = findPlayerSlot(player, header, nullptr);
  if (slot < 0) {
    if (hasMagic(header, "nIlP")) {
      prepareNewGame(player);
      *newGame = true;
    } else {
      mErrorDetail = kErrorSlots;
    }
    return false;
  }
  if (!readFile(kFileName, block, static_cast<std::int32_t>(kSlotSize), slotOffset(slot))) return false;
  // The search looked only at the slot's head, so the checksum over the full slot is tested here.
  if (!isSlotValid(block)) {
    mErrorDetail = kErrorSlots;
    return false;
  }
  return true;
}

bool Mgr::loadPlayer(std::uint8_t player) {
  readOptions();
  // Damaged options must not stop a sound save from loading; readOptions() has already put
  // defaults in their place.
  if (mErrorDetail == kErrorOptions) mErrorDetail = kErrorNone;
  CommonSaveData* data = saveData();
  std::uint64_t serial = 0;
  if (data == nullptr || errorPending() || !readSerial(&serial)) return !errorPending();
  // Recorded before the slot is looked up, so a player starting a new game is tied to this card as
  // well.
  data->recordSerial(serial);
  CARD_BUFFER(buffer, kSlotSize);
  std::uint8_t* block = buffer.get();
  if (block == nullptr) return false;
  bool newGame = false;
  if (readPlayerSlot(player, block, &newGame)) {
    if (Game::playData != nullptr) {
      RamStream stream(block + kPlayerBodyOffset, kPlayerBodyBound);
      // A body that does not hold together is a broken save.
      if (!Game::playData->read(stream)) {
        mErrorDetail = kErrorSlots;
        return false;
      }
    }
    data->setCurrentPlayer(player);
    // The next save counts on from the loaded one: a loaded counter of 12 makes it write 13, which
    // chooseSlot() accepts over the 12 on the card.
    data->mSaveCounter = getLE32(block + 0x10);
    data->mPlayMinutes = getLE32(block + 0x3C);
    data->mSlotValue = getLE16(block + 0x0E);
  }
  // A new game arrives here with nothing loaded and no error, and so counts as success.
  return !errorPending();
}

bool Mgr::deletePlayer(std::uint8_t player) {
  const int slot = findPlayerSlot(player, nullptr, nullptr);
  // Deleting puts a marker over the save. The slot goes on naming the player, and his next save
  // goes there.
  if (slot >= 0) return writeMarker(slot, player);
  if (!repairSlots(player, nullptr)) mErrorDetail = kErrorSlots;
  return false;
}

// Changes only the owner byte and keeps the source's counter. The target's old save may have a
// higher one, say 9 against 4, so the test for newer saves is switched off.
bool Mgr::copyPlayer(std::uint8_t from, std::uint8_t to) {
  CARD_BUFFER(buffer, kSlotSize);
  std::uint8_t* block = buffer.get();
  if (block == nullptr) return false;
  bool newGame = false;
  if (!readPlayerSlot(from, block, &newGame)) return false;
  block[8] = to;
  return writePlayerSlot(to, block, false);
}

// Fills three headers. A repair made for one player can rewrite a slot read earlier for another,
// so after any repair all three are read again.
bool Mgr::fillPlayerHeaders(PlayerHeader* headers) {
  for (int pass = 0; pass < kMaxHeaderPasses; ++pass) {
    bool repairedAny = false;
    for (std::uint8_t player = 0; player < kPlayerCount; ++player) {
      headers[player].clear();
      std::uint8_t header[kSlotHeaderSize];
      bool repaired = false;
      const int slot = findPlayerSlot(player, header, &repaired);
      repairedAny = repairedAny || repaired;
      if (slot >= 0) {
        headers[player].decode(header + 0x0C);
        continue;
      }
      if (errorPending()) break;
      // A marker means no save: the header stays cleared and is not flagged as broken.
      if (hasMagic(header, "nIlP")) continue;
      headers[player].decode(header + 0x0C);
      // Has to follow decode(), which sets mBroken from the damaged bytes.
      headers[player].mBroken = 1;
    }
    if (!repairedAny || errorPending()) break;
  }
  return !errorPending();
}

bool Mgr::createFile() {
  // An existing file is left as it is and counts as success.
  if (openFile(kFileName)) return true;
  // The result shows in the status tested below, which stops the creation if the card has no room.
  freeSpaceCheck();
  std::uint64_t serial = 0;
  if (CommonSaveData* data = saveData(); data != nullptr && readSerial(&serial)) {
    data->recordSerial(serial);
  }
  if (getStatus() != 2) return false;
  vesper::card::FileInfo info{};
  if (MemoryCardInterface::get().create(0, kFileName, kFileLength, &info) != 0) {
    setState(kStateIoError);
    return false;
  }
  MemoryCardInterface::get().close(&info);
  if (!errorPending()) writeHeader(kFileName);
  if (!errorPending()) {
    CARD_BUFFER(buffer, kBlockSize);
    if (buffer.get() != nullptr) {
      // This tag fails isOptionValid(), so neither copy passes for real options before
      // writeOptions() has filled one of them.
      std::memcpy(buffer.get(), "nIpO", 4);
      writeFile(kFileName, buffer.get(), static_cast<std::int32_t>(kBlockSize), kOptionOffsetA);
      if (!errorPending()) {
        writeFile(kFileName, buffer.get(), static_cast<std::int32_t>(kBlockSize), kOptionOffsetB);
      }
    }
  }
  // Goes by parity, as neither copy holds anything to compare yet.
  if (!errorPending()) writeOptions(true, true);
  // Slot 0 starts as the spare, and slots 1 to 3 are markers for players 0 to 2.
  static const std::uint8_t kMarkers[kSlotCount] = {kSpareSlot, 0, 1, 2};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!errorPending()) writeMarker(slot, kMarkers[slot]);
  }
  if (!errorPending()) updateFileStatus(kFileName);
  if (errorPending()) {
    setState(kStateIoError);
    return false;
  }
  return true;
}

}  // namespace Game::MemoryCard
