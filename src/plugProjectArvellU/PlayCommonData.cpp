// The play common data: story records, challenge courses and unlock bits,
// and their stream form.
#include "Game/PlayCommonData.h"

#include "Game/BirthMgr.h"
#include "Game/PlayData.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "qstl/bindings/game_config.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/System.h"

namespace Game {

namespace {

constexpr const char* kFile = "src/plugProjectArvellU/playCommonData";

// Bytes of the binary form after the version: the completion byte, the
// story pairs (two records of three ints each), the challenge byte and
// the thirty courses (two bytes and two tables of three ints each).
constexpr int bodyBytes(int pairs) {
  // With three ranks and thirty courses, sixteen pairs need 1 + 384 + 1 + 780 = 1166 bytes, and
  // fifteen pairs need 1142.
  return 1 + pairs * 2 * PlayCommonData::kRanks * 4 + 1 +
         PlayCommonData::kCourseCount * (2 + 2 * PlayCommonData::kRanks * 4);
}

// Older forms stop after fifteen story pairs.
int storyPairsOf(std::uint32_t version) { return version <= 1 ? PlayCommonData::kStoryRecords - 1 : PlayCommonData::kStoryRecords; }

// What a block holds, read whole before any of it is taken.
struct StagedBlock {
  std::uint8_t mCompletionFlags = 0;
  std::int32_t mStoryA[PlayCommonData::kStoryRecords][PlayCommonData::kRanks] = {};
  std::int32_t mStoryB[PlayCommonData::kStoryRecords][PlayCommonData::kRanks] = {};
  std::uint8_t mChallengeFlags = 0;
  struct Course {
    std::uint8_t mFlags = 0;
    std::uint8_t mSpare = 0;
    std::int32_t m1P[PlayCommonData::kRanks] = {};
    std::int32_t m2P[PlayCommonData::kRanks] = {};
  } mCourses[PlayCommonData::kCourseCount];
};

void readRanks(Stream& stream, std::int32_t (&ranks)[PlayCommonData::kRanks]) {
  for (std::int32_t& value : ranks) value = stream.readInt();
}

// Scores are copied slot by slot and not passed through entry, so they keep the order they were
// saved in. The second bound protects a table with fewer slots than kRanks.
void takeRanks(Highscore& table, const std::int32_t (&ranks)[PlayCommonData::kRanks]) {
  for (int i = 0; i < PlayCommonData::kRanks && i < table.mCount; ++i) table.mScores[i] = ranks[i];
}

}  // namespace

// The tables must be allocated and mCourseCount set before reset runs, since reset clears every
// table and loops over that count.
PlayCommonData::PlayCommonData() {
  mStoryScoresA = new Lowscore[kStoryRecords];
  mStoryScoresB = new Lowscore[kStoryRecords];
  for (int i = 0; i < kStoryRecords; ++i) {
    mStoryScoresA[i].allocate(kRanks);
    mStoryScoresB[i].allocate(kRanks);
  }
  mCourseCount = kCourseCount;
  mCourses = new CourseRecord[kCourseCount];
  for (int i = 0; i < kCourseCount; ++i) {
    mCourses[i].mScore1P.allocate(kRanks);
    mCourses[i].mScore2P.allocate(kRanks);
  }
  reset();
}

PlayCommonData::~PlayCommonData() {
  delete[] mStoryScoresA;
  delete[] mStoryScoresB;
  delete[] mCourses;
}

void PlayCommonData::reset() {
  mCompletionFlags = 0;
  mChallengeFlags = 0;
  for (int i = 0; i < mCourseCount; ++i) {
    CourseRecord& course = mCourses[i];
    course.mFlags = 0;
    course.mSpare = 0;
    course.mScore1P.clear();
    course.mScore2P.clear();
  }
  // This has to follow the loop above, which sets the flags to zero. The first five courses are
  // the ones open in fresh data.
  for (int i = 0; i < 5 && i < mCourseCount; ++i) mCourses[i].mFlags |= CourseRecord::kOpen;
  for (int i = 0; i < kStoryRecords; ++i) {
    mStoryScoresA[i].clear();
    mStoryScoresB[i].clear();
  }
}

Lowscore& PlayCommonData::getStoryScoresA(int index) {
  // The cast turns a negative index into a very large number, so one comparison covers both ends:
  // -1 becomes 4294967295. If panic returns, the first record stands in, because a reference must
  // refer to something.
  if (static_cast<unsigned>(index) >= kStoryRecords) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mStoryScoresA[0];
  }
  return mStoryScoresA[index];
}

Lowscore& PlayCommonData::getStoryScoresB(int index) {
  if (static_cast<unsigned>(index) >= kStoryRecords) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mStoryScoresB[0];
  }
  return mStoryScoresB[index];
}

void PlayCommonData::entryStoryScoresA(int days, int values[kStoryRecords], int ranks[kStoryRecords]) {
  entryStoryScores(mStoryScoresA, days, values, ranks);
}

void PlayCommonData::entryStoryScoresB(int days, int values[kStoryRecords], int ranks[kStoryRecords]) {
  entryStoryScores(mStoryScoresB, days, values, ranks);
}

// Both arrays belong to the caller and are filled here. Slot 0 holds the days, 1 to 7 the deaths
// by cause, 8 all deaths, 9 to 13 the births by colour, 14 birth total 5 and 15 the minutes. The
// slot number also picks the record in the table, so changing this order would mix up saved
// scores.
void PlayCommonData::entryStoryScores(Lowscore* table, int days, int values[kStoryRecords],
                                      int ranks[kStoryRecords]) {
  values[0] = days;
  for (int cause = 0; cause < 7; ++cause) values[1 + cause] = DeathMgr::getTotal(cause);
  values[8] = DeathMgr::getTotal(DeathMgr::kAll);
  for (int colour = 0; colour < 5; ++colour) values[9 + colour] = BirthMgr::getTotal(colour);
  values[14] = BirthMgr::getTotal(5);
  // The time since the clock was last started is added to the minutes kept in the common save
  // data; a source that is absent counts as 0. With 12 minutes now and 100 saved, slot 15 gets
  // 112.
  std::uint32_t minutes = playData != nullptr ? playData->getPlayMinutes() : 0;
  if (sys != nullptr && sys->getCommonSaveData() != nullptr) minutes += sys->getCommonSaveData()->mPlayMinutes;
  values[15] = static_cast<int>(minutes);
  for (int i = 0; i < kStoryRecords; ++i) ranks[i] = table[i].entry(values[i]);
}

CourseRecord& PlayCommonData::getCourse(int index) {
  if (mCourses == nullptr || index < 0 || index >= mCourseCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mCourses[0];
  }
  return mCourses[index];
}

void PlayCommonData::perfectCourse(int index) {
  getCourse(index).mFlags |= CourseRecord::kPerfect;
  // One course without the perfect bit ends the search, so the completion bit is set only by the
  // call that finishes the last one.
  for (int i = 0; i < mCourseCount; ++i) {
    if ((mCourses[i].mFlags & CourseRecord::kPerfect) == 0) return;
  }
  mCompletionFlags |= kAllCoursesPerfect;
}

// Opens the closed course with the lowest index and returns that index. After a reset, courses 0
// to 4 are open, so the first call returns 5. The result is -1 when all are open or the configured
// version is not 0.
int PlayCommonData::openNextCourse() {
  if (GameConfig::parms.mJolvexVersion() != 0) return -1;
  for (int i = 0; i < mCourseCount; ++i) {
    if ((mCourses[i].mFlags & CourseRecord::kOpen) == 0) {
      mCourses[i].mFlags |= CourseRecord::kOpen;
      return i;
    }
  }
  return -1;
}

// Answers true once for each state bit: the first call after the bit is set records the shown bit,
// and later calls find it. While the state bit is missing, the shown bit is left alone, so the
// news stays due.
bool PlayCommonData::takeNew(int index, std::uint8_t bit, std::uint8_t shown) {
  CourseRecord& course = getCourse(index);
  if ((course.mFlags & bit) == 0) return false;
  const bool first = (course.mFlags & shown) == 0;
  course.mFlags |= shown;
  return first;
}

// The completion bit serves as a stored answer. When it is missing the courses are checked again,
// so data with every perfect bit but no completion bit gets it here.
bool PlayCommonData::isAllCoursesPerfect() {
  if ((mCompletionFlags & kAllCoursesPerfect) != 0) return true;
  for (int i = 0; i < mCourseCount; ++i) {
    if ((mCourses[i].mFlags & CourseRecord::kPerfect) == 0) return false;
  }
  mCompletionFlags |= kAllCoursesPerfect;
  return true;
}

// The player argument counts from zero: 0 is the one-player table and 1 the two-player table.
// Other values panic and then fall back to the one-player table.
Highscore& PlayCommonData::getCourseScore(int course, int players) {
  CourseRecord& record = getCourse(course);
  if (players == 0) return record.mScore1P;
  if (players != 1) Sys::panic(kFile, __LINE__, "T2Assert");
  return players == 1 ? record.mScore2P : record.mScore1P;
}

// The setting unlocks the challenge without touching mChallengeFlags, so it is not written to the
// save and ends when the setting is turned off.
bool PlayCommonData::isChallengeUnlocked() const {
  return qstl::game_config().unlock_challenge || (mChallengeFlags & kKeyDelivered) != 0;
}

void PlayCommonData::markChanged() {
  if (sys != nullptr) sys->markCommonDataChanged();
}

void PlayCommonData::setKeyDelivered() {
  mChallengeFlags |= kKeyDelivered;
  markChanged();
}

void PlayCommonData::setTobboDelivered() {
  mChallengeFlags |= kTobboDelivered;
  markChanged();
}

// True on the first call only, as the bit is set whatever the answer is.
bool PlayCommonData::takeKeyScene() {
  const bool first = (mChallengeFlags & kKeySceneShown) == 0;
  mChallengeFlags |= kKeySceneShown;
  return first;
}

// The order of these writes is the format, and read must take the fields in the same order. A new
// field needs a new version and a matching change in bodyBytes. All story pairs are written, with
// table A before table B in each.
void PlayCommonData::write(Stream& stream) {
  stream.writeInt(kVersion);
  stream.writeByte(mCompletionFlags);
  for (int i = 0; i < kStoryRecords; ++i) {
    mStoryScoresA[i].write(stream);
    mStoryScoresB[i].write(stream);
  }
  stream.writeByte(mChallengeFlags);
  for (int i = 0; i < mCourseCount; ++i) {
    CourseRecord& course = mCourses[i];
    stream.writeByte(course.mFlags);
    stream.writeByte(course.mSpare);
    course.mScore1P.write(stream);
    course.mScore2P.write(stream);
  }
}

bool PlayCommonData::read(Stream& stream) {
  // The byte counts describe the binary form only, so a text stream skips both size tests and
  // relies on hasFailed.
  const bool binary = !stream.isText();
  if (binary && stream.getRemaining() >= 0 && stream.getRemaining() < 4) {
    QUTReport("PlayCommonData: the block ends before its version\n");
    return false;
  }
  const std::uint32_t version = static_cast<std::uint32_t>(stream.readInt());
  if (stream.hasFailed()) return false;
  // The version is compared as unsigned, so a negative number becomes a huge one and is refused as
  // unknown.
  if (version > static_cast<std::uint32_t>(kVersion)) {
    QUTReport("PlayCommonData: unknown version %u (0-%d)\n", version, kVersion);
    return false;
  }
  const int pairs = storyPairsOf(version);
  // A block that is too short is refused before its body is read. A negative remaining skips the
  // test.
  if (binary && stream.getRemaining() >= 0 && stream.getRemaining() < bodyBytes(pairs)) {
    QUTReport("PlayCommonData: the version %u block needs %d bytes, %d left\n", version, bodyBytes(pairs),
              stream.getRemaining());
    return false;
  }

  // Everything is read into this copy first, so a stream that fails midway leaves the present
  // records as they were.
  auto* staged = new StagedBlock;
  staged->mCompletionFlags = stream.readByte();
  for (int i = 0; i < pairs; ++i) {
    readRanks(stream, staged->mStoryA[i]);
    readRanks(stream, staged->mStoryB[i]);
  }
  staged->mChallengeFlags = stream.readByte();
  for (StagedBlock::Course& course : staged->mCourses) {
    course.mFlags = stream.readByte();
    course.mSpare = stream.readByte();
    readRanks(stream, course.m1P);
    readRanks(stream, course.m2P);
  }
  // One test after the last read decides for the whole block.
  const bool whole = !stream.hasFailed();
  if (whole) {
    mCompletionFlags = staged->mCompletionFlags;
    // A block of version 0 or 1 fills only fifteen pairs, and the sixteenth record keeps what it
    // held before the read.
    for (int i = 0; i < pairs; ++i) {
      takeRanks(mStoryScoresA[i], staged->mStoryA[i]);
      takeRanks(mStoryScoresB[i], staged->mStoryB[i]);
    }
    mChallengeFlags = staged->mChallengeFlags;
    for (int i = 0; i < mCourseCount && i < kCourseCount; ++i) {
      mCourses[i].mFlags = staged->mCourses[i].mFlags;
      mCourses[i].mSpare = staged->mCourses[i].mSpare;
      takeRanks(mCourses[i].mScore1P, staged->mCourses[i].m1P);
      takeRanks(mCourses[i].mScore2P, staged->mCourses[i].m2P);
    }
  } else {
    QUTReport("PlayCommonData: the block ends early\n");
  }
  // Both outcomes arrive here, so the staged copy is freed on success and on failure.
  delete staged;
  return whole;
}

}  // namespace Game
