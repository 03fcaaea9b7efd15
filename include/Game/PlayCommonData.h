// File: Game/PlayCommonData.h
//
// What the game remembers across every save slot of the card file: the
// completion bits of the story endings, the two tables of story records,
// and the challenge block (thirty courses with their flags and best
// scores, and the challenge unlock bits). It is the first part of the
// common save data, which streams it after its option bytes. Game thread,
// and the card task while an option block is read or written.
#pragma once

#include <cstdint>

#include "Game/Highscore.h"
#include "Quarto/QKernel/QKRHeap.h"

class Stream;

namespace Game {

// One challenge course: its flag bits and best scores of one- and
// two-player play.
struct CourseRecord : public QKRHeapObject {
  static constexpr std::uint8_t kOpen = 1 << 0;
  static constexpr std::uint8_t kClear = 1 << 1;
  static constexpr std::uint8_t kPerfect = 1 << 2;
  // Bits 3 to 5: bit 0, 1 or 2 has been shown to the player.
  static constexpr std::uint8_t kOpenShown = 1 << 3;
  static constexpr std::uint8_t kClearShown = 1 << 4;
  static constexpr std::uint8_t kPerfectShown = 1 << 5;

  std::uint8_t mFlags = 0;
  std::uint8_t mSpare = 0;
  Highscore mScore1P;
  Highscore mScore2P;
};

class PlayCommonData : public QKRHeapObject {
 public:
  // The stream form's version; 0 and 1 lack the sixteenth story record.
  static constexpr std::int32_t kVersion = 2;
  static constexpr int kStoryRecords = 16;
  static constexpr int kCourseCount = 30;
  static constexpr int kRanks = 3;

  // completionFlags
  static constexpr std::uint8_t kDebtEndingSeen = 1 << 0;
  static constexpr std::uint8_t kCompletionEndingSeen = 1 << 1;
  static constexpr std::uint8_t kAllCoursesPerfect = 1 << 2;
  // challengeFlags
  static constexpr std::uint8_t kKeyDelivered = 1 << 0;
  static constexpr std::uint8_t kKeySceneShown = 1 << 1;
  static constexpr std::uint8_t kTobboDelivered = 1 << 2;

  // Both story tables and the thirty courses, then reset.
  PlayCommonData();
  virtual ~PlayCommonData();

  // Every flag 0 and every table empty; then courses 0 to 4 are open.
  void reset();

  // A story record (0 to 15); outside that the game stops with
  // "T2Assert" and gets record 0.
  Lowscore& getStoryScoresA(int index);
  Lowscore& getStoryScoresB(int index);
  const Lowscore& getStoryScoresA(int index) const {
    return const_cast<PlayCommonData*>(this)->getStoryScoresA(index);
  }
  const Lowscore& getStoryScoresB(int index) const {
    return const_cast<PlayCommonData*>(this)->getStoryScoresB(index);
  }
  // The sixteen values of the run now (days, deaths by cause and in all,
  // births by colour and in all, play minutes) into values, each entered
  // into its record; ranks gets the rank each took or -1.
  void entryStoryScoresA(int days, int values[kStoryRecords], int ranks[kStoryRecords]);
  void entryStoryScoresB(int days, int values[kStoryRecords], int ranks[kStoryRecords]);

  // A course record (0 to 29); outside that the game stops with
  // "T2Assert" and gets course 0.
  CourseRecord& getCourse(int index);
  bool isCourseOpen(int index) { return (getCourse(index).mFlags & CourseRecord::kOpen) != 0; }
  bool isCourseCleared(int index) { return (getCourse(index).mFlags & CourseRecord::kClear) != 0; }
  bool isCoursePerfect(int index) { return (getCourse(index).mFlags & CourseRecord::kPerfect) != 0; }
  void openCourse(int index) { getCourse(index).mFlags |= CourseRecord::kOpen; }
  void clearCourse(int index) { getCourse(index).mFlags |= CourseRecord::kClear; }
  // Also latches the every-course-perfect bit once all have it.
  void perfectCourse(int index);
  // Opens the first course not yet open and gives its index; -1 when all
  // are open, or at once for the special edition (`JolvexVersion`).
  int openNextCourse();
  // True, marking it shown, the first time the course is seen open
  // (cleared, perfect); false when it is not or was already shown.
  bool takeNewOpen(int index) { return takeNew(index, CourseRecord::kOpen, CourseRecord::kOpenShown); }
  bool takeNewClear(int index) { return takeNew(index, CourseRecord::kClear, CourseRecord::kClearShown); }
  bool takeNewPerfect(int index) { return takeNew(index, CourseRecord::kPerfect, CourseRecord::kPerfectShown); }
  // Every course cleared without loss; latched in the completion flags.
  bool isAllCoursesPerfect();
  // players 0: one player, 1: two; other values stop the game ("T2Assert")
  // and give the one-player table.
  Highscore& getCourseScore(int course, int players);

  // The program's unlock setting, or the key delivered in the story.
  bool isChallengeUnlocked() const;
  // Both mark the common save data changed so the next option save
  // writes them.
  void setKeyDelivered();
  void setTobboDelivered();
  bool isTobboDelivered() const { return (mChallengeFlags & kTobboDelivered) != 0; }
  // True the first time: the key-found scene is due.
  bool takeKeyScene();
  bool isKeySceneShown() const { return (mChallengeFlags & kKeySceneShown) != 0; }

  // Big-endian in binary mode; the layout never depends on a count read.
  void write(Stream& stream);
  // A block of another version than 0 to 2, or one that ends early, is
  // refused with a report and changes nothing (false).
  bool read(Stream& stream);

  std::uint8_t mCompletionFlags = 0;
  Lowscore* mStoryScoresA = nullptr;
  Lowscore* mStoryScoresB = nullptr;
  int mCourseCount = 0;
  CourseRecord* mCourses = nullptr;
  std::uint8_t mChallengeFlags = 0;

 private:
  bool takeNew(int index, std::uint8_t bit, std::uint8_t shown);
  void entryStoryScores(Lowscore* table, int days, int values[kStoryRecords], int ranks[kStoryRecords]);
  void markChanged();
};

}  // namespace Game
