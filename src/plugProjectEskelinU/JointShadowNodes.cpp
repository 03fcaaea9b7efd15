// The joint-shadow volume kinds and their matrix makers.
#include "Game/JointShadowNodes.h"

#include "Game/EnemyBase.h"
#include "Game/MapMgr.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// Columns 0 to 2 take the volume's axes with their lengths still in them and column 3 its origin,
// so a caller sizes the volume by passing longer or shorter axes.
void setAxes(JointShadowNode& node, const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& t) {
  node.mWorldMatrix.setColumn(0, a);
  node.mWorldMatrix.setColumn(1, b);
  node.mWorldMatrix.setColumn(2, c);
  node.mWorldMatrix.setColumn(3, t);
}

// Works on its own copy, so the caller's vector keeps its length.
Vector3f unit(Vector3f v) {
  normalise(v);
  return v;
}

// The generic tube from a to b.
void makeTube(JointShadowNode& node, const JointShadowInput& input, const Vector3f& a, const Vector3f& b) {
  const Vector3f& d = input.mDirection;
  // Reaches from the middle to b: ends at x 0 and x 40 give a half axis of 20 around a middle at x
  // 20.
  const Vector3f half = (b - a) * 0.5f;
  const Vector3f top = (a + b) * 0.5f + d * input.mLift;
  // The volume deepens with its height above the owner: a top at 30 over an owner at 10 gives 120
  // times the direction. The lift is already in top, so it adds depth as well.
  const Vector3f depth = d * ((top.y - input.mPosition.y) + 100.0f);
  // The cross product stands square to both the tube and the direction; normalising it first
  // leaves mRadius alone to set the width.
  setAxes(node, half, depth, unit(half.cross(d)) * input.mRadius, top);
}

// The snakes' volumes: across A and C over the floor point m.
void makeSnake(JointShadowNode& node, const JointShadowInput& input, const Vector3f& across, const Vector3f& side,
               float mx, float mz) {
  const float owner = input.mPosition.y;
  const float ground = JointShadow::floorHeight(Vector3f(mx, 0.0f, mz)) + 2.5f;
  float top = ground;
  float depth = 50.0f;
  // With the floor at 10, ground is 12.5; an owner at 40 then gives a top of 40 and a depth of
  // 77.5, which ends 50 below ground. An owner at or under ground keeps top at ground and the
  // plain 50.
  if (ground < owner) {
    top = owner;
    depth = (owner - ground) + 50.0f;
  }
  setAxes(node, across, Vector3f(0.0f, depth, 0.0f), side, Vector3f(mx, top, mz));
}

// The heights of a and b are dropped, so the tube lies level however the body climbs; makeSnake
// finds the height from the floor and the owner.
void makeSnakeTube(JointShadowNode& node, const JointShadowInput& input, const Vector3f& a, const Vector3f& b) {
  const Vector3f half((b.x - a.x) * 0.5f, 0.0f, (b.z - a.z) * 0.5f);
  makeSnake(node, input, half, unit(half.cross(input.mDirection)) * input.mRadius, (a.x + b.x) * 0.5f,
            (a.z + b.z) * 0.5f);
}

void makeSnakeSphere(JointShadowNode& node, const JointShadowInput& input, const Vector3f& p) {
  const float r = input.mRadius;
  makeSnake(node, input, Vector3f(r, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, r), p.x, p.z);
}

}  // namespace

// Steps from the joint's origin along its own first two axes, so the point turns with the joint
// and any scale in those columns stretches the offset.
Vector3f JointShadow::offsetPoint(const Matrix34& joint, const JointShadowInput& input) {
  return joint.getColumn(3) + joint.getColumn(0) * input.mExtentA + joint.getColumn(1) * input.mExtentB;
}

float JointShadow::floorHeight(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f; }

// The caller hands in its own file and line so that the panic names the place that asked. An
// absent owner, model or joint all end in the same panic, and in null if that returns.
Matrix34* bindShadowJoint(EnemyBase* owner, const char* name, const char* file, int line) {
  SysShape::Joint* joint = owner != nullptr && owner->mModel != nullptr ? owner->mModel->getJoint(name) : nullptr;
  if (joint == nullptr) {
    Sys::panic(file, line, "T2Assert");
    return nullptr;
  }
  return joint->getWorldMatrix();
}

void SphereShadowNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& p) {
  const Vector3f& d = input.mDirection;
  const Vector3f across(input.mRadius, 0.0f, 0.0f);
  // Measured from p before the lift, unlike the tube's depth, so raising mLift moves this volume
  // without deepening it.
  const Vector3f depth = d * ((p.y - input.mPosition.y) + 100.0f);
  setAxes(*this, across, depth, unit(across.cross(d)) * input.mRadius, p + d * input.mLift);
}

void TubeShadowPosNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b) {
  makeTube(*this, input, a, b);
}

// Writes the far end back through b for the caller. Without a joint both b and the matrix keep
// their former values.
void TubeShadowSetNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, Vector3f& b) {
  if (mJoint == nullptr) return;
  b = JointShadow::offsetPoint(*mJoint->getWorldMatrix(), input);
  makeTube(*this, input, a, b);
}

// Both ends come from the one joint and are written back: a is its origin, b the offset point.
void TubeShadowTransNode::makeShadowMatrix(const JointShadowInput& input, Vector3f& a, Vector3f& b) {
  if (mJoint == nullptr) return;
  const Matrix34& m = *mJoint->getWorldMatrix();
  a = m.getColumn(3);
  b = JointShadow::offsetPoint(m, input);
  makeTube(*this, input, a, b);
}

void TyreTubeShadowNode::makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint) {
  // Only the axle's direction is kept; mExtentA sets the length along it and mExtentB the width,
  // and mRadius plays no part.
  const Vector3f axle = unit(joint.getColumn(0));
  const Vector3f top = joint.getColumn(3) + Vector3f(0.0f, input.mLift, 0.0f);
  const float height = top.y - JointShadow::floorHeight(top);
  // A top 12 above the floor gives a depth of 60. A top below the floor would give a negative
  // depth, so it gets a fixed 10.
  const float depth = height >= 0.0f ? 5.0f * height : 10.0f;
  setAxes(*this, axle * input.mExtentA, Vector3f(0.0f, depth, 0.0f),
          unit(axle.cross(input.mDirection)) * input.mExtentB, top);
}

void SnakeWholeTubeShadowNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b) {
  makeSnakeTube(*this, input, a, b);
}

void SnakeWholeSphereShadowNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& p) {
  makeSnakeSphere(*this, input, p);
}

void SnakeCrowTubeShadowNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& a, const Vector3f& b) {
  makeSnakeTube(*this, input, a, b);
}

void SnakeCrowSphereShadowNode::makeShadowMatrix(const JointShadowInput& input, const Vector3f& p) {
  makeSnakeSphere(*this, input, p);
}

void UmimushiTubeShadowNode::makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint, const Vector3f& a,
                                              Vector3f& q) {
  // q is handed back to the caller as well as used here as the tube's far end.
  q = JointShadow::offsetPoint(joint, input);
  const Vector3f half = (q - a) * 0.5f;
  const Vector3f top = (a + q) * 0.5f + Vector3f(0.0f, input.mLift, 0.0f);
  setAxes(*this, half, Vector3f(0.0f, (top.y - input.mPosition.y) + 25.0f, 0.0f),
          unit(half.cross(input.mDirection)) * input.mRadius, top);
}

void UmimushiSphereShadowNode::makeShadowMatrix(const JointShadowInput& input, const Matrix34& joint,
                                                const Vector3f& q, bool alive) {
  const float r = input.mRadius;
  // Alive, the volume follows the joint's axes and is 2.5 longer across than to the side;
  // otherwise it is a plain circle on the world's X and Z.
  const Vector3f across = alive ? joint.getColumn(0) * (r + 2.5f) : Vector3f(r, 0.0f, 0.0f);
  const Vector3f side = alive ? joint.getColumn(2) * r : Vector3f(0.0f, 0.0f, r);
  setAxes(*this, across, Vector3f(0.0f, (q.y - input.mPosition.y) + 25.0f, 0.0f), side,
          Vector3f(q.x, q.y + input.mLift, q.z));
}

}  // namespace Game
