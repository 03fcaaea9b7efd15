// Scene-level sound functions.
#include "TSM/SoundScene.h"

#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

namespace {

constexpr const char* kFile = "src/TSM/TSMSoundScene";

TSSystem::StreamBgm* globalJingle() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* global = scenes != nullptr ? scenes->getGlobalScene() : nullptr;
  if (global == nullptr) return nullptr;
  TSSystem::SeqBase* seq = global->getSeqMgr().getSeq(1);
  TS_ASSERT(kFile, seq != nullptr && seq->getSeqType() == 1);
  return seq != nullptr && seq->getSeqType() == 1 ? static_cast<TSSystem::StreamBgm*>(seq) : nullptr;
}

void setSystemSeVolume(float volume) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* global = scenes != nullptr ? scenes->getGlobalScene() : nullptr;
  TSSystem::SeqBase* se = global != nullptr ? global->getSeqMgr().getSeq(0) : nullptr;
  if (se == nullptr) return;
  se->mMuted = volume == 0.0f;
  if (QAISound* sound = se->getSound()) sound->setVolume(volume, 0, 0);
}

// The current scene while a sound system exists (fatal without one then).
SceneBase* currentScene() {
  if (TSSystem::SceneMgr::sInstance == nullptr || TSSystem::SceneMgr::sInstance->getGlobalScene() == nullptr) {
    return nullptr;
  }
  return getCurrentScene();
}

}  // namespace

void startGlobalJingle(std::uint32_t streamId) {
  if (TSSystem::StreamBgm* jingle = globalJingle()) {
    jingle->setStreamId(streamId);
    jingle->startSeq();
  }
}

void stopGlobalJingle(int fadeTime) {
  if (TSSystem::StreamBgm* jingle = globalJingle()) jingle->stopSeq(static_cast<std::uint32_t>(fadeTime));
}

void muteSystemSeSeq() { setSystemSeVolume(0.0f); }
void unmuteSystemSeSeq() { setSystemSeVolume(1.0f); }

void pauseSceneForScreen() {
  if (SceneBase* scene = currentScene()) scene->pause(2, 2);
}

void resumeSceneAfterScreen() {
  if (SceneBase* scene = currentScene()) scene->unpause();
}

void resetSceneSeqs() {
  // The pending resumes of every sequence of the current scene are
  // cancelled.
  if (SceneBase* scene = currentScene()) scene->mSeqMgr.cancelPauseOffAll();
}

}  // namespace TSM
