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
  // Never below 0; a colour above 6 stops with "T2Assert".
  void dec(int colour);
  int operator()(int colour) const;
  // The seven colours summed.
  int total() const;

  std::int32_t mCounts[kColourCount] = {};
};

// Tuffs made by generators this section.
extern TuffCounter generatedTuffs;
// Tuffs in the field by colour (each tuff counted from its birth to its
// end, under its current colour).
extern TuffCounter fieldTuffs;

// Tuffs a player lost this section, by cause (0 a fall out of the world
// or crushed, 2 burnt, 3 drowned, 4 electrocuted, 5 blown up, 6 gassed;
// 1 and 7 left behind at sunset, 7 also any other death).
constexpr int kLossFall = 0;
constexpr int kLossCauseCount = 8;
extern std::int32_t losses[kLossCauseCount];
// One more loss of the cause ("T2Assert" for an unknown cause).
void countLoss(int cause);

// Every counter back to 0.
void clear();

}  // namespace GameStat
}  // namespace Game
