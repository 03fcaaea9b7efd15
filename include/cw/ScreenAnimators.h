// File: cw/ScreenAnimators.h
//
// The small value animators HUD panes pop, pulse, fade and blink with: a
// screen object owns them and steps each once a frame by the system's
// frame time. The scale wobble, the alpha fader with its blink mode, the
// sine pulse, the easing curve, the colour blend and a set of picture
// colours that can be blended toward a target. Colours are four bytes
// packed red, green, blue, alpha (0xRRGGBBAA). Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Q2DPane;
class Q2DPicture;

namespace cw::Screen {

class ScaleMgr {
 public:
  enum State : int { kIdle = 0, kGrow = 1, kShrink = 2, kDelayed = 3 };

  void setParam(float amplitude, float frequency, float period);
  // Grows after `delay` seconds; a delay below 0.01 s starts at once.
  void up(float amplitude, float frequency, float period, float delay);
  void upStandard();
  void upStandardDelayed(float delay);
  void down(float amplitude, float frequency, float period);
  void downStandard();
  // The scale of this frame.
  float calc();

  int mState = kIdle;
  float mTime = 0.0f;
  float mScale = 1.0f;
  float mAmplitude = 1.0f;
  float mFrequency = 1.0f;
  float mPeriod = 1.0f;
  float mDelay = 0.0f;
};

class FadeAlpha {
 public:
  enum Mode : int { kStill = 0, kFadeIn = 1, kFadeOut = 2, kBlink = 3, kRise = 4 };

  void setBlinkRange(float low, float high) {
    mLow = low;
    mHigh = high;
  }
  void fadeIn(float seconds);
  void fadeOut(float seconds);
  void blink(float seconds);
  // The alpha of this frame, 0 ... 255.
  int calc();

  int mMode = kStill;
  float mValue = 0.0f;
  float mStep = 0.0f;
  float mLow = 0.0f;
  float mHigh = 1.0f;
};

// A black cover that fades away once asked: opaque until `reveal`, then
// gone over its seconds; asking again while it fades or once it is gone
// does nothing.
class CoverFade {
 public:
  explicit CoverFade(float seconds) : mSeconds(seconds) {}
  void reveal() {
    if (mFading || mAlpha == 0) return;
    mFading = true;
    mTime = 0.0f;
  }
  // The cover's alpha for this frame (its fade advances).
  std::uint8_t step();

  std::uint8_t mAlpha = 255;
  bool mFading = false;
  float mTime = 0.0f;
  float mSeconds;
};

class Pulse {
 public:
  void setSpeed(float speed) { mSpeed = speed; }
  float calc();

  float mPhase = 0.0f;
  float mSpeed = 0.0f;
  float mAmplitude = 0.0f;
  float mBase = 0.0f;
};

// a / b clamped to 0 ... 1, eased to a flat end from 0.8 on.
float easeOutEnd(float a, float b);
// Each byte from · (1 − t) + to · t, t clamped to 0 ... 1.
void blendColor(std::uint32_t from, std::uint32_t to, float t, std::uint32_t* out);

// The picture panes of a tree with their white and black colours as they
// were when the set was built.
class PictureColorSet : public QKRHeapObject {
 public:
  struct Entry : public QKRHeapObject {
    Q2DPicture* mPane = nullptr;
    std::uint32_t mWhite = 0xFFFFFFFF;
    std::uint32_t mBlack = 0;
  };

  // Every picture of the tree, a pane before its children; more than
  // `capacity` pictures stop the game with "picture pane overflow!!\n" for
  // each extra one. One set is built at a time.
  static PictureColorSet* create(Q2DPane* pane, int capacity);
  ~PictureColorSet();
  // Every filled entry's colours blended from the stored ones toward the
  // targets; t = 0 restores the look of the build.
  void blend(std::uint32_t white, std::uint32_t black, float t);

  int mCount = 0;
  Entry* mEntries = nullptr;
};

}  // namespace cw::Screen
