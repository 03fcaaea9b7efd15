// The SnakeWhole's body shadows.
#include "Game/SnakeWholeShadowMgr.h"

#include "Game/EnemyBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

struct Segment {
  const char* mJoint;
  float mTube;
  float mSphere;
};

// The last tube reaches forward from the snout.
constexpr Segment kSegments[SnakeWholeShadowMgr::kJoints] = {
    {"foot_joint1", 7.5f, 7.5f},
    {"leg_joint2", 7.5f, 7.5f},
    {"leg_joint1", 20.0f, 20.0f},
    {"bodyjnt4", 27.5f, 30.0f},
    {"bodyjnt5", 22.5f, 25.0f},
    {"bodyjnt6", 15.0f, 17.5f},
    {"bodyjnt7", 9.0f, 11.0f},
    {"bodyjnt8", 8.0f, 8.0f},
    {"kutijnt1", 10.0f, 22.5f},
};
constexpr float kSnoutReach = 100.0f;

}  // namespace

SnakeWholeShadowMgr::SnakeWholeShadowMgr(EnemyBase* owner) : mOwner(owner), mRoot(new JointShadowRootNode(shadowMgr, owner)) {
  for (int i = 0; i < kJoints; ++i) {
    mTubes[i] = new SnakeWholeTubeShadowNode();
    mSpheres[i] = new SnakeWholeSphereShadowNode();
  }
  attachNodes();
}

void SnakeWholeShadowMgr::init() {
  // The snake's manager stops the load for a joint its model lacks; the
  // shadow then casts nothing.
  SysShape::Model* model = mOwner->mModel;
  for (int i = 0; i < kJoints; ++i) {
    SysShape::Joint* joint = model != nullptr ? model->getJoint(kSegments[i].mJoint) : nullptr;
    mJoints[i] = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  }
}

void SnakeWholeShadowMgr::update() {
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

void SnakeWholeShadowMgr::attachNodes() {
  if (mRoot->getChild() != nullptr) return;
  for (int i = 0; i < kJoints; ++i) {
    mRoot->add(mTubes[i]);
    mRoot->add(mSpheres[i]);
  }
}

void SnakeWholeShadowMgr::detachNodes() {
  if (mRoot->getChild() == nullptr) return;
  for (int i = 0; i < kJoints; ++i) {
    mTubes[i]->remove();
    mSpheres[i]->remove();
  }
}

}  // namespace Game
