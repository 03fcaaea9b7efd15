// The cut-scene sound object.
#include "TSM/Demo.h"

namespace TSM {

void Demo::init(const Vector3f* position, const Vector3f* target, const DemoSoundInfo& info) {
  mCameraVectors[0] = position != nullptr ? *position : Vector3f{0, 0, 0};
  mCameraVectors[1] = target != nullptr ? *target : Vector3f{0, 0, 0};
  mInfo = info;
  mState = kInitialised;
}

void Demo::start() {
  if (mState == kInitialised) mState = kStarted;
}

void Demo::fadeOut(std::uint32_t frames) {
  mFadeFrames = frames;
  if (mState == kStarted) mState = kFading;
}

void Demo::setSuspendCount(std::uint32_t count) { mSuspendCount = count; }

void Demo::end() { mState = kEnded; }

}  // namespace TSM
