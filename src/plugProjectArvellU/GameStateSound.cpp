// The game states' music calls: the tufflet-number layer.
#include "Game/GameStateSound.h"

#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSSystem/Director.h"

namespace Game {

namespace {

constexpr int kFewTufflets = 9;

}  // namespace

void directTuffletNumberMusic() {
  TSSystem::DirectorBase* number = TSM::hasCurrentSoundScene() ? TSM::getNumberDirector() : nullptr;
  if (number == nullptr) return;
  if (DeathMgr::getDeathsSinceReset() >= 1 && GameStat::getAliveTuffs(-1) <= kFewTufflets) {
    number->directOn();
  } else {
    number->directOff();
  }
}

}  // namespace Game
