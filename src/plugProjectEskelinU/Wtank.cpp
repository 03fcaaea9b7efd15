// The Tank family's water kind: its jet, drool, breath and sounds.
#include "Game/Wtank.h"

#include "Game/Interaction.h"
#include "Game/Vodizo.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeModel.h"

namespace Game::Wtank {

Obj::Obj() { createEffect(); }

void Obj::changeMaterial() {
  auto* mgr = static_cast<Mgr*>(mMgr);
  Q3DModelData* data = mgr != nullptr ? mgr->mModelData : nullptr;
  // With no manager, no model data or no loaded body texture, the shared table stays untouched and
  // no kind textures are recorded.
  if (data == nullptr || mgr->getChangeTexture() == nullptr) return;
  const Q3DTexture* table = data->getMaterialTable().getTexture();
  if (table == nullptr) return;
  // The table lives in the model file the kinds share.
  VodizoBase::patchTextureEntry(const_cast<std::uint8_t*>(table->getImage(0)),
                                static_cast<const std::uint8_t*>(mgr->getChangeTexture()));
  VodizoBase::recordKindTextures(this);
}

// The constructor runs this, so the effect methods below can use mBreathEffect without a null
// check. It points into this object and is not separately owned.
void Obj::createEffect() { mBreathEffect = &mJet; }

void Obj::setupEffect() {
  // Without a mouth joint both effects are given a null matrix.
  const Matrix34* mouth = mMouthJoint != nullptr ? mMouthJoint->getWorldMatrix() : nullptr;
  mBreathEffect->setMatrix(mouth);
  mDrool.mMtx = mouth;
}

void Obj::startEffect() { mBreathEffect->create(nullptr); }

// The drool begins as the jet fades; killEffect instead fades both.
void Obj::finishEffect() {
  mBreathEffect->fade();
  mDrool.create(nullptr);
}

void Obj::killEffect() {
  mBreathEffect->fade();
  mDrool.fade();
}

void Obj::effectDrawOn() {
  mBreathEffect->setDrawOn();
  // The jet's hit effect has its own draw switch, so it is set along with the jet here and in
  // effectDrawOff.
  mBreathEffect->mHit.setDrawOn();
  mDrool.setDrawOn();
}

void Obj::effectDrawOff() {
  mBreathEffect->setDrawOff();
  mBreathEffect->mHit.setDrawOff();
  mDrool.setDrawOff();
}

bool Obj::interactBreath(Creature* creature) {
  InteractBubble bubble(this, parms()->mGeneral.mAttackDamage());
  // The result is the creature's own answer to the bubble.
  return creature->stimulate(bubble);
}

void Obj::setEffectCutDistance(float distance) { mBreathEffect->mCallBack.mLimit = distance; }

void Obj::startAttackSe() {
  if (mSoundObj != nullptr) mSoundObj->startSound(kAttackSe);
}

void Obj::keepBreathSe() {
  if (mSoundObj != nullptr) mSoundObj->startSound(kBreathSe);
}

}  // namespace Game::Wtank
