// The result screens' six-row list window.
#include "hd/ResultList.h"

#include <initializer_list>

#include "cw/ScreenSound.h"
#include "hd/ScreenUtil.h"

namespace hd::Screen {

namespace {
// Each mask joins two bits, and browse() accepts either of them.
constexpr std::uint32_t kHeldUp = 0x8 | 0x8000000;
constexpr std::uint32_t kHeldDown = 0x4 | 0x4000000;
}  // namespace

// Returns whether the rows overflow the window. mMaxTop is the highest first row that still fills
// it: 10 rows in a six-row window give 4. For a short list it is left as it was.
bool ResultListWindow::setupList(T2DScreen::Mgr* screen, int rowCount) {
  const bool longList = rowCount > kWindowRows;
  if (longList) mMaxTop = rowCount - kWindowRows;
  mRows[0] = screen->findByTag(Q2DTag("Nsetp00"));
  mRows[1] = screen->findByTag(Q2DTag("Nsetp01"));
  mMask = screen->findByTag(Q2DTag("Nmask"));
  // The templates are siblings: the difference of their top edges in the
  // parent is the one on screen (the screen's own bounds come with a draw).
  if (mRows[0] != nullptr && mRows[1] != nullptr) {
    auto top = [](const Q2DPane* p) { return p->getTranslateY() + p->getLocalBounds().y0; };
    mRowPitch = top(mRows[1]) - top(mRows[0]);
  }
  mListOffset = static_cast<float>(1 - mTop) * mRowPitch;
  return longList;
}

void ResultListWindow::makeListFades(T2DScreen::Mgr* screen, std::uint64_t pictureTag, Q2DPane* extra,
                                     QKRArchive* archive) {
  mTreasure = cw::Screen::setCallBackTreasure3D(archive, screen, pictureTag);
  mTreasurePlay.init(mTreasure);
  mTreasurePlay.playWhole();
  mArrowDown = makeFadePane(screen, Q2DTag("Nyame_l"), 16);
  mArrowUp = makeFadePane(screen, Q2DTag("Nyame_u"), 16);
  mTreasureFade = makeFadePane(screen, pictureTag, 16);
  // The extra pane joins the treasure's fade, so the two appear and vanish together.
  if (mTreasureFade != nullptr) mTreasureFade->addPane(extra);
  for (hdUtilFadePane* fade : {mArrowDown, mArrowUp, mTreasureFade}) {
    if (fade == nullptr) continue;
    // The alpha is set to 0 too, so the panes begin hidden instead of fading away in view.
    fade->fadeOut();
    fade->setAlpha(0);
  }
}

void ResultListWindow::updateClip() {
  if (mMask == nullptr) return;
  const float top = mMask->getGlobalCorner(0).y;
  // Adding 0.5 before the cut rounds the top to the nearest pixel. The height is cut from the
  // unrounded difference: edges at 100.6 and 300.2 give top 101 and height 199.
  mClipTop = static_cast<int>(top + 0.5f);
  mClipHeight = static_cast<int>(mMask->getGlobalCorner(3).y - top);
}

// browse() has already moved mTop, so this slides the list from the old row to the new one. Going
// down to row 3 with pitch 20 and 8 frames, the first step (count 1) gives -(60 + 7 * 40) / 8 =
// -42.5 and the eighth gives -60. It then returns true and sets the count back to 1 for the next
// scroll. mStepFrames must not be 0.
bool ResultListWindow::scrollStep(bool up) {
  const float f = static_cast<float>(mStepFrames);
  const float c = static_cast<float>(mStepCount);
  const float top = static_cast<float>(mTop);
  const float from = up ? top + 1.0f : top - 1.0f;
  mListOffset = -(top * mRowPitch * c + (f - c) * from * mRowPitch) / f;
  ++mStepCount;
  cw::Screen::screenSound.play(4122);
  if (mStepCount - 1 != mStepFrames) return false;
  mStepCount = 1;
  return true;
}

// Moves mTop by one row at most and takes the first step of the scroll. After kStepUp or kStepDown
// the scroll is still under way, and scrollStep() must be called until it returns true; calling
// this again instead would move mTop once more.
int ResultListWindow::browse(std::uint32_t held, bool longList) {
  if (!longList) {
    for (hdUtilFadePane* fade : {mArrowDown, mArrowUp, mTreasureFade}) {
      if (fade != nullptr) fade->fadeOut();
    }
    return kNoStep;
  }
  hdUtilFadePane* up = mArrowUp;
  hdUtilFadePane* down = mArrowDown;
  // The arrows show which ways the list can still move: only down at the top, only up at the end,
  // both between.
  if (mTop == 0) {
    if (up != nullptr) up->fadeOut();
    if (down != nullptr) down->fadeIn();
    mTreasurePlay.playFirstHalf();
  } else if (mTop == mMaxTop) {
    if (up != nullptr) up->fadeIn();
    if (down != nullptr) down->fadeOut();
    mTreasurePlay.playSecondHalf();
  } else {
    if (up != nullptr) up->fadeIn();
    if (down != nullptr) down->fadeIn();
    mTreasurePlay.playWhole();
  }
  if (mTreasureFade != nullptr) mTreasureFade->fadeIn();
  // Up is tested first, so it wins when both directions are held.
  if ((held & kHeldUp) != 0 && mTop > 0) {
    --mTop;
    // The first row from rest scrolls in the 8 frames set below, and further rows in 3 while the
    // direction stays held. Turning round without a call at rest in between keeps the 3.
    if (mRepeatUp != 0) {
      mStepFrames = 3;
    } else {
      mRepeatUp = 1;
    }
    mRepeatDown = 0;
    return scrollStep(true) ? kNoStep : kStepUp;
  }
  if ((held & kHeldDown) != 0 && mTop != mMaxTop) {
    ++mTop;
    if (mRepeatDown != 0) {
      mStepFrames = 3;
    } else {
      mRepeatDown = 1;
    }
    mRepeatUp = 0;
    return scrollStep(false) ? kNoStep : kStepDown;
  }
  // Also reached while a direction is held against the end of the list, which ends the fast repeat
  // as well.
  mRepeatUp = mRepeatDown = 0;
  mStepFrames = 8;
  return kNoStep;
}

void ResultListWindow::skipToEnd() {
  mTop = mMaxTop;
  // The same offset a finished scroll to this row leaves: with mMaxTop 4 and pitch 20 it is -80.
  mListOffset = -static_cast<float>(mMaxTop) * mRowPitch;
  mStepCount = 0;
}

}  // namespace hd::Screen
