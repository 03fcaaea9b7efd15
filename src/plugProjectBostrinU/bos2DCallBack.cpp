// The title screens' pane callbacks.
#include "bos/bos2DCallBack.h"

#include "Quarto/Q2D/Q2DAnimation.h"
#include "Quarto/Q2D/Q2DAnmLoader.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "bos/bos2DGraph.h"
#include "qstl/os/rng.h"
#include "sysVTU/System.h"

namespace bos {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bos2DCallBack";

}  // namespace

void E2DCallBack_AnmBase::load(const char* name, QKRArchive* archive, int firstFrame, int lastFrame) {
  // A missing archive and a missing resource end in the same panic below.
  void* data = archive != nullptr ? QKRFileLoader::findResource(name, archive) : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, 74, "T2Assert");
    return;
  }
  mAnimation = Q2DAnmLoader::load(data, static_cast<std::uint32_t>(archive->dataSize(data)));
  if (mAnimation == nullptr) {
    Sys::panic(kFile, 74, "T2Assert");
    return;
  }
  const int length = mAnimation->getFrameMax();
  mFrameCtrl.mStart = static_cast<std::int16_t>(firstFrame);
  mFrameCtrl.mLoop = static_cast<std::int16_t>(firstFrame);
  mFrameCtrl.mFrame = static_cast<float>(firstFrame);
  // The end is held to the animation's length: with 60 frames, a lastFrame of 100 gives 60 and one
  // of 40 stays 40.
  mFrameCtrl.mEnd = static_cast<std::int16_t>(lastFrame < length ? lastFrame : length);
}

// The common end of play() and playReverse(). Both check mPane and mAnimation first, since neither
// is tested here.
void E2DCallBack_AnmBase::bindAndWrite() {
  mEnabled = true;
  mPane->setAnimation(mAnimation);
  mAnimation->setFrame(mFrameCtrl.mFrame);
  mFinished = false;
}

void E2DCallBack_AnmBase::play(float rate, int mode, bool rewind) {
  if (mPane == nullptr) return Sys::panic(kFile, 90, "T2Assert");
  if (mAnimation == nullptr) return Sys::panic(kFile, 91, "T2Assert");
  mFrameCtrl.mAttribute = static_cast<std::uint8_t>(mode);
  mFrameCtrl.mRate = rate;
  // Without rewind the animation goes on from the frame it is at.
  if (rewind) mFrameCtrl.mFrame = mFrameCtrl.mStart;
  bindAndWrite();
}

void E2DCallBack_AnmBase::playReverse(float rate, bool rewind) {
  if (mPane == nullptr) return Sys::panic(kFile, 107, "T2Assert");
  if (mAnimation == nullptr) return Sys::panic(kFile, 108, "T2Assert");
  mFrameCtrl.mAttribute = kQ3DLoopMirrorOnce;
  // The sign of the argument does not matter: 2 and -2 both run at -2.
  mFrameCtrl.mRate = rate < 0.0f ? rate : -rate;
  // Running backwards begins at the end, so this is the reverse counterpart of going to mStart.
  if (rewind) mFrameCtrl.mFrame = mFrameCtrl.mEnd;
  bindAndWrite();
}

void E2DCallBack_AnmBase::stop() {
  mEnabled = false;
  // A stopped animation also counts as finished, so code waiting on mFinished does not hang.
  mFinished = true;
}

void E2DCallBack_AnmBase::rewind() {
  mFrameCtrl.mFrame = mFrameCtrl.mStart;
  if (mAnimation != nullptr) mAnimation->setFrame(mFrameCtrl.mFrame);
}

void E2DCallBack_AnmBase::toEnd() {
  mFrameCtrl.mFrame = mFrameCtrl.mEnd;
  if (mAnimation != nullptr) mAnimation->setFrame(mFrameCtrl.mFrame);
}

void E2DCallBack_AnmBase::randomFrame() {
  const float r = static_cast<float>(qstl::rng::rand()) / 32767.0f;
  // r picks a place between the two ends: with start 10, end 50 and r 0.5 the frame is 30.
  mFrameCtrl.mFrame = mFrameCtrl.mStart + (mFrameCtrl.mEnd - mFrameCtrl.mStart) * r;
  if (mAnimation != nullptr) mAnimation->setFrame(mFrameCtrl.mFrame);
}

// The share of the range already played: start 10, end 50 and frame 20 give 0.25. An empty range
// gives 0 rather than a division by zero.
float E2DCallBack_AnmBase::getProgress() const {
  const float span = static_cast<float>(mFrameCtrl.mEnd - mFrameCtrl.mStart);
  return span != 0.0f ? (mFrameCtrl.mFrame - mFrameCtrl.mStart) / span : 0.0f;
}

void E2DCallBack_AnmBase::doUpdate() {
  if (mPane == nullptr) return;
  mFrameCtrl.update();
  if (mAnimation != nullptr) mAnimation->setFrame(mFrameCtrl.mFrame);
  // Only set here; bindAndWrite() clears it when the next play begins.
  if (mFrameCtrl.mState == Q3DFrameCtrl::kStopped) mFinished = true;
}

void E2DCallBack_CalcAnimation::doUpdate() {
  // The type id is what makes the cast valid; panes of other types are left alone.
  if (mPane != nullptr && mPane->getTypeId() == Q2DScreen::kTypeId) static_cast<Q2DScreen*>(mPane)->animateAll();
}

// Adds up the translations from the pane to the root and shifts the local bounds by them; scale
// and rotation are not taken in. A pane at x 30 in a parent at 100 with local x0 -10 gets a left
// edge of 120. A null pane returns the default box.
E2DCallBack_WindowCursor::Box E2DCallBack_WindowCursor::boxOf(const Q2DPane* pane) {
  Box box;
  if (pane == nullptr) return box;
  float x = 0.0f, y = 0.0f;
  for (const Q2DPane* p = pane; p != nullptr; p = p->getParentPane()) {
    x += p->getTranslateX();
    y += p->getTranslateY();
  }
  const Q2DBox& local = pane->getLocalBounds();
  box.mLeft = local.x0 + x;
  box.mTop = local.y0 + y;
  box.mRight = local.x1 + x;
  box.mBottom = local.y1 + y;
  return box;
}

void E2DCallBack_WindowCursor::moveTo(const Box& target) {
  // The move starts from the previous target, not from the place the cursor is drawn at.
  mFromBox = mToBox;
  mToBox = target;
  mFramesLeft = mFramesTotal;
}

void E2DCallBack_WindowCursor::doUpdate() {
  if (mPane == nullptr) return;
  // Counted down before use, so a move of 10 frames shows u = 0.1 on its first update and exactly
  // 1 on its tenth.
  if (mFramesLeft > 0) --mFramesLeft;
  // A total of 0 means no glide: u is 1 at once and the division is avoided.
  const float u =
      mFramesTotal == 0 ? 1.0f : 1.0f - static_cast<float>(mFramesLeft) / static_cast<float>(mFramesTotal);
  Q2DBox box;
  box.x0 = mFromBox.mLeft + (mToBox.mLeft - mFromBox.mLeft) * u;
  box.y0 = mFromBox.mTop + (mToBox.mTop - mFromBox.mTop) * u;
  box.x1 = mFromBox.mRight + (mToBox.mRight - mFromBox.mRight) * u;
  box.y1 = mFromBox.mBottom + (mToBox.mBottom - mFromBox.mBottom) * u;
  mPane->place(box);
  mScale = mScaleMgr.calc();
  mPane->setScale(mScale, mScale);
  // The second pane gets the same pulse, a tenth larger.
  if (mSecondPane != nullptr) mSecondPane->setScale(mScale * 1.1f, mScale * 1.1f);
}

// Moves mT up and down between 0 and 1. With a step of 0.25 it takes four steps each way; an
// overshoot is cut to the end value before turning round.
void BlinkStep::step() {
  // With mHoldAtZero set a running blink still fades down and then rests at the bottom; the small
  // tolerance stands in for an exact zero.
  if (mHoldAtZero && mT < 0.001f) return;
  if (mRising) {
    mT += mStep;
    if (mT >= 1.0f) {
      mT = 1.0f;
      mRising = false;
    }
  } else {
    mT -= mStep;
    if (mT <= 0.0f) {
      mT = 0.0f;
      mRising = true;
    }
  }
}

E2DCallBack_BlinkFontColor::E2DCallBack_BlinkFontColor() {
  mEnabled = false;
  // Both sets start as the same opaque white, so blending them changes nothing until colours are
  // given.
  for (int i = 0; i < 4; ++i) mColorsA[i] = mColorsB[i] = 0xFFFFFFFF;
}

void E2DCallBack_BlinkFontColor::doUpdate() {
  // Stepped before the pane check, so the phase keeps running without a text box.
  mBlink.step();
  if (mPane == nullptr || mPane->getTypeId() != Q2DTextBox::kTypeId) return;
  std::uint32_t c[4];
  // mT 0 shows set A and mT 1 shows set B; the weights sum to 1.
  for (int i = 0; i < 4; ++i) blendColor(mColorsA[i], mColorsB[i], 1.0f - mBlink.mT, mBlink.mT, &c[i]);
  auto* text = static_cast<Q2DTextBox*>(mPane);
  text->setCharColor(c[0]);
  text->setGradColor(c[1]);
  text->setBlackColor(c[2]);
  text->setWhiteColor(c[3]);
}

void E2DCallBack_BlinkAlpha::doUpdate() {
  mBlink.step();
  if (mPane == nullptr) return;
  // Here mT 0 gives mAlphaB and mT 1 gives mAlphaA, the other way round from the font colours.
  // With A 255, B 55 and mT 0.5 the alpha is 155.
  const float a = static_cast<float>(mAlphaB) + mBlink.mT * (static_cast<float>(mAlphaA) - mAlphaB);
  mPane->setAlpha(static_cast<std::uint8_t>(static_cast<int>(a)));
}

void E2DCallBack_Purupuru::doUpdate() {
  if (mPane == nullptr) return;
  mScale = mScaleMgr.calc();
  mPane->setScale(mScale, mScale);
}

// Depth first over the whole subtree; null is accepted, so a missing pane needs no check by the
// caller.
void clearAnimationTree(Q2DPane* pane) {
  if (pane == nullptr) return;
  pane->clearTransformAnimation();
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    clearAnimationTree(child);
  }
}

}  // namespace bos
