// The explanation window and the confirm-end window.
#include "Delvane/dvWindows.h"

#include "cw/DispMembers.h"

namespace Delvane {

// Moves the slide from 0 (closed) to 1 (open) by mSlideStep, which has to be negative for a
// closing window to get back to kClosed.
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
        // Called before the state changes, so it still sees kOpening, and any state it sets is
        // overwritten by kOpen.
        onOpened();
        mWindowState = kOpen;
      }
    } else if (mWindowState == kClosing) {
      mSlideProgress += mSlideStep;
      // Strictly below zero: a slide that lands on exactly 0 stays in kClosing for one more
      // update.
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
    // The offset shrinks as the window opens: with an x offset of 800, a slide of 0.25 puts it at
    // 584.8 and a full slide at -15.2. This also runs while closed, so the window is already in
    // place when it starts to open.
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
  // Set after the base create, so these values stand whatever it does. This window slides in along
  // y only.
  mSlideOffsetX = 0.0f;
  mSlideOffsetY = -800.0f;
}

void TChallengeSelectExplanationWindow::create(const char* fileName, std::uint32_t flags) {
  TSelectExplanationWindow::create(fileName, flags);
  mSlideOffsetX = 800.0f;
  mSlideOffsetY = 0.0f;
}

bool TConfirmEndWindow::onStart(const ::Screen::StartSceneArg* arg) {
  mSlideClock = 0.0f;
  mIsShown = false;
  mIsOpen = true;
  // Whatever the record held, the window opens on the second answer.
  if (cw::Screen::DispMemberWorldMapInfoWin0* record = findRecord()) record->mInitialCursor = 1;
  // The record may be missing, so the window's own default gets the same cursor. Both are written
  // before the base onStart runs.
  mDefaultWindowRecord.mInitialCursor = 1;
  return ObjWorldMapInfoWindow0::onStart(arg);
}

void TConfirmEndWindow::finishFadeIn() {
  if (mTexts[0] != nullptr) mTexts[0]->open(0.05f);
  if (mTexts[1] != nullptr) mTexts[1]->open(0.1f);
  markChoice(mChoice);
  ObjSMenuPauseVS::finishFadeIn();
}

bool TConfirmEndWindow::updateFadeOut() {
  mIsOpen = false;
  return ObjSMenuPauseVS::updateFadeOut();
}

// Clearing mIsShown makes onDraw skip its first call again the next time the window opens.
void TConfirmEndWindow::finishFadeOut() {
  mIsShown = false;
  for (cw::Screen::AnimText_Screen* text : mTexts) {
    if (text != nullptr) text->resetAnim();
  }
}

// The first call after onStart only sets the flag and draws nothing; drawing starts with the
// second.
void TConfirmEndWindow::onDraw(Graphics& graphics) {
  if (mIsShown) {
    ObjSMenuPauseVS::onDraw(graphics);
  } else {
    mIsShown = true;
  }
}

}  // namespace Delvane
