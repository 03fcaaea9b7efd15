// The UmiMushi's tube and sphere shadows.
#include "Game/UmimushiShadowMgr.h"

#include "Game/EnemyBase.h"
#include "Game/Pellet.h"

namespace Game {

namespace {

// Draws a tube and a sphere shadow between two joints of its owner, and takes the tube away while
// the carcass is being carried. init() binds the joints, and update() does nothing until both are
// there.
constexpr const char* kFile = "plugProjectEskelinU/UmimushiShadowMgr";

}  // namespace

UmimushiShadowMgr::UmimushiShadowMgr(EnemyBase* owner)
    : mOwner(owner),
      mRoot(new JointShadowRootNode(shadowMgr, owner)),
      mTube(new UmimushiTubeShadowNode()),
      mSphere(new UmimushiSphereShadowNode()) {
  mRoot->add(mTube);
  mRoot->add(mSphere);
}

void UmimushiShadowMgr::init() {
  mTubeJoint = bindShadowJoint(mOwner, "weak_joint1", kFile, __LINE__);
  mSphereJoint = bindShadowJoint(mOwner, "weak_joint2", kFile, __LINE__);
}

void UmimushiShadowMgr::update() {
  if (mTubeJoint == nullptr || mSphereJoint == nullptr) return;
  JointShadowInput input;
  input.mPosition = mOwner->getPosition();
  input.mDirection = Vector3f(0.0f, 1.0f, 0.0f);
  input.mExtentA = -12.5f;
  input.mExtentB = 0.0f;
  input.mRadius = 1.5f;
  input.mLift = 0.0f;
  Vector3f q;
  // The tube's call fills q and the sphere's call takes it, so the tube has to come first.
  mTube->makeShadowMatrix(input, *mSphereJoint, mTubeJoint->getColumn(3), q);
  input.mExtentA = 0.0f;
  input.mRadius = 15.0f;
  input.mLift = -12.5f;
  mSphere->makeShadowMatrix(input, *mSphereJoint, q, mOwner->isAlive());

  auto* carcass = static_cast<Pellet*>(mOwner->mPellet);
  if (carcass != nullptr && carcass->isBeingCarried()) {
    // The parent tests make the change happen once per pick-up or drop. mTube keeps the detached
    // node, which returns at the head of the root's list.
    if (mTube->getParent() == mRoot) mTube->remove();
  } else if (mTube->getParent() != mRoot) {
    mRoot->addHead(mTube);
  }
}

}  // namespace Game
