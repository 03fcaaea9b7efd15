// Scene-level sound functions.
#include "TSM/SoundScene.h"

#include "Quarto/QAI/QAISound.h"
#include "TSM/Navi.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSCommon.h"

namespace TSM {

namespace {

// Gives game code its scene-wide sound controls: global jingles, pausing behind a screen, and
// silencing or fading music. The functions fetch a sequence by slot number, from the global scene
// for the jingle (1) and the system effects (0), or from the current scene for the main music (0)
// and the key-get music (2). The private helpers return null when there is no sound system or
// global scene, and the functions that use them then give up early.
constexpr const char* kFile = "src/TSM/TSMSoundScene";
constexpr std::uint32_t kTimeUpJingle = 0xC0011016u;

TSSystem::StreamBgm* globalJingle() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* global = scenes != nullptr ? scenes->getGlobalScene() : nullptr;
  if (global == nullptr) return nullptr;
  TSSystem::SeqBase* seq = global->getSeqMgr().getSeq(1);
  TS_ASSERT(kFile, seq != nullptr && seq->getSeqType() == 1);
  // The cast is valid only for sequence type 1, so the type is tested again in case execution
  // continues past the assert.
  return seq != nullptr && seq->getSeqType() == 1 ? static_cast<TSSystem::StreamBgm*>(seq) : nullptr;
}

void setSystemSeVolume(float volume) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* global = scenes != nullptr ? scenes->getGlobalScene() : nullptr;
  TSSystem::SeqBase* se = global != nullptr ? global->getSeqMgr().getSeq(0) : nullptr;
  if (se == nullptr) return;
  // The flag is set even when nothing is playing; the volume can only be applied to a live sound.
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

bool startGlobalJingle(std::uint32_t streamId) {
  TSSystem::StreamBgm* jingle = globalJingle();
  if (jingle == nullptr) return false;
  jingle->setStreamId(streamId);
  jingle->startSeq();
  // The result reports whether a sound exists after the start, not merely that a start was
  // requested.
  return jingle->getSound() != nullptr;
}

void stopGlobalJingle(int fadeTime) {
  if (TSSystem::StreamBgm* jingle = globalJingle()) jingle->stopSeq(static_cast<std::uint32_t>(fadeTime));
}

void muteSystemSeSeq() { setSystemSeVolume(0.0f); }
void unmuteSystemSeSeq() { setSystemSeVolume(1.0f); }

void startTimeUpJingle() {
  startGlobalJingle(kTimeUpJingle);
  SceneBase* scene = currentScene();
  if (scene == nullptr) return;
  TS_ASSERT(kFile, scene->isGameScene());
  // The jingle belongs to the global scene, so stopping this scene's sequences does not cut it
  // off.
  scene->stopAllSeq(2);
  // Nothing in this function lifts the mute; unmuteSystemSeSeq has to be called later.
  muteSystemSeSeq();
}

void pauseSceneForScreen() {
  SceneBase* scene = currentScene();
  if (scene == nullptr) return;
  scene->pause(2, 2);
  // The held loops are stopped, not paused, and resumeSceneAfterScreen does not start them again.
  stopCaptainHeldLoops();
}

void resumeSceneAfterScreen() {
  if (SceneBase* scene = currentScene()) scene->unpause();
}

// Null can mean either that there is no scene or that the scene has no environment list; in the
// second case the sequences have still been handled.
TSSystem::EnvSeList* resetSceneSeqs() {
  SceneBase* scene = currentScene();
  if (scene == nullptr) return nullptr;
  scene->mSeqMgr.cancelPauseOffAll();
  TSSystem::EnvSeList* list = scene->getEnvSeList();
  if (list != nullptr) list->cancelPauseOff();
  return list;
}

void clearCaveEventSeFlags() {
  // The cast gives null both for no scene and for a scene that is not a cave, so either case is
  // skipped.
  if (auto* cave = dynamic_cast<Scene_Cave*>(currentScene())) cave->clearEventSeFlags();
}

Scene_Game* getCurrentGameScene() {
  SceneBase* scene = currentScene();
  TS_ASSERT(kFile, scene != nullptr && scene->isGameScene());
  return scene != nullptr && scene->isGameScene() ? static_cast<Scene_Game*>(scene) : nullptr;
}

void keyGetMusicCallback() {
  SceneBase* scene = currentScene();
  if (scene == nullptr || !scene->isGameScene()) return;
  if (TSSystem::SeqBase* main = scene->mSeqMgr.getSeq(0)) {
    // The main music drops at once, while the key-get music below is given a time of 30 to reach
    // full volume. A scene without main music still gets the second step.
    if (QAISound* sound = main->getSound()) sound->setVolume(0.0f, 0, 1);
  }
  TSSystem::SeqBase* keyGet = scene->mSeqMgr.getSeq(2);
  TS_ASSERT(kFile, keyGet != nullptr);
  if (keyGet == nullptr) return;
  if (QAISound* sound = keyGet->getSound()) sound->setVolume(1.0f, 30, 2);
}

void startExitCue() {
  auto* challenge = dynamic_cast<Scene_Challenge*>(currentScene());
  // Only a challenge stage (kind 6) plays a key-get music.
  if (challenge == nullptr || challenge->getSceneInfo()->mKind != 6 || challenge->mSeqMgr.getSeq(2) == nullptr) return;
  // Slot 2 was tested above because this call asserts when the sequence is missing.
  keyGetMusicCallback();
}

void fadeOutGameMusic(std::uint32_t fadeFrames) {
  SceneBase* scene = currentScene();
  if (scene == nullptr || !scene->isGameScene()) return;
  scene->mSeqMgr.stopAllSeq(fadeFrames);
}

}  // namespace TSM
