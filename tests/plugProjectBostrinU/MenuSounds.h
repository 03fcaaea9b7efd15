// The system sound effects the menus ask for, heard without a speaker: the
// sound system made on the system heap as the program makes it, every
// system effect recorded in `gSounds`, and frames at 60 a second.
#pragma once

#include <cstdint>
#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "TSSystem/SoundRequest.h"
#include "sysVTU/System.h"

namespace menu_test {

inline std::vector<std::uint32_t> gSounds;

inline void observe(const TSSystem::SoundRequest& r) {
  if (r.kind == TSSystem::SoundRequest::kSystemSe) gSounds.push_back(r.id);
}

// Makes the sound system and starts recording (the list emptied).
inline void startSystemSounds() {
  QKRHeap::makeCurrent(sys->mSystemHeap);
  sys->createSoundSystem();
  QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  TSSystem::setSoundObserver(&observe);
  gSounds.clear();
  sys->mDeltaTime = 1.0f / 60.0f;
}

}  // namespace menu_test
