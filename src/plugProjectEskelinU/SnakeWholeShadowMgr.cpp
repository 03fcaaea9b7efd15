// The SnakeWhole's body shadows.
#include "Game/SnakeWholeShadowMgr.h"

#include "Game/EnemyBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

namespace {

// The last tube reaches forward from the snout.
constexpr SnakeShadowSegment kSegments[SnakeWholeShadowMgr::kJoints] = {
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

SnakeWholeShadowMgr::SnakeWholeShadowMgr(EnemyBase* owner) : SnakeShadowMgrBase(owner, kSegments, kSnoutReach) {}

void SnakeWholeShadowMgr::init() {
  // The snake's manager stops the load for a joint its model lacks; the
  // shadow then casts nothing.
  SysShape::Model* model = mOwner->mModel;
  for (int i = 0; i < kJoints; ++i) {
    SysShape::Joint* joint = model != nullptr ? model->getJoint(kSegments[i].mJoint) : nullptr;
    mJoints[i] = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  }
}

}  // namespace Game
