// File: sysVTU/Wipe.h
//
// Full-screen wipes and faders: once started with a duration, a fader draws
// one semi-transparent rectangle over the whole screen each frame and
// answers whether the picture is mostly shown or mostly covered. The
// in-fader uncovers, the out-fader covers, the out-in fader covers quickly
// and uncovers, the black fader covers or uncovers at once and the ball
// fader draws nothing. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/CNode.h"

class WipeBase : public CNode {
 public:
  // Where the faders' fills go: the whole frame in one colour through the
  // orthographic graph of System's graphics (a test may record them
  // instead).
  using FillFunction = void (*)(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  static FillFunction setFillFunction(FillFunction fill);

  WipeBase() : CNode("WipeBase") {}

  // Progress 0, the duration in seconds, active; then onStart.
  void start(float duration);

  // Once a frame: draw, then advance by the frame time while active.
  virtual void update();
  // While active, one step at the progress; stops after drawing 1.
  virtual void draw();
  virtual bool isShown() const { return false; }
  virtual bool isCovered() const { return false; }
  virtual void onStart() {}
  virtual void drawStep(float /*progress*/) {}

  bool isActive() const { return mActive; }
  float getProgress() const { return mProgress; }

  float mProgress = 0.0f;
  float mDuration = 1.0f;
  bool mActive = false;
  std::uint8_t mSecondByte = 1;

 protected:
  static void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
};

class WipeInFader : public WipeBase {
 public:
  // 255 for the first fifth, then falling to 0.
  static int alphaAt(float progress);
  bool isShown() const override { return mProgress > 0.5f; }
  bool isCovered() const override { return mProgress < 0.5f; }
  void drawStep(float progress) override;

  std::uint8_t mColour[3] = {0, 0, 0};
};

class WipeOutFader : public WipeBase {
 public:
  // Rising to 255 at 0.8, then 255.
  static int alphaAt(float progress);
  bool isShown() const override { return mProgress < 0.5f; }
  bool isCovered() const override { return mProgress > 0.5f; }
  void drawStep(float progress) override;

  std::uint8_t mColour[3] = {0, 0, 0};
};

class BlackFader : public WipeBase {
 public:
  bool isShown() const override { return !mCovered; }
  bool isCovered() const override { return mCovered; }
  void drawStep(float progress) override;

  std::uint8_t mColour[3] = {0, 0, 0};
  bool mCovered = true;
};

class WipeOutInFader : public WipeBase {
 public:
  static constexpr float kCoverTime = 0.1f;

  bool isShown() const override;
  bool isCovered() const override { return !isShown(); }
  void onStart() override;
  void drawStep(float progress) override;

  WipeOutFader mOut;
  WipeInFader mIn;
  bool mCovering = false;
};

class BallFader : public WipeBase {};
