// File: Game/SnakeJointMgr.h
//
// The snakes' neck bend (`Game::SnakeJointMgr`): after the pose of a frame
// is known, the six neck joints "bodyjnt3" ... "bodyjnt8" are raised (or
// lowered) by a growing share of a height offset (0, 0.2 ... 0.8 and the
// full offset at the head), each re-aimed at the next and stretched by
// the new over the authored segment length, and the raised head matrix is
// handed back to the kit so that the joints below "bodyjnt8" follow. The
// offset blends in over the frames before a bite and out over the frames
// after it, counted at 30 a second. A blend of no frames stands at its end
// (ratio 1 bending, 0 returning) and a segment of no authored length
// keeps a stretch of 1. Each snake owns one; the one whose snake is being
// animated is the active manager, which the "bodyjnt8" callback bends.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"

class Q3DJoint;

namespace Game {

class EnemyBase;

class SnakeJointMgr : public QKRHeapObject {
 public:
  static constexpr int kJoints = 6;
  enum Mode : std::int32_t { kOff = 0, kBending = 1, kReturning = 2 };

  explicit SnakeJointMgr(EnemyBase* owner);
  // The six joints' world matrices (a joint the model lacks stays null)
  // and the callback on "bodyjnt8".
  void setup();
  void startBend(float height, float frames);
  void startReturn(float frames);
  void stop() { mBendMode = kOff; }
  // Becomes the active manager and advances the blend; the mode.
  std::int32_t update();
  static void clearActive() { sActive = nullptr; }
  static SnakeJointMgr* active() { return sActive; }
  // Rewrites the six matrices and the kit's current joint matrix (nothing
  // when off or a matrix is missing).
  void bend();
  static int bodyJointCallback(Q3DJoint* joint, std::uint32_t timing);

  EnemyBase* mOwner;
  Matrix34* mBodyMatrix[kJoints] = {};
  std::int32_t mBendMode = kOff;
  float mBendHeight = 0.0f;
  float mBendFrames = 0.0f;
  float mBendFramesLeft = 0.0f;
  float mBendRatio = 0.0f;

 private:
  static SnakeJointMgr* sActive;
};

}  // namespace Game
