// File: TSM/Demo.h
//
// The cut-scene sound object: the cut-scene player initialises it with the
// camera's two position vectors and the scene's sound info, starts it,
// tells it how often the scene was held by a message, fades it out at the
// end and ends it. It keeps what it was told; the sound layer plays the
// scene's sequences from it. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Vector3.h"

namespace TSM {

struct DemoSoundInfo {
  void* mSound = nullptr;
  const char* mFolder = nullptr;  // null for entries of the oldest list format
  std::uint32_t mSoundNumber = 0;
  std::uint32_t mReserved = 0;
};

class Demo : public QKRHeapObject {
 public:
  enum State : std::int32_t { kIdle = 0, kInitialised = 1, kStarted = 2, kFading = 3, kEnded = 4 };

  Demo() = default;
  virtual ~Demo() = default;

  virtual void init(const Vector3f* position, const Vector3f* target, const DemoSoundInfo& info);
  virtual void start();
  virtual void fadeOut(std::uint32_t frames);
  virtual void setSuspendCount(std::uint32_t count);
  virtual void end();

  State mState = kIdle;
  Vector3f mCameraVectors[2] = {{0, 0, 0}, {0, 0, 0}};
  DemoSoundInfo mInfo;
  std::uint32_t mFadeFrames = 0;
  std::uint32_t mSuspendCount = 0;
};

}  // namespace TSM
