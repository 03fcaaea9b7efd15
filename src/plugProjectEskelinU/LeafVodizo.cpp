// The LeafVodizo's object and manager: its smaller body, its trail and the
// column of tuffs each birth puts behind it.
#include "Game/LeafVodizo.h"

#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::LeafVodizo {

namespace {

constexpr const char* kFile = "LeafVodizo";
constexpr float kPi = 3.1415927f;

// A missing model and a missing joint both end in the same panic, which names the joint. The value
// is still returned afterwards, so a caller that uses it tests for null, as jawPosition does.
SysShape::Joint* joint(EnemyBase* enemy, const char* name) {
  SysShape::Joint* j = enemy->mModel != nullptr ? enemy->mModel->getJoint(name) : nullptr;
  if (j == nullptr) Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", name);
  return j;
}

// Column 3 of the world matrix is its translation. Without a matrix the enemy's own position
// stands in.
Vector3f jawPosition(EnemyBase* enemy) {
  SysShape::Joint* j = joint(enemy, "ago");
  const Matrix34* m = j != nullptr ? j->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : enemy->getPosition();
}

}  // namespace

Obj::Obj() : KumaVodizo::Obj(false) { mPositionHistory.alloc(kTrailPoints); }

void Obj::getShadowParam(ShadowParam& param) {
  Vector3f p = jawPosition(this);
  p.y -= 7.0f;
  // The shadow point stays at least 5 above the enemy's origin. With the origin at y 100, a jaw at
  // 110 gives 103 and is raised to 105, while a jaw at 130 gives 123 and is kept.
  if (p.y < mPosition.y + 5.0f) p.y = mPosition.y + 5.0f;
  param.mPosition = p;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 50.0f : 30.0f;
  param.mRadius = 12.5f;
}

void Obj::doUpdate() {
  KumaVodizo::Obj::doUpdate();
  const std::int32_t frame = gameSystem != nullptr ? gameSystem->mFrameCounter : 0;
  // Frames are whole numbers, so 2.5 means a gap of three or more: after a point at frame 100,
  // frame 102 adds nothing and 103 does. The second test covers a counter that now stands below
  // the stored frame.
  if (static_cast<float>(frame - mPositionHistory.mLastFrame) > 2.5f ||
      static_cast<float>(mPositionHistory.mLastFrame - frame) > 2.5f) {
    mPositionHistory.add(mPosition);
  }
}

void Obj::initMouthSlots() {
  static constexpr const char* kJoints[3] = {"kamu1", "kamu2", "kamu3"};
  // All the names are looked up before anything is allocated, so a model lacking one panics with
  // that joint's name.
  for (const char* name : kJoints) joint(this, name);
  mMouthSlots.alloc(3);
  for (int i = 0; i < 3; ++i) {
    mMouthSlots.setup(i, mModel, kJoints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = 30.0f;
      slot->mRadius = 30.0f;
    }
  }
}

void Obj::initWalkSmokeEffect() {
  joint(this, "asiL");
  joint(this, "asiR");
  mWalkSmokeMgr.alloc(2);
  mWalkSmokeMgr.setup(0, mModel, "asiL", 5.0f);
  mWalkSmokeMgr.setup(1, mModel, "asiR", 5.0f);
}

void Obj::createImpactEffect() {
  const Vector3f jaw = jawPosition(this);
  // The effect sits under the jaw but at the enemy's own height, so a raised or lowered head does
  // not move it off that level.
  const Vector3f at(jaw.x, mPosition.y, jaw.z);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(8, &at, 2);
  createDownEffect(at, 0.4f);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("葉っぱチャッピーマネージャ");
}

EnemyBase* Mgr::birth(EnemyBirthArg& arg) {
  EnemyBase* enemy = EnemyMgrBase::birth(arg);
  if (enemy != nullptr) spawnFollowerTufflets(enemy, arg);
  return enemy;
}

void Mgr::spawnFollowerTufflets(EnemyBase* enemy, EnemyBirthArg& arg) {
  // Half a turn added to the facing points the column backwards: facing 0 gives a sine near 0 and
  // a cosine near -1, so the first tuff stands 17.5 behind along z.
  const float behind = arg.mFaceDir + kPi;
  const float s = sinByTable(behind);
  const float k = cosByTable(behind);
  for (int i = 0; i < kFollowers; ++i) {
    const float f = 17.5f + 2.5f * static_cast<float>(i);
    Tuff* tuff = tuffMgr != nullptr ? tuffMgr->birth() : nullptr;
    // A failed birth skips only its own place; the later ones keep their distances of 20, 22.5 and
    // so on.
    if (tuff == nullptr) continue;
    TuffInitArg init(-1, enemy);
    tuff->init(&init);
    Vector3f at(arg.mPosition.x + s * f, 0.0f, arg.mPosition.z + k * f);
    at.y = mapMgr != nullptr ? mapMgr->getHeight(at) : arg.mPosition.y;
    tuff->setPosition(at, false);
  }
}

}  // namespace Game::LeafVodizo
