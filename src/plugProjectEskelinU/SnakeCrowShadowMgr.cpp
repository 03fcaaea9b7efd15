// The SnakeCrow's body shadows.
#include "Game/SnakeCrowShadowMgr.h"

#include "Game/EnemyBase.h"

namespace Game {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/SnakeCrowShadowMgr";

struct Segment {
  const char* mJoint;
  float mTube;
  float mSphere;
};

// The last tube reaches forward from the snout.
constexpr Segment kSegments[SnakeCrowShadowMgr::kJoints] = {
    {"bodyjnt2", 17.5f, 17.5f},
    {"bodyjnt3", 16.5f, 17.5f},
    {"bodyjnt4", 13.5f, 15.0f},
    {"bodyjnt5", 11.0f, 12.0f},
    {"bodyjnt6", 9.0f, 10.0f},
    {"bodyjnt7", 7.0f, 7.5f},
    {"bodyjnt8", 6.0f, 6.5f},
    {"kutijnt1", 7.5f, 17.5f},
};
constexpr float kSnoutReach = 80.0f;

}  // namespace

SnakeCrowShadowMgr::SnakeCrowShadowMgr(EnemyBase* owner) : mOwner(owner), mRoot(new JointShadowRootNode(shadowMgr, owner)) {
  for (int i = 0; i < kJoints; ++i) {
    mTubes[i] = new SnakeCrowTubeShadowNode();
    mSpheres[i] = new SnakeCrowSphereShadowNode();
  }
  attachNodes();
}

void SnakeCrowShadowMgr::init() {
  for (int i = 0; i < kJoints; ++i) mJoints[i] = bindShadowJoint(mOwner, kSegments[i].mJoint, kFile, __LINE__);
}

void SnakeCrowShadowMgr::update() {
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
    input.mRadius = kSegments[i].mTube;
    mTubes[i]->makeShadowMatrix(input, p, mJoints[i + 1]->getColumn(3));
    input.mRadius = kSegments[i].mSphere;
    mSpheres[i]->makeShadowMatrix(input, p);
  }
  const Vector3f snout = mJoints[kLast]->getColumn(3);
  const Vector3f forward = mJoints[kLast]->getColumn(0);
  input.mRadius = kSegments[kLast].mTube;
  mTubes[kLast]->makeShadowMatrix(input, snout + forward, snout + forward * kSnoutReach);
  input.mRadius = kSegments[kLast].mSphere;
  mSpheres[kLast]->makeShadowMatrix(input, snout);
}

void SnakeCrowShadowMgr::attachNodes() {
  if (mRoot->getChild() != nullptr) return;
  for (int i = 0; i < kJoints; ++i) {
    mRoot->add(mTubes[i]);
    mRoot->add(mSpheres[i]);
  }
}

void SnakeCrowShadowMgr::detachNodes() {
  if (mRoot->getChild() == nullptr) return;
  for (int i = 0; i < kJoints; ++i) {
    mTubes[i]->remove();
    mSpheres[i]->remove();
  }
}

}  // namespace Game
