// File: Game/TyreShadowMgr.h
//
// The holder of the tyre's two tube shadows: `init` binds the joints
// "tyrefront" and "tyreback" of the tyre's model, `update` places both
// shadows at the joints' world positions with the opacity the tyre hands
// it. This first version keeps the placed centres and the opacity; the
// tube shadows' drawing comes with the joint-shadow renderer. Game thread
// only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class EnemyBase;

class TyreShadowMgr : public QKRHeapObject {
 public:
  explicit TyreShadowMgr(EnemyBase* tyre) : mTyre(tyre) {}
  void init();
  void update();

  EnemyBase* mTyre;
  SysShape::Joint* mFront = nullptr;
  SysShape::Joint* mBack = nullptr;
  float mAlpha = 0.0f;
  Vector3f mFrontCentre{0.0f, 0.0f, 0.0f};
  Vector3f mBackCentre{0.0f, 0.0f, 0.0f};
  int mUpdates = 0;
};

}  // namespace Game
