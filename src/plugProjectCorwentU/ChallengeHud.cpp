// The challenge HUDs' shared timer and countdown, and the money total.
#include "cw/ChallengeHud.h"

#include "Quarto/Q2D/Q2DPicture.h"
#include "Screen/Game2DMgr.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

void ChallengeBase::checkEndCount(float time, ChallengeCountdown* countdown) {
  constexpr float n = 10.0f;
  // The span is eleven seconds: a time of 11 gives 0, 5.5 gives 0.5 and 0 gives 1. Above 11 the
  // ratio is negative, which means no countdown yet.
  const float p = (n + 1.0f - time) / (n + 1.0f);
  if (p >= 0.0f) {
    if (countdown != nullptr) {
      countdown->mProgress = p;
      countdown->mSecond = 0.0f;
    }
    // The flag lets openEndCount run once per countdown; time rising above 11 again clears it and
    // arms the next.
    if (!mEndCountStarted) {
      mEndCountStarted = true;
      openEndCount();
    }
  } else {
    mEndCountStarted = false;
  }
}

bool ObjChallengeBase::onStart(const ::Screen::StartSceneArg* arg) {
  mFadeTime = 0.0f;
  mFadeRatio = 0.0f;
  mBonusDelay = 0.0f;
  if (arg != nullptr && arg->getSceneType() == getChallengeType()) {
    // The challenge start arguments carry the bonus delay.
    if (getChallengeType() == SArgChallenge1P().getSceneType()) {
      // The matching scene type is what makes this cast valid, so the type test has to stay ahead
      // of it.
      mBonusDelay = static_cast<const SArgChallenge1P*>(arg)->mValue;
    } else if (getChallengeType() == SArgChallenge2P().getSceneType()) {
      mBonusDelay = static_cast<const SArgChallenge2P*>(arg)->mValue;
    }
  }
  return true;
}

void ObjChallengeBase::bindTimeCounter(QKRArchive*, cw::Screen::CallBack_CounterRV* counter) {
  // The layout's first digit pane: the counter gives every digit it places
  // that pane's colours, so the warning colours go there (set on a placed
  // digit they would be overwritten by the counter's next update).
  Q2DPane* first = counter != nullptr ? counter->mPane1 : nullptr;
  mDigit = first != nullptr && first->getTypeId() == Q2DPicture::kTypeId ? static_cast<Q2DPicture*>(first) : nullptr;
  if (mDigit == nullptr) return;
  mNormalWhite = mDigit->getWhiteColor();
  mNormalBlack = mDigit->getBlackColor();
}

void ObjChallengeBase::updateTimeDisplay(float time, float bonus) {
  // A disabled bonus arms no delay: otherwise the delay would never run
  // down and the warning sounds would never play.
  if (mBonusEnabled == 0) mBonusDelay = 0.0f;
  float shown = time;
  if (mBonusEnabled != 0 && mBonusDelay > 0.0f) {
    // The bonus is held back from the shown time while the delay runs: time 50 with bonus 20 shows
    // 30. The enclosing test needs a positive delay, so the tick can play only in the frame that
    // takes it below zero.
    mBonusDelay -= frameTime();
    if (bonus > 0.0f) {
      shown = time - bonus;
      if (mBonusDelay < 0.0f) cw::Screen::screenSound.challengeTick();
    }
  }
  mTime = shown;
  // The cast drops the fraction, so 10.9 counts as 10 and already gets the warning colours.
  const std::int32_t seconds = static_cast<std::int32_t>(shown);
  mShownSeconds = static_cast<std::uint32_t>(seconds);
  if (mDigit != nullptr) {
    if (seconds > 10) mDigit->setBlackWhiteColors(mNormalBlack, mNormalWhite);
    else mDigit->setBlackWhiteColors(kWarningBlack, kWarningWhite);
  }
  // Warning sounds wait until the delay is spent, since the shown time may still lack the bonus.
  // Each flag stops its sound from repeating while the same second lasts.
  if (!(mBonusDelay > 0.0f)) {
    if (seconds == 30 && !mPlayed30) {
      mPlayed30 = true;
      cw::Screen::screenSound.sunTick();
    }
    if (seconds == 10 && !mPlayed10) {
      mPlayed10 = true;
      cw::Screen::screenSound.sunTick();
    }
  }
}

}  // namespace cw::newScreen

namespace cw::Screen {

void TotalPokoScreen::setup(QKRArchive* archive, float x, float y, float sx, float sy) {
  // The counter gets the address of mShownValue, the field that appear and update change, and not
  // mCurrent, which may run ahead of the display.
  mCounter = setCallBackCounterByTag(this, Q2DTag("Ppoko01"), &mShownValue, 10, true, true, archive);
  mPanel = tagSearch(this, Q2DTag("Npoko"));
  if (mPanel == nullptr) return;
  const PaneRect r = paneRect(mPanel);
  mTargetX = mX = r.x + x;
  mTargetY = mY = r.y + y;
  mPanel->moveTo(mX, mY);
  mPanel->setScale(sx, sy);
}

void TotalPokoScreen::appear() {
  if (mShown) return;
  mShown = true;
  mAppearDelay = 0.8f;
  mRollPending = true;
  if (!isMoviePlaying()) screenSound.pokoCounterIn();
  mShownValue = static_cast<std::uint32_t>(mPrevious);
  if (mPanel != nullptr) mPanel->show();
}

void TotalPokoScreen::setValue(std::int32_t value) {
  mPrevious = mCurrent;
  mCurrent = value;
  // While the delay or a roll is still open, the new value only waits in mCurrent, and the coming
  // roll shows the latest. Otherwise this arms a roll for update.
  if (mShown && !(mAppearDelay > 0.0f) && !mRollPending) {
    mRollPending = true;
    if (!isMoviePlaying()) screenSound.pokoCount();
  }
}

void TotalPokoScreen::hide() {
  if (!mShown) return;
  screenSound.pokoCounterOut();
  mShown = false;
}

void TotalPokoScreen::update() {
  T2DScreen::Mgr::update();
  if (mShown) {
    mAppearDelay -= frameTime();
    if (mY < mTargetY) {
      // The step is per call, not per second. The clamp ends the slide exactly on the target, so
      // the pop starts once per arrival.
      mY += 20.0f;
      if (mY >= mTargetY) {
        mY = mTargetY;
        mScale.up(0.3f, 20.0f, 0.5f, 0.0f);
      }
    }
    if (mAppearDelay < 0.0f) {
      mAppearDelay = 0.0f;
      if (mRollPending) {
        mShownValue = static_cast<std::uint32_t>(mCurrent);
        if (mCounter != nullptr) mCounter->popAll(20.0f);
        if (!isMoviePlaying()) screenSound.pokoCount();
        mRollPending = false;
      }
    }
  } else if (mY > -80.0f) {
    // Leaves upwards after hide: from 40 it takes six calls to reach -80, where it stops.
    mY -= 20.0f;
  }
  if (mPanel != nullptr) {
    const float s = mScale.calc();
    mPanel->setBasePosition(4);
    mPanel->setScale(s, s);
    mPanel->moveTo(mTargetX, mY);
  }
}

}  // namespace cw::Screen
