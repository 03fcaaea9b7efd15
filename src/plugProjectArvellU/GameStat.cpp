// The game's statistics counters.
#include "Game/GameStat.h"

#include "sysCommonU/SysPanic.h"

namespace Game {

namespace GameStat {

TuffCounter generatedTuffs;
TuffCounter fieldTuffs;
std::int32_t losses[kLossCauseCount] = {};

void countLoss(int cause) {
  if (cause < 0 || cause >= kLossCauseCount) {
    Sys::panic("gameStat", __LINE__, "T2Assert");
    return;
  }
  ++losses[cause];
}

void TuffCounter::clear() {
  for (std::int32_t& count : mCounts) count = 0;
}

void TuffCounter::inc(int colour) {
  if (colour < 0 || colour >= kColourCount) {
    Sys::panic("gameStat", __LINE__, "T2Assert");
    return;
  }
  ++mCounts[colour];
}

void TuffCounter::dec(int colour) {
  if (colour < 0 || colour >= kColourCount) {
    Sys::panic("gameStat", __LINE__, "T2Assert");
    return;
  }
  if (mCounts[colour] > 0) --mCounts[colour];
}

int TuffCounter::total() const {
  int sum = 0;
  for (std::int32_t count : mCounts) sum += count;
  return sum;
}

int TuffCounter::operator()(int colour) const {
  return colour >= 0 && colour < kColourCount ? mCounts[colour] : 0;
}

void clear() {
  generatedTuffs.clear();
  fieldTuffs.clear();
  for (std::int32_t& count : losses) count = 0;
}

}  // namespace GameStat
}  // namespace Game
