// The falling rock's placement settings in the generator file.
#include "Game/Rock.h"

#include "sysCommonU/Stream.h"

namespace Game::Rock {

void Generator::write(Stream& stream) {
  writeSetting(stream, mSetting.mVelocity, "velocity");
  writeSetting(stream, mSetting.mOffset, "offset");
  writeSetting(stream, mSetting.mScale, "scale");
}

void Generator::read(Stream& stream) {
  if (mVersion.mId != makeFourCharId("0000")) return;
  readSetting(stream, mSetting.mVelocity, "velocity");
  readSetting(stream, mSetting.mOffset, "offset");
  readSetting(stream, mSetting.mScale, "scale");
}

}  // namespace Game::Rock
