// Cluster sounds: the parts' checks and their volumes by count.
#include "TSSystem/ClusterSe.h"

#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAI/QAISound.h"
#include "TSSystem/TSCommon.h"

namespace TSSystem {

namespace {

constexpr const char* kFile = "src/plugProjectFaldrinU/TSClusterSe";

// Accepts lower <= fullTo < fullFrom <= upper, so lower 2, fullTo 4, fullFrom 8, upper 10 passes.
// An upper of 0 or 255 is refused, as is the sound id that play reads as unset.
bool isValid(const ClusterSe::PartRecord& r) {
  return r.upper >= 1 && r.upper <= 254 && r.lower != 255 && r.lower < r.upper && r.fullFrom != 255 &&
         r.fullTo != 255 && r.fullFrom <= r.upper && r.fullTo < r.fullFrom && r.fullTo >= r.lower &&
         r.soundId != 0xFFFFFFFFu;
}

}  // namespace

QAISound* ClusterSe::Part::start(QAInter::ObjectBase* object) { return object->startSound(mSoundId, 0); }

// Volume is a trapezoid over the count. With lower 2, to 4, from 8, upper 10, a count of 9 gives
// -1 / -2 = 0.5, a count of 3 gives 1 - 0.5 = 0.5, and 4 to 8 give 1.
float ClusterSe::Part::volumeAt(int n) const {
  if (!isAudible(n)) return 0.0f;
  const int upper = mUpper, lower = mLower, from = mFullFrom, to = mFullTo;
  if (n > from) return static_cast<float>(n - upper) / static_cast<float>(from - upper);
  if (n < to) return 1.0f - static_cast<float>(n - to) / static_cast<float>(lower - to);
  return 1.0f;
}

ClusterSe::~ClusterSe() { delete[] mParts; }

void ClusterSe::build(Factory& factory) {
  mPartCount = factory.mPartCount;
  TS_ASSERT(kFile, mPartCount != 0);
  mParts = factory.newParts();
  TS_ASSERT(kFile, mParts != nullptr);
  // A zero count keeps play's loop from touching the null array.
  if (mParts == nullptr) {
    mPartCount = 0;
    return;
  }
  for (int i = 0; i < mPartCount; ++i) {
    PartRecord record;
    factory.fillPart(i, record);
    if (!isValid(record)) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      // The refused part keeps what newParts gave it, and the remaining parts are still filled.
      continue;
    }
    Part& part = mParts[i];
    part.mUpper = record.upper;
    part.mLower = record.lower;
    part.mFullFrom = record.fullFrom;
    part.mFullTo = record.fullTo;
    part.mSoundId = record.soundId;
  }
}

// Parts out of range for this count are skipped, not stopped.
void ClusterSe::play(int n, QAInter::ObjectBase* object) {
  TS_ASSERT(kFile, object != nullptr);
  if (object == nullptr) return;
  for (int i = 0; i < mPartCount; ++i) {
    Part& part = mParts[i];
    if (part.mSoundId == 0xFFFFFFFFu || !part.isAudible(n)) continue;
    QAISound* sound = part.start(object);
    // Set at full volume too: a part that keeps sounding from an earlier
    // count returns to full once the count is in its full range again.
    if (sound != nullptr) sound->setVolume(part.volumeAt(n), 0, 0);
  }
}

}  // namespace TSSystem
