// The HUD's value animators.
#include "cw/ScreenAnimators.h"

#include "Quarto/Q2D/Q2DPicture.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
// Turns elapsed time into scales, alphas, pulses and colours for the HUD. A caller starts an
// animator and then calls its calc or step once per frame; since that call itself advances the
// state, a second call in the same frame would speed it up. PictureColorSet works differently: it
// records the colours of the pictures under a pane once and blends from those, so repeated blends
// do not add up.
constexpr const char* kFile = "screenAnimators";
}  // namespace

void ScaleMgr::setParam(float amplitude, float frequency, float period) {
  mAmplitude = amplitude;
  mFrequency = frequency;
  mPeriod = period;
  mTime = 0.0f;
  mScale = 1.0f;
}

void ScaleMgr::up(float amplitude, float frequency, float period, float delay) {
  setParam(amplitude, frequency, period);
  mDelay = delay;
  // Delays under 0.01 s count as none, and growth begins with the next calc().
  mState = delay < 0.01f ? kGrow : kDelayed;
}

void ScaleMgr::upStandard() { up(0.5f, 30.0f, 0.8f, 0.0f); }

void ScaleMgr::upStandardDelayed(float delay) { up(0.5f, 30.0f, 0.8f, delay); }

void ScaleMgr::down(float amplitude, float frequency, float period) {
  setParam(amplitude, frequency, period);
  mState = kShrink;
}

void ScaleMgr::downStandard() {
  down(0.25f, 35.0f, 0.8f);
  mDelay = 0.0f;
}

float ScaleMgr::calc() {
  switch (mState) {
    case kGrow:
    case kShrink: {
      mTime += frameTime();
      if (mTime > mPeriod) {
        mState = kIdle;
        mTime = 0.0f;
        mScale = 1.0f;
        break;
      }
      // The sine term lies between 0 and 2 and the time left shrinks to 0, so the wobble dies out
      // at the end of the period. For upStandard it stays below 0.5 * 2 * 0.8 = 0.8, a scale of
      // 1.8.
      const float wobble = mAmplitude * (1.0f + sinByTable(mFrequency * mTime)) * (mPeriod - mTime);
      mScale = mState == kGrow ? wobble + 1.0f : 1.0f - wobble;
      break;
    }
    case kDelayed:
      mScale = 1.0f;
      mDelay -= frameTime();
      if (mDelay < 0.0f) {
        mState = kGrow;
        mDelay = 0.0f;
      }
      break;
    default: mScale = 1.0f; break;
  }
  return mScale;
}

void FadeAlpha::fadeIn(float seconds) {
  if (mValue == 1.0f) {
    mMode = kStill;
    return;
  }
  if (seconds == 0.0f) {
    mValue = 1.0f;
    mMode = kStill;
    return;
  }
  mMode = kFadeIn;
  // Starts from the current value, so a fade from 0.5 takes half the given time. The step is fixed
  // now: at 1/30 s per frame, half a second gives about 0.067 per call.
  mStep = frameTime() / seconds;
}

void FadeAlpha::fadeOut(float seconds) {
  // Unlike fadeIn, this jumps to full first, whatever the value was.
  mValue = 1.0f;
  if (seconds == 0.0f) {
    mValue = 0.0f;
    mMode = kStill;
    return;
  }
  mMode = kFadeOut;
  mStep = -frameTime() / seconds;
}

void FadeAlpha::blink(float seconds) {
  // A running fade is not interrupted. Calling this during a blink changes the speed and keeps the
  // direction.
  if (mMode != kStill && mMode != kBlink) return;
  mMode = kBlink;
  const float step = frameTime() / seconds;
  mStep = mStep > 0.0f ? step : -step;
}

int FadeAlpha::calc() {
  switch (mMode) {
    case kFadeIn:
      mValue += mStep;
      if (mValue >= 1.0f) {
        mMode = kStill;
        mValue = 1.0f;
        return 255;
      }
      break;
    case kFadeOut:
      mValue += mStep;
      if (mValue <= 0.0f) {
        mMode = kStill;
        mValue = 0.0f;
        return 0;
      }
      break;
    case kBlink:
      mValue += mStep;
      if (mValue >= mHigh) {
        mValue = mHigh;
        mStep = -mStep;
        return static_cast<int>(mHigh * 255.0f);
      }
      if (mValue <= mLow) {
        mValue = mLow;
        mStep = -mStep;
        return static_cast<int>(mLow * 255.0f);
      }
      break;
    case kRise:
      mValue += mStep;
      if (mValue >= 1.0f) {
        mValue = 1.0f;
        return 255;
      }
      break;
    default: break;
  }
  return static_cast<int>(mValue * 255.0f);
}

std::uint8_t CoverFade::step() {
  if (mFading) {
    mTime += frameTime();
    const int alpha = static_cast<int>((1.0f - mTime / mSeconds) * 255.0f);
    // Caught before the cast to a byte, where a negative number would wrap to a bright alpha.
    if (alpha <= 0) {
      mAlpha = 0;
      mFading = false;
    } else {
      mAlpha = static_cast<std::uint8_t>(alpha);
    }
  }
  return mAlpha;
}

float Pulse::calc() {
  // The factor 30 makes mSpeed radians per thirtieth of a second: 0.1 means 3 radians a second.
  mPhase += mSpeed * frameTime() * 30.0f;
  if (mPhase > kTwoPi) mPhase -= kTwoPi;
  return mAmplitude * (sinByTable(mPhase) + 1.0f) * 0.5f + mBase;
}

float easeOutEnd(float a, float b) {
  float x = a / b;
  // Written as a negated test so that NaN, as from 0 / 0, also becomes 0.
  if (!(x > 0.0f)) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  if (x < 0.8f) return x;
  // The curve's end is 1 exactly; the table's step below pi/2 would miss it.
  if (x >= 1.0f) return 1.0f;
  // The last fifth follows a quarter sine: x = 0.9 gives 0.8 + 0.2 * 0.707, about 0.94.
  return 0.8f + 0.2f * sinByTable((x - 0.8f) * kHalfPi * 5.0f);
}

void blendColor(std::uint32_t from, std::uint32_t to, float t, std::uint32_t* out) {
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  std::uint32_t result = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const float a = static_cast<float>(from >> shift & 0xFF);
    const float b = static_cast<float>(to >> shift & 0xFF);
    float v = a * (1.0f - t) + b * t;
    if (v < 0.0f) v = 0.0f;
    if (v > 255.0f) v = 255.0f;
    // Each byte is blended alone and truncated: 0 to 255 at t = 0.5 gives 127.
    result |= static_cast<std::uint32_t>(v) << shift;
  }
  *out = result;
}

namespace {
// The fill position of the set being built.
int gFillIndex = 0;

void collectPictures(PictureColorSet* set, int capacity, Q2DPane* pane) {
  if (pane->getTypeId() == Q2DPicture::kTypeId) {
    if (gFillIndex >= capacity) {
      Sys::panic(kFile, __LINE__, "picture pane overflow!!\n");
    } else {
      auto* picture = static_cast<Q2DPicture*>(pane);
      PictureColorSet::Entry& entry = set->mEntries[gFillIndex++];
      entry.mPane = picture;
      entry.mWhite = picture->getWhiteColor();
      entry.mBlack = picture->getBlackColor();
    }
  }
  // Parents come before children, and gFillIndex runs on through the whole recursion; create()
  // must reset it first.
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    collectPictures(set, capacity, child);
  }
}
}  // namespace

PictureColorSet* PictureColorSet::create(Q2DPane* pane, int capacity) {
  auto* set = new PictureColorSet();
  set->mCount = capacity > 0 ? capacity : 0;
  set->mEntries = new Entry[static_cast<std::size_t>(set->mCount > 0 ? set->mCount : 1)];
  gFillIndex = 0;
  if (pane != nullptr) collectPictures(set, set->mCount, pane);
  return set;
}

PictureColorSet::~PictureColorSet() { delete[] mEntries; }

void PictureColorSet::blend(std::uint32_t white, std::uint32_t black, float t) {
  // Entries are filled from the front, so the first one without a pane marks the end.
  for (int i = 0; i < mCount && mEntries[i].mPane != nullptr; ++i) {
    std::uint32_t colour;
    blendColor(mEntries[i].mWhite, white, t, &colour);
    mEntries[i].mPane->setWhiteColor(colour);
    blendColor(mEntries[i].mBlack, black, t, &colour);
    mEntries[i].mPane->setBlackColor(colour);
  }
}

}  // namespace cw::Screen
