// The tufflet container by colour and growth stage.
#include "Game/TuffContainer.h"

#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// Holds a table of counts by colour and stage, with sums, copying and stream input and output over
// it. getCount returns a writable reference, so callers change the table through it; a bad index
// panics and yields a spare cell reset to 0, leaving the table untouched.
std::int32_t& TuffContainer::getCount(int colour, int stage) {
  if (colour < 0 || colour >= kColours || stage < 0 || stage >= kStages) {
    Sys::panic("gamePlayData", __LINE__, "T2Assert");
    mSpare = 0;
    return mSpare;
  }
  return mCounts[colour][stage];
}

int TuffContainer::getColorSum(int colour) const {
  if (colour < 0 || colour >= kColours) return 0;
  // Names the stages one by one, so a change of kStages must be carried over here.
  return mCounts[colour][0] + mCounts[colour][1] + mCounts[colour][2];
}

int TuffContainer::getStageSum(int stage) const {
  if (stage < 0 || stage >= kStages) return 0;
  int sum = 0;
  for (const auto& row : mCounts) sum += row[stage];
  return sum;
}

int TuffContainer::getTotal() const {
  int sum = 0;
  for (int c = 0; c < kColours; ++c) sum += getColorSum(c);
  return sum;
}

void TuffContainer::clear() {
  for (auto& row : mCounts) {
    for (std::int32_t& count : row) count = 0;
  }
}

void TuffContainer::copyFrom(const TuffContainer& other) {
  for (int c = 0; c < kColours; ++c) {
    for (int s = 0; s < kStages; ++s) mCounts[c][s] = other.mCounts[c][s];
  }
}

// Must go through colours, then stages, in the same order as write, or counts land in the wrong
// cells.
void TuffContainer::read(Stream& stream) {
  for (auto& row : mCounts) {
    for (std::int32_t& count : row) count = stream.readInt();
  }
}

void TuffContainer::write(Stream& stream) {
  for (int c = 0; c < kColours; ++c) {
    for (int s = 0; s < kStages; ++s) {
      stream.writeInt(mCounts[c][s]);
      stream.printf("\t# col%d happa%d\r\n", c, s);
    }
  }
}

}  // namespace Game
