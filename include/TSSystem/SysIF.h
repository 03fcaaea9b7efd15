// File: TSSystem/SysIF.h
//
// The sound system's interface object: the volumes the options set and the
// system sound effects. Null until the sound system is built. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace TSSystem {

class SysIF : public QKRHeapObject {
 public:
  virtual ~SysIF() = default;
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

  // The one sound system, or null before it exists.
  static SysIF* sInstance;

 protected:
  float mMusicVolume = 1.0f;
  float mEffectVolume = 1.0f;
};

}  // namespace TSSystem
