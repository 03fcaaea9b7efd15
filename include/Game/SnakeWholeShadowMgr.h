// File: Game/SnakeWholeShadowMgr.h
//
// The SnakeWhole's joint shadows: a root for it (registered with the shadow
// manager) holding nine pairs of a horizontal tube and a disc along its body,
// the tube of pair i from joint i to joint i + 1 and the last one reaching
// forward from the snout along its X axis. `init` binds the joints of the body, tail to snout
// (a model without one is the fatal "T2Assert" report, and the shadows then
// stay as they are); `update` places every pair once a frame, and nothing
// changes while the SnakeWhole is underground; `detachNodes` takes every node
// off the root while it hides and `attachNodes` puts them back in pair
// order. Game thread only.
#pragma once

#include "Game/JointShadowNodes.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

class EnemyBase;

class SnakeWholeShadowMgr : public QKRHeapObject {
 public:
  static constexpr int kJoints = 9;
  // The root and the nodes, attached.
  explicit SnakeWholeShadowMgr(EnemyBase* owner);
  void init();
  void update();
  // All nodes on the root in pair order; nothing when it has any.
  void attachNodes();
  // All nodes off the root; nothing when it has none.
  void detachNodes();

  const Matrix34* mJoints[kJoints] = {};
  EnemyBase* mOwner;
  JointShadowRootNode* mRoot;
  SnakeWholeTubeShadowNode* mTubes[kJoints] = {};
  SnakeWholeSphereShadowNode* mSpheres[kJoints] = {};
};

}  // namespace Game
