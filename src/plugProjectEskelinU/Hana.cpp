// The Hana: its sleep and waking, its stomp, its mouths and what it eats,
// its missed-bite effects and its manager.
#include "Game/Hana.h"

#include "Game/CameraMgr.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "efx/efxEnemyFamily.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

bool ConditionNotStickSlot::satisfy(Creature* creature) {
  // The kind is tested before the cast below, which is valid for a Tuff alone.
  if (!creature->isTuff() || !creature->isAlive()) return false;
  // One already held in a mouth is refused, so it is not eaten a second time by another mouth.
  return static_cast<Tuff*>(creature)->isTargetable() && !creature->isStickToMouth();
}

namespace Hana {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Hana";
constexpr const char* kMouthJoints[3] = {"kamu1", "kamu2", "kamu3"};
constexpr std::uint32_t kBmdFlags = 0x21240030u;
// Any angle below -10 makes each flicked creature use its own facing.
constexpr float kOwnFacing = -1000.0f;

// The model's joint of that name; a model without it is the fatal report
// "T2Assert", then null.
SysShape::Joint* joint(EnemyBase* enemy, const char* name) {
  SysShape::Joint* j = enemy->mModel != nullptr ? enemy->mModel->getJoint(name) : nullptr;
  if (j == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  return j;
}

}  // namespace

// The base set-up comes first because the joints are looked up in the model. The creature then
// begins asleep: onSleepStart makes it invincible and switches its collision off.
void Obj::onInit(CreatureInitArg* arg) {
  VodizoBase::Obj::onInit(arg);
  mJaw = joint(this, "kosi");
  mLip = joint(this, "kuti2");
  onSleepStart();
  setupEffect();
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // Asleep, it keeps a tiny shadow at its own position; the jaw is followed in the other states.
  if (getCurrStateID() == VodizoBase::StateID::kSleep) {
    param.mPosition = mPosition;
    param.mHeight = 0.1f;
    param.mRadius = 0.1f;
    return;
  }
  const Vector3f at = jawPosition();
  // Only x and z come from the jaw. The height stays 10 above the creature's own position, so the
  // shadow does not rise and fall with the head.
  param.mPosition = Vector3f(at.x, mPosition.y + 10.0f, at.z);
  param.mHeight = getLifecycleStateID() == EnemyLifecycle::kEarthquake ? 75.0f : 50.0f;
  param.mRadius = 25.0f;
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(3);
  for (int i = 0; i < 3; ++i) {
    // Without its joint a mouth stays empty.
    if (joint(this, kMouthJoints[i]) == nullptr) continue;
    // The slot has to be tied to its joint before its radii are set. Both radii are given the same
    // value, so the mouth starts at its base size.
    mMouthSlots.setup(i, mModel, kMouthJoints[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = 30.0f;
      slot->mRadius = 30.0f;
    }
  }
}

// One navi or one tufflet inside the private distance is enough. The stomp in doSpecialKeyEvent
// flicks within this same distance.
bool Obj::isWakeUp() {
  const float r = parms()->mGeneral.mPrivateDistance();
  return EnemyFunc::isThereNavi(this, r) || EnemyFunc::isThereTuff(this, r);
}

// Those clinging to the body go first, subject to the shake-off rate; then tufflets and navis
// within the shake-off range are flicked.
void Obj::flickAround() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
}

void Obj::createImpactEffect() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
  efx::THanaMiss effect(mLip != nullptr ? mLip->getWorldMatrix() : nullptr);
  efx::Arg at(mPosition);
  // Without the lip joint there is no matrix to follow, so the effect is skipped, while the count,
  // the camera shake and the rumble still happen.
  if (effect.mMtx != nullptr) effect.create(&at);
  ++mMissEffects;
  if (cameraMgr != nullptr) cameraMgr->startVibration(28, mPosition, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &mPosition, 2);
}

int Obj::eatTufflets() {
  ConditionNotStickSlot condition;
  return EnemyFunc::eatTuff(this, &condition);
}

void Obj::onSleepEnd() {
  mIsAsleep = false;
  // Undoes what onSleepStart set, and clears kStoneDeferred too, although onSleepStart does not
  // set it.
  mFlagsA &= ~(EnemyFlagA::kStoneDeferred | EnemyFlagA::kNoStone);
  restoreMass();
  mFlagsA &= ~EnemyFlagA::kInvincible;
  setCollisionActive(true);
}

void Obj::onSleepStart() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  // Clinging tufflets are shaken off first, while the collision is still on; the body they hold to
  // is switched off at the end.
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
  mIsAsleep = true;
  mFlagsA |= EnemyFlagA::kNoStone;
  setZeroMass();
  mFlagsA |= EnemyFlagA::kInvincible;
  setCollisionActive(false);
}

void Obj::doSpecialKeyEvent() {
  const int motion = getCurrAnimIndex();
  if (motion == VodizoBase::Motion::kSleep) {
    const EnemyParmsBase::Parms& g = parms()->mGeneral;
    // Collision returns at this key event, while the sleep motion is still playing, so the body is
    // solid for the stomp and does not wait for onSleepEnd.
    setCollisionActive(true);
    EnemyFunc::flickNearbyTuff(this, g.mPrivateDistance(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    EnemyFunc::flickNearbyNavi(this, g.mPrivateDistance(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    if (rumbleMgr != nullptr) rumbleMgr->startRumble(10, &mPosition, 2);
    createDownEffect(mPosition, 1.0f);
    ++mStomps;
  } else if (motion == VodizoBase::Motion::kEmptyBite) {
    // The facing is subtracted, so the point lies 60 behind the creature: with a facing of 0, the
    // sine is 0 and the cosine 1, which gives z - 60.
    Vector3f p = mPosition - Vector3f(sinByTable(mFaceDir), 0.0f, cosByTable(mFaceDir)) * 60.0f;
    if (cameraMgr != nullptr) cameraMgr->startVibration(3, p, 2);
    if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &p, 2);
    createDownEffect(p, 1.0f);
    ++mStomps;
  }
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ハナドックリマネージャ"); }

void Mgr::loadModelData() {
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    Q3DShape* shape = shapes.getShapeNodePointer(i);
    if (shape == nullptr) continue;
    // The four bits are cleared before one is set, since onFlag by itself would keep the others:
    // 0x1000 would become 0x3000 instead of 0x2000.
    shape->offFlag(0xF000u);
    shape->onFlag(0x2000u);
  }
}

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Hana

}  // namespace Game
