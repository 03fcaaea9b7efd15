// The world map's rocket engine sound.
#include "TSM/WorldMapRocket.h"

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SysIF.h"

namespace TSM {

namespace {

// Drives one engine sound from the rocket's map position and a small state machine. Each update
// requests the sound, places it by pan and surround, then sets volume and pitch for the current
// state. Lift-off, boost and restore move on by themselves once the sound reaches a level; the
// other states wait for setState.
constexpr std::uint32_t kEngine = 4129;

}  // namespace

void WorldMapRocket::setState(std::int32_t state) {
  // Only entry from another state asks for a save. Repeating kDucked would otherwise save the
  // ducked volume as the one to restore.
  if (state == kDucked && mState != kDucked) mSavePending = true;
  mState = state;
}

QAISound* WorldMapRocket::startEngineSound() { return TSSystem::playSystemSe(kEngine); }

// Brings x to 0 to 1 across the map, then bends each half by its own curve, both halves covering
// their side of 0.5.
float WorldMapRocket::panAt(float x) const {
  const float u = QAInter::mapRange(x, mRangeX[0], mRangeX[1], 0.0f, 1.0f, false);
  return u >= 0.5f ? QAInter::mapRangeCurve(u, 0.5f, 1.0f, mCurveX, 0.5f, 1.0f, 0)
                   : QAInter::mapRangeCurve(u, 0.0f, 0.5f, mCurveX, 0.0f, 0.5f, 1);
}

float WorldMapRocket::surroundAt(float y) const {
  const float w = QAInter::mapRange(y, mRangeY[0], mRangeY[1], 0.0f, 1.0f, false);
  return w < 0.5f ? QAInter::mapRangeCurve(w, 0.0f, 0.5f, mCurveY, 0.0f, 0.5f, 1)
                  : QAInter::mapRangeCurve(w, 0.5f, 1.0f, mCurveY, 0.5f, 1.0f, 0);
}

QAISound* WorldMapRocket::update(float x, float y) {
  QAISound* sound = startEngineSound();
  // Without a sound the state does not advance, as its changes depend on levels read back from it.
  if (sound == nullptr) return nullptr;
  const float pan = panAt(x);
  const float surround = surroundAt(y);
  // During boost the sound keeps its last placement.
  if (mState != kBoost) {
    sound->setPan(pan, 0, 0);
    sound->setDolby(surround, 0, 0);
  }
  switch (mState) {
    case kSilent:
      sound->setVolume(0.0f, 0, 0);
      sound->setPitch(0.0f, 0, 0);
      break;
    case kLiftOff1:
    case kLiftOff2:
      sound->setVolume(1.0f, 2, 0);
      sound->setPitch(2.01f, 2, 0);
      // The test lies just below the 2.01 target.
      if (sound->getPitch(0) >= 2.0f) mState = kCruise;
      break;
    case kBoost:
      sound->setVolume(1.0f, 5, 0);
      sound->setPitch(2.5f, 5, 0);
      if (sound->getPitch(0) >= 2.3f) mState = kCruise;
      break;
    case kCruise:
      sound->setVolume(0.5f, 30, 0);
      sound->setPitch(1.5f, 30, 0);
      break;
    case kIdle:
      sound->setVolume(0.3f, 10, 0);
      sound->setPitch(1.0f, 10, 0);
      break;
    case kDucked:
      // Taken anew on each entry: a volume changed since the last duck is
      // the one restored.
      if (mSavePending) {
        mSavedVolume = sound->getVolume(0);
        mSavePending = false;
      }
      sound->setVolume(0.1f, 2, 0);
      break;
    case kRestore:
      sound->setVolume(mSavedVolume, 5, 0);
      // A restored 0.3 leads to kIdle, while 0.5 or more leads to kCruise.
      if (sound->getVolume(0) == mSavedVolume) mState = mSavedVolume < 0.5f ? kIdle : kCruise;
      break;
    default: break;
  }
  return sound;
}

// Gives null unless the current scene is the world map.
WorldMapRocket* getWorldMapRocket() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  auto* map = dynamic_cast<Scene_WorldMap*>(scene);
  return map != nullptr ? map->mRocket : nullptr;
}

}  // namespace TSM
