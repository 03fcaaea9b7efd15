// File: TSSystem/SysFactory.h
//
// What the sound system is built from. The game's resident loading fills
// the factory (its heap, the auxiliary RAM for wave data, the audio
// description image, the effect maker, the kit's sound heap size) and
// builds the sound system once with `newSoundSystem`: the kit's
// parameters, the category manager, the sound system, the scene manager,
// the conductor and key archives and the effect manager. None of these is
// destroyed. Game thread during the resident loading.
#pragma once

#include <cstdint>

class QAISe;
class QKRHeap;

namespace TSSystem {
class SceneMgr;
}

namespace TSGame {

class SysFactory {
 public:
  SysFactory() = default;
  virtual ~SysFactory();
  virtual TSSystem::SceneMgr* newSceneMgr() = 0;

  // Builds everything; the steps are traced through `sTrace` when set.
  void newSoundSystem();

  QKRHeap* mHeap = nullptr;
  std::uint32_t mAramSize = 0;
  void* mInitData = nullptr;
  std::uint32_t mInitSize = 0;
  QAISe* (*mSeMaker)() = nullptr;
  std::uint32_t mSoundHeapSize = 0;
  QKRHeap* mSoundHeap = nullptr;

  // Each start-up step by name, for the boot trace.
  static void (*sTrace)(const char* step);
};

}  // namespace TSGame
