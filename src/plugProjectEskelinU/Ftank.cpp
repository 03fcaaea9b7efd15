// The Tank family's fire kind: its flame, sparks, embers, breath and
// sounds.
#include "Game/Ftank.h"

#include "Game/Interaction.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Ftank {

// Builds the fire kind's effects and keeps them on the mouth joint, patches the shared model's
// texture, and deals the breath's fire. The constructor points mFireEffect at the object's own
// mFire, which the other effect methods then use without a null check.
Obj::Obj() { createEffect(); }

void Obj::changeMaterial() {
  auto* mgr = static_cast<Mgr*>(mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  // A missing manager, model, replacement texture or material table leaves the model as it is.
  if (data == nullptr || mgr->getChangeTexture() == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The table lives in the model file the kinds share.
  VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                static_cast<const std::uint8_t*>(mgr->getChangeTexture()));
  VodizoBase::recordKindTextures(this);
}

void Obj::createEffect() { mFireEffect = &mFire; }

void Obj::setupEffect() {
  // The effects are given a pointer to the joint's matrix, not a copy made here. Without a joint
  // they get null.
  const Matrix34* mouth = mMouthJoint != nullptr ? mMouthJoint->getWorldMatrix() : nullptr;
  mFireEffect->mABC.setMatrix(mouth);
  mFireEffect->mIND.mMtx = mouth;
  mDrool.mMtx = mouth;
}

void Obj::startEffect() { mFireEffect->create(nullptr); }

void Obj::finishEffect() {
  mFireEffect->fade();
  // Ending a breath starts the drool as the flame fades, whereas killEffect fades both.
  mDrool.create(nullptr);
}

void Obj::killEffect() {
  mFireEffect->fade();
  mDrool.fade();
}

void Obj::effectDrawOn() {
  mFireEffect->mABC.setDrawOn();
  mFireEffect->mABC.mHit.setDrawOn();
  mFireEffect->mIND.setDrawOn();
  mDrool.setDrawOn();
}

void Obj::effectDrawOff() {
  mFireEffect->mABC.setDrawOff();
  mFireEffect->mABC.mHit.setDrawOff();
  mFireEffect->mIND.setDrawOff();
  mDrool.setDrawOff();
}

bool Obj::interactBreath(Creature* creature) {
  // The result is the creature's own answer to the fire, so a refusal reaches the caller.
  InteractFire fire(this, parms()->mGeneral.mAttackDamage());
  return creature->stimulate(fire);
}

void Obj::setEffectCutDistance(float distance) {
  mFireEffect->mABC.mCallBack.mLimit = distance;
  mFireEffect->mIND.mCallBack.mLimit = distance;
}

void Obj::startAttackSe() {
  if (mSoundObj != nullptr) mSoundObj->startSound(kAttackSe);
}

void Obj::keepBreathSe() {
  if (mSoundObj != nullptr) mSoundObj->startSound(kBreathSe);
}

}  // namespace Game::Ftank
