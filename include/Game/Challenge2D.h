// File: Game/Challenge2D.h
//
// What the two-player title and result states hand to the challenge and
// versus selection screens and to the challenge result screen: one
// course's summary per challenge course, the versus stages' name numbers
// and the scored result of a finished course. The screens read them
// through pointers in their display records. Game thread.
#pragma once

#include <cstdint>

namespace Game {

class Highscore;
struct TuffContainer;

// One challenge course as the selection screen shows it.
struct CourseInfo2D {
  static constexpr std::uint8_t kOpened = 0x01;
  static constexpr std::uint8_t kCleared = 0x02;
  static constexpr std::uint8_t kPerfect = 0x04;
  static constexpr std::uint8_t kNewlyOpened = 0x08;
  static constexpr std::uint8_t kNewlyCleared = 0x10;
  static constexpr std::uint8_t kNewlyPerfect = 0x20;

  std::int32_t mFloorCount = 0;
  std::int32_t mDopeCount1 = 0;
  std::int32_t mDopeCount0 = 0;
  // Seconds, truncated.
  std::int32_t mTimeLimit = 0;
  TuffContainer* mContainer = nullptr;
  Highscore* mScore1P = nullptr;
  Highscore* mScore2P = nullptr;
  std::int32_t mNameNumber = 0;
  std::uint8_t mFlags = 0;
};

// The thirty courses of the selection screen ("T2Assert" for an index
// outside them).
class CourseInfoList {
 public:
  static constexpr int kCount = 30;
  CourseInfo2D& operator()(int index);
  void clear();

  CourseInfo2D mInfos[kCount];
};

// The versus stages' name numbers, one per stage ("ZANNEN\n" for an index
// outside them). The numbers live in the heap they were made in.
class StageNameNumbers {
 public:
  // `count` numbers, all 0 (none for 0 or less).
  void create(int count);
  // Forgets the numbers (their heap goes with the state that made them).
  void forget() {
    mNumbers = nullptr;
    mCount = 0;
  }
  std::int32_t& operator()(int index);

  std::int32_t* mNumbers = nullptr;
  std::int32_t mCount = 0;
};

// A finished challenge course's score for the result screen.
struct ChallengeResult {
  static constexpr std::uint8_t kOnePlayer = 0x01;
  static constexpr std::uint8_t kCleared = 0x02;
  static constexpr std::uint8_t kClearedWithoutLoss = 0x04;
  static constexpr std::uint8_t kClearedBefore = 0x08;
  static constexpr std::uint8_t kPerfectBefore = 0x10;

  std::uint8_t mFlags = 0;
  std::int32_t mCourseIndex = 0;
  std::int32_t mTimeScore = 0;
  std::int32_t mTreasureScore = 0;
  std::int32_t mTuffScore = 0;
  std::int32_t mTotalScore = 0;
  std::int32_t mNameNumber = 0;
  // The course's score table of the kind played (one or two players).
  Highscore* mScores = nullptr;
};

}  // namespace Game
