// File: TSSystem/SysFactory.h
//
// What the sound system is built from: the game's factory names the heap
// the sound system lives on, the size of its sound heap and the audio
// resource file, and makes the game's sound scene manager. The builder
// makes the one `TSSystem::SysIF` from it. Disc thread (the first resident
// load) only.
#pragma once

#include <cstdint>

class QKRHeap;

namespace TSM {
class SceneMgr;
}
namespace TSSystem {
class SysIF;
}

namespace TSGame {

class SysFactory {
 public:
  SysFactory(QKRHeap* heap, std::uint32_t soundHeapSize, void* audioResource)
      : mHeap(heap), mSoundHeapSize(soundHeapSize), mAudioResource(audioResource) {}
  virtual ~SysFactory();
  // The scene manager of the sound system, made on the factory's heap.
  virtual TSM::SceneMgr* newSceneMgr() = 0;

  QKRHeap* mHeap;
  std::uint32_t mSoundHeapSize;
  void* mAudioResource;
};

// Builds the sound system on the factory's heap: the sound object (which
// keeps the factory's arguments) and its scene manager; sets
// `TSSystem::SysIF::sInstance`. A second build replaces nothing and
// answers the existing object.
TSSystem::SysIF* buildSoundSystem(SysFactory& factory);

}  // namespace TSGame
