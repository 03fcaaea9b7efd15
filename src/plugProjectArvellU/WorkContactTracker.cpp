// The contact tracker of the work items: touch, the per-tick lapse check
// and stop.
#include "Game/WorkContactTracker.h"

#include "Game/GameSystem.h"

namespace Game {

namespace {

constexpr std::int32_t kCounterWrap = 1073741824;

std::int32_t currentTick() { return gameSystem != nullptr ? gameSystem->mFrameCounter : 0; }

}  // namespace

int WorkContactTracker::touch() {
  mLastTouchTick = currentTick();
  if ((mFlags & kContactBegun) == 0) {
    mFlags |= kContactBegun;
    return kBegun;
  }
  if ((mFlags & kLapsedFlag) != 0) {
    mFlags &= static_cast<std::uint8_t>(~kLapsedFlag);
    return kResumed;
  }
  return kNone;
}

int WorkContactTracker::update() {
  if ((mFlags & kStopped) != 0) return kNone;
  // The counter goes from 1073741824 back to 0; a negative difference is
  // taken up by 1073741824, one tick short of the counter's period.
  std::int32_t elapsed = currentTick() - mLastTouchTick;
  if (elapsed < 0) elapsed += kCounterWrap;
  if (elapsed <= mLapseTicks) return kNone;
  if ((mFlags & kContactBegun) != 0 && (mFlags & kLapsedFlag) == 0) {
    mFlags |= kLapsedFlag;
    return kLapsed;
  }
  return kNone;
}

}  // namespace Game
