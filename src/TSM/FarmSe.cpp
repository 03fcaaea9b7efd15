// The farms' growth sound, on and off per obstacle index.
#include "TSM/FarmSe.h"

#include "Quarto/QAI/QAISound.h"
#include "TSSystem/SysIF.h"

namespace TSM {

FarmSe::~FarmSe() {
  // Detached first, so the farm manager no longer points at this object while its sounds are
  // stopped.
  uninstall();
  // The kit must not write into slots that are gone.
  for (QAISound*& handle : mHandles) {
    if (handle != nullptr) handle->stop(0);
    // The loop variable refers to the slot itself, so this test reads it afresh after stop.
    if (handle != nullptr) handle->releaseHandle();
  }
}

void FarmSe::setOn(int obstacleIndex, bool on) {
  if (obstacleIndex < 0 || obstacleIndex >= kMaxObstacles) return;
  // Only the wish is stored; update starts or stops the sound, so several changes between two
  // updates count as the last one.
  mWanted[obstacleIndex] = on;
}

void FarmSe::update() {
  for (int i = 0; i < kMaxObstacles; ++i) {
    if (mWanted[i] == mPlaying[i]) continue;
    mPlaying[i] = mWanted[i];
    if (mWanted[i]) {
      if (mHandles[i] == nullptr && TSSystem::SysIF::sInstance != nullptr) {
        TSSystem::SysIF::sInstance->startSoundWithHandle(kSoundId, &mHandles[i], 0);
      }
    } else if (mHandles[i] != nullptr) {
      mHandles[i]->stop(0);
    }
  }
}

FarmSe* FarmSe::install() {
  Game::Farm::FarmMgr* farms = Game::Farm::farmMgr;
  // Gives null when another controller is registered already. Otherwise the caller owns the
  // result, and Scene_Game deletes it.
  if (farms == nullptr || farms->mSoundController != nullptr) return nullptr;
  auto* sound = new FarmSe();
  if (sound != nullptr) farms->mSoundController = sound;
  return sound;
}

void FarmSe::uninstall() {
  Game::Farm::FarmMgr* farms = Game::Farm::farmMgr;
  // Clears the entry only if it is still this object, so a later controller stays registered.
  if (farms != nullptr && farms->mSoundController == this) farms->mSoundController = nullptr;
}

}  // namespace TSM
