// File: Game/TyreShadowMgr.h
//
// The tyre's joint shadows: a root for the tyre (registered with the
// shadow manager, drawn once the tyre's shadows are enabled) holding a
// flat four-sided box under the front wheel and one under the back wheel.
// `init` binds the wheels' joints "tyrefront" and "tyreback" (a model
// without one is the fatal "T2Assert" report, and the boxes then stay as
// they are); `update` places both boxes from the joints' world matrices at
// the scale the tyre hands it, once a frame. Game thread only.
#pragma once

#include "Game/JointShadowNodes.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class EnemyBase;

class TyreShadowMgr : public QKRHeapObject {
 public:
  // The root and the two boxes (front first, then back).
  explicit TyreShadowMgr(EnemyBase* tyre);
  void init();
  void update();

  // Written by the tyre before each update (1.0 at first).
  float mScale = 1.0f;
  Matrix34* mFront = nullptr;
  Matrix34* mBack = nullptr;
  EnemyBase* mTyre;
  JointShadowRootNode* mRoot;
  TyreTubeShadowNode* mFrontNode;
  TyreTubeShadowNode* mBackNode;
};

}  // namespace Game
