// The screens' sound cues.
#include "cw/ScreenSound.h"

#include "TSM/SceneMgr.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"

namespace cw::Screen {

ScreenSound screenSound;

namespace {
// Yields null both when there is no scene manager and when it has no current scene, so callers
// test the result before use.
TSSystem::Scene* currentSoundScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr ? scenes->getCurrentScene() : nullptr;
}
}  // namespace

void ScreenSound::play(std::uint32_t id) { TSSystem::playSystemSe(id); }

void ScreenSound::sunNoon() {
  play(6166);
  // The cast gives null for a null scene or one of another type, so ambience ids are swapped only
  // during a game scene.
  if (auto* scene = dynamic_cast<TSM::Scene_Game*>(currentSoundScene())) scene->swapAmbienceIds();
}

void ScreenSound::vsJingle(std::uint32_t streamId) {
  TSM::startGlobalJingle(streamId);
  if (TSSystem::Scene* scene = currentSoundScene()) scene->stopAllSeq(2);
  TSM::muteSystemSeSeq();
}

}  // namespace cw::Screen
