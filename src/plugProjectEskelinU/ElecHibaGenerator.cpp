// The electric gate's placement setting in the generator file.
#include "Game/ElecHiba.h"

#include "sysCommonU/Stream.h"

namespace Game::ElecHiba {

void Generator::write(Stream& stream) { writeSetting(stream, mSetting.mDistance, "distance"); }

void Generator::read(Stream& stream) {
  if (mVersion.mId != makeFourCharId("0000")) return;
  readSetting(stream, mSetting.mDistance, "distance");
}

}  // namespace Game::ElecHiba
