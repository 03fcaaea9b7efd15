// File: Game/GameStat.h
//
// The game's statistics counters: tuffs per colour (0 to 6) counted as the
// world makes them. The game system resets them when it initialises.
// Game thread only.
#pragma once

#include <cstdint>

namespace Game {
namespace GameStat {

struct TuffCounter {
  static constexpr int kColourCount = 7;

  void clear();
  // A colour above 6 stops with "T2Assert".
  void inc(int colour);
  int operator()(int colour) const;

  std::int32_t mCounts[kColourCount] = {};
};

// Tuffs made by generators this section.
extern TuffCounter generatedTuffs;

// Tuffs a player lost this section, by cause (0 a fall out of the world).
constexpr int kLossFall = 0;
constexpr int kLossCauseCount = 8;
extern std::int32_t losses[kLossCauseCount];
// One more loss of the cause ("T2Assert" for an unknown cause).
void countLoss(int cause);

// Every counter back to 0.
void clear();

}  // namespace GameStat
}  // namespace Game
