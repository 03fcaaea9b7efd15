// File: Game/TuffContainer.h
//
// Tuffs kept between days or floors, counted by colour (0 to 6) and growth
// stage (0 to 2). Plain value; game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/SysPanic.h"

namespace Game {

struct TuffContainer {
  static constexpr int kColours = 7;
  static constexpr int kStages = 3;

  // The counter of a colour and stage ("T2Assert" outside the table, then
  // a spare counter that nothing reads).
  std::int32_t& getCount(int colour, int stage) {
    if (colour < 0 || colour >= kColours || stage < 0 || stage >= kStages) {
      Sys::panic("tuffContainer", __LINE__, "T2Assert");
      mSpare = 0;
      return mSpare;
    }
    return mCounts[colour][stage];
  }
  int getColorSum(int colour) const {
    if (colour < 0 || colour >= kColours) return 0;
    return mCounts[colour][0] + mCounts[colour][1] + mCounts[colour][2];
  }
  int getTotal() const {
    int sum = 0;
    for (int c = 0; c < kColours; ++c) sum += getColorSum(c);
    return sum;
  }
  void clear() {
    for (auto& row : mCounts) {
      for (std::int32_t& count : row) count = 0;
    }
  }

  std::int32_t mCounts[kColours][kStages] = {};
  std::int32_t mSpare = 0;
};

}  // namespace Game
