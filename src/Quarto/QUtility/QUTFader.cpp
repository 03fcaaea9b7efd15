// The fader: its per-frame status machine and its box.
#include "Quarto/QUtility/QUTFader.h"

#include "QUTDraw2D.h"

// Covers a box with a colour whose alpha control() ramps as it is called once per frame. A fade in
// starts only from the covered state and a fade out only from the clear one; otherwise the start
// call returns false and changes nothing. draw() uses the sFillBox hook when one is set, else
// qut_draw.
QUTFader::FillBox QUTFader::sFillBox = nullptr;

QUTFader::QUTFader(float x, float y, float width, float height, Color color)
    : mStatus(kCovered),
      mDuration(0),
      mCounter(0),
      mColor(color),
      mBox{x, y, x + width, y + height},
      mDelay(-1),
      mPendingStatus(0) {}

bool QUTFader::startFadeIn(int frames) {
  if (mStatus != kCovered) return false;
  mStatus = kFadingIn;
  mCounter = 0;
  mDuration = static_cast<std::uint16_t>(frames);
  return true;
}

bool QUTFader::startFadeOut(int frames) {
  if (mStatus != kClear) return false;
  mStatus = kFadingOut;
  mCounter = 0;
  mDuration = static_cast<std::uint16_t>(frames);
  return true;
}

void QUTFader::control() {
  // A delay of 0 applies the pending status in this very call, and a delay of 2 on the third; -1
  // means none is waiting.
  if (mDelay >= 0) {
    --mDelay;
    if (mDelay < 0) mStatus = mPendingStatus;
  }
  switch (mStatus) {
    case kCovered:
      mColor.a = 255;
      draw();
      break;
    case kClear:
      break;
    case kFadingIn:
      ++mCounter;
      // With a duration of 4 the alpha runs 192, 128, 64, 0.
      mColor.a = static_cast<std::uint8_t>(
          mDuration == 0 ? 255 : 255 - mCounter * 255 / mDuration);
      if (mCounter >= mDuration) mStatus = kClear;
      draw();
      break;
    case kFadingOut:
      ++mCounter;
      mColor.a = static_cast<std::uint8_t>(mDuration == 0 ? 0 : mCounter * 255 / mDuration);
      if (mCounter >= mDuration) mStatus = kCovered;
      draw();
      break;
    default:
      draw();
      break;
  }
}

void QUTFader::draw() {
  if (mColor.a == 0) return;
  if (sFillBox != nullptr) {
    sFillBox(mBox, mColor);
    return;
  }
  std::uint32_t width = 0, height = 0;
  qut_draw::screenSize(&width, &height);
  qut_draw::setOrtho(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), -1.0f,
                     1.0f);
  qut_draw::fillBox(mBox[0], mBox[1], mBox[2], mBox[3], {mColor.r, mColor.g, mColor.b, mColor.a});
}
