// The versus stage select's gauges, pods, win counters and heat haze.
#include "Delvane/vsSelectParts.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "efx2d/T2DEffects.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "vesper/vx/pixel.h"

namespace Delvane {

namespace {
// Builds the moving parts of the versus select screen as small per-frame objects. Gauge cells and
// pods each run a simple motion in update, and their draw methods read what it left behind, so
// update has to run before drawing. The gauge paints the same three panes once per cell, while a
// pod moves its own pane and fires its landing effect once it has shrunk to its smallest size. The
// win counter picks between a centre pane and the units digit according to its value.
constexpr const char* kFile = "src/plugProjectDelvaneU/vsSelect2D";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kSoundLanding = 6201;

float randomFraction() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }

void drawPaneAt(Q2DPane* pane, float x, float y, float width, float height) {
  // The type id is tested first because the static_cast itself checks nothing; null or other panes
  // are skipped.
  if (pane == nullptr || pane->getTypeId() != Q2DPicture::kTypeId) return;
  static_cast<Q2DPicture*>(pane)->drawAt(x, y, width, height, false, false, false);
}
}  // namespace

// Draw multiplies cell spacing, drop and pane sizes by this, but not the scissor window or the
// pane offsets.
float TVsSelectTuning::sZoomScale = 1.0f;
bool TVsSelectTuning::sCancelAllowed = false;

// --- THandicapGauge ---

void THandicapGauge::init(Q2DPane* left, Q2DPane* right, Q2DPane* face) {
  // The panes are stored all together or not at all, which is why update and draw test only mLeft.
  if (left == nullptr || right == nullptr || face == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mLeft = left;
  mRight = right;
  mFace = face;
  anchor();
  for (int i = 0; i < kCells; ++i) mCells[i].mX = kCellWidth * static_cast<float>(i);
}

void THandicapGauge::anchor() {
  mLeft->setBasePosition(2);
  mRight->setBasePosition(0);
  mFace->setBasePosition(4);
}

// Jumps straight to the resting states without animation. An n of zero or less covers every cell,
// and kCells or more shows them all.
void THandicapGauge::setLevel(int n) {
  for (int i = 0; i < kCells; ++i) {
    Cell& cell = mCells[i];
    cell.mPhase = 0.0f;
    if (i < n) {
      cell.mState = kShown;
      cell.mDrop = 0.0f;
    } else {
      cell.mState = kCovered;
      cell.mDrop = kDrop;
    }
  }
}

void THandicapGauge::update(int n) {
  if (mLeft == nullptr) return;
  anchor();
  const Q2DPoint3 left0 = mLeft->getGlobalCorner(0);
  const Q2DPoint3 right1 = mRight->getGlobalCorner(1);
  const Q2DPoint3 face0 = mFace->getGlobalCorner(0);
  // Measured again on each update from global corners, so draw can place the other panes relative
  // to any cell's position.
  mRightOffsetX = left0.x - right1.x;
  mRightOffsetY = left0.y - right1.y;
  mFaceOffsetX = left0.x - face0.x;
  mFaceOffsetY = left0.y - face0.y;
  for (int i = 0; i < kCells; ++i) {
    Cell& cell = mCells[i];
    const bool shown = i < n;
    // Only a resting cell changes direction. If n falls during a reveal, the cell finishes it and
    // starts covering on a later update.
    if (cell.mState == kCovered && shown) cell.mState = kRevealing;
    if (cell.mState == kShown && !shown) cell.mState = kCovering;
    switch (cell.mState) {
      case kRevealing:
        if (cell.mDrop > 0.0f) {
          cell.mDrop = std::max(cell.mDrop - 5.0f, 0.0f);
        } else {
          // The cell overshoots upward and settles.
          cell.mPhase += kPi / 10.0f;
          if (cell.mPhase >= kPi) {
            cell.mPhase = kPi;
            cell.mState = kShown;
          }
          // A negative drop lies above the resting place: at a phase of half pi the cell is a full
          // kDrop too high, and by pi it is back.
          cell.mDrop = -kDrop * sinByTable(cell.mPhase);
          if (cell.mState == kShown) cell.mDrop = 0.0f;
        }
        break;
      case kCovering:
        cell.mDrop += 5.0f;
        if (cell.mDrop >= kDrop) {
          cell.mDrop = kDrop;
          cell.mState = kCovered;
        }
        break;
      // Rewinds the phase at rest, so that a later reveal does not begin its overshoot at pi,
      // where the last one ended.
      default: cell.mPhase = 0.0f; break;
    }
  }
}

void THandicapGauge::draw() {
  if (mLeft == nullptr) return;
  const Q2DPoint3 corner2 = mLeft->getGlobalCorner(2);
  const int left = static_cast<int>(corner2.x - kCellWidth);
  const int top = static_cast<int>(corner2.y - 50.0f);
  // Clamped before the cast, since a negative int would wrap to a huge unsigned value. The window
  // hides cells that have dropped out of it.
  qstl::widescreen::adjust_scissor(static_cast<std::uint32_t>(std::max(left, 0)),
                                   static_cast<std::uint32_t>(std::max(top, 0)), 150u, 50u);
  const float z = TVsSelectTuning::sZoomScale;
  const Q2DPoint3 origin = mLeft->getGlobalCorner(0);
  for (const Cell& cell : mCells) {
    const float px = origin.x + cell.mX * z;
    const float py = origin.y + cell.mDrop * z;
    drawPaneAt(mLeft, px, py, mLeft->getWidth() * z, mLeft->getHeight() * z);
    // The offset was taken from corner 1, so the negative width extends the pane back from there.
    drawPaneAt(mRight, px - mRightOffsetX, py - mRightOffsetY, -mRight->getWidth() * z, mRight->getHeight() * z);
    drawPaneAt(mFace, px + mFaceOffsetX - 0.5f, py - mFaceOffsetY, mFace->getWidth() * z, mFace->getHeight() * z);
  }
  // Back to the full 640 by 480 screen, or later drawing would stay clipped to the gauge.
  qstl::widescreen::adjust_scissor(0, 0, 640, 480);
}

void THandicapGauge::setAlpha(std::uint8_t alpha) {
  for (Q2DPane* pane : {mLeft, mRight, mFace}) {
    if (pane != nullptr) pane->setAlpha(alpha);
  }
}

// --- TPod ---

void TPod::reset() {
  mX = -100.0f;
  mY = 0.0f;
  // A negative count is a wait: a fraction of 0.5 gives -20, so progress holds at 0.2 for 20
  // updates. The pod still turns and moves meanwhile.
  mDelay = -(10 + static_cast<int>(20.0f * randomFraction()));
  mLightLevel = 0.0f;
  mDivePending = true;
  if (mRoot != nullptr) mRoot->hide();
  mHeading = randomFraction() > 0.5f ? kPi : 0.0f;
  mVelocityX = mVelocityY = 0.0f;
  mDesiredX = mDesiredY = 0.0f;
  mProgress = 0.2f;
}

float TPod::bearingDifference() const {
  float dx = mTargetX - mX;
  float dy = mTargetY - mY;
  // Keeps atan2 away from a pair of zeros when the pod is on its target.
  if (dx == 0.0f) dx = 0.1f;
  if (dy == 0.0f) dy = 0.1f;
  const float bearing = wrapAngle(atan2ByTable(dx, -dy));
  float d = angleDifference(bearing, mHeading);
  // Into (-pi, pi].
  if (d <= -kPi) d += kTwoPi;
  return d;
}

void TPod::update(int mode) {
  const int before = mDelay++;
  if (before >= 0) {
    // From 0.2, approaching reaches 1 after 27 steps of 0.03.
    mProgress = mode == kApproach ? std::min(mProgress + 0.03f, 1.0f) : std::max(mProgress - 0.03f, 0.0f);
  }
  // Progress is the share of the bearing error corrected per update, so the pod steers loosely at
  // first and exactly at 1.
  const float turn = std::clamp(bearingDifference() * mProgress, -kTwoPi, kTwoPi);
  mHeading = wrapAngle(mHeading + turn);
  const float m = static_cast<float>(mode);
  // The mode's numeric value also scales the wanted velocity; heading 0 points towards negative y.
  mDesiredX = 25.0f * m * sinByTable(mHeading);
  mDesiredY = -25.0f * m * cosByTable(mHeading);
  // Size is inverse to progress: 0.2 gives 2.0, 0.5 gives 0.8 and 1 gives 0.4, the point where the
  // pod stops. The 0.05 floor prevents division by zero.
  float s = 0.4f / std::max(mProgress, 0.05f);
  if (s <= 0.4f) {
    mDesiredX = mDesiredY = 0.0f;
    mVelocityX = mVelocityY = 0.0f;
  } else {
    if (mRoot != nullptr) mRoot->rotate(wrapAngle(kTwoPi - mHeading) * (180.0f / kPi));
    mVelocityX += 0.1f * (mDesiredX - mVelocityX);
    mVelocityY += 0.1f * (mDesiredY - mVelocityY);
  }
  mX += mVelocityX;
  mY += mVelocityY;
  if (mRoot == nullptr) return;
  mRoot->moveTo(mX - 320.0f, mY - 240.0f);
  s = std::min(s, 1.25f);
  mRoot->setVisible(s > 0.4f);
  // The floor yields exactly 0.4f, which drawLanding compares for equality; change both together.
  const float shown = std::max(s, 0.4f);
  mRoot->setScale(shown, shown);
}

void TPod::drawLanding() {
  if (mRoot == nullptr || mRoot->getScaleX() != 0.4f) return;
  if (mLight != nullptr) {
    mLight->setBasePosition(4);
    drawPaneAt(mLight, mX - 30.0f, mY - 30.0f, mLight->getWidth(), mLight->getHeight());
  }
  mLightLevel = std::min(mLightLevel + 0.05f, 2.0f);
  mRoot->hide();
  // Sound and dive effect play once per reset, though the light is drawn on every landed call.
  if (!mDivePending) return;
  mDivePending = false;
  playScreenSe(kSoundLanding, kFile, __LINE__);
  efx2d::T2DBattleDive dive;
  efx2d::Arg arg(mX - 16.0f, mY - 16.0f);
  dive.create(&arg);
}

void TPod::sendAway() {
  mTargetX = mX + 400.0f * sinByTable(mHeading);
  mTargetY = mY + 400.0f * cosByTable(mHeading);
}

// --- TVsSelectCBWinNum ---

void TVsSelectCBWinNum::update() {
  // Saved before the source is read, so a change from 3 to 5 counts as up for one update only.
  mPrevious = mValue;
  mValue = mSource != nullptr ? *mSource : 0;
  layout(mScaleUpMode && mValue > mPrevious, mScaleUpMode && mValue < mPrevious);
  showCentre();
  if (mSinglePane != nullptr) {
    const float s = mCentreScale.calc();
    mSinglePane->setScale(s, s);
  }
}

void TVsSelectCBWinNum::layout(bool up, bool down) {
  // A pending request forces the upward animation even when the value is unchanged, and is cleared
  // once used.
  if (!mBumpRequest) {
    CallBack_CounterRV::layout(up, down);
    return;
  }
  CallBack_CounterRV::layout(true, false);
  mCentreScale.up(0.5f, 30.0f, 0.8f, 0.0f);
  mBumpRequest = false;
}

// The day counter's lay-out hook: the centre pane in place of the two
// digits while the value is below 10.
void TVsSelectCBWinNum::showCentre() {
  Digit& units = mDigitRecords[0];
  if (mSinglePane == nullptr || units.mPane == nullptr) return;
  if (mSinglePane->getTypeId() == Q2DPicture::kTypeId && mTextures[units.mGlyph] != nullptr) {
    static_cast<Q2DPicture*>(mSinglePane)->replaceTexture(mTextures[units.mGlyph], 0);
  }
  if (mHidden) {
    mSinglePane->hide();
    units.mPane->hide();
  } else if (mValue >= 10) {
    mSinglePane->hide();
    units.mPane->show();
  } else {
    mSinglePane->show();
    mSinglePane->setBasePosition(4);
    units.mPane->hide();
  }
}

// --- TVsSelectIndPane ---

TVsSelectIndPane::TVsSelectIndPane() : TIndPane("otegaru.bti", kWidth, kHeight) {}

void TVsSelectIndPane::draw() {
  // Source factor destination alpha, destination factor its inverse.
  vesper::vx::set_blend_mode(VX_BM_BLEND, 6, 7, 15);
  TIndPane::draw();
}

}  // namespace Delvane
