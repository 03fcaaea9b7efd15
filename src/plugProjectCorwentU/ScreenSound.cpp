// The screens' sound cues.
#include "cw/ScreenSound.h"

#include "TSM/SoundScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"

namespace cw::Screen {

ScreenSound screenSound;

namespace {
TSM::Scene* currentSoundScene() {
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  return sound != nullptr && sound->getSceneMgr() != nullptr ? sound->getSceneMgr()->getCurrentScene() : nullptr;
}
}  // namespace

void ScreenSound::play(std::uint32_t id) { TSSystem::SysIF::playSystemSe(id); }

void ScreenSound::sunNoon() {
  play(6166);
  if (TSM::Scene* scene = currentSoundScene()) scene->swapAmbienceIds();
}

void ScreenSound::vsJingle(std::uint32_t streamId) {
  TSM::startGlobalJingle(streamId);
  if (TSM::Scene* scene = currentSoundScene()) scene->stopAllSeq(2);
  TSM::muteSystemSeSeq();
}

}  // namespace cw::Screen
