// The SnakeCrow's body shadows.
#include "Game/SnakeCrowShadowMgr.h"

#include "Game/EnemyBase.h"

namespace Game {

namespace {

// Names the joints that carry the SnakeCrow's shadow tubes and hands the table to the base class,
// leaving the joint look-up to init.
constexpr const char* kFile = "plugProjectEskelinU/SnakeCrowShadowMgr";

// The last tube reaches forward from the snout.
constexpr SnakeShadowSegment kSegments[SnakeCrowShadowMgr::kJoints] = {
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

SnakeCrowShadowMgr::SnakeCrowShadowMgr(EnemyBase* owner) : SnakeShadowMgrBase(owner, kSegments, kSnoutReach) {}

void SnakeCrowShadowMgr::init() {
  // mJoints keeps the table's order, so index i means the same tube in both. SnakeCrow's onInit
  // calls this before any state shows or hides the shadows.
  for (int i = 0; i < kJoints; ++i) mJoints[i] = bindShadowJoint(mOwner, kSegments[i].mJoint, kFile, __LINE__);
}

}  // namespace Game
