// The electric gate's placement setting in the generator file.
#include "Game/ElecHiba.h"

#include "qstl/os/report.h"
#include "sysCommonU/Stream.h"

namespace Game::ElecHiba {

void Generator::write(Stream& stream) { writeSetting(stream, mSetting.mDistance, "distance"); }

void Generator::read(Stream& stream) {
  if (mVersion.mId != makeFourCharId("0000")) return;
  float distance = mSetting.mDistance;
  readSetting(stream, distance, "distance");
  // The posts stand half the distance either side of the placement: a
  // distance of 0 or less would put them on one spot or swap them.
  if (!(distance > 0.0f)) {
    qstl::os::report("%s: the distance setting %g is not above 0; the default is kept\n", getName(),
                     static_cast<double>(distance));
    return;
  }
  mSetting.mDistance = distance;
}

}  // namespace Game::ElecHiba
