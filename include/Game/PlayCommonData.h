// File: Game/PlayCommonData.h
//
// The progress that belongs to the whole save file rather than to one
// player: the challenge-mode scores and results. Its stream form begins with
// the version (32-bit, 2) and a byte. Game thread.
#pragma once

#include <cstdint>

#include "Game/Highscore.h"
#include "Quarto/QKernel/QKRHeap.h"

class Stream;

namespace Game {

class PlayCommonData : public QKRHeapObject {
 public:
  static constexpr std::int32_t kVersion = 2;

  PlayCommonData();
  virtual ~PlayCommonData() = default;

  void reset();
  void write(Stream& stream);
  // A stream of another version leaves the records as they are.
  void read(Stream& stream);
  // The challenge game is open: the program's unlock setting, or bit 0 of
  // the challenge flags.
  bool isChallengeOpen() const;
  // Every challenge course was completed: bit 2 of the challenge flags
  // (the course records set it).
  bool areAllCoursesFlagged() const;

  // The high-score table of a course: table 0 or 1, stage 0-15 (outside
  // them the game stops with "T2Assert" and gets table 0 of stage 0).
  Highscore& getHighscore(int table, int stage);
  const Highscore& getHighscore(int table, int stage) const {
    return const_cast<PlayCommonData*>(this)->getHighscore(table, stage);
  }

  static constexpr int kHighscoreTables = 2;
  static constexpr int kHighscoreStages = 16;

  std::uint8_t mChallengeFlags = 0;
  // Kept while the program runs; the save form of the common data does
  // not hold them yet.
  Highscore mHighscores[kHighscoreTables][kHighscoreStages];
};

}  // namespace Game
