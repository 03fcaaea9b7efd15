// File: Delvane/vsSelectParts.h
//
// The moving parts of the versus stage select: the handicap gauge of ten
// cells that drop in with a bounce and rise away again, the pod that flies
// in from the screen's edge, shrinks and lands on the chosen picture with
// a growing light, the win counter that shows a single digit in its centre
// pane and wobbles it when asked, and the heat-haze pane drawn where the
// destination alpha lets it. The screen owns them and steps them each
// frame. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvUtil.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenCounters.h"

class Q2DPane;

namespace Delvane {

// Values shared by the stage select and its parts; the screen's
// constructor puts the zoom scale back to 1.
struct TVsSelectTuning {
  static float sZoomScale;
  static bool sCancelAllowed;
};

class THandicapGauge : public QKRHeapObject {
 public:
  static constexpr int kCells = 10;
  static constexpr float kCellWidth = 12.5f;
  static constexpr float kDrop = 20.0f;
  enum CellState : int { kShown = 0, kRevealing = 1, kCovering = 2, kCovered = 3 };

  struct Cell {
    int mState = kCovered;
    float mPhase = 0.0f;
    float mX = 0.0f;
    float mDrop = kDrop;
  };

  // The three panes of one cell; a missing one stops the game.
  void init(Q2DPane* left, Q2DPane* right, Q2DPane* face);
  // Cells below n shown, the others covered, at once.
  void setLevel(int n);
  // One frame toward level n.
  void update(int n);
  void draw();
  void setAlpha(std::uint8_t alpha);

  Q2DPane* mLeft = nullptr;
  Q2DPane* mRight = nullptr;
  Q2DPane* mFace = nullptr;
  float mRightOffsetX = 0.0f, mRightOffsetY = 0.0f;
  float mFaceOffsetX = 0.0f, mFaceOffsetY = 0.0f;
  Cell mCells[kCells];

 private:
  void anchor();
};

class TPod : public QKRHeapObject {
 public:
  enum Mode : int { kApproach = 1, kRetreat = 2 };

  // Waiting off screen, hidden, at the start of its flight.
  void reset();
  void update(int mode);
  // The signed turn from the heading to the bearing of the target, in
  // (-pi, pi].
  float bearingDifference() const;
  // Once the pod has landed: its light, growing, and the dive the first
  // time.
  void drawLanding();
  // The target 400 units ahead along the heading.
  void sendAway();

  float mSide = 1.0f;
  Q2DPane* mLight = nullptr;
  Q2DPane* mRoot = nullptr;
  float mX = 0.0f, mY = 0.0f;
  float mTargetX = 0.0f, mTargetY = 0.0f;
  float mVelocityX = 0.0f, mVelocityY = 0.0f;
  float mDesiredX = 0.0f, mDesiredY = 0.0f;
  float mHeading = 0.0f;
  float mLightLevel = 0.0f;
  float mProgress = 0.2f;
  int mDelay = 0;
  bool mDivePending = true;
};

// A win counter: a value below 10 shows in the centre pane, which wobbles
// on the lay-out after a bump request.
class TVsSelectCBWinNum : public cw::Screen::CallBack_CounterDay {
 public:
  TVsSelectCBWinNum(const char* const* textureNames, int maxDigits, QKRArchive* archive)
      : CallBack_CounterDay(textureNames, maxDigits, archive) {}

  void update() override;
  void layout(bool up, bool down) override;

  bool mBumpRequest = false;
  cw::Screen::ScaleMgr mCentreScale;

 private:
  void showCentre();
};

// The chosen picture's heat haze, blended by the destination alpha.
class TVsSelectIndPane : public TIndPane {
 public:
  static constexpr float kWidth = 336.0f;
  static constexpr float kHeight = 240.0f;

  TVsSelectIndPane();
  void draw() override;
};

}  // namespace Delvane
