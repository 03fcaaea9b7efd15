// The Qurione's placement settings in the generator file.
#include "Game/Qurione.h"

#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"

namespace Game::Qurione {

void Generator::write(Stream& stream) {
  writeSetting(stream, mSetting.mFly, "fly");
  writeSetting(stream, mSetting.mSlide, "slide");
}

void Generator::read(Stream& stream) {
  // Any other version id leaves the stream unread and both settings at their present values.
  if (mVersion.mId != makeFourCharId("0000")) return;
  const float fly = mSetting.mFly;
  readSetting(stream, mSetting.mFly, "fly");
  // Written as a negation so that NaN fails the test too; zero, negatives and NaN all fall back to
  // the value saved before the read.
  if (!(mSetting.mFly > 0.0f)) {
    qstl::os::report("%s: the fly setting %g is not above 0; the default is kept\n", getName(),
                     static_cast<double>(mSetting.mFly));
    mSetting.mFly = fly;
  }
  readSetting(stream, mSetting.mSlide, "slide");
}

}  // namespace Game::Qurione
