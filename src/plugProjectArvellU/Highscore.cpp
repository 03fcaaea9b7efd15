// The high-score table: ranked results and the insert.
#include "Game/Highscore.h"

#include "sysCommonU/SysPanic.h"

namespace Game {

void Highscore::clear() {
  for (std::int32_t& score : mScores) score = -1;
}

std::int32_t Highscore::getScore(int rank) const {
  if (rank < 0 || rank >= kRanks) {
    Sys::panic("highscore", __LINE__, "T2Assert");
    return -1;
  }
  return mScores[rank];
}

int Highscore::insert(std::int32_t score) {
  if (score == -1) return -1;
  for (int place = 0; place < kRanks; ++place) {
    if (mScores[place] == -1 || mScores[place] < score) {
      for (int i = kRanks - 1; i > place; --i) mScores[i] = mScores[i - 1];
      mScores[place] = score;
      return place;
    }
  }
  return -1;
}

}  // namespace Game
