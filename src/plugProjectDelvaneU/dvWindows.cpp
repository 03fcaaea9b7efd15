// The explanation window and the confirm-end window.
#include "Delvane/dvWindows.h"

#include "cw/DispMembers.h"

namespace Delvane {

void TSelectExplanationWindow::update() {
  if (mWindowState != kClosed && mScreen != nullptr) {
    mScreen->update();
    for (int i = 0; i < mMaxAnims && mAnims != nullptr; ++i) {
      if (mAnims[i] != nullptr) mAnims[i]->step();
    }
    if (mWindowState == kOpening) {
      mSlideProgress += mSlideStep;
      if (mSlideProgress >= 1.0f) {
        mSlideProgress = 1.0f;
        onOpened();
        mWindowState = kOpen;
      }
    } else if (mWindowState == kClosing) {
      mSlideProgress += mSlideStep;
      if (mSlideProgress < 0.0f) {
        mSlideProgress = 0.0f;
        mSlideStep = 0.0f;
        mWindowState = kClosed;
      }
    }
    mScreen->animateAll();
  }
  if (mWindowState == kClosed) mSlideStep = 0.0f;
  if (mScreen != nullptr) {
    mScreen->mTuneOffsetX = -15.2f + (1.0f - mSlideProgress) * mSlideOffsetX;
    mScreen->mTuneOffsetY = -15.2f + (1.0f - mSlideProgress) * mSlideOffsetY;
    const float s = 0.95f * mScaleMgr.calc();
    mScreen->mTuneScaleX = s;
    mScreen->mTuneScaleY = s;
  }
}

void TSelectExplanationWindow::draw(Graphics& graphics, Q2DGrafContext& graph) {
  if (mWindowState != kClosed) TScreenBase::draw(graphics, graph);
}

void TVsSelectExplanationWindow::create(const char* fileName, std::uint32_t flags) {
  TSelectExplanationWindow::create(fileName, flags);
  mSlideOffsetX = 0.0f;
  mSlideOffsetY = -800.0f;
}

bool TConfirmEndWindow::onStart(const ::Screen::StartSceneArg* arg) {
  mSlideTime = 0.0f;
  mIsShown = false;
  mIsOpen = true;
  if (cw::Screen::DispMemberWorldMapInfoWin0* record = findRecord()) record->mInitialCursor = 1;
  const bool started = ObjWorldMapInfoWindow0::onStart(arg);
  mChoice = 1;
  return started;
}

void TConfirmEndWindow::finishFadeIn() {
  mTexts[0].restartAfter(0.05f);
  mTexts[1].restartAfter(0.1f);
  markChoice(mChoice);
  ObjSMenuPauseVS::finishFadeIn();
}

bool TConfirmEndWindow::updateFadeOut() {
  mIsOpen = false;
  return ObjSMenuPauseVS::updateFadeOut();
}

void TConfirmEndWindow::finishFadeOut() {
  mIsShown = false;
  mTexts[0].resetText();
  mTexts[1].resetText();
}

void TConfirmEndWindow::onDraw(Graphics& graphics) {
  if (mIsShown) {
    ObjSMenuPauseVS::onDraw(graphics);
  } else {
    mIsShown = true;
  }
}

}  // namespace Delvane
