// File: Game/WalkSmokeEffect.h
//
// The walking dust of an enemy's feet (`Game::WalkSmokeEffect::Mgr`): a
// record per foot joint that watches the sole come down on the floor and
// puffs once per landing, never in water. Families with feet allocate the
// records once and set each up from a joint of their model. Game thread
// only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace SysShape {
class Model;
}

namespace Game {

class EnemyBase;

namespace WalkSmokeEffect {

struct Foot : public QKRHeapObject {
  std::uint8_t mGrounded = 0;
  const Matrix34* mJointMatrix = nullptr;
  float mOffset = 0.0f;
  Vector3f mLastPosition{0.0f, 0.0f, 0.0f};
};

class Mgr {
 public:
  Mgr() = default;
  ~Mgr();
  Mgr(const Mgr&) = delete;
  Mgr& operator=(const Mgr&) = delete;

  // n records in their first state; a second call stops with "second
  // alloc".
  void alloc(int n);
  // Record index follows the joint's world matrix, `offset` above the
  // sole; it starts grounded at the joint's place.
  void setup(int index, SysShape::Model* model, const char* jointName, float offset);
  // The same over a matrix the caller keeps.
  void setup(int index, const Matrix34* jointMatrix, float offset);
  // Every record's foot step in index order.
  void update(EnemyBase* enemy);

  std::int32_t mCount = 0;
  Foot* mRecords = nullptr;
  // Puffs made (beside the effect).
  int mPuffs = 0;
};

}  // namespace WalkSmokeEffect
}  // namespace Game
