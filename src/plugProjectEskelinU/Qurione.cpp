// The Qurione's object, parameters and manager: its lane, its flight and
// bob, its fading glow, the egg it carries and its death.
#include "Game/Qurione.h"

#include <cmath>

#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/EnemyFunc.h"
#include "Game/MapMgr.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Qurione {

namespace {

// Supplies the movement, fading and egg handling that the state machine of this flying creature
// calls on. birth makes the egg, hangs it on a model joint and lays out a default lane, which a
// later setInitialSetting may replace. onInit then ties the effects to the body joint and starts
// the states. In flight, flightStep moves the creature until it has covered mFlyDistance and
// switches to kDisappear, while a hit by a tuff switches to kDrop. mAlpha links the fades to the
// shadow's size, and mHeldEgg is non-null as long as an egg is carried.
constexpr const char* kFile = "plugProjectEskelinU/Qurione";
constexpr std::uint32_t kBmdFlags = 0x20240010u;
constexpr std::uint32_t kFlightSound = 0x508C;
constexpr int kEggType = 37;
constexpr float kTwoPi = 2.0f * 3.1415927f;

bool pictureBook() { return gameSystem != nullptr && gameSystem->mMode == kModePictureBook; }

}  // namespace

Parms::ProperParms::ProperParms()
    : Parameters("EnemyParmsBase"),
      mFlyHeight(this, makeFourCharId("fp01"), "飛行高さ", 60.0f, 0.0f, 150.0f),
      mBobSpeed(this, makeFourCharId("fp02"), "上下の揺れ速度", 2.5f, 0.0f, 10.0f),
      mBobHeight(this, makeFourCharId("fp03"), "上下の揺れ幅", 20.0f, 0.0f, 50.0f),
      mDeathSpeed(this, makeFourCharId("fp04"), "死亡速度", 100.0f, 0.0f, 1000.0f),
      mDeathTime(this, makeFourCharId("fp05"), "死亡時間", 1.0f, 0.0f, 10.0f) {}

void Parms::read(Stream& stream) {
  // Saved before the base read overwrites it. A speed that is zero, negative, infinite or not a
  // number is replaced by this value, because flightStep needs forward speed to reach the end of
  // the lane.
  const float speed = mGeneral.mSpeed();
  EnemyParmsBase::read(stream);
  mProperParms.read(stream);
  const float read = mGeneral.mSpeed();
  if (!std::isfinite(read) || !(read > 0.0f)) {
    qstl::os::report("Qurione: the flying speed fp06 is not above 0; the default is kept\n");
    mGeneral.mSpeed.mValue = speed;
  }
}

Obj::Obj() {
  mProperAnimator = new ProperAnimator();
  mAnimator = mProperAnimator;
  setFSM(new FSM());
}

void Obj::setFSM(FSM* fsm) {
  mFsm = fsm;
  if (mFsm != nullptr) mFsm->init(this);
  // With no current state, doUpdate does nothing until onInit starts the machine.
  mCurrentState = nullptr;
}

void Obj::onInit(CreatureInitArg* arg) {
  EnemyBase::onInit(arg);
  // Clears the whole group first so that no flag is left from an earlier use of the object, then
  // sets just the three it needs.
  mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kFlying | EnemyFlagA::kDamageAnim | EnemyFlagA::kCarcass |
               EnemyFlagA::kDeathEffect | EnemyFlagA::kLifeGauge | EnemyFlagA::kPlatforms | EnemyFlagA::kNoStone);
  mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kFlying | EnemyFlagA::kNoStone;
  mBirthType = 0;
  mBobPhase = 0.0f;
  mPointIndex = 0;
  resetTimer();
  // Starts fully faded out, which also gives the shadow a radius of 0.
  mAlpha = 0.0f;
  mBodyJoint = mModel != nullptr ? mModel->getJoint("body_jnt2") : nullptr;
  if (mBodyJoint == nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
  // The effects keep this pointer to the joint's matrix, so they follow the body without being
  // moved by hand.
  const Matrix34* m = mBodyJoint != nullptr ? mBodyJoint->getWorldMatrix() : nullptr;
  mGlowEffect.mMtx = m;
  mAppearEffect.mMtx = m;
  mDisappearEffect.mMtx = m;
  if (mFsm != nullptr) mFsm->start(this, StateID::kStay, nullptr);
  doAnimationCalc();
}

void Obj::onKill(CreatureKillArg* arg) {
  mGlowEffect.forceKill();
  mAppearEffect.forceKill();
  mDisappearEffect.forceKill();
  EnemyBase::onKill(arg);
}

void Obj::getShadowParam(ShadowParam& param) {
  const Parms::ProperParms& p = proper();
  param.mPosition = mPosition - Vector3f(0.0f, 25.0f, 0.0f);
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  // Covers the top of the bob: a fly height of 60 and a bob of 20 give 80. The radius follows the
  // glow, so an alpha of 0.5 gives 3.75.
  param.mHeight = p.mFlyHeight() + p.mBobHeight();
  param.mRadius = 7.5f * mAlpha;
}

void Obj::birth(const Vector3f& position, float faceDir) {
  EnemyBase::birth(position, faceDir);
  // Cleared first because the egg's birth may fail, and dropEgg relies on null to mean that
  // nothing is held.
  mHeldEgg = nullptr;
  if (generalEnemyMgr != nullptr) {
    EnemyBirthArg arg;
    arg.mPosition = mPosition;
    arg.mFaceDir = mFaceDir;
    if (EnemyBase* egg = generalEnemyMgr->birth(kEggType, arg)) {
      mHeldEgg = egg;
      egg->init(nullptr);
      SysShape::Joint* water = mModel != nullptr ? mModel->getJoint("water") : nullptr;
      if (water == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
      } else {
        // From here on the egg is held at the joint's matrix until dropEgg ends the capture.
        egg->startCapture(const_cast<Matrix34*>(water->getWorldMatrix()));
      }
    }
  }
  // Gives the creature a usable lane even if no setting is passed in later.
  InitialSetting defaults;
  setInitialSetting(&defaults);
}

void Obj::setInitialSetting(void* setting) {
  if (setting == nullptr) return;
  const auto* s = static_cast<const InitialSetting*>(setting);
  mFlyDistance = s->mFly;
  const float f = mFaceDir;
  mPoints[0] = Vector3f(mPosition.x, mPosition.y + proper().mFlyHeight(), mPosition.z);
  // A quarter turn from the facing. At facing 0, a mFly of 100 and a mSlide of 20 put the second
  // point at x -20, z +100 from the first.
  const float side = f - 3.1415927f / 2.0f;
  mPoints[1] = mPoints[0] + Vector3f(sinByTable(f) * s->mFly + sinByTable(side) * s->mSlide, 0.0f,
                                     cosByTable(f) * s->mFly + cosByTable(side) * s->mSlide);
}

void Obj::doUpdate() {
  if (mFsm != nullptr && mCurrentState != nullptr) mFsm->exec(this);
}

bool Obj::flyCollisionCallback(Creature* source, float, CollPart*) {
  // Hits count only in the kMove state, so a second one after the drop has begun is refused. The
  // damage amount plays no part.
  if (source == nullptr || !source->isTuff() || getCurrStateID() != StateID::kMove) return false;
  if (mFsm != nullptr) mFsm->transit(this, StateID::kDrop, nullptr);
  return true;
}

void Obj::doEffectsSuspend() {
  mGlowEffect.setDrawOff();
  mAppearEffect.setDrawOff();
  mDisappearEffect.setDrawOff();
}

void Obj::doEffectsResume() {
  mGlowEffect.setDrawOn();
  mAppearEffect.setDrawOn();
  mDisappearEffect.setDrawOn();
}

void Obj::resetTimer() {
  // In the picture book the timer starts at a random value from 1 down to just above -1, so
  // several creatures do not act in step. Elsewhere it starts at 0.
  mTimer = pictureBook() ? 1.0f - 2.0f * static_cast<float>(qstl::rng::rand()) / 32768.0f : 0.0f;
}

bool Obj::isSomeoneNear() {
  // In the picture book the creature acts as if someone were near, without a search.
  if (pictureBook()) return true;
  const EnemyParmsBase::Parms& g = parms()->mGeneral;
  return EnemyFunc::getNearestTuffOrNavi(this, g.mSightAngle(), g.mSightDistance()) != nullptr;
}

void Obj::flightStep() {
  const Parms::ProperParms& p = proper();
  const float speed = parms()->mGeneral.mSpeed();
  mTargetVelocity.x = static_cast<float>(musl_sin(static_cast<double>(mFaceDir))) * speed;
  mTargetVelocity.z = static_cast<float>(musl_cos(static_cast<double>(mFaceDir))) * speed;
  // The height to hold is the ground plus fly height plus bob. Over ground at 0 with phase 0 and a
  // fly height of 60, a creature at 50 gets an upward speed of (60 - 50) * 2.5 = 25. Without a map
  // the ground counts as 0.
  const float ground = mapMgr != nullptr ? mapMgr->getHeight(mPosition) : 0.0f;
  mBobPhase += p.mBobSpeed() * frameTime();
  // One subtraction is enough as long as a frame advances the phase by less than a full turn.
  if (mBobPhase > kTwoPi) mBobPhase -= kTwoPi;
  // The spring acts on the velocity alone: the flying simulation then
  // eases it toward the target's vertical part, which stays as it was.
  mVelocity.y = (ground + p.mBobHeight() * sinByTable(mBobPhase) + p.mFlyHeight() - mPosition.y) * 2.5f;
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kFlightSound);
  const Vector3f& from = mPoints[mPointIndex];
  const float dx = mPosition.x - from.x;
  const float dz = mPosition.z - from.z;
  // Compares squared horizontal distances, so the bob does not count toward the lane. The transit
  // comes last, so no flight code runs after the state has changed.
  if (dx * dx + dz * dz > mFlyDistance * mFlyDistance && mFsm != nullptr) {
    mFsm->transit(this, StateID::kDisappear, nullptr);
  }
}

void Obj::fadeIn() {
  // Each call adds 0.05, so a full fade takes about twenty calls. It is counted in calls, not
  // seconds, and held at 1.
  const double a = static_cast<double>(mAlpha) + 0.05;
  mAlpha = a > 1.0 ? 1.0f : static_cast<float>(a);
}

void Obj::fadeOut() {
  const double a = static_cast<double>(mAlpha) - 0.05;
  mAlpha = a < 0.0 ? 0.0f : static_cast<float>(a);
}

void Obj::setGlowStrength(float strength) { mGlowEffect.setStrength(strength); }

void Obj::dropEgg() {
  // Safe to reach with no egg: the release is skipped, but the statistic below is still added on
  // each call.
  if (mHeldEgg != nullptr) {
    mHeldEgg->endCapture();
    mHeldEgg = nullptr;
  }
  addTekiStat(false);
}

void Obj::deathEnd() {
  // With bit 0x04 of mLod set, the end waits until the timer has passed mDeathTime; with it clear,
  // the creature goes at once.
  if ((mLod & 0x04) != 0 && !(mTimer > proper().mDeathTime())) return;
  mGlowEffect.forceKill();
  kill(nullptr);
}

Mgr::Mgr(int objects, std::uint8_t modelType) : EnemyMgrBase(objects, modelType) { setName("クリオネマネージャ"); }

Q3DModelData* Mgr::loadBmd(void* resource, std::uint32_t size) {
  // A resource of size 0 yields null and is not passed to the loader.
  return size > 0 ? Q3DModelLoader::loadModel(resource, size, kBmdFlags) : nullptr;
}

}  // namespace Game::Qurione
