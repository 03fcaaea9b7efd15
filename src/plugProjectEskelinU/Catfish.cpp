// The Catfish: its two mouths, its joint and shadow, its press and the
// landing of its shake-off jump, and its manager.
#include "Game/Catfish.h"

#include "Game/CollPart.h"
#include "Game/ShadowMgr.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Catfish {

namespace {

// Puts the catfish's own parts on top of KovodizoBase::Obj: the jaw joint is looked up at init,
// the shadow is placed from the jaw position, and both mouth slots get the same collision radius.
// The shake-off jump passes one flag between two hooks: onFlickShake sets kStoneDeferred, and
// onFlickSettle turns it into a landing effect and clears it. The manager supplies the
// KovodizoBase parameter block.
constexpr const char* kFile = "catfish";

}  // namespace

void Obj::onInit(CreatureInitArg* arg) {
  KovodizoBase::Obj::onInit(arg);
  mJaw = mModel != nullptr ? mModel->getJoint("kosi") : nullptr;
  if (mJaw == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f at = jawPosition();
  param.mPosition = Vector3f(at.x, at.y - 10.0f, at.z);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  const float above = param.mPosition.y - mPosition.y;
  // Measured from the creature's origin up to the shadow point, plus a margin: a jaw 40 above the
  // origin gives 30 + 15 = 45, or 80 with kPunch1 set.
  param.mHeight = above + ((mFlagsA & EnemyFlagA::kPunch1) != 0 ? 50.0f : 15.0f);
  param.mRadius = 15.0f;
}

void Obj::initMouthSlots() {
  static constexpr const char* kMouths[2] = {"kamu1", "kamu2"};
  mMouthSlots.alloc(2);
  for (int i = 0; i < 2; ++i) {
    if (mModel != nullptr && mModel->getJoint(kMouths[i]) == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
    mMouthSlots.setup(i, mModel, kMouths[i]);
    if (MouthCollPart* slot = mMouthSlots.getSlot(i)) {
      slot->mBaseRadius = kMouthRadius;
      slot->mRadius = kMouthRadius;
    }
  }
}

bool Obj::pressCallback(Creature*, float damage, CollPart*) {
  addDamage(damage, 1.0f);
  return false;
}

void Obj::onFlickSettle() {
  // Test before clearing, so a settle with no shake before it makes no effect.
  if ((mFlagsA & EnemyFlagA::kStoneDeferred) != 0) createDownEffect(mPosition, kLandingScale);
  mFlagsA &= ~EnemyFlagA::kStoneDeferred;
}

void Obj::onFlickShake() { mFlagsA |= EnemyFlagA::kStoneDeferred; }

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("ナマズマネージャ"); }

Mgr::~Mgr() = default;

void Mgr::createParms() { init(new KovodizoBase::Parms()); }

}  // namespace Game::Catfish
