// The Ruzoze family's base: the hiding beetle, its rewards, its manager
// and its parameter block.
#include "Game/Ruzoze.h"

#include "Game/Cave/RandMapMgr.h"
#include "Game/CollPart.h"
#include "Game/EnemyFunc.h"
#include "Game/GameSystem.h"
#include "Game/ItemHoney.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "TSM/EnemyBase.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Ruzoze {

namespace {

constexpr const char* kFile = "plugProjectEskelinU/Ruzoze";
constexpr std::uint32_t kBmdFlags = 0x240030u;
constexpr std::uint32_t kBodyDiffFlags = 0x5020000u;
constexpr float kFanStep = 2.0943952f;  // 120 degrees
constexpr std::uint32_t kTreasureSound = 0x5810;

float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
// Without the system object a tick counts as 1/30 s.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 30.0f; }

// The kinds, which share their model and animations.
constexpr int kKinds[3] = {9, 10, 11};

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("RuzozeParms"),
      mAppearMin(this, makeFourCharId("fp01"), "出現時間(Min)", 15.0f, 0.0f, 100.0f),
      mAppearMax(this, makeFourCharId("fp02"), "出現時間(Max)", 30.0f, 0.0f, 100.0f),
      mMoveMin(this, makeFourCharId("fp10"), "移動時間(Min)", 0.5f, 0.0f, 10.0f),
      mMoveMax(this, makeFourCharId("fp11"), "移動時間(Max)", 2.0f, 0.0f, 10.0f),
      mWaitMin(this, makeFourCharId("fp20"), "停止時間(Min)", 0.5f, 0.0f, 10.0f),
      mWaitMax(this, makeFourCharId("fp21"), "停止時間(Max)", 2.0f, 0.0f, 10.0f),
      mTurnAngle(this, makeFourCharId("fp30"), "向き変え角度", 45.0f, 0.0f, 90.0f),
      mScale(this, makeFourCharId("fp40"), "スケール", 0.8f, 0.0f, 5.0f) {}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

// Registers the states but enters none; doUpdate() waits until onInit() starts the first.
void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kCarcass | EnemyFlagA::kDeathEffect);
  mFlagsA |= EnemyFlagA::kInvincible;
  setBattleSoundOff();
  mCurrentScale = kHiddenScale;
  applyScale();
  mHitCount = 0;
  resetAppearTimer();
  mStateTimer = 0.0f;
  mCurrentScale = kHiddenScale;
  initKind();
  if (mFsm != nullptr) mFsm->start(this, StateID::kAppear, nullptr);
  if (gameSystem != nullptr && gameSystem->isMode(kModePictureBook)) {
    // Replaces the random time from resetAppearTimer() above, so it must come after it. The
    // picture book then goes straight on to kMove.
    mAppearTimer = kForeverOut;
    if (mFsm != nullptr) mFsm->transit(this, StateID::kMove, nullptr);
  } else {
    doAnimationCalc();
  }
}

void Obj::onKill(CreatureKillArg* arg) {
  onVanish();
  EnemyBase::onKill(arg);
}

// mCurrentScale is the master value; this copies it to the drawn scale and the collision part, so
// it must run after each change.
void Obj::applyScale() {
  mScaleFactor = mCurrentScale;
  mScale = Vector3f(mCurrentScale, mCurrentScale, mCurrentScale);
  if (mCollTree != nullptr && mCollTree->mPart != nullptr) mCollTree->mPart->setScale(mCurrentScale);
}

// Takes the translation column of the "body" joint. Shadow and rewards use it, as the body can
// stand away from mPosition; without the joint, mPosition stands in.
Vector3f Obj::getBodyPosition() {
  SysShape::Joint* body = mModel != nullptr ? mModel->getJoint("body") : nullptr;
  Matrix34* m = body != nullptr ? body->getWorldMatrix() : nullptr;
  if (m == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mPosition;
  }
  return m->getColumn(3);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Vector3f body = getBodyPosition();
  param.mPosition = body - Vector3f(0.0f, 5.0f, 0.0f);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // The shadow starts 5 under the body and reaches 15 below the enemy's own position: a body at 40
  // over a position at 10 gives 40 - 5 - 10 + 15 = 40.
  param.mHeight = body.y - 5.0f - mPosition.y + 15.0f;
  param.mRadius = 15.0f * mCurrentScale;
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

// Only sources for which isTuff() holds count; a null source or any other creature gets false and
// has no effect.
bool Obj::pressCallback(Creature* source, float damage, CollPart*) {
  return source != nullptr && source->isTuff() && onStruck(damage);
}

bool Obj::hipdropCallback(Creature* source, float damage, CollPart*) {
  return source != nullptr && source->isTuff() && onStruck(damage);
}

bool Obj::earthquakeCallback(Creature* source, float) {
  // A quake carries no damage: it can knock the enemy into kPress, but a petrified one loses
  // nothing.
  return source != nullptr && source->isTuff() && onStruck(0.0f);
}

// Petrified, it can be hurt: invincibility goes and the life gauge and death effect come on.
// onStoneEnd() reverses all three.
void Obj::onStoneStart() {
  EnemyBase::onStoneStart();
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge);
  mFlagsA |= EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge;
}

void Obj::onStoneEnd() {
  EnemyBase::onStoneEnd();
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge);
  mFlagsA |= EnemyFlagA::kInvincible;
}

// The wall normal serves as the new direction, sending it away from the wall.
void Obj::wallCallback(MoveInfo& info) { setTargetPosition(&info.mWallNormal); }

void Obj::resetAppearTimer() { mAppearTimer = rnd() * (proper().mAppearMax() - proper().mAppearMin()); }

void Obj::resetStateTimer(float min, float max) { mStateTimer = rnd() * (max - min); }

// Grows by 10 per second and returns true only on the call that reaches full size; later calls
// return false. From 0.4 to 0.8 at 1/30 s takes two ticks: 0.73, then 1.07 cut to 0.8.
bool Obj::growScale() {
  bool reached = false;
  const float full = proper().mScale();
  if (mCurrentScale < full) {
    mCurrentScale += 10.0f * frameTime();
    if (mCurrentScale >= full) {
      mCurrentScale = full;
      mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      reached = true;
    }
  }
  applyScale();
  return reached;
}

// Tests the scale from before the step, so true comes one call after the hidden scale is reached,
// unlike growScale().
bool Obj::shrinkScale() {
  const float before = mCurrentScale;
  if (mCurrentScale > kHiddenScale) {
    mCurrentScale -= 10.0f * frameTime();
    if (mCurrentScale < kHiddenScale) mCurrentScale = kHiddenScale;
  }
  applyScale();
  return before <= kHiddenScale;
}

// The target lies 1000 units off, as a heading more than a place to reach. A given direction loses
// its y part.
void Obj::setTargetPosition(const Vector3f* direction) {
  if (direction != nullptr) {
    mTargetPosition = mPosition + Vector3f(direction->x * 1000.0f, 0.0f, direction->z * 1000.0f);
    return;
  }
  float offset = 0.0f;
  if (mCurrentScale > 0.1f) {
    const float turn = proper().mTurnAngle();
    // Picks an angle evenly within the turn angle to either side: with 45 degrees and a random
    // 0.75, 2 * 45 * 0.75 - 45 = 22.5 degrees. At a scale of 0.1 or less it goes straight ahead.
    offset = (2.0f * turn * rnd() - turn) * (1.0f / 180.0f) * kPi;
  }
  const float angle = mFaceDir + offset;
  mTargetPosition = mPosition + Vector3f(sinByTable(angle) * 1000.0f, 0.0f, cosByTable(angle) * 1000.0f);
}

bool Obj::isSomeoneNear() {
  const float sight = parms()->mGeneral.mSightDistance();
  return EnemyFunc::isThereNavi(this, sight) || EnemyFunc::isThereTuff(this, sight);
}

// A petrified enemy takes the damage. A moving or waiting one ignores the amount and goes to
// kPress, where its hit is dealt with. In other states the strike is refused with false.
bool Obj::onStruck(float damage) {
  if (isEvent(EnemyFlagA::kPetrified)) {
    addDamage(damage, 1.0f);
    return true;
  }
  const int state = getCurrStateID();
  if (state == StateID::kMove || state == StateID::kWait) {
    if (mFsm != nullptr) mFsm->transit(this, StateID::kPress, nullptr);
    return true;
  }
  return false;
}

// Works only while mHitCount is 0. That count changes only once the treasure exists, so a bad drop
// code or a failed birth leaves the enemy as it was and another attempt possible.
bool Obj::dropTreasure() {
  if (mHitCount != 0 || pelletMgr == nullptr) return false;
  PelletInitArg arg;
  if (!pelletMgr->setupInitArgFromCode(arg, mDropCode)) return false;
  arg.mState = 2;
  arg.mEnemyDrop = 1;
  Pellet* treasure = pelletMgr->birth(arg);
  mDroppedTreasure = treasure;
  if (treasure == nullptr) return false;
  const Vector3f at = getBodyPosition();
  treasure->setPosition(at, false);
  treasure->setVelocity(Vector3f(0.0f, 250.0f, 0.0f));
  treasure->startKiraEffect(at);
  Radar::Mgr::detach(this);
  if (mSoundObj != nullptr) mSoundObj->startSound(kTreasureSound);
  // Bars a second treasure, and also keeps vanishOrRelocate() from moving the enemy to a new spot.
  mHitCount = kTreasureDropped;
  mAppearTimer = kGoIn;
  return true;
}

// Colours already met are packed to the front: with only 0 and 2 met, the choice is between the
// first two entries, 0 and 2. With none met, n is 0 and the index stays 0, which gives colour 1.
void Obj::dropNumberPellets(int value, int count) {
  int colours[3] = {1, 1, 1};
  int n = 0;
  for (int c = 0; c < 3; ++c) {
    if (playData != nullptr && playData->isTuffColorMet(c)) colours[n++] = c;
  }
  float angle = mFaceDir + kFanStep;
  const Vector3f at = getBodyPosition();
  for (int i = 0; i < count; ++i) {
    const float r = static_cast<float>(qstl::rng::rand());
    PelletNumberInitArg arg(value, colours[static_cast<int>(r / 32768.0f * static_cast<float>(n))]);
    Pellet* pellet = pelletMgr != nullptr ? pelletMgr->birth(arg) : nullptr;
    if (pellet == nullptr) continue;
    pellet->onSetPosition(at);
    // Each pellet born turns the fan by 120 / (count + 1) degrees. For three that is 30, giving
    // 150, 180 and 210 from the facing, centred behind the enemy. A failed birth is skipped before
    // this step and leaves no gap.
    angle += kFanStep / static_cast<float>(count + 1);
    pellet->setVelocity(Vector3f(sinByTable(angle) * 50.0f, 250.0f, cosByTable(angle) * 50.0f));
  }
}

// Uses the same fan as dropNumberPellets(). Each drop is initialised before its position and
// velocity are set.
void Obj::dropHoney(int kind, int count) {
  float angle = mFaceDir + kFanStep;
  const Vector3f at = getBodyPosition();
  for (int i = 0; i < count; ++i) {
    ItemHoney::Item* honey = ItemHoney::mgr != nullptr ? ItemHoney::mgr->birth() : nullptr;
    if (honey == nullptr) continue;
    ItemHoney::InitArg arg(kind);
    honey->init(&arg);
    honey->setPosition(at, false);
    angle += kFanStep / static_cast<float>(count + 1);
    honey->setVelocity(Vector3f(sinByTable(angle) * 50.0f, 250.0f, cosByTable(angle) * 50.0f));
  }
}

// Returns false only when the enemy took a new spot, which needs a cave, no hit so far and a valid
// drop code. True means it stays where it was.
bool Obj::vanishOrRelocate() {
  onVanish();
  if (gameSystem == nullptr || mHitCount != 0 || gameSystem->mIsInCave == 0 || Cave::randMapMgr == nullptr ||
      pelletMgr == nullptr) {
    return true;
  }
  // The argument is filled only to test that the drop code names a pellet; nothing is born here.
  PelletInitArg arg;
  if (!pelletMgr->setupInitArgFromCode(arg, mDropCode)) return true;
  Vector3f at = mPosition;
  float faceDir = mFaceDir;
  Cave::randMapMgr->getRandomEnemySpot(at, faceDir);
  setPosition(at, false);
  mFaceDir = faceDir;
  mRotation.y = faceDir;
  // Home moves along with position and facing, so the enemy belongs to its new spot.
  mHomePosition = at;
  return false;
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("コガネマネージャ"); }

void Mgr::loadModelData() {
  // The kinds share one model, so the shape flags below are set only by the manager that loads it
  // itself; a borrower returns before them.
  if (borrowModelData(kKinds)) return;
  EnemyMgrBase::loadModelData();
  if (mModelData == nullptr) return;
  Q3DShapeTable& shapes = mModelData->getShapeTable();
  for (std::uint16_t i = 0; i < shapes.getShapeNum(); ++i) {
    if (Q3DShape* shape = shapes.getShapeNodePointer(i)) {
      shape->offFlag(Q3DShape::kTexMtxLoadMask);
      shape->onFlag(2u << 12);
    }
  }
}

void Mgr::loadAnimData() {
  if (!borrowAnimData(kKinds)) EnemyMgrBase::loadAnimData();
}

SysShape::Model* Mgr::createModel() { return createDiffModel({"karada"}, kBodyDiffFlags); }

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // An empty resource gives null without reaching the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Ruzoze
