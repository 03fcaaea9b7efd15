// File: Quarto/QUtility/QUTVideo.h
//
// The kit's video object: the render mode and the two retrace callbacks.
// The post-retrace callback feeds the retrace count into a one-slot message
// queue on which the display's frame wait blocks; the pre-retrace callback
// measures the retrace period and advances the displayed frame buffer. The
// port presents the picture itself, so the video-interface calls made here
// only record. One instance, created by the kit's start-up; the callbacks
// run as emulated interrupts at safe points of the game thread.
#pragma once

#include <cstdint>

#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "vesper/vi/vi.h"

class QUTVideo {
 public:
  // The instance (created on the first call, with the mode when given).
  static QUTVideo* createManager(const vesper::vi::VideoMode* mode);
  static void destroyManager();
  static QUTVideo* getManager() { return sManager; }

  explicit QUTVideo(const vesper::vi::VideoMode* mode);
  virtual ~QUTVideo();
  QUTVideo(const QUTVideo&) = delete;
  QUTVideo& operator=(const QUTVideo&) = delete;

  // Stores the mode and hands it to the video emulation; a change of TV
  // mode keeps the screen black for four retraces. While the screen is to
  // stay black this waits for two retraces.
  void setRenderMode(const vesper::vi::VideoMode* mode);
  const vesper::vi::VideoMode* getRenderMode() const { return mRenderMode; }
  // User callbacks run first in each retrace callback; return the previous.
  qstl::os::RetraceCallback setPreRetraceCallback(qstl::os::RetraceCallback callback);
  qstl::os::RetraceCallback setPostRetraceCallback(qstl::os::RetraceCallback callback);
  qstl::os::MessageQueue* getRetraceQueue() { return &mRetraceQueue; }

  static void preRetraceCallback(std::uint32_t count);
  static void postRetraceCallback(std::uint32_t count);
  static void drawDoneCallback();

  const vesper::vi::VideoMode* mRenderMode = nullptr;
  qstl::os::RetraceCallback mPreviousPreRetrace = nullptr;
  qstl::os::RetraceCallback mPreviousPostRetrace = nullptr;
  qstl::os::RetraceCallback mUserPreRetrace = nullptr;
  qstl::os::RetraceCallback mUserPostRetrace = nullptr;
  std::uint8_t mSetBlack = 0;
  std::int32_t mBlackCount = 0;
  qstl::os::MessageQueue mRetraceQueue{};
  void* mRetraceSlot[1] = {};

  // Process-wide.
  static std::uint32_t sLastRetraceTime;
  static std::uint32_t sRetracePeriod;  // 670,000 ticks until measured
  static std::uint8_t sDrawDonePending;
  static void* sExceptionFrameBuffer;
  // Whether the screen is kept black (the video interface's black switch).
  static bool sScreenBlack;

  static QUTVideo* sManager;
};
