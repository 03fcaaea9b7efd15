// File: Game/UmimushiShadowMgr.h
//
// The UmiMushi's joint shadows: a root for it (registered with the shadow
// manager) holding a thin tube from "weak_joint1" to a point behind
// "weak_joint2", and a disc at that point, an ellipse along the joint
// while the UmiMushi lives and a circle once it does not. `init` binds the
// two joints at every birth (a model without one is the fatal "T2Assert"
// report, and the shadows then stay as they are); `update` places both
// once a frame and takes the tube off the root while the UmiMushi's
// carcass is being carried, putting it back in front otherwise. Game
// thread only.
#pragma once

#include "Game/JointShadowNodes.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class EnemyBase;

class UmimushiShadowMgr : public QKRHeapObject {
 public:
  // The root, the tube and the sphere (in that order on the root).
  explicit UmimushiShadowMgr(EnemyBase* owner);
  void init();
  void update();

  Matrix34* mTubeJoint = nullptr;
  Matrix34* mSphereJoint = nullptr;
  EnemyBase* mOwner;
  JointShadowRootNode* mRoot;
  UmimushiTubeShadowNode* mTube;
  UmimushiSphereShadowNode* mSphere;
};

}  // namespace Game
