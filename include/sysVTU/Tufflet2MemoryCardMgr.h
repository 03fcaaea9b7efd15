// File: sysVTU/Tufflet2MemoryCardMgr.h
//
// The game's one save file "Tufflet2_SaveData" on the card in slot A: its
// layout (header block, two option copies, four player slots of three
// players), the counters and checksums that choose the current copy, the
// repair of damaged or duplicated slots, and the game commands the title,
// file-select, save and option screens queue. Requests run on the main
// thread; commands run on the card task thread under the manager's lock.
//
// Byte layout of the file (0x36000 bytes, 27 blocks of 8 KiB):
//   0x00000 header block (banner, icon frames, icon palette, comment)
//   0x02000 option copy A     0x04000 option copy B
//   0x06000 + slot * 0xC000   player slots 0-3
// Block headers, counters and checksums are least significant byte first;
// the option and player bodies are big-endian streams.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysVTU/MemoryCardMgr.h"
#include "vesper/os/calendar.h"

namespace Game::MemoryCard {

inline constexpr const char* kFileName = "Tufflet2_SaveData";
inline constexpr std::uint32_t kFileLength = 0x36000;
inline constexpr std::uint32_t kBlockSize = 0x2000;
inline constexpr std::uint32_t kOptionOffsetA = 0x2000;
inline constexpr std::uint32_t kOptionOffsetB = 0x4000;
inline constexpr std::uint32_t kOptionBodyOffset = 0x000C;
inline constexpr int kOptionBodyBound = 7168;
inline constexpr std::uint32_t kOptionChecksumOffset = 0x1FFC;
inline constexpr std::uint32_t kSlotBase = 0x6000;
inline constexpr std::uint32_t kSlotSize = 0xC000;
inline constexpr std::uint32_t kSlotHeaderSize = 64;
inline constexpr std::uint32_t kSlotProbeSize = 512;
inline constexpr std::uint32_t kPlayerBodyOffset = 0x0040;
inline constexpr int kPlayerBodyBound = 49'024;
inline constexpr std::uint32_t kSlotChecksumOffset = 0xBFFC;
inline constexpr int kSlotCount = 4;
inline constexpr int kPlayerCount = 3;
inline constexpr std::uint8_t kSpareSlot = 255;

enum CommandType : std::int32_t {
  kWriteOptions = 5,
  kReadOptions = 6,
  kCreateFile = 7,
  kSaveCheckedPlayer = 8,
  kSavePlayer = 9,
  kLoadPlayer = 10,
  kDeletePlayer = 11,
  kCopyPlayer = 12,
  kPlayerHeaders = 13,
  kCheckCardSerial = 14,
  kCheckFileAndCard = 15,
  kCheckFile = 16,
};

// The file-select screens' summary of one player: bytes 0x0C-0x3F of the
// player's slot header.
struct PlayerHeader {
  std::uint8_t mBroken;
  std::uint8_t mDataFlag;
  std::uint16_t mSlotValue;
  std::uint32_t mSaveCounter;
  std::uint32_t mDay;
  std::uint32_t mTuffs[5];  // colours 1, 0, 2, 4, 3 in that order
  std::uint32_t mMoney;
  std::uint32_t mTreasures;
  std::uint32_t mCaveId;
  std::uint32_t mCaveIndexPlusOne;
  std::uint32_t mPlayMinutes;

  void clear();
  // From the 52 bytes at 0x0C of a slot header.
  void decode(const std::uint8_t* bytes);
  bool isBroken() const { return mBroken != 0; }
  bool isEmpty() const { return !isBroken() && mSaveCounter == 0; }
};
static_assert(sizeof(PlayerHeader) == 52);

class MgrCommandPlayerNo : public MemoryCardMgrCommand {
 public:
  MgrCommandPlayerNo(std::int32_t type, std::int32_t player)
      : MemoryCardMgrCommand(type), mPlayer(player) {}
  int getSize() const override { return 24; }
  MemoryCardMgrCommand* cloneInto(void* place) const override {
    return new (place) MgrCommandPlayerNo(*this);
  }
  std::int32_t mPlayer;
};

class MgrCommandCopyPlayer : public MemoryCardMgrCommand {
 public:
  MgrCommandCopyPlayer(std::int32_t type, std::int32_t from, std::int32_t to)
      : MemoryCardMgrCommand(type), mFrom(from), mTo(to) {}
  int getSize() const override { return 24; }
  MemoryCardMgrCommand* cloneInto(void* place) const override {
    return new (place) MgrCommandCopyPlayer(*this);
  }
  std::int32_t mFrom;
  std::int32_t mTo;
};

class MgrCommandGetPlayerHeader : public MemoryCardMgrCommand {
 public:
  MgrCommandGetPlayerHeader(std::int32_t type, PlayerHeader* headers)
      : MemoryCardMgrCommand(type), mHeaders(headers) {}
  int getSize() const override { return 24; }
  MemoryCardMgrCommand* cloneInto(void* place) const override {
    return new (place) MgrCommandGetPlayerHeader(*this);
  }
  PlayerHeader* mHeaders;
};

static_assert(sizeof(MgrCommandPlayerNo) <= MemoryCardMgr::kSlotBytes);
static_assert(sizeof(MgrCommandCopyPlayer) <= MemoryCardMgr::kSlotBytes);
static_assert(sizeof(MgrCommandGetPlayerHeader) <= MemoryCardMgr::kSlotBytes);

class Mgr;

// Lives on a screen's heap and points the manager at the banner and icon
// of that heap's archive; gone with the heap, the header falls back to the
// plain fill.
class Resource : public QKRDisposer {
 public:
  explicit Resource(Mgr* mgr) : mMgr(mgr) {}
  ~Resource() override;
  Mgr* mMgr;
};

class Mgr : public MemoryCardMgr {
 public:
  enum ErrorDetail : std::int32_t {
    kErrorNone = 0,
    kErrorOptions = 1,
    kErrorSlots = 2,
    kErrorCard = 3,
  };
  static constexpr std::uint8_t kWriting = 0x01;

  Mgr();
  ~Mgr() override;

  void update() override { MemoryCardMgr::update(); }
  void onInit() override {}
  bool doCommand(MemoryCardMgrCommand* command) override;
  int getHeaderSize() override { return static_cast<int>(kBlockSize); }
  void makeHeader(std::uint8_t* header) override;
  void setFileStatus(vesper::card::FileStatus* status) override;
  bool checkFileStatus(const vesper::card::FileStatus* status) override;
  bool hasError() override { return getCardStatus() != 2; }

  // The base status; a ready card shows the error detail as 12, 13 or 14.
  int getCardStatus();

  // Mounts "/memoryCard/memoryCardHeader.szs" on the heap for the banner
  // and icon.
  void loadResource(QKRHeap* heap);
  void startNewGame(std::uint8_t player);

  bool checkCard();
  bool requestCheckFile();
  bool requestCheckFileAndCard();
  bool requestFormat();
  bool requestCreateFile();
  bool requestWriteOptions();
  bool requestReadOptions();
  bool requestSavePlayer(std::int32_t player);
  bool requestSaveCheckedPlayer(std::int32_t player);
  bool requestLoadPlayer(std::int32_t player);
  bool requestDeletePlayer(std::int32_t player);
  bool requestCopyPlayer(std::int32_t from, std::int32_t to);
  bool requestPlayerHeaders(PlayerHeader* headers);
  // The save flow's check before a save: the card in the slot is the one
  // the game last read or wrote (status 14 when not).
  bool requestCheckCardSerial();

  bool isWriting() const { return (mFlags & kWriting) != 0; }
  std::int32_t getErrorDetail() const { return mErrorDetail; }

  // The local time written into the header's comment; tests fix it.
  static void (*sCalendar)(vesper::os::CalendarTime* time);

  std::int32_t mErrorDetail = kErrorNone;
  const std::uint8_t* mBannerData = nullptr;
  const std::uint8_t* mIconData = nullptr;
  std::uint32_t mBannerSize = 0;
  std::uint32_t mIconSize = 0;
  std::uint8_t mFlags = 0;

 private:
  bool errorPending() { return hasError(); }
  bool runCommand(MemoryCardMgrCommand* command);
  bool runWriteFrame(MemoryCardMgrCommand* command);
  bool preCheck();
  bool finish();
  bool freeSpaceCheck();
  bool checkCardSerial();
  bool checkCardCommand();
  bool writeOptions(bool skipCardCheck, bool byParity);
  bool readOptions();
  bool isOptionValid(const std::uint8_t* block);
  bool isSlotValid(const std::uint8_t* block);
  bool isPlayerSlot(int slot, std::uint8_t player, std::uint8_t* header);
  int findPlayerSlot(std::uint8_t player, std::uint8_t* header, bool* repaired);
  bool repairSlots(std::uint8_t player, bool* repaired);
  int chooseSlot(std::uint8_t player, std::uint32_t counter, bool refuseNewer);
  bool writeMarker(int slot, std::uint8_t player);
  bool writePlayerSlot(std::uint8_t player, std::uint8_t* block, bool refuseNewer);
  bool savePlayer(std::uint8_t player);
  // Locates and reads the player's slot into `block`; false when there is
  // none to read (a marker prepared a new game when newGame is set).
  bool readPlayerSlot(std::uint8_t player, std::uint8_t* block, bool* newGame);
  bool loadPlayer(std::uint8_t player);
  bool deletePlayer(std::uint8_t player);
  bool copyPlayer(std::uint8_t from, std::uint8_t to);
  bool fillPlayerHeaders(PlayerHeader* headers);
  bool createFile();
  void prepareNewGame(std::uint8_t player);
  bool pushLocked(const MemoryCardMgrCommand& command);
};

}  // namespace Game::MemoryCard
