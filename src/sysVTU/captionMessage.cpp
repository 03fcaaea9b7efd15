// The caption message family: the silent always-ready sequence, the fading
// renderer and the control that follows the movie's frames.
#include "T2QME/captionMessage.h"

#include <cmath>
#include <cstring>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "T2QME/messageMgr.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vi/vi.h"
#include "vesper/vx/transform.h"

namespace T2QME::Caption {

namespace {

// The processors' factories are the message control header's.
constexpr const char* kHeader = "include\\T2QME/messageObj";

// Turns m into view * pane * m, the pane applied first. A null matrix is skipped. The product goes
// through r and is copied back, so m is both input and result.
void place(const float (*pane)[4], const float (*view)[4], float (*m)[4]) {
  float r[3][4];
  if (pane != nullptr) {
    vesper::mtx::concat(pane, m, r);
    std::memcpy(m, r, sizeof r);
  }
  if (view != nullptr) {
    vesper::mtx::concat(view, m, r);
    std::memcpy(m, r, sizeof r);
  }
}

}  // namespace

// Builds the matrices of one character and returns its alpha. With mFade 1 and a draw info at time
// 5 of 10, alpha is 127.5, rounded to 128.
int TRenderingProcessor::computeCharacterTransform(float x, float y, float (*main)[4], float (*shadow)[4]) {
  // The element number is the key: the first draw of a character takes and sets up an entry, later
  // draws find it again. Without an entry the character has no fade of its own and follows mFade
  // alone.
  Window::DrawInfo* info = findDrawInfo(mElementsDrawn);
  if (info == nullptr) {
    info = takeDrawInfo(mElementsDrawn);
    if (info != nullptr) initDrawInfo(info);
  }
  float alpha = mFade * 255.0f;
  if (info != nullptr && info->mDuration > 0.0f) alpha *= info->mTime / info->mDuration;
  float m[3][4];
  vesper::mtx::trans(m, x, y, 0.0f);
  float s[3][4];
  std::memcpy(s, m, sizeof s);
  // The shadow is moved before the pane and view matrices are applied, so its offset scales and
  // turns with the text.
  s[0][3] += 10.0f;
  s[1][3] += 5.0f;
  place(mPaneMtx, mViewMtx, m);
  if (shadow != nullptr) {
    place(mPaneMtx, mViewMtx, s);
    std::memcpy(shadow, s, sizeof s);
  }
  if (main != nullptr) {
    std::memcpy(main, m, sizeof m);
  } else {
    // A caller that passes no main matrix gets it loaded as position matrix 0 instead.
    vesper::vx::load_pos_mtx_imm(m, 0);
  }
  return static_cast<int>(std::lround(alpha)) & 0xFF;
}

bool TControl::onInit() {
  QUTFont* font = Mgr::sInstance != nullptr ? Mgr::sInstance->getFont() : nullptr;
  setFont(font);
  setRubyFont(font);
  initDrawInfoPool(256);
  setTextOrigin(0, 0);
  if (mRenderer != nullptr) {
    const vesper::vi::VideoMode* mode = System::getRenderModeObj();
    mRenderer->mBoxWidth = mode != nullptr ? static_cast<float>(mode->fb_width) : 640.0f;
    mRenderer->mBoxHeight = 200.0f;
    mRenderer->mLayoutFlags = (mRenderer->mLayoutFlags & ~(T2QME::TRenderingProcessor::kAlignHMask |
                                                           T2QME::TRenderingProcessor::kAlignVMask)) |
                              T2QME::TRenderingProcessor::kAlignCentre | T2QME::TRenderingProcessor::kAlignMiddle;
  }
  mState = kIdle;
  return true;
}

void TControl::reset() {
  Window::TControl::reset();
  mState = kIdle;
}

void TControl::drawDefault(Q2DGrafContext* graph) {
  if (mState == kIdle || graph == nullptr) return;
  float m[3][4];
  vesper::mtx::trans(m, 0.0f, 290.0f, 0.0f);
  // The port is set before the view matrix is read from the same context.
  graph->setPort();
  draw(m, graph->getViewMtx());
}

T2QME::TSequenceProcessor* TControl::createSequenceProcessor() {
  T2_ASSERT(kHeader, mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) Caption::TSequenceProcessor(mReference, this);
}

T2QME::TRenderingProcessor* TControl::createRenderingProcessor() {
  T2_ASSERT(kHeader, mReference != nullptr);
  if (mReference == nullptr) return nullptr;
  return new (4) Caption::TRenderingProcessor(mReference);
}

// Leaves mState alone: the control stays idle, and undrawn, until updateFrame() sees a frame from
// mStart on.
void TControl::show(const char* text, std::int32_t start, std::int32_t end) {
  selectByText(text);
  mStart = start;
  mEnd = end;
}

// The caption lives from mStart to mEnd + mFadeFrames, both included. The result is whether the
// message is still running, not whether the caption is visible.
bool TControl::updateFrame(std::int32_t frame) {
  if (mState == kIdle) {
    if (frame < mStart) return false;
    if (frame > mEnd + mFadeFrames) return false;
    mState = kShowing;
  }
  // Also catches a frame number that jumped back before mStart.
  if (frame < mStart || frame > mEnd + mFadeFrames) {
    mState = kIdle;
    return false;
  }
  const bool running = process();
  TRenderingProcessor* renderer = captionRenderer();
  if (frame > mEnd) {
    mState = kFadingOut;
    // With mEnd 100 and mFadeFrames 10, frame 105 gives 0.5 and frame 110 gives 0. With
    // mFadeFrames 0 the range test above has already returned, so there is no division by zero.
    if (renderer != nullptr)
      renderer->mFade = 1.0f - static_cast<float>(frame - mEnd) / static_cast<float>(mFadeFrames);
  } else {
    mState = kShowing;
    if (renderer != nullptr) renderer->mFade = 1.0f;
  }
  return running;
}

}  // namespace T2QME::Caption
