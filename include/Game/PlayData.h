// File: Game/PlayData.h
//
// The story progress of one save: the resume point, the day's and the
// game's pellet collections, the nests' contents, the captains' state and
// equipment, the cave being visited, the per-course records, the money
// and debt payment, the sprays and the first-time event flags. One
// instance exists for the program run (`Game::playData`); every game part
// reads and changes it through the operations below, and `write`/`read`
// turn it into the player body of a save slot and back (PlayDataSave.cpp).
// The course count is the story stage list's and the pellet-kind counts
// the pellet lists' when the instance is made. Every index check is a
// fatal report (file "gamePlayData"). Game thread only.
#pragma once

#include <cstdint>

#include "Game/PelletMemory.h"
#include "Game/TekiStat.h"
#include "Game/TuffContainer.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/BitFlags.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"
#include "sysVTU/MailSaveData.h"

class Stream;

namespace Game {

struct CourseInfo;
class Pellet;

// The captains' equipment: 16 bits in two bytes, bit n in byte 1 - n/8.
struct BraskData {
  // n <= 11, else fatal (false).
  static bool hasItem(const std::uint8_t* flags, int n);
  // n < 12, else fatal.
  static void setItem(std::uint8_t* flags, int n);
};

struct CaveSaveData {
  void reset();

  std::uint8_t mInCave = 0;
  std::int32_t mCurrentCourse = -1;
  FourCharId mCurrentCave;
  // Tufflets carried between floors and out of caves.
  TuffContainer mFormation;
  // The time of day on entering the cave.
  float mTime = 0.0f;
  std::uint8_t mBlackmanAlive = 1;
  float mBlackmanTimer = 0.0f;
  std::int32_t mFloor = 0;
  std::uint8_t mActivePlayerId = 0;
};

// Per course: the collected count and the state (0 unfinished, 1 finished
// once, 2 finished again) of each of its caves.
struct CaveRecords {
  std::uint8_t mCaveCount = 0;
  std::uint8_t* mCollected = nullptr;
  std::int32_t* mState = nullptr;
  // Per cave: its first-find scene was shown. The card has no room for
  // these, so they live in memory only (cleared by a reset and a load).
  std::uint8_t* mFindShown = nullptr;
};

class PlayData : public CNode, public QKRHeapObject {
 public:
  static constexpr int kCardBodyBound = 49'024;
  static constexpr int kDemoFlagCount = 57;
  static constexpr const char* kCurrentVersion = "j009";

  // The instance under the label "playData" with the generator cache of
  // the stage list's courses ("generatorCache"); only once (fatal after).
  static PlayData* create();

  PlayData();
  ~PlayData() override;
  PlayData(const PlayData&) = delete;
  PlayData& operator=(const PlayData&) = delete;

  // A new game.
  void reset();
  // Used by the versus and challenge section: every course open, every
  // nest awakened, every flag set, captain 0 with equipment 10; without
  // keepDemoFlags demo flags 50, 27, 28, 29 and 30 are cleared again.
  void setAllOpen(bool on, bool keepDemoFlags);

  // The save body, current version; see PlayDataSave.cpp. `write` answers
  // false and writes nothing when the body would not fit `bound` bytes.
  bool write(Stream& stream, int bound = kCardBodyBound);
  // False for a body that does not hold together (an unknown version, a
  // resume point, course, floor, life or spray count out of range, or a
  // count that does not match this program's lists); the play data is then
  // reset and the save is broken.
  bool read(Stream& stream);
  // The body's size when written now.
  int measure();
  // The body's last row: the generator cache under its title "*
  // ジェネレータキャッシュ/GeneratorCache *" (nothing without a cache).
  void writeGeneratorCache(Stream& stream);
  void readGeneratorCache(Stream& stream);

  // Nests and colours (0..4 unless said otherwise).
  bool hasContainer(int colour);
  void setContainer(int colour);
  // 3 and 4 are false; 0..2 otherwise.
  bool hasBootContainer(int colour);
  void setBootContainer(int colour);
  // Colour 5 is always met.
  bool isTuffColorMet(int colour);
  void setMeetTuff(int colour);

  void setDemoFlag(int n) { mDemoFlags.setFlag(static_cast<std::uint16_t>(n)); }
  bool isDemoFlag(int n) { return mDemoFlags.isFlag(static_cast<std::uint16_t>(n)); }
  void setFoundItemFlag(int n) { mFoundItemFlags.setFlag(static_cast<std::uint16_t>(n)); }
  bool isFoundItemFlag(int n) { return mFoundItemFlags.isFlag(static_cast<std::uint16_t>(n)); }
  // Whether plant creatures may carry the item of this list index in the
  // story: once it has been found (false outside the list).
  bool isItemCarryable(int index) {
    return index >= 0 && index < mFoundItemFlags.mFlagCount && isFoundItemFlag(index);
  }

  // Captain equipment; item 10 also opens course 1 and item 11 course 2.
  bool hasNaviItem(int captain, int n);
  void setNaviItem(int captain, int n);

  void setCurrentCourse(int course) { mCaveSaveData.mCurrentCourse = course; }
  int getCurrentCourse() const { return mCaveSaveData.mCurrentCourse; }
  CourseInfo* getCurrentCourseInfo();
  void setCave(std::uint32_t caveId, int floor);
  void setCaveFloor(int floor);
  void getCave(std::uint32_t& caveId, int& floor) const;
  void leaveCave() { mCaveSaveData.mInCave = 0; }
  bool isInCave() const { return mCaveSaveData.mInCave != 0; }

  // Pellets.
  bool firstCarry(Pellet* pellet) { return mFirstMemory.firstCarry(pellet); }
  int remember(int pelletKind, int index) { return mFirstMemory.remember(pelletKind, index); }
  int forget(int pelletKind, int index) { return mFirstMemory.forget(pelletKind, index); }
  void addTodayCrop(Pellet* pellet);
  void addCaveCrop(Pellet* pellet);
  // By picture-book number (treasures first, then items).
  bool isCollected(int dictionaryId);
  bool isCollectedUnseen(int dictionaryId);
  bool hasUnseenPellet();
  void markPelletsSeen();
  int countCollected();
  bool isAllTreasureComplete();

  // Courses (0..N-1, else fatal).
  int getCourseCount() const { return mCourseCount; }
  bool isCourseOpen(int course);
  void openCourse(int course);
  // Only an open course: true when it had not been visited.
  bool visitCourse(int course);
  bool isCourseNew(int course);
  bool isCourseInitGen(int course);
  void setCourseInitGen(int course);
  void setCoursesOpen(bool all);
  int getCourseOtakara(int course);
  void incCourseOtakara(int course);
  int getCourseOtakaraMax(int course);

  // Caves of a course (a cave the course does not list is fatal "no cave
  // info : course(%d):[%s]\n" where noted).
  bool isCaveUnfinished(int course, std::uint32_t caveId);
  void markCaveFinished(int course, std::uint32_t caveId);
  void incCaveOtakara(int course, std::uint32_t caveId);
  // -1 for a cave the course does not list.
  int getCaveOtakaraNum(int course, std::uint32_t caveId);
  int getCaveOtakaraMax(int course, std::uint32_t caveId);
  // A cave's first-find scene is due while the cave was never entered and
  // the scene was not shown since the play data was reset or loaded (a
  // cave found but left unentered before a save is found again after its
  // load); false for a cave the course does not list.
  bool isCaveFindDue(int course, std::uint32_t caveId);
  void setCaveFindShown(int course, std::uint32_t caveId);
  // The same questions about what the world map showed last.
  int getWorldMapCaveOtakaraNum(int course, std::uint32_t caveId);
  bool isWorldMapCaveUnfinished(int course, std::uint32_t caveId);

  // The world map's copies.
  void keepWorldMapState();
  int getWorldMapCourseOtakara(int course);
  int getWorldMapMoney() const { return mMoneyShown; }

  // The limited generators of a course that are used up: entry of the
  // non-loop or loop list; the loop sets are cleared every 30th day.
  bool isLimitGenLoaded(bool loop, int course, int entry);
  void setLimitGenLoaded(bool loop, int course, int entry);
  void clearLoopGeneratorFlags();

  // Debt payment: -1 below 10 %, 0 for [10, 20) ... 8 for [90, 100), 9 at
  // 100 % and above (also for a debt of 0).
  int getRepayLevel();
  static int getRepayPercent(int level) { return level < 0 ? level : 10 * (level + 1); }
  bool isNewRepayLevel();
  void markRepayLevels(int level);

  // Sprays of kind 0 and 1 (else fatal).
  int getDope(int i);
  void setDope(int i, int value);
  void incDope(int i);
  bool hasDope(int i);
  int getDopeBerries(int i);
  // True when the berries made a spray.
  bool incDopeBerries(int i);
  // Nothing with none left or with infinite sprays on.
  void useDope(int i);

  // Whole minutes since the last reset or load.
  std::uint32_t getPlayMinutes() const;
  void restartClock();

  // The day-end tallies: per colour 0..4 and 5 for all.
  void computeDayEndTallies();
  void shiftDayEndTallies();
  int getDayEndCurrent(int i);
  int getDayEndPrevious(int i);

  // Card header values: the tufflets of a colour in the formation while in
  // a cave, else in the nests.
  std::int32_t getTuffCount(int colour);

  bool mAllOpen = false;
  // The resume point: 0 new game, 1 world map, 2 above ground after a
  // cave, 3 inside a cave, 4 at the ending.
  std::uint8_t mSaveFlag = 0;
  // Bit per captain down; their saved life.
  std::uint8_t mNaviDownFlags = 0;
  float mNaviLife[2] = {};
  std::uint8_t mHasContainerFlags = 0;
  std::uint8_t mBootContainerFlags = 0;
  std::uint8_t mMeetTuffFlags = 0;
  // Bit 0 debt repaid; bits 1 and 2 pick the day-result mail.
  std::uint8_t mClearFlags = 0;
  // The ship shows its golden form (its own models and sounds).
  bool mGoldenShip = false;
  BitFlags mDemoFlags;
  BitFlags mFoundItemFlags;
  TekiStat::Mgr mTekiStat;
  std::uint8_t mNaviItemFlags[2][2] = {};
  // Bit 0: the second captain is played by the president (another model
  // and voice).
  std::uint8_t mByte87 = 0;
  CaveSaveData mCaveSaveData;
  MailSaveData mMail;
  // The tufflets kept in the nests.
  TuffContainer mContainer;
  PelletFirstMemory mFirstMemory;
  PelletCropMemory mTodayCrop;
  PelletCropMemory mCaveCrop;
  std::int32_t mPelletsDelivered = 0;
  std::int32_t mDope[2] = {};
  std::int32_t mDopeBerries[2] = {};
  std::int64_t mLoadTime = 0;
  // Per course: bit 0 open, bit 1 visited, bit 2 initial generators placed.
  std::uint8_t* mCourseFlags = nullptr;
  std::uint8_t* mCourseOtakara = nullptr;
  // Per course: the non-loop and the loop limited generators used up.
  BitFlags* mLimitGenNonLoop = nullptr;
  BitFlags* mLimitGenLoop = nullptr;
  CaveRecords* mCaveRecords = nullptr;
  std::uint8_t* mCourseOtakaraShown = nullptr;
  std::int32_t mMoneyShown = 0;
  CaveRecords* mCaveRecordsShown = nullptr;
  std::int32_t mMoney = 0;
  std::int32_t mCaveMoney = 0;
  std::uint16_t mRepayFlags = 0;
  // [0..5] the previous day's, [6..11] the current ones.
  std::int32_t mDayEndTallies[12] = {};
  // The whistling Fuefuki on the field (never below 0) and the frames they
  // have whistled; not saved.
  std::int32_t mFuefukiCount = 0;
  std::int32_t mWhistleCount = 0;
  void incFuefukiCount() { ++mFuefukiCount; }
  void decFuefukiCount() {
    if (mFuefukiCount > 0) --mFuefukiCount;
  }
  void incWhistleCount() { ++mWhistleCount; }

 private:
  friend struct PlayDataBody;
  bool checkCourse(int course, int line);
  int caveIndexOf(int course, std::uint32_t caveId, bool fatal, int line);
  CourseInfo* courseInfo(int course);

  int mCourseCount = 0;
};

// The player's progress; null until the resident data are loaded.
extern PlayData* playData;

}  // namespace Game
