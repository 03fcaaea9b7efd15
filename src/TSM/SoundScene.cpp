// The sound layer's scene operations, through the sound system's interface.
#include "TSM/SoundScene.h"

#include "TSSystem/SysIF.h"

namespace TSM {

void stopGlobalJingle(int fadeTime) {
  if (TSSystem::SysIF::sInstance != nullptr) TSSystem::SysIF::sInstance->stopGlobalJingle(fadeTime);
}

}  // namespace TSM
