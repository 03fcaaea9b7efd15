// The Fart's gas: the fart at the start of each run, the cloud about it
// while it is out and the gas that stays where it was let go.
#include "Game/CellPyramid.h"
#include "Game/Interaction.h"
#include "Game/RuzozeKinds.h"
#include "TSM/EnemyBase.h"
#include "TSM/PositionalSe.h"
#include "TSSystem/SceneMgr.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Fart {

// Keeps two separate things: a cloud tied to the creature, and gas left at mGasOrigin when a run
// starts. A timer at kGasTime means there is no gas, which is how initKind leaves it; onMoveStart
// sets it to 0 and places the origin. From then on updateGas, called from doUpdateCommon, counts
// up and gasses the Navis and Tuffs in range until the time is reached.
void Obj::initKind() {
  mGasTimer = kGasTime;
  mGasOrigin = mPosition;
}

void Obj::onAppearFinished() {
  // The cloud holds the address of mPosition, not a copy, so it must be set before the cloud is
  // created.
  mCloud.mPosition = &mPosition;
  efx::ArgScale at(mPosition, proper().mScale());
  mCloud.create(&at);
  initKind();
}

void Obj::onVanish() { mCloud.fade(); }
void Obj::kindEndMovie() { mCloud.setDrawOn(); }
void Obj::kindStartMovie() { mCloud.setDrawOff(); }

void Obj::onPressKey() {
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kPressKeySe);
}

void Obj::onMoveStart() {
  efx::ArgRotY at(mPosition, mFaceDir);
  efx::TBabaHe().create(&at);
  mGasTimer = 0.0f;
  const float behind = proper().mScale() * parms()->mGeneral.mAttackRange();
  const Vector3f body = getBodyPosition();
  // The gas starts behind the body, at its height: facing 0, with scale 1 and range 50, it lies 50
  // lower in z.
  mGasOrigin = Vector3f(body.x - sinByTable(mFaceDir) * behind, body.y, body.z - cosByTable(mFaceDir) * behind);
  if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kFartSe);
}

void Obj::doUpdateCommon() {
  EnemyBase::doUpdateCommon();
  updateGas();
  // Compares state numbers, so it relies on the states that count as out being numbered after
  // kDisappear.
  if (getCurrStateID() > Ruzoze::StateID::kDisappear) {
    if (TSM::EnemyBase* sound = getJAIObject()) sound->startSound(kOutSe);
  }
}

void Obj::updateGas() {
  if (!(mGasTimer < kGasTime)) return;
  mGasTimer += frameTime();
  const float r = parms()->mGeneral.mAttackHitRange();
  if (cellMgr != nullptr) {
    CellIteratorArg arg(Sys::Sphere(mGasOrigin, r));
    arg.mIgnoreDistance = 1;
    CellIterator it(arg);
    for (it.first(); !it.isDone(); it.next()) {
      auto* creature = static_cast<Creature*>(*it);
      if (!creature->isAlive() || !(creature->isNavi() || creature->isTuff())) continue;
      const Vector3f p = creature->getPosition();
      // The region is an upright cylinder, not a ball: with r at 30, a creature 20 higher and 25
      // away on the flat is gassed, though about 32 away in a straight line.
      if (!(musl_fabsf(p.y - mGasOrigin.y) < r)) continue;
      const float dx = p.x - mGasOrigin.x;
      const float dz = p.z - mGasOrigin.z;
      if (!(dx * dx + dz * dz < r * r)) continue;
      // Sent again at each update the creature stays inside, with the damage not scaled by frame
      // time.
      InteractGas gas(this, parms()->mGeneral.mAttackDamage());
      creature->stimulate(gas);
    }
  }
  // A positional sound, while a sound scene plays.
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) return;
  const float at[3] = {mGasOrigin.x, mGasOrigin.y, mGasOrigin.z};
  TSGame::startSeAtPosition(kGasSe, at);
}

}  // namespace Game::Fart
