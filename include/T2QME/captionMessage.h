// File: T2QME/captionMessage.h
//
// The caption message family: a window control that shows one movie
// caption between a start and an end frame, centred in a box as wide as
// the frame buffer, every character fading in over 4/15 s, and the whole
// caption fading out over 6 frames after its end frame. The sequence is
// always ready and silent: the whole caption is there at once. Game
// thread only.
#pragma once

#include <cstdint>

#include "T2QME/windowMessage.h"

namespace T2QME::Caption {

class TSequenceProcessor : public Window::TSequenceProcessor {
 public:
  using Window::TSequenceProcessor::TSequenceProcessor;
  bool isReady() override { return true; }
  void onFirstCharacter(std::uint32_t) override {}
  void onNextCharacter(std::uint32_t) override {}
  void onWaitBegin() override {}
  void onSkip() override {}
};

class TRenderingProcessor : public Window::TRenderingProcessor {
 public:
  static constexpr float kAppearSeconds = 4.0f / 15.0f;

  using Window::TRenderingProcessor::TRenderingProcessor;
  // The fade factor x 255, times the character's appear progress; the
  // character at (x, y) with its drop shadow 10 right and 5 down.
  int computeCharacterTransform(float x, float y, float (*main)[4], float (*shadow)[4]) override;
  void initDrawInfo(Window::DrawInfo* info) override { info->mDuration = kAppearSeconds; }

  float mFade = 1.0f;
};

class TControl : public Window::TControl {
 public:
  enum State : std::int32_t { kIdle = 0, kShowing = 1, kFadingOut = 2 };
  static constexpr std::int32_t kFadeFrames = 6;

  bool onInit() override;
  void reset() override;
  // Draws nothing while idle; otherwise the caption 290 below the top of
  // `graph`, made current.
  void drawDefault(Q2DGrafContext* graph) override;
  T2QME::TSequenceProcessor* createSequenceProcessor() override;
  T2QME::TRenderingProcessor* createRenderingProcessor() override;

  // Selects the caption's message and keeps its frames.
  void show(const char* text, std::int32_t start, std::int32_t end);
  // Follows the movie's frame: idle before the start, showing to the end,
  // fading for 6 frames after; whether the message still runs.
  bool updateFrame(std::int32_t frame);
  TRenderingProcessor* captionRenderer() const { return static_cast<TRenderingProcessor*>(mRenderer); }

  std::int32_t mState = kIdle;
  // A control never shown stays idle at every frame from 0 on.
  std::int32_t mStart = 0;
  std::int32_t mEnd = -kFadeFrames - 1;
  std::int32_t mFadeFrames = kFadeFrames;
};

}  // namespace T2QME::Caption
