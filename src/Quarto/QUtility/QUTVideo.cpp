// The video object and its retrace callbacks.
#include "Quarto/QUtility/QUTVideo.h"

#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "qstl/os/video_interface.h"
#include "vesper/os/time.h"
#include "vesper/vx/shadow.h"

// Keeps one video object that hooks into the display's retrace interrupts and decides, at each
// retrace, which frame buffer is shown next. The pre-retrace callback measures the retrace period,
// counts down black retraces and hands over the newest finished buffer; the post-retrace callback
// posts the retrace count to the queue on which the frame manager waits. The draw-done callback
// tells the pre-retrace step that the graphics processor has finished. Buffer indices and state
// live in `QUTFrameBuffers` and are shared with the frame manager, so both sides must agree on
// their meaning.
QUTVideo* QUTVideo::sManager = nullptr;
std::uint32_t QUTVideo::sLastRetraceTime = 0;
std::uint32_t QUTVideo::sRetracePeriod = 670'000;
// Non-zero while a copied frame is still being finished; the pre-retrace callback then leaves the
// current picture up.
std::uint8_t QUTVideo::sDrawDonePending = 0;
// The buffer last chosen for display, to which the frame buffer printer is pointed at each
// retrace.
void* QUTVideo::sExceptionFrameBuffer = nullptr;
bool QUTVideo::sScreenBlack = false;

namespace {

std::uint32_t nowTicks() { return static_cast<std::uint32_t>(vesper::os::get_tick()); }

void waitRetraces(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) qstl::os::wait_for_retrace();
}

}  // namespace

// The mode counts only when the object is first made; later calls return the existing one. The
// result is null when the heap has no room.
QUTVideo* QUTVideo::createManager(const vesper::vi::VideoMode* mode) {
  if (sManager == nullptr) {
    if (void* block = QKRHeap::alloc(sizeof(QUTVideo), 0, nullptr)) {
      sManager = new (block) QUTVideo(mode);
    }
  }
  return sManager;
}

void QUTVideo::destroyManager() {
  QKRDelete(sManager);
  sManager = nullptr;
}

QUTVideo::QUTVideo(const vesper::vi::VideoMode* mode) {
  // Set before `setRenderMode`, which waits two retraces while the screen is held black.
  mSetBlack = 1;
  mBlackCount = 2;
  setRenderMode(mode);
  sScreenBlack = true;
  sLastRetraceTime = nowTicks();
  sRetracePeriod = 670'000;
  // `createManager` stores `sManager` only after construction, so a retrace that arrives now
  // returns early from both callbacks and cannot touch the queue before it is initialised below.
  mPreviousPreRetrace = qstl::os::set_pre_retrace_callback(&QUTVideo::preRetraceCallback);
  mPreviousPostRetrace = qstl::os::set_retrace_callback(&QUTVideo::postRetraceCallback);
  vesper::vx::set_draw_done_callback(&QUTVideo::drawDoneCallback);
  qstl::os::init_message_queue(&mRetraceQueue, mRetraceSlot, 1);
}

QUTVideo::~QUTVideo() {
  // Puts back the callbacks that were installed before this object.
  qstl::os::set_pre_retrace_callback(mPreviousPreRetrace);
  qstl::os::set_retrace_callback(mPreviousPostRetrace);
  vesper::vx::set_draw_done_callback(nullptr);
  if (sManager == this) sManager = nullptr;
}

void QUTVideo::setRenderMode(const vesper::vi::VideoMode* mode) {
  if (mode == nullptr) return;
  // A change of TV mode holds the screen black for four retraces. The mode is kept by pointer, so
  // it must stay alive while in use.
  if (mRenderMode != nullptr && mode->tv_mode != mRenderMode->tv_mode) {
    mSetBlack = 1;
    mBlackCount = 4;
  }
  mRenderMode = mode;
  vesper::vi::configure(mode);
  if (mSetBlack == 1) waitRetraces(2);
}

qstl::os::RetraceCallback QUTVideo::setPreRetraceCallback(qstl::os::RetraceCallback callback) {
  qstl::os::RetraceCallback previous = mUserPreRetrace;
  mUserPreRetrace = callback;
  return previous;
}

qstl::os::RetraceCallback QUTVideo::setPostRetraceCallback(qstl::os::RetraceCallback callback) {
  qstl::os::RetraceCallback previous = mUserPostRetrace;
  mUserPostRetrace = callback;
  return previous;
}

void QUTVideo::postRetraceCallback(std::uint32_t count) {
  QUTVideo* video = sManager;
  if (video == nullptr) return;
  // Runs in the retrace callback, before the thread waiting on the queue is told of this retrace.
  if (video->mUserPostRetrace != nullptr) video->mUserPostRetrace(count);
  // A full queue drops the count: the frame wait takes the next one.
  qstl::os::send_message(&video->mRetraceQueue,
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(count)), 0);
}

void QUTVideo::preRetraceCallback(std::uint32_t count) {
  QUTVideo* video = sManager;
  if (video == nullptr) return;
  if (video->mUserPreRetrace != nullptr) video->mUserPreRetrace(count);
  const std::uint32_t now = nowTicks();
  // Unsigned subtraction stays right when the tick counter wraps between two retraces.
  sRetracePeriod = now - sLastRetraceTime;
  sLastRetraceTime = now;
  QUTFrameBuffers* buffers = QUTFrameBuffers::getManager();
  if (buffers == nullptr) {
    sScreenBlack = true;
    return;
  }
  const vesper::vi::VideoMode* mode = video->mRenderMode;
  if (sExceptionFrameBuffer != nullptr && mode != nullptr) {
    if (QUTFrameBufferPrint* print = QUTFrameBufferPrint::get()) {
      print->changeFrameBuffer(sExceptionFrameBuffer, mode->fb_width, mode->efb_height);
    }
  }
  // A count of 2 gives two black retraces: the second clears `mSetBlack` but still returns here,
  // and only the third may show a buffer.
  if (video->mSetBlack == 1) {
    if (video->mBlackCount > 0) --video->mBlackCount;
    if (video->mBlackCount == 0) video->mSetBlack = 0;
    sScreenBlack = true;
    vesper::vi::flush();
    return;
  }
  if (buffers->mBufferCount >= 2) {
    if (sDrawDonePending == 0) {
      // The frame manager compares `mDisplaying` with `mDrawn` to learn that its last frame has
      // been taken up.
      buffers->mDisplaying = buffers->mDrawn;
      if (buffers->mDrawn < 0) {
        sScreenBlack = true;
      } else {
        qstl::os::set_next_frame_buffer(buffers->mBuffer[buffers->mDrawn]);
        sScreenBlack = false;
        sExceptionFrameBuffer = buffers->mBuffer[buffers->mDisplaying];
      }
    }
  } else if (buffers->mSingleState == 0) {
    if (buffers->mDrawn < 0) {
      sScreenBlack = true;
    } else {
      buffers->mDisplaying = buffers->mDrawn;
      vesper::vx::flush();
      // State 2 tells `beginFrameDraw` that the frame was taken up here, so it skips its own
      // clear; it then sets 1, and the draw-done callback turns 1 into 0.
      buffers->mSingleState = 2;
      sExceptionFrameBuffer = buffers->mBuffer[buffers->mDisplaying];
      sScreenBlack = false;
    }
  }
  vesper::vi::flush();
}

void QUTVideo::drawDoneCallback() {
  QUTFrameBuffers* buffers = QUTFrameBuffers::getManager();
  if (buffers == nullptr) return;
  sDrawDonePending = 0;
  if (buffers->mBufferCount == 1 && buffers->mSingleState == 1) {
    buffers->mSingleState = 0;
    if (buffers->mDrawn >= 0 && buffers->mBuffer[buffers->mDrawn] != nullptr) {
      qstl::os::set_next_frame_buffer(buffers->mBuffer[buffers->mDrawn]);
    }
  }
}
