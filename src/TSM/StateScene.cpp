// The story states' own sound scene.
#include "TSM/StateScene.h"

#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {
// Records the state of a single story-state scene: its type, its started and playing flags, the
// number of starts and the last fade; no sound is played here. The scene is one static object and
// gLive says whether it counts as existing, so createStateScene must come before starting,
// stopping or releasing, which otherwise panic and change nothing.
constexpr const char* kFile = "TSM_StateScene";
StateScene gScene;
bool gLive = false;

StateScene* required(int line) {
  if (!gLive) {
    Sys::panic(kFile, line, "T2Assert");
    return nullptr;
  }
  return &gScene;
}
}  // namespace

StateScene* createStateScene(int type) {
  // Creating again resets the same object, so pointers obtained earlier now show the new scene.
  gScene = StateScene();
  gScene.mType = type;
  gLive = true;
  return &gScene;
}

StateScene* getStateScene() { return gLive ? &gScene : nullptr; }

void startStateScene() {
  if (StateScene* scene = required(__LINE__)) scene->mStarted = true;
}

void startStateMainSeq() {
  if (StateScene* scene = required(__LINE__)) {
    scene->mMainSeqPlaying = true;
    ++scene->mMainSeqStarts;
  }
}

void stopStateMainSeq(int fadeFrames) {
  if (StateScene* scene = required(__LINE__)) {
    scene->mMainSeqPlaying = false;
    scene->mLastStopFade = fadeFrames;
  }
}

void releaseStateScene() {
  if (required(__LINE__) == nullptr) return;
  gScene = StateScene();
  gLive = false;
}

}  // namespace TSM
