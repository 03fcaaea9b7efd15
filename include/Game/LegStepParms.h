// File: Game/LegStepParms.h
//
// The step parameters of a boss on the four-legged walker
// (`Game::LegStepParms`): the first block entries fp01 to fp06 of the
// BigFoot, the Damagumo, the Houdai and the BigTreasure, each kind with its
// own defaults (the fall and the top speed are 0.5 and 10 for all). A
// kind's block adds its own entries after them. Game thread only.
#pragma once

#include "sysCommonU/Parameters.h"

namespace Game {

struct LegStepParms : public Parameters {
  struct Defaults {
    float mBaseSpeed;
    float mRiseAccel;
    float mMinSpeed;
    float mLift;
  };
  explicit LegStepParms(const Defaults& defaults);
  // A read set whose slowest step (fp04 + fp01) does not move forward is
  // refused: both go back to their defaults, with a report line that
  // names the kind.
  void keepMovingSteps(const char* kind);

  Parm<float> mBaseSpeed;  // fp01
  Parm<float> mRiseAccel;  // fp02
  Parm<float> mFallAccel;  // fp03
  Parm<float> mMinSpeed;   // fp04
  Parm<float> mMaxSpeed;   // fp05
  Parm<float> mLift;       // fp06
  const Defaults mDefaults;
};

}  // namespace Game
