// The frame manager: the frame wait, the buffer steps, the clears, the
// overlays and the draw-done waits.
#include "Quarto/framework/QFWDisplay.h"

#include <new>

#include "../QUtility/QUTDraw2D.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/QUtility/QUTFrameBufferPrint.h"
#include "Quarto/QUtility/QUTFrameBuffers.h"
#include "Quarto/QUtility/QUTFrameTimeBar.h"
#include "Quarto/QUtility/QUTOverlayPrint.h"
#include "Quarto/QUtility/QUTVideo.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/report.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame.h"
#include "qstl/sdk/sdk.h"
#include "vesper/mtx/mtx.h"
#include "vesper/mtx/types.h"
#include "vesper/os/time.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/query.h"
#include "vesper/vx/shadow.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"

// Drives a frame from start to end: it waits for the next tick, moves on the frame buffers, draws
// the overlays and waits for the graphics processor. `beginFrameDraw`, `endFrameDraw` and
// `finishFrame` are the stages, in that order, and the buffer indices they change are read by the
// video object's retrace callbacks. With two buffers the picture is copied out at the start of the
// next frame, with three at the end of its own, and with one there is no copy. Waits rest on
// alarms that live on the waiting thread's stack and are linked into a shared list while active.
QFWDisplay* QFWDisplay::sManager = nullptr;
// Alarms now in use. Handlers change the list too, so threads touch it only with interrupts
// disabled.
QSUPtrList QFWDisplay::sAlarmList;
VXTexObj QFWDisplay::sClearTexture{};
// The earliest time, or below it the retrace count, at which the next frame may start;
// `sTargetsSet` tells whether they hold a value yet.
std::int64_t QFWDisplay::sTargetTime = 0;
std::uint32_t QFWDisplay::sTargetRetrace = 0;
bool QFWDisplay::sTargetsSet = false;
std::uint32_t QFWDisplay::sLastFrameRetrace = 0;
void (*QFWDisplay::sEarlyUpdateHook)() = nullptr;
// Replaceable wait for the graphics processor, used by the double-buffer step and by
// `waitDrawDoneGuarded`.
void (*QFWDisplay::sDrawDoneWait)() = &vesper::vx::draw_done;

namespace {

// 20,250,000 ticks: half a second of console time.
constexpr std::int64_t kHangTicks = 20'250'000;
// 4 x 4 texels of the 24-bit depth format, all zero.
alignas(32) std::uint8_t sClearImage[64] = {};
constexpr std::uint32_t kTexFormatZ24X8 = 0x16;

std::uint32_t nowTicks() { return static_cast<std::uint32_t>(vesper::os::get_tick()); }

void linkAlarm(QFWDisplay::Alarm* alarm) {
  const std::uint8_t level = qstl::os::disable_interrupts();
  QFWDisplay::sAlarmList.append(&alarm->mLink);
  qstl::os::restore_interrupts(level);
}

void unlinkAlarm(QFWDisplay::Alarm* alarm) {
  const std::uint8_t level = qstl::os::disable_interrupts();
  // The handler may have removed the link already; a link without a list is left alone.
  if (alarm->mLink.getList() != nullptr) QFWDisplay::sAlarmList.remove(&alarm->mLink);
  qstl::os::restore_interrupts(level);
}

void wakeSleeper(qstl::os::Alarm* osAlarm, qstl::os::Context*) {
  // The cast holds only while the OS alarm is the first member of `Alarm`.
  auto* alarm = reinterpret_cast<QFWDisplay::Alarm*>(osAlarm);
  if (alarm->mLink.getList() != nullptr) QFWDisplay::sAlarmList.remove(&alarm->mLink);
  if (alarm->mThread != nullptr) qstl::os::resume_thread(alarm->mThread);
}

// Runs when a draw-done wait has lasted `kHangTicks`: logs what the processor is doing, then sends
// it a register write and a fresh draw-done request.
void hangAlarm(qstl::os::Alarm* osAlarm, qstl::os::Context*) {
  auto* alarm = reinterpret_cast<QFWDisplay::Alarm*>(osAlarm);
  if (alarm->mLink.getList() != nullptr) QFWDisplay::sAlarmList.remove(&alarm->mLink);
  QFWDisplay::diagnoseGpHang();
  vesper::vx::cmd1u8(0x61);
  vesper::vx::param1u32(0x5800000F);
  vesper::vx::set_draw_done();
}

// Null without a video object or mode; drawing code then falls back to 640 x 480.
const vesper::vi::VideoMode* renderMode() {
  QUTVideo* video = QUTVideo::getManager();
  return video != nullptr ? video->getRenderMode() : nullptr;
}

}  // namespace

// The mode is applied on every call, provided the video object exists. Heap, buffer count and
// alpha mode matter only for the call that creates the manager.
QFWDisplay* QFWDisplay::createManager(const vesper::vi::VideoMode* mode, QKRHeap* heap,
                                      std::uint32_t bufferCount, std::uint8_t alphaMode) {
  if (mode != nullptr) {
    if (QUTVideo* video = QUTVideo::getManager()) video->setRenderMode(mode);
  }
  if (sManager == nullptr) {
    if (void* block = QKRHeap::alloc(sizeof(QFWDisplay), 0, heap)) {
      sManager = new (block) QFWDisplay(heap, bufferCount, alphaMode);
    }
  }
  return sManager;
}

void QFWDisplay::destroyManager() {
  QKRDelete(sManager);
  sManager = nullptr;
}

void QFWDisplay::shutdownAll() {
  const std::uint8_t level = qstl::os::disable_interrupts();
  // Each pass removes the first link, so the loop ends when the list is empty.
  while (QSUPtrLink* link = sAlarmList.getFirst()) {
    auto* alarm = static_cast<Alarm*>(link->getObject());
    qstl::os::cancel_alarm(&alarm->mAlarm);
    sAlarmList.remove(link);
  }
  qstl::os::restore_interrupts(level);
  // Goes before `destroyManager`: with no video object left, the destructor skips its wait for
  // blanking, which depends on the retrace queue.
  QUTVideo::destroyManager();
  QUTVideo::sScreenBlack = true;
  qstl::os::wait_for_retrace();
  if (sManager != nullptr) sManager->mFader = nullptr;
  destroyManager();
}

QFWDisplay::QFWDisplay(QKRHeap* heap, std::uint32_t bufferCount, std::uint8_t alphaMode)
    : mAlphaMode(alphaMode) {
  vesper::vx::init_tex_obj(&sClearTexture, sClearImage, 4, 4, kTexFormatZ24X8, 1, 1, false);
  vesper::vx::init_tex_obj_lod(&sClearTexture, 0, 0, 0.0f, 0.0f, 0.0f, false, false, 0);
  if (QUTFrameTimeBar* bar = QUTFrameTimeBar::create()) bar->clear();
  mFrameBuffers = QUTFrameBuffers::createManager(heap, bufferCount);
}

QFWDisplay::~QFWDisplay() {
  // Lets two ticks pass before the frame buffers are destroyed.
  if (QUTVideo::getManager() != nullptr) waitBlanking(2);
  QUTFrameTimeBar::destroy();
  QUTFrameBuffers::destroyManager();
  mFrameBuffers = nullptr;
  if (sManager == this) sManager = nullptr;
}

void QFWDisplay::waitBlanking(int n) {
  for (int i = 0; i < n; ++i) waitForTick(mTickRate, mFrameRate);
}

// Holds the caller until the next frame is due. A non-zero `tickRate` paces by clock ticks,
// otherwise `frameRate` gives the number of retraces per frame.
void QFWDisplay::waitForTick(std::uint32_t tickRate, std::uint16_t frameRate) {
  if (tickRate > 0) {
    // The first call takes the present moment as its target, so it does not sleep.
    if (!sTargetsSet) {
      sTargetTime = vesper::os::get_time();
      sTargetRetrace = qstl::os::get_retrace_count();
      sTargetsSet = true;
    }
    std::int64_t now = vesper::os::get_time();
    // Tested again after each wake-up, so a thread resumed too early goes back to sleep for the
    // rest.
    while (now < sTargetTime) {
      // A timed sleep: the alarm's handler resumes this thread.
      Alarm alarm;
      qstl::os::init_alarm(&alarm.mAlarm);
      alarm.mThread = qstl::os::get_current_thread();
      // Interrupts stay off until the thread is suspended. Otherwise the alarm could fire first,
      // its resume would be lost and the thread would never wake.
      const std::uint8_t level = qstl::os::disable_interrupts();
      sAlarmList.append(&alarm.mLink);
      qstl::os::set_alarm(&alarm.mAlarm, sTargetTime - now, &wakeSleeper);
      qstl::os::suspend_thread(alarm.mThread);
      qstl::os::restore_interrupts(level);
      // The alarm is on this stack, so its link must be out of the list before the loop body ends,
      // whoever resumed the thread.
      unlinkAlarm(&alarm);
      now = vesper::os::get_time();
    }
    // Counted from the actual time, so a late frame shifts the ones after it: waking at 1040 with
    // a rate of 500 sets 1540, whatever the old target was.
    sTargetTime = now + tickRate;
    return;
  }
  // Rates 0 and 1 both mean every retrace.
  const int n = frameRate > 1 ? frameRate : 1;
  if (!sTargetsSet) {
    sTargetTime = vesper::os::get_time();
    sTargetRetrace = qstl::os::get_retrace_count();
    sTargetsSet = true;
  }
  QUTVideo* video = QUTVideo::getManager();
  if (video == nullptr) return;
  auto target = static_cast<std::int32_t>(sTargetRetrace);
  // On true the wait is done and `target` holds the next retrace to wait for; on false the loop
  // below does the waiting.
  if (qstl::frame::wait_for_tick(video->getRetraceQueue(), &target, n)) {
    sTargetRetrace = static_cast<std::uint32_t>(target);
    return;
  }
  std::uint32_t count = 0;
  for (;;) {
    void* message = nullptr;
    const bool received = qstl::os::receive_message(video->getRetraceQueue(), &message, 1);
    count = received ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(message)) : 0;
    if (!received && static_cast<std::int32_t>(sTargetRetrace) <= 0) break;
    // The signed difference still works when the counter wraps: count 2 against target 0xFFFFFFFF
    // gives 3, which is due.
    if (static_cast<std::int32_t>(count - sTargetRetrace) >= 0) break;
  }
  // Also based on the retrace really reached: count 100 with two retraces per frame makes 102 the
  // next target.
  sTargetRetrace = count + static_cast<std::uint32_t>(n);
}

void QFWDisplay::beginFrameDraw() {
  QUTFrameTimeBar* bar = QUTFrameTimeBar::get();
  if (bar != nullptr) {
    bar->mRecords[QUTFrameTimeBar::kFrameToFrame].measure();
    bar->mRecords[QUTFrameTimeBar::kFrameToFrame].restart();
    bar->mRecords[QUTFrameTimeBar::kFrameWait].restart();
  }
  waitForTick(mTickRate, mFrameRate);
  const std::uint32_t now = nowTicks();
  // Measured from the end of one wait to the end of the next, so it covers the whole frame
  // including the wait.
  mFrameDuration = now - mFrameStart;
  mFrameStart = now;
  // How far into the current retrace the frame starts; `computeRetraceRatio` uses it.
  mSinceRetrace = now - QUTVideo::sLastRetraceTime;
  if (bar != nullptr) bar->mRecords[QUTFrameTimeBar::kFrameWait].measure();
  if (sEarlyUpdateHook != nullptr) sEarlyUpdateHook();
  if (bar != nullptr) bar->mRecords[QUTFrameTimeBar::kFrameWork].restart();
  if (mFrameBuffers != nullptr) {
    switch (mFrameBuffers->mBufferCount) {
      case 3: beginTripleBuffer(); break;
      case 2: beginDoubleBuffer(); break;
      default:
        // State 2 means the retrace callback has taken up the last frame; in other states the
        // picture is cleared by drawing over it.
        if (mFrameBuffers->mSingleState != 2) clearEfb(mClearColor);
        mFrameBuffers->mSingleState = 1;
        mFrameBuffers->mDrawing = mSingleBufferIndex;
        break;
    }
  }
  // Comes after the buffer step, which may still copy out the previous picture in the old pixel
  // format.
  setupPixelFormat();
}

// Sends direct printing to the given buffer, or to none for a negative index, and then writes out
// the pending assertion text.
void QFWDisplay::pointPrintAt(int index) {
  const vesper::vi::VideoMode* mode = renderMode();
  if (QUTFrameBufferPrint* print = QUTFrameBufferPrint::get()) {
    void* buffer = index >= 0 ? mFrameBuffers->mBuffer[index] : nullptr;
    print->changeFrameBuffer(buffer, mode != nullptr ? mode->fb_width : 640,
                             mode != nullptr ? mode->efb_height : 480);
  }
  QUTAssertDisplay::flushDirect();
}

void QFWDisplay::beginDoubleBuffer() {
  QUTFrameBuffers& fb = *mFrameBuffers;
  if (fb.mDisplaying != fb.mDrawn) {
    // The last copied frame is not shown yet: draw over it again.
    clearEfb(mClearColor);
    if (fb.mDrawing < 0) fb.mDrawing = 0;
    return;
  }
  // On the first frame `mDrawing` is negative: there is nothing to copy yet and drawing starts
  // with buffer 0. After that the index alternates between 0 and 1.
  if (fb.mDrawing >= 0) {
    setupCopy();
    vesper::vx::copy_disp(fb.mBuffer[fb.mDrawing], true);
    // Mode 1 does not wait: the pending flag keeps the retrace callback from showing the buffer
    // until the draw-done callback clears it. Other modes wait here and can then print straight
    // into the finished buffer.
    if (mDrawDoneMode == 1) {
      vesper::vx::set_draw_done();
      QUTVideo::sDrawDonePending = 1;
    } else {
      fb.mDrawn = fb.mDrawing;
      sDrawDoneWait();
      QUTVideo::sDrawDonePending = 0;
      pointPrintAt(fb.mDrawing);
    }
  }
  fb.mDrawn = fb.mDrawing;
  fb.mDrawing = fb.mDrawing < 0 ? 0 : static_cast<std::int16_t>(fb.mDrawing ^ 1);
}

void QFWDisplay::beginTripleBuffer() {
  QUTFrameBuffers& fb = *mFrameBuffers;
  if (fb.mDrawing >= 0) pointPrintAt(fb.mDrawing);
  // The copy into this buffer was issued by `endFrameDraw`, so from here on the retrace callback
  // may show it.
  fb.mDrawn = fb.mDrawing;
  std::int16_t candidate = fb.mDrawing < 0 ? 0 : static_cast<std::int16_t>(fb.mDrawing + 1);
  if (candidate >= 3) candidate = 0;
  // Spins until a retrace moves the display off the buffer wanted next. After drawing buffer 2 the
  // candidate 3 wraps to 0, so this waits while 0 is on screen.
  do {
    qstl::os::yield_thread();
  } while (candidate == fb.mDisplaying);
  fb.mDrawing = candidate;
}

void QFWDisplay::setupCopy() {
  const VXColor clear = qut_draw::colorOf(mClearColor);
  vesper::vx::set_copy_clear(clear, mClearZ);
  if (const vesper::vi::VideoMode* mode = renderMode()) {
    vesper::vx::set_disp_copy_src(0, 0, mode->fb_width, mode->efb_height);
    vesper::vx::set_disp_copy_dst(mode->fb_width, mode->xfb_height);
    vesper::vx::set_copy_filter(mode->anti_aliasing, mode->sample_pattern, 1, mode->v_filter);
  }
  vesper::vx::set_disp_copy_gamma(mGamma);
  // A copy that clears obeys the write masks, so depth writes, and in alpha mode alpha writes,
  // must be on for those parts to be cleared.
  vesper::vx::set_z_mode(true, 3, true);  // less or equal
  if (mAlphaMode == 1) vesper::vx::set_alpha_update(true);
}

void QFWDisplay::setupPixelFormat() {
  // Drops cached vertex and texture data, so that whatever the program changed in memory since the
  // last frame is read afresh.
  vesper::vx::invalidate_vtx_cache();
  vesper::vx::invalidate_tex_all();
  const vesper::vi::VideoMode* mode = renderMode();
  if (mode == nullptr || mode->anti_aliasing == 0) {
    // The alpha format has only six bits per channel, so dithering goes with it; eight-bit colour
    // does without.
    VXSetPixelFmt(mAlphaMode == 1 ? VX_PF_RGBA6_Z24 : VX_PF_RGB8_Z24, 0);
    vesper::vx::set_dither(mAlphaMode == 1);
  } else {
    // Anti-aliasing works only with this 16-bit format, so the alpha mode is ignored here.
    VXSetPixelFmt(VX_PF_RGB565_Z16, 0);
    vesper::vx::set_dither(true);
  }
}

// Clears by drawing one quad over the whole picture, with the colour from a TEV register and the
// depth from the clear texture. It leaves its own projection, vertex and TEV settings behind, so
// later drawing must set up what it needs.
void QFWDisplay::clearEfb(std::uint32_t color) {
  using namespace vesper;
  const vesper::vi::VideoMode* mode = renderMode();
  const std::uint16_t w = mode != nullptr ? mode->fb_width : 640;
  const std::uint16_t h = mode != nullptr ? mode->efb_height : 480;
  Mtx44 projection;
  // Top is 0 and bottom is `h`, so the corners below are plain pixel positions with y running
  // downwards.
  mtx::ortho(projection, 0.0f, h, 0.0f, w, 0.0f, 1.0f);
  vx::set_projection(projection, 1);
  vx::set_viewport(0.0f, 0.0f, w, h, 0.0f, 1.0f);
  vx::set_scissor(0, 0, w, h);
  Mtx identity;
  mtx::identity(identity);
  vx::load_pos_mtx_imm(identity, 0);
  vx::set_current_mtx(0);
  vx::clear_vtx_desc();
  vx::set_vtx_desc(VX_VA_POS, VX_DIRECT);
  vx::set_vtx_desc(VX_VA_TEX0, VX_DIRECT);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, VX_POS_XY, VX_U16, 0);
  vx::set_vtx_attr_fmt(0, VX_VA_TEX0, VX_TEX_ST, VX_U8, 0);
  vx::set_num_chans(0);
  vx::set_num_tex_gens(1);
  vx::set_tex_coord_gen2(0, VX_TG_MTX2x4, VX_TG_TEX0, VX_IDENTITY, false, VX_PTIDENTITY);
  vx::load_tex_obj(&sClearTexture, 0);
  vx::set_num_tev_stages(1);
  vx::set_tev_order(0, 0, 0, VX_COLOR_NULL);
  vx::set_tev_color(1, qut_draw::colorOf(color));
  vx::set_tev_color_in(0, 15, 15, 15, 2);   // colour register 1
  vx::set_tev_alpha_in(0, 7, 7, 7, 1);
  vx::set_tev_color_op(0, 0, 0, 0, true, 0);
  vx::set_tev_alpha_op(0, 0, 0, 0, true, 0);
  vx::set_alpha_compare(7, 0, 0, 7, 0);     // always
  vx::set_z_texture(2, kTexFormatZ24X8, 0); // replace
  // The depth comes from a texture, so the depth test has to wait until after texturing.
  vx::set_z_comp_loc(false);
  vx::set_blend_mode(VX_BM_NONE, 1, 0, 0);
  vx::set_z_mode(true, 7, true);            // always, with update
  vx::set_cull_mode(VX_CULL_BACK);
  if (mAlphaMode == 1) {
    vx::set_alpha_update(true);
    vx::set_dst_alpha(true, 0);
  }
  // The corners run clockwise from the top left; the other direction would be removed by the
  // back-face culling set above.
  VXBegin(VX_QUADS, 0, 4);
  vx::position2u16(0, 0);
  vx::tex_coord2u8(0, 0);
  vx::position2u16(w, 0);
  vx::tex_coord2u8(1, 0);
  vx::position2u16(w, h);
  vx::tex_coord2u8(1, 1);
  vx::position2u16(0, h);
  vx::tex_coord2u8(0, 1);
  VXEnd();
  // Undone at once, or later primitives would also take their depth from the texture and their
  // alpha from the constant.
  vx::set_z_texture(0, kTexFormatZ24X8, 0);
  vx::set_z_comp_loc(true);
  if (mAlphaMode == 1) vx::set_dst_alpha(false, 0);
}

void QFWDisplay::endFrameDraw() {
  const vesper::vi::VideoMode* mode = renderMode();
  const float w = mode != nullptr ? mode->fb_width : 640.0f;
  const float h = mode != nullptr ? mode->efb_height : 480.0f;
  // Applied anew before each overlay, since the one before may have left a different projection.
  auto port = [&] { qut_draw::setOrtho(0.0f, 0.0f, w, h, -1.0f, 1.0f); };
  if (mFader != nullptr) {
    port();
    mFader->control();
  }
  port();
  if (QUTOverlayPrint* printer = QUTOverlayPrint::get()) printer->flush();
  if (QUTConsoleRegistry* registry = QUTConsoleRegistry::getManager()) {
    port();
    registry->draw();
  }
  if (QUTFrameTimeBar* bar = QUTFrameTimeBar::get()) {
    port();
    bar->draw();
  }
  const std::uint32_t buffers = mFrameBuffers != nullptr ? mFrameBuffers->mBufferCount : 2;
  // Assertion text is drawn into the picture where double buffering would not reach the direct
  // printing in `beginDoubleBuffer`.
  if (mDrawDoneMode == 1 || buffers == 1) QUTAssertDisplay::flushOverlay();
  vesper::vx::flush();
  if (mFrameBuffers != nullptr) {
    QUTFrameBuffers& fb = *mFrameBuffers;
    if (buffers == 3 && fb.mDrawing >= 0) {
      setupCopy();
      vesper::vx::copy_disp(fb.mBuffer[fb.mDrawing], true);
      vesper::vx::pix_mode_sync();
    } else if (buffers == 1 && fb.mDrawing >= 0) {
      setupCopy();
      // With a single buffer the processor must be finished before `mDrawn` offers the buffer to
      // the retrace callback.
      waitDrawDoneGuarded();
      vesper::vx::flush();
      fb.mDrawn = fb.mDrawing;
    }
  }
  if (QUTFrameTimeBar* bar = QUTFrameTimeBar::get()) {
    bar->mRecords[QUTFrameTimeBar::kAfterDraw].restart();
  }
  computeRetraceRatio();
}

// Works out, as a share of the frame time, the gap between two frame times from now and the
// retrace that follows. With period 100, duration 130 and 20 since the retrace: 260 rounds up to
// 300, and 300 - 260 - 20 = 20, so the ratio is 20 / 130, about 0.15.
float QFWDisplay::computeRetraceRatio() {
  const std::uint32_t period = QUTVideo::sRetracePeriod;
  const std::uint32_t duration = mFrameDuration;
  // Without a measured period or duration the last ratio stands, which also avoids dividing by
  // zero.
  if (period == 0 || duration == 0) return mRetraceRatio;
  const std::uint64_t twice = 2ull * duration;
  std::uint64_t smallest = (twice + period - 1) / period * period;
  if (smallest < period) smallest = period;
  std::int64_t c = static_cast<std::int64_t>(smallest) - static_cast<std::int64_t>(twice) -
                   static_cast<std::int64_t>(mSinceRetrace);
  // A frame that starts late in the retrace overshoots and aims at the next one: with 60 instead
  // of 20, -20 becomes 80.
  if (c < 0) c += period;
  const float result = static_cast<float>(c) / static_cast<float>(duration);
  // The stored ratio is capped at 1, while the returned one is not.
  mRetraceRatio = result < 1.0f ? result : 1.0f;
  return result;
}

void QFWDisplay::finishFrame() {
  QUTFrameTimeBar* bar = QUTFrameTimeBar::get();
  if (bar != nullptr) {
    bar->mRecords[QUTFrameTimeBar::kAfterDraw].measure();
    bar->mRecords[QUTFrameTimeBar::kGraphicsWait].restart();
  }
  // A single buffer has already been waited for in `endFrameDraw`.
  if (mFrameBuffers == nullptr || mFrameBuffers->mBufferCount >= 2) {
    waitDrawDoneGuarded();
    vesper::vx::flush();
  }
  const std::uint32_t now = qstl::os::get_retrace_count();
  if (bar != nullptr) {
    bar->mRecords[QUTFrameTimeBar::kGraphicsWait].measure();
    bar->mRecords[QUTFrameTimeBar::kFrameWork].measure();
    bar->mRetracesPerFrame = now - sLastFrameRetrace;
  }
  sLastFrameRetrace = now;
  qstl::frame::end_of_frame();
}

// Waits for the graphics processor with a watchdog alarm. The alarm is on this stack, so it is
// both cancelled and unlinked before returning; in the normal case the handler never runs.
void QFWDisplay::waitDrawDoneGuarded() {
  Alarm alarm;
  qstl::os::init_alarm(&alarm.mAlarm);
  linkAlarm(&alarm);
  qstl::os::set_alarm(&alarm.mAlarm, kHangTicks, &hangAlarm);
  sDrawDoneWait();
  qstl::os::cancel_alarm(&alarm.mAlarm);
  unlinkAlarm(&alarm);
}

void QFWDisplay::diagnoseGpHang() {
  std::int32_t first[4] = {};
  std::int32_t second[4] = {};
  // Two readings in a row: a counter that differs between them belongs to a part that is still
  // active.
  qstl::sdk::read_gpu_counters(&first[0], &first[1], &first[2], &first[3]);
  qstl::sdk::read_gpu_counters(&second[0], &second[1], &second[2], &second[3]);
  bool overflow = false, underflow = false, readIdle = false, cmdIdle = false, breakpoint = false;
  vesper::vx::get_gp_status(&overflow, &underflow, &readIdle, &cmdIdle, &breakpoint);
  const bool c1 = first[0] != second[0];
  const bool c2 = first[1] != second[1];
  const bool c3 = first[2] != second[2];
  const bool c4 = first[3] != second[3];
  qstl::os::report("GP status %d%d%d%d%d%d --> ", readIdle, cmdIdle, !c2, !c1, c4, c3);
  // Each named diagnosis needs the fourth counter to have moved. If only that one moved and the
  // command side is not idle, the report is an illegal instruction; if it stood still, the state
  // is unknown.
  if (c1 && c4) {
    qstl::os::report("GP hang due to XF stall bug.\n");
  } else if (c4 && !c1 && c2) {
    qstl::os::report("GP hang due to unterminated primitive.\n");
  } else if (c4 && !c1 && !c2 && !cmdIdle) {
    qstl::os::report("GP hang due to illegal instruction.\n");
  } else if (c3 && c4 && !c1 && !c2 && readIdle && cmdIdle) {
    qstl::os::report("GP appears to be not hung (waiting for input).\n");
  } else {
    qstl::os::report("GP is in unknown state.\n");
  }
}
