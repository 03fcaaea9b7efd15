// The stage list and its course entries.
#include "Game/StageList.h"

#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace {

// Loads the stage list from a text file and answers queries about its courses. StageList::load
// reads the file into memory and passes a text stream to StageList::read, which builds one
// CourseInfo per course; each of these parses its own keys, generator schedules and cave entries
// from the same stream. Parsing is sequential, so every read must consume exactly its own fields
// or the entries after it are misread. The lookups walk the resulting child lists and depend on
// load having run.
constexpr const char* kFile = "src\\plugProjectArvellU\\gameStages";
constexpr const char* kStagesPath = "user/Tresh/stages.txt";

}  // namespace

StageList* stageList = nullptr;

LimitGen::~LimitGen() = default;

void LimitGen::read(Stream& stream) {
  mFileName = stream.readString(nullptr, 0);
  mFirstDay = stream.readInt();
  mLastDay = stream.readInt();
  mExpiryDay = stream.readInt();
}

CaveOtakara::CaveOtakara() : CNode("caveOtakara") { mCaveId.setID('x', 'x', 'x', 'x'); }

CaveOtakara::~CaveOtakara() = default;

void CaveOtakara::read(Stream& stream) {
  mCaveId.read(stream);
  mTreasureCount = stream.readByte();
  mTreasureFile = stream.readString(nullptr, 0);
}

CourseInfo::CourseInfo() : CNode("noname") {
  for (int row = 0; row < 3; ++row) {
    // The comparison yields 1 on the diagonal and 0 elsewhere: an identity rotation with zero
    // translation.
    for (int column = 0; column < 4; ++column) mStartTransform.mMatrix[row][column] = row == column;
  }
}

CourseInfo::~CourseInfo() = default;

void CourseInfo::read(Stream& stream) {
  // Keys in this fixed order, each optional: a key met out of order is not
  // recognised (it ends up as the closing token or is dropped).
  char** const texts[] = {nullptr, &mFolder, &mTreshFolder, &mModel, &mCollision,
                          &mWaterbox, &mMapcode, &mFarm, &mRoute};
  const char* const keys[] = {"name", "folder", "tresh_folder", "model", "collision",
                              "waterbox", "mapcode", "farm", "route"};
  stream.getNextToken();
  for (int i = 0; i < 9; ++i) {
    // A key that does not match leaves the token in place, so it is compared with the next key.
    // With "folder" as the first token, i = 0 fails and i = 1 takes it.
    if (std::strcmp(stream.getToken(), keys[i]) != 0) continue;
    char* value = stream.readString(nullptr, 0);
    // The name belongs to the node and goes through setName, which is why texts[0] is null and
    // must not be dereferenced.
    if (i == 0) {
      setName(value);
    } else {
      *texts[i] = value;
    }
    stream.getNextToken();
  }
  if (std::strcmp(stream.getToken(), "start") == 0) {
    mStartPosition.x = stream.readFloat();
    mStartPosition.y = stream.readFloat();
    mStartPosition.z = stream.readFloat();
    stream.getNextToken();
  }
  if (std::strcmp(stream.getToken(), "startangle") == 0) {
    mStartAngle = stream.readFloat();
    mHasStartAngle = true;
    stream.getNextToken();
  }
  // The current token closes the key list.
  if (mHasStartAngle) {
    // The file gives the angle in degrees; 90 becomes about 1.571 radians.
    const float radians = mStartAngle * kPi / 180.0f;
    const float s = sinByTable(radians);
    const float c = cosByTable(radians);
    // Rotation about the Y axis with the start position in the fourth column. This runs only when
    // an angle was given; otherwise the matrix stays identity, even if a start position was read.
    const float rows[3][4] = {{c, 0.0f, s, mStartPosition.x},
                              {0.0f, 1.0f, 0.0f, mStartPosition.y},
                              {-s, 0.0f, c, mStartPosition.z}};
    std::memcpy(mStartTransform.mMatrix, rows, sizeof rows);
  }

  struct List {
    std::int32_t* count;
    CNode* root;
  } lists[2] = {{&mNonLoopCount, &mNonLoopList}, {&mLoopCount, &mLoopList}};
  // The non-loop list comes first in the file, then the loop list, each preceded by its count.
  for (const List& list : lists) {
    *list.count = stream.readInt();
    // A stream that ends early stops the loop, but the count keeps the value from the file and can
    // then exceed the number of entries.
    for (int i = 0; i < *list.count && !stream.atEnd(); ++i) {
      auto* entry = new LimitGen();
      if (entry == nullptr) break;
      entry->read(stream);
      list.root->add(entry);
    }
  }
  mCaveCount = stream.readInt();
  for (int i = 0; i < mCaveCount && !stream.atEnd(); ++i) {
    auto* cave = new CaveOtakara();
    if (cave == nullptr) break;
    cave->read(stream);
    mCaveList.add(cave);
  }
  mTrailing = stream.readInt();
}

int CourseInfo::getOtakaraNum(std::uint32_t caveId) {
  for (CNode* node = mCaveList.getChild(); node != nullptr; node = node->getNext()) {
    auto* cave = static_cast<CaveOtakara*>(node);
    if (cave->mCaveId.match(caveId)) return cave->mTreasureCount;
  }
  // Distinguishes an unknown cave from one that holds 0 treasures.
  return -1;
}

int CourseInfo::getOtakaraNumByIndex(int index) {
  auto* cave = static_cast<CaveOtakara*>(mCaveList.getChildAt(index));
  return cave != nullptr ? cave->mTreasureCount : -1;
}

int CourseInfo::getCaveIndex(std::uint32_t caveId) {
  int index = 0;
  for (CNode* node = mCaveList.getChild(); node != nullptr; node = node->getNext(), ++index) {
    if (static_cast<CaveOtakara*>(node)->mCaveId.match(caveId)) return index;
  }
  return -1;
}

const char* CourseInfo::getCaveInfoFilename(std::uint32_t caveId) {
  for (CNode* node = mCaveList.getChild(); node != nullptr; node = node->getNext()) {
    auto* cave = static_cast<CaveOtakara*>(node);
    if (cave->mCaveId.match(caveId)) return cave->mTreasureFile;
  }
  // Unlike the numeric lookups, an unknown id here is treated as a fatal error.
  Sys::panic(kFile, __LINE__, "T2Assert");
  return nullptr;
}

const char* CourseInfo::getCaveName(int index) {
  auto* cave = static_cast<CaveOtakara*>(mCaveList.getChildAt(index));
  return cave != nullptr ? cave->mCaveId.mStr : "none";
}

// Both ends are inclusive: a window of 3 to 5 covers days 3, 4 and 5.
bool CourseInfo::nonLoopActive(const LimitGen& entry, int day) {
  return entry.mFirstDay <= day && day <= entry.mLastDay;
}

// Loop entries start on day 30 and repeat every 30 days, compared by position within the block. A
// window of 35 to 40 reduces to 5 to 10, so day 67 (7) is active and day 72 (12) is not.
bool CourseInfo::loopActive(const LimitGen& entry, int day) {
  if (day <= 29) return false;
  const int d = day % 30;
  return entry.mFirstDay % 30 <= d && d <= entry.mLastDay % 30;
}

// The stored expiry is relative to the block of days 30 to 59 and shifts by 30 for each later
// block. An expiry of 42 stays 42 on day 35 and becomes 72 on day 65.
int CourseInfo::loopExpiry(const LimitGen& entry, int day) {
  return entry.mExpiryDay + (day / 30) * 30 - 30;
}

StageList::StageList() { setName("stageList"); }

StageList::~StageList() = default;

void StageList::read(Stream& stream) {
  mCourseCount = stream.readShort();
  for (int i = 0; i < mCourseCount && !stream.atEnd(); ++i) {
    auto* course = new CourseInfo();
    if (course == nullptr) break;
    course->mCourseIndex = static_cast<std::uint32_t>(i);
    course->read(stream);
    add(course);
  }
}

void StageList::load() {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(kStagesPath, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    Sys::panic(kFile, __LINE__, "stage list \"%s\" is missing from the disc\n", kStagesPath);
    return;
  }
  RamStream stream(file, static_cast<int>(size));
  // Must precede read, because the courses are parsed as text tokens.
  stream.setTextMode();
  read(stream);
  // The stream reads from this buffer, so it is released only after parsing has finished.
  QKRHeap::freeFromAnyHeap(file);
}

CourseInfo* StageList::getCourseInfo(int index) {
  // Zero and negative indices both give the first course, or null without a panic when the list is
  // empty.
  if (index <= 0) return static_cast<CourseInfo*>(getChild());
  if (index >= mCourseCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return static_cast<CourseInfo*>(getChildAt(index));
}

CourseInfo* StageList::getCourseInfo(const char* text) {
  const std::size_t length = std::strlen(text);
  for (CNode* node = getChild(); node != nullptr; node = node->getNext()) {
    // Only the length of the search text is compared, so this is a prefix match and the first hit
    // wins: "ab" finds "abc", and an empty text matches the first course.
    if (std::strncmp(node->getName(), text, length) == 0) return static_cast<CourseInfo*>(node);
  }
  return nullptr;
}

}  // namespace Game
