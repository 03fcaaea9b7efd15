// The BigTreasure's body-shaped shadow: its nodes, their joints and the
// matrices made every frame, and the boss's body and leg points.
#include "Game/BigTreasure.h"
#include "Game/ShadowMgr.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// Covers the boss's skeleton with spheres and tubes that follow its pose. The constructor hangs
// the nodes under one root, bindJoints looks up the model's joints, and update reads where those
// joints are now and makes the nodes' matrices. bindJoints has to run before update, which returns
// early while the body joint is unset. A single JointShadowInput is reused all through update, so
// a value set in it stays in force for later nodes until it is set again.
constexpr const char* kFile = "plugProjectEskelinU/BigTreasureShadow";
// Rows go by the leg index that the leg tubes, spheres and point outputs also use, so swapping two
// rows moves joints to the wrong leg.
constexpr const char* kLegJoints[LegSystem::kLegs][3] = {{"rhand1jnt", "rhand2jnt", "rhand3jnt"},
                                                         {"lhand1jnt", "lhand2jnt", "lhand3jnt"},
                                                         {"rfoot1jnt", "rfoot2jnt", "rfoot3jnt"},
                                                         {"lfoot1jnt", "lfoot2jnt", "lfoot3jnt"}};
// The joint of each of a leg's four tube segments.
constexpr int kSegmentJoint[4] = {0, 1, 1, 2};

// Gives the node back in its own type, so one statement can both attach it and store it.
template <typename T>
T* added(JointShadowRootNode* root, T* node) {
  root->add(node);
  return node;
}

}  // namespace

BigTreasureJointShadows::BigTreasureJointShadows(BigTreasure::Obj* owner)
    : mOwner(owner), mRoot(new JointShadowRootNode(shadowMgr, owner)) {
  mBodyFront = added(mRoot, new SphereShadowNode());
  mBodyRear = added(mRoot, new SphereShadowNode());
  for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
    // The leg arrays are indexed by segment first and leg second, the reverse of the arm and
    // antenna arrays.
    for (auto& segment : mLegTubes) segment[leg] = added(mRoot, new TubeShadowSetNode());
    for (auto& sphere : mLegSpheres) sphere[leg] = added(mRoot, new SphereShadowNode());
  }
  // These start out in the tree whether or not the treasure is held; update takes out the ones
  // that are not needed.
  for (SphereShadowNode*& s : mTreasureSpheres) s = added(mRoot, new SphereShadowNode());
  for (int arm = 0; arm < 2; ++arm) {
    mArmTubes[arm][0] = added(mRoot, new TubeShadowPosNode());
    mArmSpheres[arm][0] = added(mRoot, new SphereShadowNode());
    mArmTubes[arm][1] = added(mRoot, new TubeShadowPosNode());
    mArmSpheres[arm][1] = added(mRoot, new SphereShadowNode());
    mArmTubes[arm][2] = added(mRoot, new TubeShadowPosNode());
    mArmTubes[arm][3] = added(mRoot, new TubeShadowPosNode());
  }
  for (int side = 0; side < 2; ++side) {
    mAntennaSpheres[side] = added(mRoot, new SphereShadowNode());
    for (TubeShadowPosNode*& t : mAntennaTubes[side]) t = added(mRoot, new TubeShadowPosNode());
  }
}

void BigTreasureJointShadows::bindJoints() {
  mBody = bindShadowJoint(mOwner, "kosi", kFile, __LINE__);
  const char* treasures[4] = {"otakara_elec", "otakara_fire", "otakara_gas", "otakara_water"};
  for (int e = 0; e < 4; ++e) mTreasureJoints[e] = bindShadowJoint(mOwner, treasures[e], kFile, __LINE__);
  const char* left[3] = {"larm1", "larm2", "larm3"};
  const char* right[3] = {"rarm1", "rarm2", "rarm3"};
  for (int k = 0; k < 3; ++k) {
    mLeftArm[k] = bindShadowJoint(mOwner, left[k], kFile, __LINE__);
    mRightArm[k] = bindShadowJoint(mOwner, right[k], kFile, __LINE__);
  }
  mLeftAntenna[0] = bindShadowJoint(mOwner, "lantenna1", kFile, __LINE__);
  mLeftAntenna[1] = bindShadowJoint(mOwner, "lantenna2", kFile, __LINE__);
  mRightAntenna[0] = bindShadowJoint(mOwner, "rantenna1", kFile, __LINE__);
  mRightAntenna[1] = bindShadowJoint(mOwner, "rantenna2", kFile, __LINE__);
  SysShape::Model* model = mOwner->mModel;
  for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
    for (int s = 0; s < 4; ++s) {
      SysShape::Joint* j = model != nullptr ? model->getJoint(kLegJoints[leg][kSegmentJoint[s]]) : nullptr;
      // Leg joints are required, because update uses the leg tubes without a test. The body,
      // treasure, arm and antenna joints are tested for null there instead.
      if (j == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
      mLegTubes[s][leg]->mJoint = j;
    }
  }
}

void BigTreasureJointShadows::update() {
  const float s = mOwner->mShadowScale;
  JointShadowInput input;
  input.mPosition = mOwner->getWalkerBodyPosition();
  // Unit length and mostly vertical: the squares, about 0.0263, 0.9474 and 0.0263, add up to 1.
  input.mDirection = Vector3f(0.162221f, 0.973328f, 0.162221f);
  if (mBody == nullptr) return;
  Vector3f body = mBody->getColumn(3);
  // The point 20 below the joint, not the joint itself, is handed out and is where every leg
  // starts.
  body.y -= 20.0f;
  if (mBodyPointOut != nullptr) *mBodyPointOut = body;
  const float face = mOwner->getFaceDir();
  // Level facing direction; an angle of 0 gives +z. The body spheres sit 20 ahead of and 10 behind
  // the lowered point.
  const Vector3f f(sinByTable(face), 0.0f, cosByTable(face));

  input.mExtentA = 0.0f;
  input.mExtentB = 0.0f;
  input.mLift = -75.0f;
  // The scale multiplies radii only, here and below, so when StateDead shrinks it the shadow grows
  // thinner while its points stay where they are.
  input.mRadius = 20.0f * s;
  mBodyFront->makeShadowMatrix(input, body + f * 20.0f);
  input.mRadius = 27.0f * s;
  mBodyRear->makeShadowMatrix(input, body - f * 10.0f);

  for (int leg = 0; leg < LegSystem::kLegs; ++leg) {
    Vector3f q[4];
    input.mLift = -10.0f;
    input.mRadius = 5.0f * s;
    input.mExtentA = 92.5f;
    input.mExtentB = -62.5f;
    // Each call fills in the end point from which the next segment starts, so the four must run in
    // this order. The extents are set back to zero for segments 1 and 3, and those last zeros also
    // serve the spheres, arms and antennae that follow.
    mLegTubes[0][leg]->makeShadowMatrix(input, body, q[0]);
    input.mExtentA = 0.0f;
    input.mExtentB = 0.0f;
    mLegTubes[1][leg]->makeShadowMatrix(input, q[0], q[1]);
    input.mExtentA = 95.0f;
    input.mExtentB = -20.0f;
    mLegTubes[2][leg]->makeShadowMatrix(input, q[1], q[2]);
    input.mExtentA = 0.0f;
    input.mExtentB = 0.0f;
    mLegTubes[3][leg]->makeShadowMatrix(input, q[2], q[3]);
    input.mRadius = 2.5f * s;
    // Only the first three ends get a sphere; q[3] is still handed out below.
    for (int k = 0; k < 3; ++k) mLegSpheres[k][leg]->makeShadowMatrix(input, q[k]);
    for (int k = 0; k < 4; ++k) {
      if (mLegPointOut[leg][k] != nullptr) *mLegPointOut[leg][k] = q[k];
    }
  }

  input.mRadius = 30.0f * s;
  input.mLift = -35.0f;
  for (int e = 0; e < 4; ++e) {
    SphereShadowNode* disc = mTreasureSpheres[e];
    // The sphere leaves the tree with its treasure, but its pointer is kept so it can come back.
    // The parent tests stop it from being added or removed twice.
    if (mOwner->hasTreasureOf(e)) {
      if (disc->getParent() == nullptr) mRoot->add(disc);
      if (mTreasureJoints[e] != nullptr) disc->makeShadowMatrix(input, mTreasureJoints[e]->getColumn(3));
    } else if (disc->getParent() != nullptr) {
      disc->remove();
    }
  }

  input.mLift = -10.0f;
  Matrix34** arms[2] = {mLeftArm, mRightArm};
  for (int arm = 0; arm < 2; ++arm) {
    // An arm that lacks a joint is skipped whole; the other is still done.
    if (arms[arm][0] == nullptr || arms[arm][1] == nullptr || arms[arm][2] == nullptr) continue;
    const Vector3f a = arms[arm][0]->getColumn(3);
    const Vector3f b = arms[arm][1]->getColumn(3);
    const Vector3f c = arms[arm][2]->getColumn(3);
    // The last joint's own axes, so the two tubes beyond it turn with it. With x = (1, 0, 0) and y
    // = (0, 1, 0) they fork from c to c + (50, -7.5, 0) and c + (35, 5, 0).
    const Vector3f x = arms[arm][2]->getColumn(0);
    const Vector3f y = arms[arm][2]->getColumn(1);
    input.mRadius = 4.0f * s;
    mArmTubes[arm][0]->makeShadowMatrix(input, a, b);
    mArmTubes[arm][1]->makeShadowMatrix(input, b, c);
    input.mRadius = 3.0f * s;
    mArmTubes[arm][2]->makeShadowMatrix(input, c, c + x * 50.0f - y * 7.5f);
    input.mRadius = 2.0f * s;
    mArmTubes[arm][3]->makeShadowMatrix(input, c, c + x * 35.0f + y * 5.0f);
    input.mRadius = 2.5f * s;
    mArmSpheres[arm][0]->makeShadowMatrix(input, b);
    mArmSpheres[arm][1]->makeShadowMatrix(input, c);
  }

  Matrix34** antennae[2] = {mLeftAntenna, mRightAntenna};
  for (int side = 0; side < 2; ++side) {
    if (antennae[side][0] == nullptr || antennae[side][1] == nullptr) continue;
    const Vector3f p0 = antennae[side][0]->getColumn(3);
    const Vector3f p = antennae[side][1]->getColumn(3);
    const Vector3f x = antennae[side][1]->getColumn(0);
    const Vector3f y = antennae[side][1]->getColumn(1);
    TubeShadowPosNode** t = mAntennaTubes[side];
    input.mRadius = 5.0f * s;
    t[0]->makeShadowMatrix(input, p0, p);
    input.mRadius = 4.0f * s;
    t[1]->makeShadowMatrix(input, p, p + x * 55.0f);
    input.mRadius = 5.0f * s;
    // Tubes 2 to 4 are prongs that run from beside the main tube back onto it. Measured from p
    // along x and y, they go from (55, -35) to (50, 0), (37.5, -30) to (40, 0) and (20, -20) to
    // (35, 0), all ending within the main tube's 55.
    t[2]->makeShadowMatrix(input, p + x * 55.0f - y * 35.0f, p + x * 50.0f);
    t[3]->makeShadowMatrix(input, p + x * 37.5f - y * 30.0f, p + x * 40.0f);
    t[4]->makeShadowMatrix(input, p + x * 20.0f - y * 20.0f, p + x * 35.0f);
    input.mRadius = 3.0f * s;
    mAntennaSpheres[side]->makeShadowMatrix(input, p);
  }
}

}  // namespace Game
