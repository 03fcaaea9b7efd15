// The sound system's interface singleton and its builder.
#include "TSSystem/SysIF.h"

#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysFactory.h"

TSSystem::SysIF* TSSystem::SysIF::sInstance = nullptr;

TSSystem::SysIF::~SysIF() {
  delete mSceneMgr;
  if (sInstance == this) sInstance = nullptr;
}

namespace TSGame {

SysFactory::~SysFactory() = default;

TSSystem::SysIF* buildSoundSystem(SysFactory& factory) {
  if (TSSystem::SysIF::sInstance != nullptr) return TSSystem::SysIF::sInstance;
  auto* sound = new (factory.mHeap, 0) TSSystem::SysIF();
  if (sound == nullptr) return nullptr;
  sound->mFactoryHeap = factory.mHeap;
  sound->mSoundHeapSize = factory.mSoundHeapSize;
  sound->mAudioResource = factory.mAudioResource;
  sound->mSceneMgr = factory.newSceneMgr();
  TSSystem::SysIF::sInstance = sound;
  return sound;
}

}  // namespace TSGame
