// The walking dust of an enemy's feet.
#include "Game/WalkSmokeEffect.h"

#include "Game/EnemyBase.h"
#include "Game/MapMgr.h"
#include "efx/efxEnemyGeneral.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {
namespace WalkSmokeEffect {

// Watches an enemy's feet through their joint matrices and puts a puff of dust where a lifted foot
// comes down. alloc makes the records, setup ties a record to a joint, and update then flips each
// tied foot between grounded and lifted. The matrices are read through stored pointers, so they
// must outlive the updates.
Mgr::~Mgr() { delete[] mRecords; }

void Mgr::alloc(int n) {
  if (mRecords != nullptr) {
    Sys::panic("walkSmokeEffect", 173, "second alloc");
    return;
  }
  if (n <= 0) return;
  mRecords = new Foot[n];
  mCount = mRecords != nullptr ? n : 0;
}

void Mgr::setup(int index, SysShape::Model* model, const char* jointName, float offset) {
  SysShape::Joint* joint = model != nullptr ? model->getJoint(jointName) : nullptr;
  setup(index, joint != nullptr ? joint->getWorldMatrix() : nullptr, offset);
}

void Mgr::setup(int index, const Matrix34* jointMatrix, float offset) {
  if (index < 0 || index >= mCount || jointMatrix == nullptr) {
    Sys::panic("walkSmokeEffect", __LINE__, "T2Assert");
    return;
  }
  Foot& foot = mRecords[index];
  foot.mJointMatrix = jointMatrix;
  foot.mOffset = offset;
  foot.mLastPosition = jointMatrix->getColumn(3);
  foot.mGrounded = 1;
}

void Mgr::update(EnemyBase* enemy) {
  for (int i = 0; i < mCount; ++i) {
    Foot& foot = mRecords[i];
    if (foot.mJointMatrix == nullptr) continue;
    const Vector3f p = foot.mJointMatrix->getColumn(3);
    // The joint sits mOffset above the sole: joint height 8 with offset 5 gives 3, which is lifted
    // over a floor at 0.
    const float sole = p.y - foot.mOffset;
    const Vector3f at(p.x, sole, p.z);
    const float floor = mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f;
    if (foot.mGrounded != 0) {
      if (sole > floor) foot.mGrounded = 0;
    } else if (sole < foot.mLastPosition.y && sole < floor) {
      // Water suppresses the puff but not the landing, so the foot still has to lift before it can
      // land again.
      if (!enemy->inWater()) {
        efx::ArgEnemyType arg(at, enemy->getEnemyTypeID(), enemy->mScaleFactor);
        efx::TEnemyWalkSmoke().create(&arg);
        ++mPuffs;
      }
      foot.mGrounded = 1;
    }
    foot.mLastPosition = at;
  }
}

}  // namespace WalkSmokeEffect
}  // namespace Game
