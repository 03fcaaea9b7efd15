// File: Quarto/QUtility/QUTFader.h
//
// A coloured box over the picture that fades in (becomes transparent) or
// out (becomes opaque) over a number of frames, with a delayed status
// change. The display draws its fader once a frame through `control`.
// Game thread only.
#pragma once

#include <cstdint>

class QUTFader {
 public:
  enum Status : std::uint32_t { kCovered = 0, kClear = 1, kFadingIn = 2, kFadingOut = 3 };

  // Colour bytes red, green, blue, alpha.
  struct Color {
    std::uint8_t r, g, b, a;
  };
  // Fills the box in the fader's colour instead of the default fill (an
  // orthographic context over the screen and one box).
  using FillBox = void (*)(const float box[4], Color color);

  QUTFader(float x, float y, float width, float height, Color color);
  virtual ~QUTFader() = default;
  virtual bool startFadeIn(int frames);
  virtual bool startFadeOut(int frames);
  virtual void draw();

  void control();

  std::uint32_t mStatus;
  std::uint16_t mDuration;
  std::uint16_t mCounter;
  Color mColor;
  float mBox[4];  // left, top, right, bottom
  std::int32_t mDelay;
  std::uint32_t mPendingStatus;

  static FillBox sFillBox;
};
