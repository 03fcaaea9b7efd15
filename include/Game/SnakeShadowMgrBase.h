// File: Game/SnakeShadowMgrBase.h
//
// The snakes' joint shadows (`Game::SnakeShadowMgrBase`): a root for the
// snake (registered with the shadow manager) holding N pairs of a
// horizontal tube and a disc along its body, the tube of pair i from joint
// i to joint i + 1 and the last one reaching forward from the snout along
// its X axis. A kind gives its segments (joint, tube and disc radius, tail
// to snout), the snout's reach and its node kinds, and binds the joints in
// its own `init`; `update` places every pair once a frame, and nothing
// changes while the snake is underground or a joint is unbound;
// `detachNodes` takes every node off the root while it hides and
// `attachNodes` puts them back in pair order. Game thread only.
#pragma once

#include "Game/EnemyBase.h"
#include "Game/JointShadowNodes.h"
#include "Quarto/QKernel/QKRHeap.h"

namespace Game {

struct SnakeShadowSegment {
  const char* mJoint;
  float mTube;
  float mSphere;
};

template <int N, class Tube, class Sphere>
class SnakeShadowMgrBase : public QKRHeapObject {
 public:
  static constexpr int kJoints = N;

  // The root and the nodes, attached.
  SnakeShadowMgrBase(EnemyBase* owner, const SnakeShadowSegment* segments, float snoutReach)
      : mOwner(owner), mRoot(new JointShadowRootNode(shadowMgr, owner)), mSegments(segments), mSnoutReach(snoutReach) {
    for (int i = 0; i < kJoints; ++i) {
      mTubes[i] = new Tube();
      mSpheres[i] = new Sphere();
    }
    attachNodes();
  }

  void update() {
    if (mOwner->isUnderground()) return;
    for (const Matrix34* joint : mJoints) {
      if (joint == nullptr) return;
    }
    JointShadowInput input;
    input.mPosition = mOwner->getPosition();
    input.mDirection = Vector3f(0.0f, 1.0f, 0.0f);
    constexpr int kLast = kJoints - 1;
    for (int i = 0; i < kLast; ++i) {
      const Vector3f p = mJoints[i]->getColumn(3);
      input.mRadius = mSegments[i].mTube;
      mTubes[i]->makeShadowMatrix(input, p, mJoints[i + 1]->getColumn(3));
      input.mRadius = mSegments[i].mSphere;
      mSpheres[i]->makeShadowMatrix(input, p);
    }
    const Vector3f snout = mJoints[kLast]->getColumn(3);
    const Vector3f forward = mJoints[kLast]->getColumn(0);
    input.mRadius = mSegments[kLast].mTube;
    mTubes[kLast]->makeShadowMatrix(input, snout + forward, snout + forward * mSnoutReach);
    input.mRadius = mSegments[kLast].mSphere;
    mSpheres[kLast]->makeShadowMatrix(input, snout);
  }

  // All nodes on the root in pair order; nothing when it has any.
  void attachNodes() {
    if (mRoot->getChild() != nullptr) return;
    for (int i = 0; i < kJoints; ++i) {
      mRoot->add(mTubes[i]);
      mRoot->add(mSpheres[i]);
    }
  }

  // All nodes off the root; nothing when it has none.
  void detachNodes() {
    if (mRoot->getChild() == nullptr) return;
    for (int i = 0; i < kJoints; ++i) {
      mTubes[i]->remove();
      mSpheres[i]->remove();
    }
  }

  const Matrix34* mJoints[kJoints] = {};
  EnemyBase* mOwner;
  JointShadowRootNode* mRoot;
  Tube* mTubes[kJoints] = {};
  Sphere* mSpheres[kJoints] = {};
  const SnakeShadowSegment* mSegments;
  float mSnoutReach;
};

}  // namespace Game
