// The play common data: courses opened in order and the special edition
// opening none, the unlock setting, the story records filled from the
// statistics, and the block inside the common save data's option stream:
// big-endian bytes, older versions without the sixteenth record, and
// blocks refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/PlayCommonData.h"
#include "qstl/bindings/game_config.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/GameConfig.h"

namespace {

using Game::PlayCommonData;

// The play common block starts behind these option bytes, at offset 7 of the stream.
constexpr int kOptionBytes = 7;
// A version 2 block adds up as 4 bytes of version, 1 of completion flags, 16 story pairs of 24
// bytes (384), 1 of challenge flags and 30 courses of 26 bytes (780). A row that grows or moves
// changes this sum and the offsets used in the tests below.
constexpr int kBlockBytes = 1170;

// The buffer is far larger than the 1177 bytes expected and is cut to the stream's position, so
// the size of the result is the length really written. The 0xAA filling makes a byte that was
// skipped differ from a written zero.
std::vector<std::uint8_t> optionBody(CommonSaveData& data) {
  std::vector<std::uint8_t> body(4096, 0xAA);
  RamStream out(body.data(), static_cast<int>(body.size()));
  data.writeOptionBody(out);
  EXPECT_FALSE(out.hasFailed());
  body.resize(static_cast<std::size_t>(out.mPosition));
  return body;
}

// The stream ends exactly where the vector does, so a shortened vector acts as a save that was cut
// off. Nothing is returned: callers judge a read by the state it leaves in the data.
void readBody(CommonSaveData& data, std::vector<std::uint8_t> body) {
  RamStream in(body.data(), static_cast<int>(body.size()));
  data.readOptionBody(in);
}

std::int32_t intAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Each high byte is widened to 32 unsigned bits before its shift, since a byte of 0x80 or more
  // moved up by 24 would not fit a signed int.
  return static_cast<std::int32_t>(std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                                   std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3]);
}

void putInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // The shift runs 24, 16, 8, 0, which puts the high byte first: version 1 becomes 00 00 00 01.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Every record and course of the data given values that tell them apart.
void fillDistinct(PlayCommonData& data) {
  data.mCompletionFlags = 0x03;
  data.mChallengeFlags = 0x05;
  // The scores go straight into their ranks, past the ranking code, so the order is known in
  // advance. Table A of record 14 holds 1142 at rank 2, and table B of record 15 holds 2152 there.
  for (int i = 0; i < PlayCommonData::kStoryRecords; ++i) {
    for (int r = 0; r < 3; ++r) {
      data.getStoryScoresA(i).mScores[r] = 1000 + i * 10 + r;
      data.getStoryScoresB(i).mScores[r] = 2000 + i * 10 + r;
    }
  }
  for (int c = 0; c < PlayCommonData::kCourseCount; ++c) {
    Game::CourseRecord& course = data.getCourse(c);
    // With 30 courses the mask changes nothing, so the flag byte equals the course index; the
    // spare byte is that index plus 100.
    course.mFlags = static_cast<std::uint8_t>(c & 0x3F);
    course.mSpare = static_cast<std::uint8_t>(c + 100);
    for (int r = 0; r < 3; ++r) {
      course.mScore1P.mScores[r] = 30000 + c * 10 + r;
      course.mScore2P.mScores[r] = 40000 + c * 10 + r;
    }
  }
}

class PlayCommonDataTest : public ::testing::Test {
 protected:
  // Both values are global and outlive the test's own data, so they are put back here, where a
  // test that stopped early passes through as well.
  void TearDown() override {
    Game::GameConfig::parms.mJolvexVersion() = 0;
    qstl::game_config().unlock_challenge = false;
  }
};

TEST_F(PlayCommonDataTest, CoursesOpenInOrderExceptInTheSpecialEdition) {
  PlayCommonData data;
  // Marks left on a course past the first five and in the challenge flags show that reset clears
  // old state as well as opening courses 0 to 4.
  data.getCourse(7).mFlags = 0x3F;
  data.mChallengeFlags = 0x07;
  data.reset();
  for (int c = 0; c < PlayCommonData::kCourseCount; ++c) EXPECT_EQ(data.isCourseOpen(c), c < 5) << c;
  EXPECT_EQ(data.getCourse(7).mFlags, 0);
  EXPECT_EQ(data.mChallengeFlags, 0);

  Game::GameConfig::parms.mJolvexVersion() = 1;
  data.clearCourse(4);
  EXPECT_EQ(data.openNextCourse(), -1);
  EXPECT_FALSE(data.isCourseOpen(5)) << "a clear opens nothing in the special edition";
  Game::GameConfig::parms.mJolvexVersion() = 0;
  // The call opens the course it returns: with 5 opened here and 6 by hand, the next call gives 7.
  EXPECT_EQ(data.openNextCourse(), 5);
  data.openCourse(6);
  EXPECT_EQ(data.openNextCourse(), 7) << "the first course without its open bit";
  for (int c = 8; c < PlayCommonData::kCourseCount; ++c) data.openCourse(c);
  // Course 7 was opened by the call before and 8 to 29 by the loop, so no course is left and the
  // answer is -1.
  EXPECT_EQ(data.openNextCourse(), -1);

  // New marks: once each, and only for a bit the course has.
  EXPECT_TRUE(data.takeNewOpen(5));
  EXPECT_FALSE(data.takeNewOpen(5));
  EXPECT_FALSE(data.takeNewPerfect(5));
  EXPECT_EQ(data.getCourse(5).mFlags, Game::CourseRecord::kOpen | Game::CourseRecord::kOpenShown);
  // Course 4 still carries the clear it got while the special edition was set; that edition held
  // back only the opening.
  EXPECT_TRUE(data.takeNewClear(4));

  // The every-course-perfect latch.
  for (int c = 0; c < PlayCommonData::kCourseCount - 1; ++c) data.perfectCourse(c);
  EXPECT_FALSE(data.isAllCoursesPerfect());
  // The last bit is set directly instead of through perfectCourse, so the query itself has to
  // notice that the set is complete and record it in the completion flags.
  data.getCourse(29).mFlags |= Game::CourseRecord::kPerfect;
  EXPECT_TRUE(data.isAllCoursesPerfect());
  EXPECT_EQ(data.mCompletionFlags, PlayCommonData::kAllCoursesPerfect);
}

TEST_F(PlayCommonDataTest, TheChallengeUnlocksByTheKeyOrTheSettingAndTheKeySceneShowsOnce) {
  PlayCommonData data;
  EXPECT_FALSE(data.isChallengeUnlocked());
  // The setting is consulted at the time of the question. It stores nothing in the data, as the
  // flags at the end hold just the three bits set by the calls below.
  qstl::game_config().unlock_challenge = true;
  EXPECT_TRUE(data.isChallengeUnlocked());
  qstl::game_config().unlock_challenge = false;
  data.setKeyDelivered();
  EXPECT_TRUE(data.isChallengeUnlocked());
  EXPECT_FALSE(data.isTobboDelivered());
  data.setTobboDelivered();
  EXPECT_TRUE(data.isTobboDelivered());
  EXPECT_FALSE(data.isKeySceneShown());
  EXPECT_TRUE(data.takeKeyScene());
  EXPECT_FALSE(data.takeKeyScene());
  EXPECT_TRUE(data.isKeySceneShown());
  EXPECT_EQ(data.mChallengeFlags, 0x07);
}

TEST_F(PlayCommonDataTest, StoryRecordsTakeTheDaysAndTheAllTimeStatistics) {
  // The birth and death counts are shared by the whole program, so they are emptied before the
  // test and again after it.
  Game::BirthMgr::clear();
  Game::DeathMgr::clear();
  for (int colour : {0, 0, 2, 4}) Game::BirthMgr::inc(colour);
  for (int cause : {0, 3, 3, 6}) Game::DeathMgr::inc(cause);
  Game::BirthMgr::mergeDayIntoTotal();
  Game::DeathMgr::mergeDayIntoTotal();

  PlayCommonData data;
  int values[16] = {};
  int ranks[16] = {};
  data.entryStoryScoresA(12, values, ranks);
  // Entry 0 is the day count. Entries 1 to 7 match the deaths by cause (1, 0, 0, 2, 0, 0, 1) and
  // entry 8 their sum, 4; entries 9 to 13 match the births by colour (2, 0, 1, 0, 1) and entry 14
  // their sum, 4.
  const int expected[16] = {12, 1, 0, 0, 2, 0, 0, 1, 4, 2, 0, 1, 0, 1, 4, 0};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(values[i], expected[i]) << i;
    EXPECT_EQ(ranks[i], 0) << i;
  }
  // The statistics are the same as in the first entry and only the days differ, so 9 days push 12
  // down to rank 1 while the tied counts stay behind the older ones.
  data.entryStoryScoresA(9, values, ranks);
  EXPECT_EQ(ranks[0], 0) << "fewer days rank first";
  EXPECT_EQ(data.getStoryScoresA(0).get(1), 12);
  EXPECT_EQ(ranks[8], 1) << "an equal death count goes below";
  EXPECT_EQ(data.getStoryScoresB(0).get(0), -1) << "the other table is untouched";
  Game::BirthMgr::clear();
  Game::DeathMgr::clear();
}

TEST_F(PlayCommonDataTest, TheBlockFollowsTheOptionBytesBigEndianAndReadsBack) {
  CommonSaveData written;
  fillDistinct(written);
  const std::vector<std::uint8_t> body = optionBody(written);
  ASSERT_EQ(body.size(), static_cast<std::size_t>(kOptionBytes + kBlockBytes));
  std::size_t at = kOptionBytes;
  EXPECT_EQ(intAt(body, at), 2) << "the version";
  EXPECT_EQ(body[at + 4], 0x03) << "the completion flags";
  at += 5;
  // A0, B0, A1, B1 ... record by record.
  EXPECT_EQ(intAt(body, at), 1000);
  EXPECT_EQ(intAt(body, at + 8), 1002);
  EXPECT_EQ(intAt(body, at + 12), 2000);
  EXPECT_EQ(intAt(body, at + 24), 1010);
  // Fifteen whole pairs, then table A of the last pair (12 bytes), then two ranks of 4 bytes lead
  // to table B of record 15 at rank 2.
  EXPECT_EQ(intAt(body, at + 15 * 24 + 12 + 8), 2152);
  at += 16 * 24;
  EXPECT_EQ(body[at], 0x05) << "the challenge flags";
  ++at;
  // Course 1: flags, spare, three one-player ints, three two-player ints.
  at += 26;
  EXPECT_EQ(body[at], 1);
  EXPECT_EQ(body[at + 1], 101);
  EXPECT_EQ(intAt(body, at + 2), 30010);
  EXPECT_EQ(intAt(body, at + 14), 40010);
  EXPECT_EQ(intAt(body, kOptionBytes + kBlockBytes - 4), 40292);

  CommonSaveData read;
  readBody(read, body);
  EXPECT_EQ(optionBody(read), body);
}

TEST_F(PlayCommonDataTest, OlderBlocksLackTheSixteenthRecordAndOtherVersionsOrShortBlocksAreRefused) {
  CommonSaveData source;
  fillDistinct(source);
  source.mSoundMode = 2;
  const std::vector<std::uint8_t> current = optionBody(source);
  // The version 0 and 1 form: pair 15 cut out.
  const std::size_t pair15 = kOptionBytes + 5 + 15 * 24;

  for (std::uint32_t version : {0u, 1u}) {
    std::vector<std::uint8_t> older = current;
    older.erase(older.begin() + static_cast<std::ptrdiff_t>(pair15), older.begin() + static_cast<std::ptrdiff_t>(pair15 + 24));
    putInt(older, kOptionBytes, version);
    CommonSaveData target;
    // These marks must survive the read, since the older body holds nothing for record 15; the
    // untouched rank 0 of table B keeps its empty value of -1.
    target.getStoryScoresA(15).mScores[0] = 77;
    target.getStoryScoresB(15).mScores[2] = 88;
    readBody(target, older);
    EXPECT_EQ(target.getStoryScoresA(14).get(2), 1142) << version;
    EXPECT_EQ(target.getStoryScoresA(15).get(0), 77) << version;
    EXPECT_EQ(target.getStoryScoresB(15).get(2), 88) << version;
    EXPECT_EQ(target.getStoryScoresB(15).get(0), -1) << version;
    EXPECT_EQ(target.mChallengeFlags, 0x05) << version;
    EXPECT_EQ(target.getCourse(29).mScore2P.get(2), 40292) << version;
  }

  struct Refused {
    const char* why;
    std::vector<std::uint8_t> body;
  };
  std::vector<Refused> refused;
  // The second value ends in the same byte as the current version and the last is -1 when read as
  // signed, so the whole 32-bit number has to be compared.
  for (std::uint32_t version : {3u, 0x80000002u, 0xFFFFFFFFu}) {
    std::vector<std::uint8_t> bad = current;
    putInt(bad, kOptionBytes, version);
    refused.push_back({"an unknown version", bad});
  }
  // Every field but the last byte of the last score is present, so a reader that stored fields as
  // they came would already have changed nearly everything.
  refused.push_back({"one byte short", std::vector<std::uint8_t>(current.begin(), current.end() - 1)});
  refused.push_back({"only the version", std::vector<std::uint8_t>(current.begin(), current.begin() + kOptionBytes + 4)});
  refused.push_back({"half a version", std::vector<std::uint8_t>(current.begin(), current.begin() + kOptionBytes + 2)});
  for (const Refused& r : refused) {
    common_test::PanicCapture panics;
    CommonSaveData target;
    target.getStoryScoresA(3).mScores[1] = 5;
    target.getCourse(8).mFlags = 0x21;
    target.mChallengeFlags = 0x02;
    const std::vector<std::uint8_t> before = optionBody(target);
    readBody(target, r.body);
    std::vector<std::uint8_t> after = optionBody(target);
    // Only the part behind the option bytes has to be unchanged, because the option bytes are read
    // before the block is refused.
    EXPECT_TRUE(std::equal(before.begin() + kOptionBytes, before.end(), after.begin() + kOptionBytes)) << r.why;
    EXPECT_EQ(target.mSoundMode, current[0]) << "the option bytes before it still read: " << r.why;
    // A refused block is dropped quietly, without a panic.
    EXPECT_TRUE(panics.messages().empty()) << r.why << ": " << panics.only();
  }
}

TEST_F(PlayCommonDataTest, IndicesOutsideTheTablesStopTheGame) {
  // While panics are captured, a failed assertion returns to its caller, which makes the fallback
  // visible: an index out of range yields entry 0 of the same table.
  common_test::PanicCapture panics;
  PlayCommonData data;
  const struct {
    const char* what;
    const void* got;
    const void* fallback;
  } cases[] = {
      {"story record 16", &data.getStoryScoresA(16), &data.getStoryScoresA(0)},
      {"story record -1", &data.getStoryScoresB(-1), &data.getStoryScoresB(0)},
      {"course 30", &data.getCourse(30), &data.getCourse(0)},
      {"course -1", &data.getCourse(-1), &data.getCourse(0)},
      {"player kind 2", &data.getCourseScore(3, 2), &data.getCourseScore(3, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.fallback) << c.what;
  // One panic comes from each bad index in the table above; the fallback lookups use valid indices
  // and add none.
  EXPECT_EQ(panics.messages().size(), 5u);
  for (const std::string& message : panics.messages()) EXPECT_EQ(message, "T2Assert");
  EXPECT_EQ(&data.getCourseScore(3, 1), &data.getCourse(3).mScore2P);
  EXPECT_EQ(data.getStoryScoresA(15).get(3), -1) << "rank 3";
  EXPECT_EQ(panics.messages().size(), 6u);
}

}  // namespace
