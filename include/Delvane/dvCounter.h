// File: Delvane/dvCounter.h
//
// The Delvane screens' rolling digit counter (a tint on every digit, a
// staggered one-shot scale-up and a sparkle per digit) and two invisible
// picture panes that change the graphics state where the pane tree
// reaches them: one clips what follows to a box, one turns colour writes
// on and alpha writes off. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPictureEx.h"
#include "cw/ScreenCounters.h"
#include "efx2d/T2DEffects.h"

namespace Delvane {

class TCounterRV : public cw::Screen::CallBack_CounterRV {
 public:
  TCounterRV(const char* const* textureNames, int maxDigits, int minDigits, QKRArchive* archive);
  ~TCounterRV() override;
  TCounterRV(const TCounterRV&) = delete;
  TCounterRV& operator=(const TCounterRV&) = delete;

  // The base update, then the tint on every digit ("T2Assert" for a digit
  // slot without a pane).
  void update() override;
  // A pending request starts the staggered scale-up instead of a lay-out.
  void layout(bool up, bool down) override;

  void requestScaleUp() { mScaleUpRequest = 1; }
  // The sparkles of digit slots 0 ... n - 1 at their panes' centres.
  void startKira(float scale, int n);
  void fadeKira();
  void reset();

  std::uint32_t mColour = 0xFFFFFFFF;
  efx2d::T2DCountKira* mKira = nullptr;
  std::uint8_t mScaleUpRequest = 0;
  std::uint8_t mScaledUp = 0;
};

// A counter over the HUD's digit textures on the tagged panes, with own
// digit pictures, attached under the first tag.
TCounterRV* newCounterRV(T2DScreen::Mgr* screen, std::uint64_t tag1, std::uint64_t tag2, std::uint64_t tagLast,
                         const std::uint32_t* value, int maxDigits, int minDigits, QKRArchive* archive);

// Sets the scissor to its box (layout coordinates, widened for a wide
// picture) when drawn.
class TScissorPane : public Q2DPictureEx {
 public:
  TScissorPane() = default;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;

  float mX0 = 0.0f, mY0 = 0.0f, mX1 = 0.0f, mY1 = 0.0f;
};

// Turns colour writes on and alpha writes off when drawn.
class TVXSetPane : public Q2DPictureEx {
 public:
  using Q2DPictureEx::Q2DPictureEx;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
};

}  // namespace Delvane
