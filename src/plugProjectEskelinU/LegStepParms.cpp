// The walker bosses' step parameters and the refusal of steps that never
// move.
#include "Game/LegStepParms.h"

#include "qstl/os/report.h"

namespace Game {

LegStepParms::LegStepParms(const Defaults& defaults)
    : Parameters("EnemyParmsBase"),
      mBaseSpeed(this, makeFourCharId("fp01"), "ベース係数", defaults.mBaseSpeed, 0.0f, 10.0f),
      mRiseAccel(this, makeFourCharId("fp02"), "上げ減速係数", defaults.mRiseAccel, -5.0f, 5.0f),
      mFallAccel(this, makeFourCharId("fp03"), "下げ加速係数", 0.5f, -5.0f, 5.0f),
      mMinSpeed(this, makeFourCharId("fp04"), "最低減加速係数", defaults.mMinSpeed, -10.0f, 10.0f),
      mMaxSpeed(this, makeFourCharId("fp05"), "最高減加速係数", 10.0f, -10.0f, 10.0f),
      mLift(this, makeFourCharId("fp06"), "足の振り上げ", defaults.mLift, 0.0f, 200.0f),
      mDefaults(defaults) {}

// fp04 is the lower limit of the step speed and fp01 is added to it, so their sum is the slowest
// progress of a step. With fp04 at -2 and fp01 at 1 the sum is -1, and a foot held at that limit
// would never reach its target.
void LegStepParms::keepMovingSteps(const char* kind) {
  if (mMinSpeed() + mBaseSpeed() <= 0.0f) {
    qstl::os::report("%s: steps of speed fp04 %g + fp01 %g never move; the defaults are kept\n", kind,
                     static_cast<double>(mMinSpeed()), static_cast<double>(mBaseSpeed()));
    // Both values go back together, because the sum was judged and not either one alone.
    mMinSpeed.mValue = mDefaults.mMinSpeed;
    mBaseSpeed.mValue = mDefaults.mBaseSpeed;
  }
}

}  // namespace Game
