// The Vodizo family's object, manager and parameters: the collision
// filters, the shadow and map-collision sphere under the jaw, the mouth
// slots and feet, the sleep bubble and the model and animations its kinds
// lend each other.
#include "Game/VodizoBase.h"

#include "Game/EnemyMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"

#include <cstring>

#include "Game/CellPyramid.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyMgr.h"
#include "Game/Pellet.h"
#include "Game/RumbleMgr.h"
#include "Game/SeaMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "efx/efxEnemyFamily.h"
#include "efx/efxEnemyGeneral.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"

namespace Game::VodizoBase {

namespace {

constexpr const char* kFile = "vodizoBase";
// The order gives the slot index in initMouthSlots, whose count of 5 must match this list.
constexpr const char* kMouthJoints[5] = {"kamu1", "kamu2", "kamu3", "kamu4", "kamu5"};
constexpr int kBlueVodizo = 42;

// Enemy type numbers whose touch collisionCallback drops, unless that enemy counts as fighting
// there.
bool ignoredKind(int type) {
  switch (type) {
    case 0: case 1: case 2: case 37: case 42: case 43: case 44: case 45: case 77:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The foot range is where turnToTarget counts the tuff that slow the turn, the poison value goes
// to killStickTuff during a bite, and the wake distance serves type 42 in both isWakeUp and
// updateCaution.
Parms::ProperParms::ProperParms()
    : Parameters("VodizoParms"),
      mFootRange(this, makeFourCharId("fp01"), "足元範囲", 50.0f, 0.0f, 100.0f),
      mWhitePoison(this, makeFourCharId("fp02"), "白タフレット毒", 300.0f, 0.0f, 1000.0f),
      mWakeDistance(this, makeFourCharId("fp03"), "目覚め距離", 400.0f, 0.0f, 1000.0f) {}

// Each object gets a state machine of its own, which is why the states can keep values such as
// mNextState in themselves.
Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
  createEffect();
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state doUpdate does nothing, until onInit starts the machine.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mLodParms.mNear = 0.2f;
  mLodParms.mFar = 0.075f;
  mLodParms.mUseCylinder = 0;
  // Must come before the start of the machine: the sleep bubble needs its matrix by the time the
  // Sleep state asks for it.
  setupEffect();
  // Handed over by address and read as one byte in StateSleep::init; it lives only until this
  // method returns, so a state must not keep the pointer.
  std::uint8_t bornAsleep = 1;
  if (mFsm != nullptr) mFsm->start(this, StateID::kSleep, &bornAsleep);
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  // Looked up once and kept, since the shadow, the map collision and the impact effect all ask for
  // the jaw's place.
  mJaw = mModel != nullptr ? mModel->getJoint("ago") : nullptr;
  if (mJaw == nullptr) Sys::panic(kFile, __LINE__, "no joint \"%s\"\n", "ago");
  // Zero is the start of the alert span, not its end: the first states that call updateCaution
  // after birth use the wide angles until the timer reaches mAlertTime.
  mCautionTimer = 0.0f;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Column 3 of the joint's matrix is its translation. Without a joint or matrix the object's own
// position stands in, so callers need no check.
Vector3f Obj::jawPosition() {
  const Matrix34* m = mJaw != nullptr ? mJaw->getWorldMatrix() : nullptr;
  return m != nullptr ? m->getColumn(3) : mPosition;
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = jawPosition();
  param.mPosition.y -= 17.5f;
  // Keeps the shadow at least 5 above the object's own height when the jaw hangs low. With the
  // object at 0, a jaw at 40 gives 22.5, while a jaw at 10 would give -7.5 and is raised to 5.
  if (param.mPosition.y < mPosition.y + 5.0f) param.mPosition.y = mPosition.y + 5.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = 100.0f;
  param.mRadius = 32.0f;
}

// Returning early hides the touch from the base class. An enemy gets through if it is fighting, or
// if it is a tufflet target outside the ignored kinds; a pellet must be both picked and alive.
// Everything else, a null creature included, is passed on.
void Obj::collisionCallback(CollEvent& event) {
  Creature* other = event.mCollidingCreature;
  if (other != nullptr && other->isTeki()) {
    auto* enemy = static_cast<EnemyBase*>(other);
    const int type = enemy->getEnemyTypeID();
    const bool fighting = enemy->mBattleSoundState == 2 || type == 38 || type == 40;
    if (!fighting && (!enemy->isTuffletTarget() || ignoredKind(type))) return;
  } else if (other != nullptr && other->isPellet()) {
    if (!static_cast<Pellet*>(other)->isPicked()) return;
    if (!other->isAlive()) return;
  }
  EnemyBase::collisionCallback(event);
}

bool Obj::damageCallback(Creature*, float damage, CollPart* part) {
  if (part != nullptr) {
    addDamage(damage, 1.0f);
  } else {
    // A hit that names no collision part counts for a quarter: 20 becomes 5, with 0.2 instead of 1
    // as the second value.
    addDamage(damage * 0.25f, 0.2f);
  }
  return true;
}

void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  if (mFsm != nullptr && mFsm->getCurrID(this) == StateID::kSleep) finishSleepEffect();
}

// The height is left at 0, so the sphere moves under the jaw sideways but stays at the object's
// own level. createImpactEffect uses the same offset.
Vector3f Obj::getOffsetForMapCollision() {
  const Vector3f jaw = jawPosition();
  return Vector3f(jaw.x - mPosition.x, 0.0f, jaw.z - mPosition.z);
}

void Obj::initMouthSlots() {
  mMouthSlots.alloc(5);
  for (int i = 0; i < 5; ++i) {
    mMouthSlots.setup(i, mModel, kMouthJoints[i]);
    MouthCollPart* slot = mMouthSlots.getSlot(i);
    if (slot == nullptr) continue;
    slot->mBaseRadius = 35.0f;
    slot->mRadius = 35.0f;
  }
}

// A foot without its joint has no walking smoke.
void Obj::initWalkSmokeEffect() {
  mWalkSmoke.alloc(2);
  const char* feet[2] = {"asiL", "asiR"};
  for (int i = 0; i < 2; ++i) {
    if (mModel != nullptr && mModel->getJoint(feet[i]) != nullptr) mWalkSmoke.setup(i, mModel, feet[i], 10.0f);
  }
}

// Type 42 wakes when a living tuff or navi comes near; the other kinds wait for the damage or
// collision flag.
bool Obj::isWakeUp() {
  if (getEnemyTypeID() != kBlueVodizo) return (mFlagsA & (EnemyFlagA::kDamaged | EnemyFlagA::kCollEvent)) != 0;
  if (cellMgr == nullptr) return false;
  const float r = vodizoParms()->mProperParms.mWakeDistance();
  CellIteratorArg arg(Sys::Sphere(mPosition, r));
  CellIterator it(arg);
  for (it.first(); !it.isDone(); it.next()) {
    auto* creature = static_cast<Creature*>(*it);
    if (!creature->isAlive() || !(creature->isTuff() || creature->isNavi())) continue;
    const Vector3f d = creature->getPosition() - mPosition;
    // The distance is measured on the ground plane, although the cells are searched with a sphere.
    // The limit itself is outside: at 400, a creature 240 and 320 away gives exactly 160000 and
    // does not wake it.
    if (d.x * d.x + d.z * d.z < r * r) return true;
  }
  return false;
}

void Obj::shakeOffStickers() {
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickStickTuff(this, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
}

// Covers both those holding on and those standing near; the bite uses shakeOffStickers alone.
void Obj::flickAround() {
  shakeOffStickers();
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  EnemyFunc::flickNearbyTuff(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
  EnemyFunc::flickNearbyNavi(this, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), mFaceDir);
}

void Obj::createImpactEffect() {
  Vector3f at = mPosition + getOffsetForMapCollision();
  ++mImpactEffects;
  if (mWaterBox != nullptr) {
    // In water the effect moves up to the surface, and the rumble below starts from that same
    // raised point.
    at.y = mWaterBox->getSeaLevel();
    efx::ArgScale arg(at, 1.0f);
    efx::TEnemyDownWat().create(&arg);
  } else {
    efx::Arg arg(at);
    efx::TEnemyDownSmoke(0.75f).create(&arg);
  }
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &at, 2);
}

// StateAttack adds the result to its navi hits, and a sum of zero turns the bite into an empty
// one.
int Obj::eatTufflets() {
  EnemyFunc::EatTuffletDefaultCondition condition(this);
  return EnemyFunc::eatTuff(this, &condition);
}

void Obj::createEffect() { mSleepEffect = &mSleepEffectBody; }

void Obj::setupEffect() {
  if (mSleepEffect == nullptr) return;
  SysShape::Joint* head = mModel != nullptr ? mModel->getJoint("head") : nullptr;
  // A missing head joint leaves the matrix null, and startSleepEffect then creates nothing, though
  // it still counts the start.
  mSleepEffect->mMtx = head != nullptr ? head->getWorldMatrix() : nullptr;
}

void Obj::startSleepEffect() {
  ++mSleepEffectStarts;
  if (mSleepEffect == nullptr || mSleepEffect->mMtx == nullptr) return;
  efx::Arg arg(mPosition);
  mSleepEffect->create(&arg);
}

void Obj::finishSleepEffect() {
  ++mSleepEffectFades;
  if (mSleepEffect != nullptr) mSleepEffect->fade();
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) {
  setName("チャッピーベースマネージャ");
}

namespace {

// The family's kinds, which share their model and animations.
constexpr int kKinds[3] = {2, 42, 43};
// The difference lists of the materials that take per-object textures.
constexpr std::uint32_t kDiffFlags = 0x4020000;

}  // namespace

void Mgr::loadModelData() {
  // Loads its own data only if none of the family's kinds can lend theirs. Sharing the model is
  // what makes the kinds write their textures into one common table.
  if (!borrowModelData(kKinds)) EnemyMgrBase::loadModelData();
}

void Mgr::loadAnimData() {
  // Borrowed or loaded, the animations are in place when this returns; the yellow kind's override
  // builds its effect table after it.
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

// The two materials that take the kind's textures record them per object.
SysShape::Model* Mgr::createModel() { return createDiffModel({"osiri_1_2", "atama_2"}, kDiffFlags); }

void FSM::init(EnemyBase*) {
  // Makes room for all the states before the first one is registered; a new state needs its own id
  // below kCount.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateTurn());
  registerState(new StateWalk());
  registerState(new StateAttack());
  registerState(new StateFlick());
  registerState(new StateTurnToHome());
  registerState(new StateGoHome());
  registerState(new StateSleep());
}

}  // namespace Game::VodizoBase
