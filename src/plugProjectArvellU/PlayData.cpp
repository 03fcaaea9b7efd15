// The story progress of one save.
#include "Game/PlayData.h"

#include <cstring>

#include "Game/AIConstants.h"
#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/GeneratorCache.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/StageList.h"
#include "qstl/bindings/game_config.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/os/time.h"

namespace Game {

namespace {
constexpr const char* kFile = "gamePlayData";

// Reports a failed condition with the caller's line and hands the condition back, so callers can
// leave early when panic returns.
bool check(bool ok, int line) {
  if (!ok) Sys::panic(kFile, line, "T2Assert");
  return ok;
}

// A count of zero still asks for one element. The memory is raw: no constructor runs and nothing
// is cleared, so the caller must do that before reading it.
template <typename T>
T* allocArray(int count) {
  return static_cast<T*>(QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * (count > 0 ? count : 1)), 4, nullptr));
}

// Sizes the three arrays of each course by its number of caves, or 0 without course info. Their
// contents are undefined until clearRecords has run.
void allocRecords(CaveRecords* records, int courses) {
  for (int c = 0; c < courses; ++c) {
    CourseInfo* info = stageList != nullptr ? stageList->getCourseInfo(c) : nullptr;
    const int caves = info != nullptr ? info->getCaveNum() : 0;
    records[c].mCaveCount = static_cast<std::uint8_t>(caves);
    records[c].mCollected = allocArray<std::uint8_t>(caves);
    records[c].mState = allocArray<std::int32_t>(caves);
    records[c].mFindShown = allocArray<std::uint8_t>(caves);
  }
}

void clearRecords(CaveRecords* records, int courses) {
  for (int c = 0; c < courses; ++c) {
    std::memset(records[c].mCollected, 0, records[c].mCaveCount);
    // The state is four bytes per cave, unlike the two byte arrays beside it, hence the
    // multiplication.
    std::memset(records[c].mState, 0, sizeof(std::int32_t) * records[c].mCaveCount);
    std::memset(records[c].mFindShown, 0, records[c].mCaveCount);
  }
}

// Copies by the cave counts of the source, so the target must have been allocated for the same
// stage list. The counts themselves are not copied.
void copyRecords(CaveRecords* to, const CaveRecords* from, int courses) {
  for (int c = 0; c < courses; ++c) {
    std::memcpy(to[c].mCollected, from[c].mCollected, from[c].mCaveCount);
    std::memcpy(to[c].mState, from[c].mState, sizeof(std::int32_t) * from[c].mCaveCount);
    std::memcpy(to[c].mFindShown, from[c].mFindShown, from[c].mCaveCount);
  }
}

// The arrays inside the records go first, since their pointers are lost once the outer block is
// freed.
void freeRecords(CaveRecords* records, int courses) {
  if (records == nullptr) return;
  for (int c = 0; c < courses; ++c) {
    QKRHeap::freeFromAnyHeap(records[c].mCollected);
    QKRHeap::freeFromAnyHeap(records[c].mState);
    QKRHeap::freeFromAnyHeap(records[c].mFindShown);
  }
  QKRHeap::freeFromAnyHeap(records);
}

// Without the constants, the debt is taken as 10000 and the berries needed for one dope as 2.
int debtOf() { return aiConstants != nullptr ? aiConstants->mParms.mDebt() : 10000; }
int dopeCountOf() { return aiConstants != nullptr ? aiConstants->mParms.mDopeCount() : 2; }

// A pellet is worth 0 when its list, kind or configuration cannot be found, so callers can add the
// result without a test.
int moneyOf(Pellet* pellet) {
  if (pellet == nullptr || PelletList::Mgr::sInstance == nullptr) return 0;
  if (pellet->mListKind < 0 || pellet->mListKind >= PelletList::kKindCount) return 0;
  PelletConfig* config = PelletList::Mgr::sInstance->mLists[pellet->mListKind].getConfig(pellet->mConfigIndex);
  return config != nullptr ? config->mParms.mMoney() : 0;
}

// The configuration index of a picture-book number in a list, or -1.
int dictionaryIndex(int kind, int dictionaryId) {
  if (PelletList::Mgr::sInstance == nullptr) return -1;
  PelletConfigList& list = PelletList::Mgr::sInstance->mLists[kind];
  for (int i = 0; i < list.mCount; ++i) {
    // The configured numbers start at 1 and the argument at 0, so dictionaryId 0 looks for number
    // 1.
    if (list.mConfigs[i].mParms.mDictionary() == dictionaryId + 1) return i;
  }
  return -1;
}
}  // namespace

PlayData* playData = nullptr;

// The two bytes are stored high part first: items 0 to 7 are in flags[1] and 8 to 11 in flags[0].
// Item 10 gives byte 1 - 1 = 0 and bit 2, so the mask is 4. The range check matters because 16
// would give byte -1.
bool BraskData::hasItem(const std::uint8_t* flags, int n) {
  if (!check(n >= 0 && n <= 11, __LINE__)) return false;
  return (flags[1 - n / 8] & (1u << (n % 8))) != 0;
}

void BraskData::setItem(std::uint8_t* flags, int n) {
  if (!check(n >= 0 && n < 12, __LINE__)) return;
  flags[1 - n / 8] = static_cast<std::uint8_t>(flags[1 - n / 8] | (1u << (n % 8)));
}

void CaveSaveData::reset() {
  mFormation.clear();
  mTime = 0.0f;
  mInCave = 0;
  // A negative course means there is no current one, and getCurrentCourseInfo then returns null.
  mCurrentCourse = -1;
  mCurrentCave.setID('n', 'o', 'n', 'e');
  mBlackmanAlive = 1;
  mBlackmanTimer = 0.0f;
  mFloor = 0;
  mActivePlayerId = 0;
}

PlayData* PlayData::create() {
  // Only one PlayData exists at a time. A second call panics and, if that returns, gives back the
  // present one unchanged.
  if (playData != nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return playData;
  }
  playData = new PlayData();
  generatorCache = new GeneratorCache(stageList != nullptr ? stageList->getCourseCount() : 0);
  return playData;
}

// All tables are sized here, once, from the pellet lists and the stage list, and reset only clears
// them. Both lists must therefore be filled before this object is made.
PlayData::PlayData()
    : CNode("playData"),
      mFirstMemory(PelletList::countOf(3), PelletList::countOf(4), PelletList::countOf(1)),
      mTodayCrop(PelletList::countOf(3), PelletList::countOf(4), PelletList::countOf(1)),
      mCaveCrop(PelletList::countOf(3), PelletList::countOf(4), PelletList::countOf(1)) {
  mCourseCount = stageList != nullptr ? stageList->getCourseCount() : 0;
  mDemoFlags.create(kDemoFlagCount, nullptr);
  mFoundItemFlags.create(static_cast<std::uint16_t>(PelletList::countOf(4)), nullptr);
  mCourseFlags = allocArray<std::uint8_t>(mCourseCount);
  mCourseOtakara = allocArray<std::uint8_t>(mCourseCount);
  mCourseOtakaraShown = allocArray<std::uint8_t>(mCourseCount);
  mLimitGenNonLoop = allocArray<BitFlags>(mCourseCount);
  mLimitGenLoop = allocArray<BitFlags>(mCourseCount);
  for (int c = 0; c < mCourseCount; ++c) {
    // No null test is needed here: the course count is 0 without a stage list, and the loop would
    // not run.
    CourseInfo* info = stageList->getCourseInfo(c);
    // allocArray gives raw memory, so each BitFlags is constructed in place before create is
    // called on it.
    new (&mLimitGenNonLoop[c]) BitFlags();
    new (&mLimitGenLoop[c]) BitFlags();
    mLimitGenNonLoop[c].create(static_cast<std::uint16_t>(info != nullptr ? info->mNonLoopCount : 0), nullptr);
    mLimitGenLoop[c].create(static_cast<std::uint16_t>(info != nullptr ? info->mLoopCount : 0), nullptr);
  }
  mCaveRecords = allocArray<CaveRecords>(mCourseCount);
  mCaveRecordsShown = allocArray<CaveRecords>(mCourseCount);
  allocRecords(mCaveRecords, mCourseCount);
  allocRecords(mCaveRecordsShown, mCourseCount);
  // This must come last. It gives the raw arrays their first defined contents and so needs all of
  // them allocated.
  reset();
}

PlayData::~PlayData() {
  // The global is cleared only if it refers to this object, so destroying another instance leaves
  // it valid.
  if (playData == this) playData = nullptr;
  QKRHeap::freeFromAnyHeap(mDemoFlags.mData);
  QKRHeap::freeFromAnyHeap(mFoundItemFlags.mData);
  // The bit data of each course is freed before the arrays that hold the pointers to it.
  for (int c = 0; c < mCourseCount; ++c) {
    QKRHeap::freeFromAnyHeap(mLimitGenNonLoop[c].mData);
    QKRHeap::freeFromAnyHeap(mLimitGenLoop[c].mData);
  }
  QKRHeap::freeFromAnyHeap(mLimitGenNonLoop);
  QKRHeap::freeFromAnyHeap(mLimitGenLoop);
  QKRHeap::freeFromAnyHeap(mCourseFlags);
  QKRHeap::freeFromAnyHeap(mCourseOtakara);
  QKRHeap::freeFromAnyHeap(mCourseOtakaraShown);
  freeRecords(mCaveRecords, mCourseCount);
  freeRecords(mCaveRecordsShown, mCourseCount);
}

// Starts a new story. Besides its own fields, it clears the generator cache and the birth and
// death counts, which live outside this object, so those are lost too.
void PlayData::reset() {
  restartClock();
  mSaveFlag = 0;
  mAllOpen = false;
  mNaviDownFlags = 0;
  mNaviLife[0] = mNaviLife[1] = 0.0f;
  mClearFlags = 0;
  mCaveMoney = 0;
  mMoney = 0;
  mMoneyShown = 0;
  if (generatorCache != nullptr) generatorCache->clearAll();
  for (int i = 0; i < 2; ++i) mDope[i] = mDopeBerries[i] = 0;
  mContainer.clear();
  std::memset(mCourseFlags, 0, mCourseCount);
  // The value 3 is the open bit 1 plus the visited bit 2. The first course is thus available from
  // the start and does not show as new.
  if (mCourseCount > 0) mCourseFlags[0] = 3;
  for (int c = 0; c < mCourseCount; ++c) {
    mLimitGenNonLoop[c].resetAll();
    mLimitGenLoop[c].resetAll();
  }
  clearRecords(mCaveRecords, mCourseCount);
  clearRecords(mCaveRecordsShown, mCourseCount);
  mFirstMemory.clear();
  mTodayCrop.clear();
  mCaveCrop.clear();
  mPelletsDelivered = 0;
  std::memset(mCourseOtakara, 0, mCourseCount);
  std::memset(mCourseOtakaraShown, 0, mCourseCount);
  mHasContainerFlags = mBootContainerFlags = mMeetTuffFlags = 0;
  mDemoFlags.resetAll();
  mFoundItemFlags.resetAll();
  mTekiStat.clear();
  std::memset(mNaviItemFlags, 0, sizeof(mNaviItemFlags));
  mCaveSaveData.reset();
  mMail = MailSaveData();
  mRepayFlags = 0;
  for (std::int32_t& tally : mDayEndTallies) tally = 0;
  BirthMgr::clear();
  DeathMgr::clear();
}

void PlayData::setAllOpen(bool on, bool keepDemoFlags) {
  mAllOpen = on;
  // Turning the mode off changes only mAllOpen; the courses, containers and flags granted earlier
  // stay.
  if (!on) return;
  // The bits are added with or, so the bit 4 that setCourseInitGen sets survives.
  for (int c = 0; c < mCourseCount; ++c) mCourseFlags[c] |= 3;
  // 0x1F covers the five colours 0 to 4 accepted by setContainer, and the 0x07 below covers the
  // three that setBootContainer accepts.
  mHasContainerFlags = 0x1F;
  mBootContainerFlags = 0x07;
  mMeetTuffFlags = 0x1F;
  mSaveFlag = 1;
  mDemoFlags.setAll();
  mFoundItemFlags.setAll();
  setNaviItem(0, 10);
  if (!keepDemoFlags) {
    // These flags are taken back after setAll, so this order matters. With keepDemoFlags they stay
    // set like the rest.
    for (int n : {50, 27, 28, 29, 30}) mDemoFlags.resetFlag(static_cast<std::uint16_t>(n));
  }
}

bool PlayData::hasContainer(int colour) {
  return check(colour >= 0 && colour <= 4, __LINE__) && (mHasContainerFlags & (1u << colour)) != 0;
}

void PlayData::setContainer(int colour) {
  if (check(colour >= 0 && colour <= 4, __LINE__)) mHasContainerFlags |= static_cast<std::uint8_t>(1u << colour);
}

bool PlayData::hasBootContainer(int colour) {
  // Colours 3 and 4 are valid but have no boot container, so they answer false without reaching
  // the check, which would panic.
  if (colour == 3 || colour == 4) return false;
  return check(colour >= 0 && colour <= 2, __LINE__) && (mBootContainerFlags & (1u << colour)) != 0;
}

void PlayData::setBootContainer(int colour) {
  if (check(colour >= 0 && colour <= 2, __LINE__)) mBootContainerFlags |= static_cast<std::uint8_t>(1u << colour);
}

// Colour 5 counts as met at all times. Unlike the setter, this accepts any number, and values
// outside 0 to 7 are simply not met.
bool PlayData::isTuffColorMet(int colour) {
  if (colour == 5) return true;
  if (colour < 0 || colour >= 8) return false;
  return (mMeetTuffFlags & (1u << colour)) != 0;
}

void PlayData::setMeetTuff(int colour) {
  if (check(colour >= 0 && colour <= 4, __LINE__)) mMeetTuffFlags |= static_cast<std::uint8_t>(1u << colour);
}

bool PlayData::hasNaviItem(int captain, int n) {
  if (!check(captain == 0 || captain == 1, __LINE__)) return false;
  return BraskData::hasItem(mNaviItemFlags[captain], n);
}

void PlayData::setNaviItem(int captain, int n) {
  if (!check(captain == 0 || captain == 1, __LINE__)) return;
  BraskData::setItem(mNaviItemFlags[captain], n);
  // Items 10 and 11 open courses 1 and 2 as a side effect. The count is tested first because
  // openCourse panics on a course that a short stage list does not have.
  if (n == 10 && mCourseCount > 1) openCourse(1);
  if (n == 11 && mCourseCount > 2) openCourse(2);
}

// An invalid course gives null without a panic, so callers must test the result.
CourseInfo* PlayData::courseInfo(int course) {
  if (stageList == nullptr || course < 0 || course >= stageList->getCourseCount()) return nullptr;
  return stageList->getCourseInfo(course);
}

CourseInfo* PlayData::getCurrentCourseInfo() {
  return mCaveSaveData.mCurrentCourse < 0 ? nullptr : courseInfo(mCaveSaveData.mCurrentCourse);
}

// Sets the cave and floor but leaves mCurrentCourse alone, so the course has to be set separately.
void PlayData::setCave(std::uint32_t caveId, int floor) {
  mCaveSaveData.mCurrentCave.setID(caveId);
  mCaveSaveData.mFloor = floor;
  mCaveSaveData.mInCave = 1;
}

// Changes the floor within the same cave; the cave id stays as setCave left it.
void PlayData::setCaveFloor(int floor) {
  mCaveSaveData.mFloor = floor;
  mCaveSaveData.mInCave = 1;
}

// Returns the last values set without looking at mInCave, so after leaving a cave they may still
// name it. After a reset the id is 'none' and the floor 0.
void PlayData::getCave(std::uint32_t& caveId, int& floor) const {
  caveId = mCaveSaveData.mCurrentCave.mId;
  floor = mCaveSaveData.mFloor;
}

void PlayData::addTodayCrop(Pellet* pellet) {
  if (pellet == nullptr) return;
  // A kind without a counter is not counted, but its money is still added below.
  if (KindCounter* counter = mTodayCrop.counterOf(pellet->mListKind)) {
    std::uint8_t& count = counter->at(pellet->mConfigIndex);
    count = static_cast<std::uint8_t>(count + 1);
    // Only treasures and items go into the lasting memory; other pellets count for the day alone.
    if (pellet->isTreasureOrItem()) remember(pellet->mListKind, pellet->mConfigIndex);
  }
  mMoney += moneyOf(pellet);
}

// Counts the pellet for the cave only. No money is added and nothing is remembered, which is where
// it differs from addTodayCrop.
void PlayData::addCaveCrop(Pellet* pellet) {
  if (pellet == nullptr) return;
  if (KindCounter* counter = mCaveCrop.counterOf(pellet->mListKind)) {
    std::uint8_t& count = counter->at(pellet->mConfigIndex);
    count = static_cast<std::uint8_t>(count + 1);
  }
}

bool PlayData::isCollected(int dictionaryId) {
  // List 3 is searched before list 4, and the first that has the number decides. A number in
  // neither list counts as not collected.
  for (int kind : {3, 4}) {
    const int index = dictionaryIndex(kind, dictionaryId);
    if (index >= 0) return (mFirstMemory.counterOf(kind)->at(index) & PelletFirstMemory::kCollected) != 0;
  }
  return false;
}

bool PlayData::isCollectedUnseen(int dictionaryId) {
  for (int kind : {3, 4}) {
    const int index = dictionaryIndex(kind, dictionaryId);
    if (index >= 0) {
      const std::uint8_t mark = mFirstMemory.counterOf(kind)->at(index);
      // Both bits are masked and compared with the collected bit alone, so a pellet already seen
      // fails, and so does one never collected.
      return (mark & (PelletFirstMemory::kCollected | PelletFirstMemory::kSeen)) == PelletFirstMemory::kCollected;
    }
  }
  return false;
}

bool PlayData::hasUnseenPellet() {
  for (KindCounter* counter : {&mFirstMemory.mOtakara, &mFirstMemory.mItem}) {
    for (int i = 0; i < counter->mCount; ++i) {
      if (counter->mData[i] != 0 && (counter->mData[i] & PelletFirstMemory::kSeen) == 0) return true;
    }
  }
  return false;
}

void PlayData::markPelletsSeen() {
  for (KindCounter* counter : {&mFirstMemory.mOtakara, &mFirstMemory.mItem}) {
    for (int i = 0; i < counter->mCount; ++i) {
      // A mark of 0 must stay 0. hasUnseenPellet takes any other value as a pellet with a record,
      // so adding the seen bit everywhere would invent records.
      if (counter->mData[i] != 0) counter->mData[i] |= PelletFirstMemory::kSeen;
    }
  }
}

int PlayData::countCollected() { return mFirstMemory.mOtakara.countMarked() + mFirstMemory.mItem.countMarked(); }

// Of the two lowest clear flags, the first must be set and the second not: a value of 1 or 5
// passes, while 3 fails.
bool PlayData::isAllTreasureComplete() { return (mClearFlags & 3) == 1 && mFirstMemory.allNonZero(); }

// Takes the line from the caller, so the panic points at the method that got the bad course and
// not at this helper.
bool PlayData::checkCourse(int course, int line) { return check(course >= 0 && course < mCourseCount, line); }

// In mCourseFlags, bit 1 means open, 2 visited and 4 what setCourseInitGen records. A bad course
// panics and reads as closed.
bool PlayData::isCourseOpen(int course) { return checkCourse(course, __LINE__) && (mCourseFlags[course] & 1) != 0; }

// The visited bit is not touched, so a course opened here is new until visitCourse is called.
void PlayData::openCourse(int course) {
  if (checkCourse(course, __LINE__) && (mCourseFlags[course] & 1) == 0) mCourseFlags[course] |= 1;
}

// True only for the first visit to an open course. A closed course is not marked, so its first
// visit is still to come once it opens.
bool PlayData::visitCourse(int course) {
  if (!isCourseOpen(course)) return false;
  const bool first = (mCourseFlags[course] & 2) == 0;
  mCourseFlags[course] |= 2;
  return first;
}

bool PlayData::isCourseNew(int course) { return isCourseOpen(course) && (mCourseFlags[course] & 2) == 0; }

bool PlayData::isCourseInitGen(int course) { return checkCourse(course, __LINE__) && (mCourseFlags[course] & 4) != 0; }

void PlayData::setCourseInitGen(int course) {
  if (checkCourse(course, __LINE__)) mCourseFlags[course] |= 4;
}

void PlayData::setCoursesOpen(bool all) {
  // The whole byte is overwritten, so bit 4 is lost as well, unlike in setAllOpen. The first
  // course is then set to 3 in either case.
  std::memset(mCourseFlags, all ? 3 : 0, mCourseCount);
  if (mCourseCount > 0) mCourseFlags[0] = 3;
}

int PlayData::getCourseOtakara(int course) { return checkCourse(course, __LINE__) ? mCourseOtakara[course] : 0; }

void PlayData::incCourseOtakara(int course) {
  if (checkCourse(course, __LINE__)) ++mCourseOtakara[course];
}

int PlayData::getCourseOtakaraMax(int course) {
  CourseInfo* info = checkCourse(course, __LINE__) ? courseInfo(course) : nullptr;
  return info != nullptr ? info->mTrailing : 0;
}

// Turns a cave id into an index for the record arrays, or -1. A bad course panics in every case,
// while an unknown cave panics only when fatal is set, so queries that may miss pass false.
int PlayData::caveIndexOf(int course, std::uint32_t caveId, bool fatal, int line) {
  if (!checkCourse(course, line)) return -1;
  CourseInfo* info = courseInfo(course);
  const int index = info != nullptr ? info->getCaveIndex(caveId) : -1;
  // The stage list supplies the index, but the arrays were sized by mCaveCount, so the index is
  // tested against that too.
  if (index >= 0 && index < mCaveRecords[course].mCaveCount) return index;
  if (fatal) {
    char name[8];
    FourCharId(caveId).toString(name);
    Sys::panic(kFile, line, "no cave info : course(%d):[%s]\n", course, name);
  }
  return -1;
}

// An unknown cave gives false, so false does not prove that the cave is finished.
bool PlayData::isCaveUnfinished(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, true, __LINE__);
  return index >= 0 && mCaveRecords[course].mState[index] == 0;
}

void PlayData::markCaveFinished(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, true, __LINE__);
  if (index < 0) return;
  std::int32_t& state = mCaveRecords[course].mState[index];
  // The state goes from 0 to 1 on the first finish and to 2 on the second, then stays at 2. This
  // keeps a first finish apart from later ones.
  state = state == 0 ? 1 : 2;
}

// True while the cave is unfinished and setCaveFindShown has not been called for it. Finishing the
// cave ends it too.
bool PlayData::isCaveFindDue(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, false, __LINE__);
  return index >= 0 && mCaveRecords[course].mState[index] == 0 && mCaveRecords[course].mFindShown[index] == 0;
}

void PlayData::setCaveFindShown(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, false, __LINE__);
  if (index >= 0) mCaveRecords[course].mFindShown[index] = 1;
}

void PlayData::incCaveOtakara(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, false, __LINE__);
  if (index >= 0) ++mCaveRecords[course].mCollected[index];
}

int PlayData::getCaveOtakaraNum(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, false, __LINE__);
  // Here -1 means that the cave is unknown, while 0 is a known cave with nothing collected.
  return index >= 0 ? mCaveRecords[course].mCollected[index] : -1;
}

// The maximum comes from the stage list and not from the records, so it does not change with
// progress.
int PlayData::getCaveOtakaraMax(int course, std::uint32_t caveId) {
  CourseInfo* info = course >= 0 ? courseInfo(course) : nullptr;
  return info != nullptr ? info->getOtakaraNum(caveId) : -1;
}

int PlayData::getWorldMapCaveOtakaraNum(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, false, __LINE__);
  // The index is checked against the live records but used in the shown ones. That holds because
  // both sets are allocated from the same stage list.
  return index >= 0 ? mCaveRecordsShown[course].mCollected[index] : -1;
}

bool PlayData::isWorldMapCaveUnfinished(int course, std::uint32_t caveId) {
  const int index = caveIndexOf(course, caveId, true, __LINE__);
  return index >= 0 && mCaveRecordsShown[course].mState[index] == 0;
}

// Copies the live counts to the shown ones. The world map getters read only the shown copy, so
// progress made since the last call stays out of them, and the two can be compared until this
// runs.
void PlayData::keepWorldMapState() {
  mMoneyShown = mMoney;
  if (mCourseCount > 0) std::memcpy(mCourseOtakaraShown, mCourseOtakara, mCourseCount);
  copyRecords(mCaveRecordsShown, mCaveRecords, mCourseCount);
}

int PlayData::getWorldMapCourseOtakara(int course) {
  return checkCourse(course, __LINE__) ? mCourseOtakaraShown[course] : 0;
}

// Loop and non-loop entries have separate tables, so the same entry number can be set in one and
// not in the other. Numbers out of range read as not loaded, without a panic.
bool PlayData::isLimitGenLoaded(bool loop, int course, int entry) {
  if (course < 0 || course >= mCourseCount || entry < 0) return false;
  BitFlags& flags = loop ? mLimitGenLoop[course] : mLimitGenNonLoop[course];
  return entry < flags.mFlagCount && flags.isFlag(static_cast<std::uint16_t>(entry));
}

void PlayData::setLimitGenLoaded(bool loop, int course, int entry) {
  if (course < 0 || course >= mCourseCount || entry < 0) return;
  BitFlags& flags = loop ? mLimitGenLoop[course] : mLimitGenNonLoop[course];
  // An entry beyond the table is ignored, so it will keep reading as not loaded.
  if (entry < flags.mFlagCount) flags.setFlag(static_cast<std::uint16_t>(entry));
}

// Only the loop entries are forgotten, so they can load again. The non-loop ones last until reset.
void PlayData::clearLoopGeneratorFlags() {
  for (int c = 0; c < mCourseCount; ++c) mLimitGenLoop[c].resetAll();
}

// The level is the number of full tenths of the debt less one, or -1 below one tenth. With 2500 of
// 10000 the share is 25 percent, 2.5 is cut to 2 and the level is 1. From 100 percent on it is 9,
// however much money there is.
int PlayData::getRepayLevel() {
  const int debt = debtOf();
  // A debt of nothing counts as repaid.
  if (debt == 0) return 9;
  const float percent = static_cast<float>(mMoney) / static_cast<float>(debt) * 100.0f;
  if (percent < 10.0f) return -1;
  if (percent >= 100.0f) return 9;
  return static_cast<int>(percent / 10.0f) - 1;
}

bool PlayData::isNewRepayLevel() {
  const int level = getRepayLevel();
  return level >= 0 && (mRepayFlags & (1u << level)) == 0;
}

void PlayData::markRepayLevels(int level) {
  // Marks every level up to the given one, so levels jumped over in one go are not reported later:
  // level 3 sets bits 0 to 3. A level of -1 marks nothing, and 16 is the width of the flags.
  for (int n = 0; n <= level && n < 16; ++n) mRepayFlags = static_cast<std::uint16_t>(mRepayFlags | (1u << n));
}

int PlayData::getDope(int i) { return check(i == 0 || i == 1, __LINE__) ? mDope[i] : 0; }

void PlayData::setDope(int i, int value) {
  if (check(i == 0 || i == 1, __LINE__)) mDope[i] = value;
}

void PlayData::incDope(int i) {
  if (check(i == 0 || i == 1, __LINE__)) ++mDope[i];
}

bool PlayData::hasDope(int i) { return getDope(i) > 0; }

int PlayData::getDopeBerries(int i) { return check(i == 0 || i == 1, __LINE__) ? mDopeBerries[i] : 0; }

// True only when this berry completes a dope. With a requirement of 2, the first call leaves one
// berry and returns false; the second sets the berries to 0, adds a dope and returns true.
bool PlayData::incDopeBerries(int i) {
  if (!check(i == 0 || i == 1, __LINE__)) return false;
  if (++mDopeBerries[i] < dopeCountOf()) return false;
  mDopeBerries[i] = 0;
  ++mDope[i];
  return true;
}

void PlayData::useDope(int i) {
  // The test for a positive count keeps it from going below 0. With the infinite setting the count
  // stays as it is.
  if (hasDope(i) && !qstl::game_config().infinite_sprays) --mDope[i];
}

void PlayData::restartClock() { mLoadTime = vesper::os::get_time(); }

std::uint32_t PlayData::getPlayMinutes() const {
  const std::int64_t elapsed = vesper::os::get_time() - mLoadTime;
  // If the clock was set back the difference is negative, and the cast below would turn it into a
  // huge number of minutes.
  if (elapsed <= 0) return 0;
  // Both divisions cut off the remainder, so 119 seconds count as 1 minute.
  return static_cast<std::uint32_t>(elapsed / vesper::os::kTicksPerSecond / 60);
}

// Fills only the current half of the tallies, slots 6 to 11: five colours and then the total. To
// keep the last day's numbers for comparison, shiftDayEndTallies must run before this.
void PlayData::computeDayEndTallies() {
  BirthMgr::mergeDayIntoTotal();
  DeathMgr::mergeDayIntoTotal();
  std::int32_t* current = mDayEndTallies + 6;
  int walking = 0;
  int wild = 0;
  // The sums run over seven kinds, while only five get a tally of their own, so the total can be
  // larger than the five tallies together.
  for (int c = 0; c < 7; ++c) {
    walking += GameStat::getAliveTuffs(c);
    wild += GameStat::getWildTuffs(c);
  }
  for (int c = 0; c < 5; ++c) {
    const int stored = generatorCache != nullptr ? generatorCache->countTuffheads(c) : 0;
    // Wild ones are not counted as owned. With 30 alive and 12 wild, 18 are loose; with 40 stored
    // and 100 in the container the tally is 158. A negative difference counts as 0.
    const int loose = GameStat::getAliveTuffs(c) - GameStat::getWildTuffs(c);
    current[c] = stored + mContainer.getColorSum(c) + (loose > 0 ? loose : 0);
  }
  const int stored = generatorCache != nullptr ? generatorCache->countTuffheads() : 0;
  current[5] = stored + mContainer.getTotal() + (walking - wild > 0 ? walking - wild : 0);
}

void PlayData::shiftDayEndTallies() {
  // The current half is copied and not cleared, so both halves are equal until the next
  // computeDayEndTallies.
  for (int i = 0; i < 6; ++i) mDayEndTallies[i] = mDayEndTallies[6 + i];
}

int PlayData::getDayEndCurrent(int i) { return check(i >= 0 && i <= 5, __LINE__) ? mDayEndTallies[6 + i] : 0; }
int PlayData::getDayEndPrevious(int i) { return check(i >= 0 && i <= 5, __LINE__) ? mDayEndTallies[i] : 0; }

std::int32_t PlayData::getTuffCount(int colour) {
  // In a cave the group is counted from the saved formation, and outside from the container, so
  // the same colour can give different numbers on each side.
  return (isInCave() ? mCaveSaveData.mFormation : mContainer).getColorSum(colour);
}

}  // namespace Game
