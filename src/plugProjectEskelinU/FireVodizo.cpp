// The FireVodizo: its fire, lit, put out by water and by death, the fire
// it sets to what touches it, and its fire animations.
#include "Game/FireVodizo.h"

#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game::FireVodizo {

namespace {

// One flag, mBurning, stands for the fire, and startBurning and putOutFire switch it together with
// the effects. At each update updateFire compares the flag with the water and with life, and
// lights or puts out the fire to match. Touching a Navi or Tuff while it burns passes the fire on.
// The flag also sets the pace of the material animations, which run on when the fire goes out and
// then slow to a stop.
constexpr std::uint16_t kSleepBubble = 140;

void startSe(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(id);
}

}  // namespace

Obj::Obj() { createEffect(); }

void Obj::createEffect() {
  VodizoBase::Obj::createEffect();
  // Set after the base call, so this id is the one that stands.
  mSleepEffectBody.mEffectID = kSleepBubble;
}

void Obj::setupEffect() {
  VodizoBase::Obj::setupEffect();
  SysShape::Joint* body = mModel != nullptr ? mModel->getJoint("body") : nullptr;
  // A missing model or joint gives a null matrix; the effects that need one check for it before
  // they are created.
  const Matrix34* m = body != nullptr ? body->getWorldMatrix() : nullptr;
  mBody.setMatrix(m);
  mFlick.mMtx = m;
  mDeadSmoke.mMtx = m;
  mSteam.mMtx = m;
}

void Obj::onInit(CreatureInitArg* arg) {
  VodizoBase::Obj::onInit(arg);
  setupEffect();
  // startBurning creates the flames only when the flag is off, so an object used again while still
  // marked as burning would get none without this. The matrices must also be set by then.
  mBurning = false;
  startBurning();
  auto* mgr = static_cast<Mgr*>(mMgr);
  if (mgr != nullptr && mgr->mTexAnimation != nullptr) mMatAnimators[0].start(mgr->mTexAnimation);
  if (mgr != nullptr && mgr->mColourAnimation != nullptr) mMatAnimators[1].start(mgr->mColourAnimation);
}

void Obj::onKill(CreatureKillArg* arg) {
  // False picks the smoke instead of the steam. If water has already put the fire out, the call
  // does nothing.
  putOutFire(false);
  EnemyBase::onKill(arg);
}

void Obj::collisionCallback(CollEvent& event) {
  VodizoBase::Obj::collisionCallback(event);
  Creature* other = event.mCollidingCreature;
  if (!mBurning || other == nullptr || !other->isAlive() || !(other->isTuff() || other->isNavi())) return;
  InteractFire fire(this, parms()->mGeneral.mAttackDamage());
  other->stimulate(fire);
}

void Obj::getShadowParam(ShadowParam& param) {
  param.mPosition = jawPosition();
  param.mPosition.y = mPosition.y + 5.0f;
  param.mNormal = Vector3f(0.0f, 1.0f, 0.0f);
  param.mHeight = (mFlagsB & EnemyFlagB::kEarthquake) != 0 ? 75.0f : 50.0f;
  param.mRadius = 32.0f;
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  updateFire();
}

void Obj::changeMaterial() {
  Q3DModel* model = mModel != nullptr ? mModel->mModel : nullptr;
  if (model == nullptr) return;
  model->calcMaterial();
  updateFireMaterial();
  model->diffMaterials();
}

void Obj::doEffectsSuspend() {
  mBody.setDrawOff();
  mFlick.setDrawOff();
  mDeadSmoke.setDrawOff();
  mSteam.setDrawOff();
  mSleepEffectBody.setDrawOff();
}

void Obj::doEffectsResume() {
  mBody.setDrawOn();
  mFlick.setDrawOn();
  mDeadSmoke.setDrawOn();
  mSteam.setDrawOn();
  mSleepEffectBody.setDrawOn();
}

void Obj::onFlickStart() {
  if (!mBurning || mFlick.mMtx == nullptr) return;
  efx::Arg at(mPosition);
  mFlick.create(&at);
}

void Obj::startBurning() {
  if (!mBurning) {
    mBurning = true;
    efx::Arg at(mPosition);
    if (mBody.mItems[0].mMtx != nullptr) mBody.create(&at);
  }
  // Reset even when already burning: this exact value tells updateFireMaterial that the slowdown
  // has not begun.
  mFireAnimSpeed = kFireSpeed;
}

void Obj::putOutFire(bool inWater) {
  if (!mBurning) return;
  mBurning = false;
  mBody.fade();
  efx::Arg at(mPosition);
  efx::TChaseMtx& burst = inWater ? static_cast<efx::TChaseMtx&>(mSteam) : static_cast<efx::TChaseMtx&>(mDeadSmoke);
  if (burst.mMtx != nullptr) burst.create(&at);
  startSe(this, kPutOutSe);
}

void Obj::updateFire() {
  if (mBurning) {
    startSe(this, kBurnSe);
    // Keeps the two lowest bits of the level of detail, a value from 0 to 3.
    mBody.setRateLevel(mLod & 0x03);
    if (mWaterBox != nullptr && mBurning) putOutFire(true);
    return;
  }
  // A dead one is not lit again; a living one relights at the first update that finds it out of
  // the water.
  if (isAlive() && mWaterBox == nullptr) startBurning();
}

void Obj::updateFireMaterial() {
  float speed = kFireSpeed;
  if (!mBurning) {
    const float f = mMatAnimators[0].mFrame;
    Sys::MatBaseAnimation* animation = mMatAnimators[0].mAnimation;
    const bool frames = animation != nullptr && animation->getAnimation() != nullptr;
    // The slowdown waits for a window of one frame, 30 frames before the end: with a last frame of
    // 100 it runs from 69 to 70. Until then the animation keeps its full speed. Without an
    // animation the window is -31 to -30.
    const float e = (frames ? animation->getFrameMax() : 0.0f) - 30.0f;
    if (mFireAnimSpeed == kFireSpeed) {
      if (e - 1.0f <= f && f <= e) mFireAnimSpeed = 29.5f;
    } else {
      // From 29.5 the speed drops by 0.5 at each call and reaches 0 after 59 calls, where it stays
      // until the fire is lit again.
      mFireAnimSpeed -= 0.5f;
      if (mFireAnimSpeed < 0.0f) mFireAnimSpeed = 0.0f;
    }
    speed = mFireAnimSpeed > 0.0f ? mFireAnimSpeed : 0.0f;
  }
  for (Sys::MatLoopAnimator& animator : mMatAnimators) {
    if (animator.mAnimation != nullptr) animator.animate(speed);
  }
}

}  // namespace Game::FireVodizo
