// The Kabuto's kinds: the green, red and fixed managers with their skins,
// and the fixed kind's dust while it is out of its hole and turns in it.
#include "Game/Kabuto.h"

namespace Game {

namespace GreenKabuto {

Mgr::Mgr(int objects, std::uint8_t modelType) : Kabuto::Mgr(objects, modelType) { setName("グリーンカブトマネージャ"); }

void Mgr::loadTexData() { loadSkin(kTexturePath, "plugProjectEskelinU/GreenKabutoMgr"); }

}  // namespace GreenKabuto

namespace RedKabuto {

Mgr::Mgr(int objects, std::uint8_t modelType) : Kabuto::Mgr(objects, modelType) { setName("レッドカブトマネージャ"); }

void Mgr::loadTexData() { loadSkin(kTexturePath, "plugProjectEskelinU/RedKabutoMgr"); }

}  // namespace RedKabuto

namespace FixKabuto {

Mgr::Mgr(int objects, std::uint8_t modelType) : Kabuto::Mgr(objects, modelType) { setName("固定カブトマネージャ"); }

void Mgr::loadTexData() { loadSkin(kTexturePath, "plugProjectEskelinU/FixKabutoMgr"); }

void Obj::onKill(CreatureKillArg* arg) {
  fadeRotEffect();
  fadeWaitEffect();
  Kabuto::Obj::onKill(arg);
}

void Obj::createEffects() {
  mRotEffect.mPosition = &mPosition;
  mWaitEffect.mPosition = &mPosition;
}

void Obj::bindEffects() { createEffects(); }

void Obj::startRotEffect() {
  efx::Arg at(mPosition);
  mRotEffect.create(&at);
}

void Obj::startWaitEffect() {
  efx::Arg at(mPosition);
  mWaitEffect.create(&at);
}

void Obj::showEffects() {
  mRotEffect.setDrawOn();
  mWaitEffect.setDrawOn();
}

void Obj::hideEffects() {
  mRotEffect.setDrawOff();
  mWaitEffect.setDrawOff();
}

}  // namespace FixKabuto

}  // namespace Game
