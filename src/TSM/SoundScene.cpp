// The sound layer's scene operations, through the sound system's interface.
#include "TSM/SoundScene.h"

#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {
constexpr const char* kFile = "TSM/SoundScene";

SceneMgr* sceneMgr() {
  return TSSystem::SysIF::sInstance != nullptr ? TSSystem::SysIF::sInstance->getSceneMgr() : nullptr;
}

// The current scene; none while a sound system runs is a fault of the caller.
Scene* currentScene() {
  SceneMgr* mgr = sceneMgr();
  if (mgr == nullptr) return nullptr;
  Scene* scene = mgr->getCurrentScene();
  if (scene == nullptr) Sys::panic(kFile, __LINE__, "get sound scene at\ninvalid timming\n");
  return scene;
}
}  // namespace

void startGlobalJingle(std::uint32_t streamId) {
  if (SceneMgr* mgr = sceneMgr()) mgr->getGlobalScene()->startSound(streamId);
}

void stopGlobalJingle(int fadeTime) {
  if (TSSystem::SysIF::sInstance != nullptr) TSSystem::SysIF::sInstance->stopGlobalJingle(fadeTime);
}

void muteSystemSeSeq() {
  if (SceneMgr* mgr = sceneMgr()) mgr->getGlobalScene()->mMuted = true;
}

void unmuteSystemSeSeq() {
  if (SceneMgr* mgr = sceneMgr()) mgr->getGlobalScene()->mMuted = false;
}

void pauseSceneForScreen() {
  if (Scene* scene = currentScene()) scene->pause(2, 2);
}

void resumeSceneAfterScreen() {
  if (Scene* scene = currentScene()) scene->unpause();
}

void resetSceneSeqs() {
  if (Scene* scene = currentScene()) scene->resetSeqs();
}

}  // namespace TSM
