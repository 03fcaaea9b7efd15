// File: Game/Highscore.h
//
// One high-score table of a challenge course: three ranked results, -1
// for an empty place. A new result takes the first place whose stored
// result is empty or strictly lower; the places below move down and the
// last drops out. Game thread.
#pragma once

#include <cstdint>

namespace Game {

class Highscore {
 public:
  static constexpr int kRanks = 3;

  Highscore() { clear(); }
  void clear();
  // The result at a rank; a rank outside 0-2 stops the game ("T2Assert")
  // and gives -1.
  std::int32_t getScore(int rank) const;
  // The place taken (0-2), or -1; a result of -1 is never inserted.
  int insert(std::int32_t score);

  std::int32_t mScores[kRanks];
};

}  // namespace Game
