/*
 * Glides values to a target in equal steps, one per step call, and keeps banks of such moves in
 * groups, with volume in an array of its own.
 */
#include "Quarto/QAI/QAIMove.h"

int QAIMove::set(float value, std::uint32_t frames) {
  // An idle move is compared by where it stands, a running one by where it is heading, so
  // repeating a request does not restart the glide.
  if (stepsLeft == 0 ? value == current : value == target) return kUnchanged;
  target = value;
  if (frames == 0) {
    current = value;
    // A jump ends any move in progress.
    stepsLeft = 0;
    return kJumped;
  }
  // From 1 to 0 with frames = 3 the steps give 0.75, 0.5 and 0.25; the fourth copies the target,
  // so no rounding error remains.
  stepAmount = (current - value) / static_cast<float>(frames + 1);
  stepsLeft = static_cast<std::int32_t>(frames + 1);
  return kMoving;
}

int QAIMove::step() {
  if (stepsLeft == 0) return 0;
  if (stepsLeft-- == 1) {
    current = target;
    return 0;
  }
  current -= stepAmount;
  return 1;
}

void QAIMoveBank::resetMoves(const float (&starts)[kGroups]) {
  for (int g = 0; g < kGroups; ++g) mStart[g] = starts[g];
  for (QAIMove& m : mVolume) m.reset(starts[kVolume]);
  for (int g = kPan; g < kGroups; ++g) {
    for (QAIMove& m : mMoves[g]) m.reset(starts[g]);
  }
}

bool QAIMoveBank::setMove(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot) {
  if (moveSlot >= moveCount(group)) return false;
  QAIMove& m = group == kVolume ? mVolume[moveSlot] : mMoves[group][moveSlot];
  return m.set(value, frames) != QAIMove::kUnchanged;
}

float QAIMoveBank::getMove(Group group, std::uint8_t moveSlot) const {
  if (moveSlot >= moveCount(group)) return mStart[group];
  return group == kVolume ? mVolume[moveSlot].current : mMoves[group][moveSlot].current;
}

