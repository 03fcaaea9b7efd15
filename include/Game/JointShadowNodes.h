// File: Game/JointShadowNodes.h
//
// The kinds of joint-shadow volume that long and large enemies cast. Each
// is a `JointShadowNode` (a unit prism: top face at local y = 0, bottom at
// y = -1, cross-section in the local X-Z plane) made for two viewports; its
// matrix maker places the prism from a `JointShadowInput` and one or two
// points, a joint or a joint's world matrix, and writes all twelve values
// (column A across, column B the extrusion down to T - B, column C across,
// translation T at the top face's centre). The generic kinds serve several
// families; the tyre, snake and UmiMushi kinds each serve one family's set.
// A zero-length vector is never divided: it gives a zero column (a flat
// volume that covers nothing). `bindShadowJoint` is how the sets find
// their joints: a model without one is the fatal "T2Assert" report of the
// set's source. Game thread only.
#pragma once

#include "Game/ShadowMgr.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace SysShape {
struct Joint;
}

namespace Game {

class EnemyBase;

// What the caller fills before each maker call.
struct JointShadowInput {
  // The owner's position; the makers read only its height.
  Vector3f mPosition{0.0f, 0.0f, 0.0f};
  // The unit direction of the extrusion.
  Vector3f mDirection{0.0f, 1.0f, 0.0f};
  // The joint-local X and Y offsets of a tube's far end (the tyre's
  // half-length along and half-width across its axle).
  float mExtentA = 0.0f;
  float mExtentB = 0.0f;
  float mRadius = 0.0f;
  // Shift of the volume's top along the direction (or the vertical).
  float mLift = 0.0f;
};

namespace JointShadow {
// The viewports every node keeps a view copy for.
constexpr int kViewports = 2;
// The shape kinds: 12 sides (radius 1.0), 8 (1.05), 4 (1.35).
constexpr int kShape12 = 0;
constexpr int kShape8 = 1;
constexpr int kShape4 = 2;
// The joint's origin + extentA x its X axis + extentB x its Y axis (axes
// as they stand, unnormalised).
Vector3f offsetPoint(const Matrix34& joint, const JointShadowInput& input);
// The floor height under (x, z); 0 without a map.
float floorHeight(const Vector3f& at);
}  // namespace JointShadow

// The world matrix of the owner's joint of that name; a model without it
// (or an owner without a model) is the fatal report "T2Assert" of the
// file and line given, and then null.
Matrix34* bindShadowJoint(EnemyBase* owner, const char* name, const char* file, int line);

struct SphereShadowNode : public JointShadowNode {
  SphereShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& p);
};

struct TubeShadowPosNode : public JointShadowNode {
  TubeShadowPosNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b);
};

// From a given point to its joint's offset point, which it hands back.
struct TubeShadowSetNode : public JointShadowNode {
  TubeShadowSetNode() : JointShadowNode(JointShadow::kViewports) {}
  // Nothing changes while no joint is set.
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, Vector3f& b);
  SysShape::Joint* mJoint = nullptr;
};

// From its joint's origin to that joint's offset point; hands both back.
struct TubeShadowTransNode : public JointShadowNode {
  TubeShadowTransNode() : JointShadowNode(JointShadow::kViewports) {}
  // Nothing changes while no joint is set.
  void makeShadowMatrix(const JointShadowInput& input, Vector3f& a, Vector3f& b);
  SysShape::Joint* mJoint = nullptr;
};

// A flat box under a wheel: along its axle and across it, as deep as five
// times its height over the floor (10 when below it).
struct TyreTubeShadowNode : public JointShadowNode {
  TyreTubeShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint);
};

// The snakes' kinds: horizontal, their top on the floor under them (2.5
// above it) or at the owner's height when that is higher.
struct SnakeWholeTubeShadowNode : public JointShadowNode {
  SnakeWholeTubeShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b);
};
struct SnakeWholeSphereShadowNode : public JointShadowNode {
  SnakeWholeSphereShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& p);
};
struct SnakeCrowTubeShadowNode : public JointShadowNode {
  SnakeCrowTubeShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b);
};
struct SnakeCrowSphereShadowNode : public JointShadowNode {
  SnakeCrowSphereShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Vector3f& p);
};

// From a point to the joint's offset point q, which it hands back.
struct UmimushiTubeShadowNode : public JointShadowNode {
  UmimushiTubeShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint, const Vector3f& a, Vector3f& q);
};

// At q: an ellipse along the joint's axes while the owner lives, a circle
// once it does not.
struct UmimushiSphereShadowNode : public JointShadowNode {
  UmimushiSphereShadowNode() : JointShadowNode(JointShadow::kViewports) {}
  void makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint, const Vector3f& q, bool alive);
};

}  // namespace Game
