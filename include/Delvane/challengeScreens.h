// File: Delvane/challengeScreens.h
//
// The layouts of the challenge stage select and the challenge result: the
// select's main layout with its two stage-name texts drawn last and a
// shimmer of fifteen pane animations replayed at random intervals, the
// result's main layout with nineteen shimmer panes and a pane animation
// looping over 120 frames, the result's ribbon layout, and the select's
// one-player/two-player window that slides in from the right with its
// portraits, glows, texts and two particle cursors. Game thread.
#pragma once

#include <cstdint>

#include "Delvane/dvUtil.h"
#include "cw/ScreenAnimators.h"
#include "efx2d/T2DEffects.h"

class Graphics;
class Q2DGrafContext;
class Q2DPane;
class Q2DPicture;

namespace cw::Screen {
class AnimPane;
class AnimText_Screen;
class CallBack_Furiko;
}  // namespace cw::Screen

namespace Delvane {

class TChallengeScreen : public TScreenBase {
 public:
  static constexpr int kShimmerPanes = 15;
  static constexpr float kShimmerEnd = 32.0f;

  TChallengeScreen(QKRArchive* archive, int maxAnims);
  ~TChallengeScreen() override;

  // The layout; "Tmapti3" clipped, "Tyel1"/"Tyel2" with their messages
  // moved to the end of the root ("T2Assert" when one is missing).
  void create(const char* fileName, std::uint32_t flags) override;
  // Animation 1 follows animation 0's frame; then the shimmer.
  void update() override;
  virtual void createPaneAnims(const char* fileName);
  virtual void updatePaneAnims();
  bool isShimmerAtFrame2() const;

  int mPaneAnimCount = 0;
  cw::Screen::AnimPane** mPaneAnims = nullptr;
  std::int32_t mShimmerTimer = 0;
  std::int32_t mShimmerWait = 0;
  bool mShimmerRunning = false;

 protected:
  void makePaneAnims(const char* fileName, const char* const* tags, int count);
  void updateScreenAnims();
};

class TChallengeResultScreen : public TChallengeScreen {
 public:
  static constexpr int kLoopFrames = 120;

  explicit TChallengeResultScreen(QKRArchive* archive) : TChallengeScreen(archive, 7) {}
  ~TChallengeResultScreen() override;

  // The plain layout (no clip or text moves of the select's screen).
  void create(const char* fileName, std::uint32_t flags) override;
  void createPaneAnims(const char* fileName) override;
  void updatePaneAnims() override;

  cw::Screen::AnimPane* mLoopAnim = nullptr;
};

class TChallengeResultDemoScreen : public TScreenBase {
 public:
  static constexpr float kFirstAnimHold = 20.0f;
  // The kind of ribbon text set last (the result reads it).
  static bool sCompleteRibbon;

  explicit TChallengeResultDemoScreen(QKRArchive* archive) : TScreenBase(archive, 2) {}
  ~TChallengeResultDemoScreen() override;

  void create(const char* fileName, std::uint32_t flags) override;
  void update() override;
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;
  void start();
  // "4872_00" on the three ribbon texts for a completion, else "4871_00".
  void setRibbonText(bool complete);
  void stop();

  cw::Screen::AnimPane* mNullAnim = nullptr;
  cw::Screen::AnimPane* mRibbonAnim = nullptr;
  cw::Screen::AnimPane* mRibbonAnim2 = nullptr;
  bool mPlaying = false;

 private:
  void setAllFrames(float frame);
};

// The one-player/two-player window of the challenge select.
class TChallengePlayModeScreen : public TScreenBase {
 public:
  enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3 };
  enum Glow : int { kGlowOne = 0, kGlowTwo = 1, kGlowBrevo = 2 };
  static constexpr float kSlideSeconds = 0.3f;
  static constexpr float kSettleSeconds = 0.5f;

  explicit TChallengePlayModeScreen(QKRArchive* archive) : TScreenBase(archive, 0) {}
  ~TChallengePlayModeScreen() override;

  void create(const char* fileName, std::uint32_t flags) override;
  // The portraits' sphere ("T2Assert" without it).
  void setSphere(const void* image);
  void setState(int state);
  // Before the owner flips the one-player flag.
  void switchChoice(float period);
  void update() override;
  // Nothing while closed.
  void draw(Graphics& graphics, Q2DGrafContext& graph) override;

  Q2DPane* mLabelOne = nullptr;  // "nu_01"
  Q2DPane* mLabelTwo = nullptr;  // "nu_02"
  Q2DPicture* mSphere = nullptr;
  Q2DPane* mPortraitOne = nullptr;    // "P1vesk"
  Q2DPane* mPortraitTwo = nullptr;    // "P2vesk"
  Q2DPane* mPortraitBrevo = nullptr;  // "Pbrevo"
  Q2DPane* mGlowPanes[3] = {};        // "P1ves_l", "P2ves_l", "P2brevo_l"
  cw::Screen::ScaleMgr mPopOne;
  cw::Screen::ScaleMgr mPopTwo;
  cw::Screen::AnimText_Screen* mHelpText = nullptr;
  cw::Screen::AnimText_Screen* mOneText = nullptr;
  cw::Screen::AnimText_Screen* mTwoText = nullptr;
  cw::Screen::AnimText_Screen* mWarnText = nullptr;
  cw::Screen::CallBack_Furiko* mPendulum = nullptr;
  efx2d::T2DCursor* mCursorLeft = nullptr;
  efx2d::T2DCursor* mCursorRight = nullptr;
  float mLeftX = 0.0f, mRightX = 0.0f, mCursorY = 0.0f;
  float mLeftTargetX = 0.0f, mRightTargetX = 0.0f, mTargetY = 0.0f;
  int mState = kClosed;
  bool mWarning = false;
  float mWarnFade = 0.0f;
  float mSlideTime = 0.0f;
  float mSettleTime = 0.0f;
  float mSlide = 800.0f;
  float mGlowOne = 0.0f;
  float mGlowTwo = 0.0f;
  float mPulsePhase[3] = {};
  // The alphas the glow panes got this frame.
  int mGlowAlpha[3] = {};

 private:
  void aimCursors();
  void jumpCursors();
  void drawSphere(Q2DPane* at, Q2DPane* box, float glow, float widthFactor);
};

// The challenge select's class-wide choice that its play-mode window
// shows: one player or two, and whether a second controller is connected.
struct TChallengeSelectChoice {
  static bool sOnePlayer;
  static bool sTwoPlayerAvailable;
};

// Whether the second controller (port 2) is connected.
bool isSecondControllerConnected();

}  // namespace Delvane
