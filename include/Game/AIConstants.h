// File: Game/AIConstants.h
//
// Two small global settings objects of the world, both made by the game
// system when none exists:
// - `AIConstants` ("aiConstants"): gravity, the spray recipe count, the
//   total debt and the players' first camera angle, read from
//   "/user/Arvell/aiConstants.txt" over their defaults;
// - `OptimiseController` ("Dynamics"): the switches that turn the tuffs'
//   costly neck-joint work and the collision buffer on and off; never read
//   from a file.
// Reached through `Game::aiConstants` and `Game::optimiseController`, null
// while none exists. Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/TagParameters.h"

namespace Game {

class AIConstants : public QKRHeapObject {
 public:
  // The gravity used when the file does not give one (world units per
  // second squared).
  static constexpr float kDefaultGravity = 980.0f;
  static constexpr const char* kFileName = "/user/Arvell/aiConstants.txt";

  // The defaults, then the file when it exists; publishes the instance.
  AIConstants();
  ~AIConstants();

  struct Parms : public TagParameters {
    Parms();
    PrimTagParm<float> mGravity;
    PrimTagParm<int> mDopeCount;
    PrimTagParm<int> mDebt;
    PrimTagParm<float> mCameraAngle;
  };

  // Reads tagged values from a text file image of size bytes.
  void read(const void* text, int size);

  // The players' first camera angle in radians for a map start direction
  // in radians.
  float startCameraAngle(float startDirection) const;

  Parms mParms;
};

class OptimiseController : public QKRDisposer {
 public:
  OptimiseController();
  ~OptimiseController() override;

  struct Parms : public Parameters {
    Parms();
    Parm<bool> mTuffNeck;         // c000
    Parm<bool> mCollisionBuffer;  // c001
  };

  bool isTuffNeckOn() { return mParms.mTuffNeck(); }

  Parms mParms;
};

extern AIConstants* aiConstants;
extern OptimiseController* optimiseController;

}  // namespace Game
