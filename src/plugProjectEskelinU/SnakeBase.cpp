// The snakes' body: the strike zones and their searches, the head count,
// the mouth slots' look-ups, the boss music, the neck bend of a strike, the
// surfacing and diving effects, the damage rule and the manager's model.
#include "Game/SnakeBase.h"

#include "Game/CreatureStick.h"
#include "Game/EnemyFunc.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/ShadowMgr.h"
#include "Game/SnakeJointMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBoss.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game::SnakeBase {

namespace {

// Holds what the snakes share: finding prey in the strike zones, bending the neck toward it, and
// the music and effects around a fight. updateStrikePoints stores the floor point of each zone,
// and the zone searches test targets against those heights, so it must run first. A successful
// search leaves its zone in mZone, which the strike bend reads later. mJointMgr does the bending
// itself; this class gives it a height and a number of frames.
constexpr std::uint32_t kBmdFlags = 0x21240030u;

float floorAt(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f; }

}  // namespace

Obj::Obj(const Zone* zones) : mZoneTable(zones) {}

// The enemy heap goes in one piece; nothing here is freed singly.
Obj::~Obj() = default;

// A tuff already held in a mouth is no candidate, so a strike does not pick it twice.
bool Obj::isCandidate(Tuff* tuff) {
  return tuff != nullptr && tuff->isAlive() && tuff->isTargetable() && !tuff->isStickToMouth();
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  if (TSM::EnemyBoss* b = boss()) b->setStuckFlag(mStuckCount != 0);
}

void Obj::updateAnimator() {
  EnemyBase::updateAnimator();
  // This also makes this snake's joint manager the active one, which the joint callback needs when
  // it bends the neck.
  mJointMgr->update();
}

void Obj::createWaterEffect() {
  if (!mUnderground) EnemyBase::createWaterEffect();
}

bool Obj::damageCallback(Creature* source, float damage, CollPart* part) {
  if (source == nullptr || !source->isTuff()) return false;
  // A hit with no part counts a tenth: 50 becomes 5.
  addDamage(part != nullptr ? damage : damage * 0.1f, 1.0f);
  return true;
}

// ---- Zones ----

void Obj::updateStrikePoints() {
  const float f = mFaceDir;
  const float s = sinByTable(f);
  const float c = cosByTable(f);
  for (int z = 0; z < kZones; ++z) {
    const Zone& zone = mZoneTable[z];
    // Facing 0 looks along +z, so a zone with mForward 90 and mSide 80 gets the point x - 80, z +
    // 90.
    Vector3f p(mPosition.x + zone.mForward * s - zone.mSide * c, 0.0f, mPosition.z + zone.mForward * c + zone.mSide * s);
    p.y = floorAt(p);
    mStrikePoints[z] = p;
  }
}

namespace {

// The first zone of [first, last] that holds the point; -1 for none.
int zoneOf(Obj* snake, const Vector3f& at, int limit) {
  // A limit from 0 to 4 tests that one zone; a larger one, such as kZones, tests zones 0 to 4.
  const int first = limit <= 4 ? limit : 0;
  const int last = limit < 4 ? limit : 4;
  const Vector3f p = snake->getPosition();
  const float theta = snake->getFaceDir();
  const float s = sinByTable(theta);
  const float c = cosByTable(theta);
  const Vector3f d = at - p;
  // These two lines undo the rotation of updateStrikePoints, giving the target's offset along and
  // across the facing direction.
  const float forward = s * d.x + c * d.z;
  const float side = s * d.z - c * d.x;
  const float rise = d.y;
  for (int z = first; z <= last; ++z) {
    const Zone& zone = snake->mZoneTable[z];
    // Heights are compared with the zone's own floor, not the snake's, so prey on a ledge is in
    // reach within 40 units either way. The bounds are exclusive.
    const float base = snake->mStrikePoints[z].y - p.y;
    if (forward > zone.mForwardMin && forward < zone.mForwardMax && side > zone.mSideMin && side < zone.mSideMax &&
        rise > base - 40.0f && rise < base + 40.0f) {
      return z;
    }
  }
  return -1;
}

}  // namespace

// Returns the first match in the manager's order, not the nearest, and leaves mZone as it was when
// nothing is found.
Tuff* Obj::findTuffInZones(int limit) {
  if (tuffMgr == nullptr) return nullptr;
  for (void* at = tuffMgr->getStart(); at != tuffMgr->getEnd(); at = tuffMgr->getNext(at)) {
    Tuff* t = tuffMgr->get(at);
    if (!isCandidate(t)) continue;
    const int z = zoneOf(this, t->getPosition(), limit);
    if (z >= 0) {
      mZone = z;
      return t;
    }
  }
  return nullptr;
}

Navi* Obj::findNaviInZones(int limit) {
  if (naviMgr == nullptr) return nullptr;
  for (int i = 0; i < NaviMgr::kMaxNavis; ++i) {
    Navi* n = naviMgr->getAt(i);
    if (n == nullptr || !n->isAlive()) continue;
    const int z = zoneOf(this, n->getPosition(), limit);
    if (z >= 0) {
      mZone = z;
      return n;
    }
  }
  return nullptr;
}

Creature* Obj::zoneTarget() {
  // Tuffs come before navis, even when a navi stands closer; either hit also changes mZone.
  if (Tuff* t = findTuffInZones(kZones)) return t;
  return findNaviInZones(kZones);
}

int Obj::countHeadStickers() {
  int n = 0;
  Stickers stickers(this);
  for (void* at = stickers.getStart(); at != stickers.getEnd(); at = stickers.getNext(at)) {
    Creature* c = stickers.get(at);
    if (c != nullptr && c->isAlive() && c->mStickPart != nullptr && c->mStickPart->mPartId.match(makeFourCharId("head"))) {
      ++n;
    }
  }
  return n;
}

MouthCollPart* Obj::getFreeMouthSlot() {
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot != nullptr && slot->mStuckCreature == nullptr) return slot;
  }
  return nullptr;
}

bool Obj::hasMouthCreature() {
  for (int i = 0; i < mMouthSlots.mMax; ++i) {
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot != nullptr && slot->mStuckCreature != nullptr) return true;
  }
  return false;
}

TSM::EnemyBoss* Obj::boss() { return TSM::EnemyBoss::of(mSoundObj); }

void Obj::setBossBgmOff() {
  // The flag lets repeated calls pass without telling the boss sound again.
  if (mIsBossBgmOff) return;
  mIsBossBgmOff = true;
  if (TSM::EnemyBoss* b = boss()) b->setActive(false);
}

void Obj::setBossBgmOn() {
  if (!mIsBossBgmOff) return;
  mIsBossBgmOff = false;
  if (TSM::EnemyBoss* b = boss()) b->setActive(true);
}

void Obj::startAppearBgm() {
  // Swallows one call, so the next appearance after the flag is set posts no event.
  if (mSkipAppearBgm) {
    mSkipAppearBgm = false;
    return;
  }
  if (TSM::EnemyBoss* b = boss()) b->postEvent(3);
}

void Obj::startDiveBgm() {
  if (TSM::EnemyBoss* b = boss()) b->postEvent(4);
}

// ---- Strike bend ----

namespace {

float keyFrame(EnemyBase* enemy, int type) {
  SysShape::AnimInfo* anim =
      enemy->mAnimator != nullptr ? enemy->mAnimator->getAnimator().mCurrentAnim : nullptr;
  SysShape::KeyEvent* key = anim != nullptr ? anim->getEventByType(type) : nullptr;
  // Without the key the current frame is returned, so the callers' difference is zero and the
  // blend goes straight to its end.
  return key != nullptr ? static_cast<float>(key->mFrame) : enemy->getMotionFrameInt();
}

}  // namespace

void Obj::startStrikeBend() {
  const int z = mZone >= 0 && mZone < kZones ? mZone : 0;
  // The bend is timed to finish at key 3: if that key is at frame 30 and the motion at 12, it
  // takes 18 frames.
  mJointMgr->startBend(mStrikePoints[z].y - mPosition.y, keyFrame(this, 3) - getMotionFrameInt());
}

void Obj::startStrikeReturn() { mJointMgr->startReturn(keyFrame(this, 4) - getMotionFrameInt()); }

void Obj::stopStrikeBend() { mJointMgr->stop(); }

// ---- Effects and shadows ----

void Obj::useSimpleShadow() {
  if (shadowMgr == nullptr) return;
  shadowMgr->enableSimpleShadow(this);
  shadowMgr->disableJointShadow(this);
}

void Obj::createAppearEffect(int kind) {
  efx::Arg arg(mPosition);
  if (kind == 0) {
    efx::THebiAphd_appear1().create(&arg);
  } else if (kind == 1) {
    efx::THebiAphd_appear2_first().create(&arg);
  } else if (kind == 2) {
    efx::THebiAphd_appear2_late().create(&arg);
  } else {
    // Other kinds create nothing and are not counted.
    return;
  }
  ++mAppearEffects;
}

void Obj::createDiveEffect() {
  efx::Arg arg(mPosition);
  efx::THebiAphd_dive().create(&arg);
  ++mDiveEffects;
}

// ---- Manager ----

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // Clearing the four bits first leaves just 0x2000 set among them, whatever the model held.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::SnakeBase
