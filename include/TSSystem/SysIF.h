// File: TSSystem/SysIF.h
//
// The sound system's interface object: the volumes the options set, the
// system sound effects, the resident-data load, the scene manager, stop-all
// and the audio state. Built once by the sound-system builder from the
// game's factory (TSSystem/SysFactory.h) and kept for the run; null before.
// The builder keeps the factory's heap, sound-heap size and audio resource.
// Game thread, and the disc thread during the resident loads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace TSM {
class SceneMgr;
}

namespace TSSystem {

class SysIF : public QKRHeapObject {
 public:
  // The audio state while nothing is being started or stopped.
  static constexpr int kAudioIdle = 2;

  SysIF() = default;
  virtual ~SysIF();
  // Volumes 0-1, stored and given to the music and the effect categories.
  virtual void setMusicVolume(float volume) { mMusicVolume = volume; }
  virtual void setEffectVolume(float volume) { mEffectVolume = volume; }
  float getMusicVolume() const { return mMusicVolume; }
  float getEffectVolume() const { return mEffectVolume; }

  // Starts a non-positional system sound effect on the sound system;
  // nothing before it exists.
  static void playSystemSe(std::uint32_t id, std::uint32_t flag = 0) {
    if (sInstance != nullptr) sInstance->startSystemSe(id, flag);
  }
  virtual void startSystemSe(std::uint32_t /*id*/, std::uint32_t /*flag*/) {}
  // Fades the global scene's jingle out over the frames.
  virtual void stopGlobalJingle(int /*fadeTime*/) {}

  // The sound game object's resident data, loaded once at boot on the
  // current heap.
  virtual void loadResident() { ++mResidentLoads; }
  // Stops every sound at once (the soft reset).
  virtual void stopAllSound() { ++mStopAllCount; }
  virtual int getAudioState() const { return kAudioIdle; }

  TSM::SceneMgr* getSceneMgr() const { return mSceneMgr; }

  // The one sound system, or null before it exists.
  static SysIF* sInstance;

  // What the builder was given.
  QKRHeap* mFactoryHeap = nullptr;
  std::uint32_t mSoundHeapSize = 0;
  void* mAudioResource = nullptr;
  TSM::SceneMgr* mSceneMgr = nullptr;  // owned
  int mResidentLoads = 0;
  int mStopAllCount = 0;

 protected:
  float mMusicVolume = 1.0f;
  float mEffectVolume = 1.0f;
};

}  // namespace TSSystem
