// The tyre's two wheel shadows.
#include "Game/TyreShadowMgr.h"

#include "Game/EnemyBase.h"

namespace Game {

namespace {

// Lays one tube shadow under each of two wheels, both hung on a single root node. init() has to
// bind the two joints first; until both are found, update() leaves the nodes alone.
constexpr const char* kFile = "plugProjectEskelinU/TyreShadowMgr";

}  // namespace

TyreShadowMgr::TyreShadowMgr(EnemyBase* tyre)
    : mTyre(tyre),
      mRoot(new JointShadowRootNode(shadowMgr, tyre)),
      mFrontNode(new TyreTubeShadowNode()),
      mBackNode(new TyreTubeShadowNode()) {
  mFrontNode->mLevel = JointShadow::kShape4;
  mBackNode->mLevel = JointShadow::kShape4;
  mRoot->add(mFrontNode);
  mRoot->add(mBackNode);
}

void TyreShadowMgr::init() {
  mFront = bindShadowJoint(mTyre, "tyrefront", kFile, __LINE__);
  mBack = bindShadowJoint(mTyre, "tyreback", kFile, __LINE__);
}

void TyreShadowMgr::update() {
  if (mFront == nullptr || mBack == nullptr) return;
  JointShadowInput input;
  input.mPosition = mTyre->getPosition();
  input.mDirection = Vector3f(0.0f, 1.0f, 0.0f);
  // Both wheels share this input and differ in their joint. At a scale of 2 the extents become 63
  // and 35, while the lift stays -17.5.
  input.mExtentA = 31.5f * mScale;
  input.mExtentB = 17.5f * mScale;
  input.mRadius = 0.0f;
  input.mLift = -17.5f;
  mFrontNode->makeShadowMatrix(input, *mFront);
  mBackNode->makeShadowMatrix(input, *mBack);
}

}  // namespace Game
