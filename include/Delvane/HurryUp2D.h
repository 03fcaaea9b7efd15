// File: Delvane/HurryUp2D.h
//
// The sunset warning: "hurr" and "sund" slide in from opposite sides and
// cross, their copies "hur2" and "sun2" grow in their place, "sunl"
// grows, a white wipe reveals "sunw" through the frame buffer's alpha,
// and everything zooms out and fades. It follows game time only (a paused
// sun holds it), resumes at the phase matching the time since the warning
// began, and after the first warning of a save starts the first-sunset
// cut scene once. It never ends by itself. The day-end countdown lives
// beside it. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dayEndCount.h"
#include "Delvane/dvUtil.h"
#include "Quarto/Q2D/Q2DPictureEx.h"

namespace cw::Screen {
class DispMemberHurryUp;
}

namespace Delvane {

// The white mask: it clears the frame buffer's alpha over its box, draws
// its texture's alpha as the mask, then clears a strip from the right
// that shrinks as `mWipeAlpha` rises.
class THuWhitePaneSet : public Q2DPictureEx {
 public:
  using Q2DPictureEx::Q2DPictureEx;
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;

  float mWipeX = 0.0f;
  float mWipeCentreY = 0.0f;
  float mDrawMatrix[3][4] = {};
  std::uint8_t mWipeAlpha = 0;
};

class THurryUp2D : public TTestBase {
 public:
  struct PhaseRow {
    std::uint8_t alphaFrom, alphaTo;
    float scaleFrom, scaleTo;
  };

  THurryUp2D();
  cw::Screen::DispMemberBase* getDispMemberRecord() override { return getDispMember(); }

  // Everything back to its start, then the phase of the time elapsed.
  void restartPhases();
  // Frames of game time since the warning began (negative before it).
  int elapsedFrames() const;
  void setPhase(int phase, float frames);

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  Q2DPane* mHurr = nullptr;
  Q2DPane* mSund = nullptr;
  Q2DPane* mSunw = nullptr;
  THuWhitePaneSet* mWhitePane = nullptr;
  Q2DPane* mSunl = nullptr;
  Q2DPane* mHur2 = nullptr;
  Q2DPane* mSun2 = nullptr;
  float mHurrRest[2] = {};
  float mSundRest[2] = {};
  cw::Screen::DispMemberHurryUp* mHurryMember = nullptr;
  int mPhase = 0;
  float mPhaseFrames = 0.0f;
  float mAlphaSlope = 0.0f;
  float mAlphaBase = 0.0f;
  float mLastSunValue = 0.0f;
  PhaseRow mPhaseTable[6];

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  // Always false.
  bool updateMain() override;
  void onDraw(Graphics& graphics) override;

 private:
  void slideIn();
  void growLight();
  void wipeWhite();
  void zoomOut();
  void requestFirstSunset();
  std::uint8_t lineAlpha(float scale) const;
  bool mReady = false;
};

}  // namespace Delvane
