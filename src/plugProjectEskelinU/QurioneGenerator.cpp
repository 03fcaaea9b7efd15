// The Qurione's placement settings in the generator file.
#include "Game/Qurione.h"

#include "sysCommonU/Stream.h"

namespace Game::Qurione {

void Generator::write(Stream& stream) {
  writeSetting(stream, mSetting.mFly, "fly");
  writeSetting(stream, mSetting.mSlide, "slide");
}

void Generator::read(Stream& stream) {
  if (mVersion.mId != makeFourCharId("0000")) return;
  readSetting(stream, mSetting.mFly, "fly");
  readSetting(stream, mSetting.mSlide, "slide");
}

}  // namespace Game::Qurione
