// File: cw/ChallengeHud.h
//
// The shared parts of the challenge HUDs: the scene base that opens the
// end-of-time countdown when little time is left, the object base that
// shows the timer with its warning colours, warning sounds and the time
// bonus, and the money total of the cave HUD, a counter that slides into
// view, rolls to a new total and slides away again. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenCounters.h"

class Q2DPicture;
class QKRArchive;

namespace cw::newScreen {

// The countdown record inside a challenge record: the countdown's
// progress (0 at 11 s left, 1 at the end) and a second value.
struct ChallengeCountdown {
  float mProgress = 0.0f;
  float mSecond = 0.0f;
};

class ChallengeBase : public ::Screen::TableScene {
 public:
  using TableScene::TableScene;
  // Every frame with the time left: from 11 s on the countdown's progress
  // is written, and the countdown opens once each time the time falls to
  // 11 s.
  void checkEndCount(float time, ChallengeCountdown* countdown);
  // Starts the scene's countdown objects.
  virtual void openEndCount() { ++mEndCountOpens; }

  bool mEndCountStarted = false;
  int mEndCountOpens = 0;
};

class ObjChallengeBase : public ::Screen::ObjBase {
 public:
  static constexpr std::uint32_t kWarningWhite = 0xFF0000FF;
  static constexpr std::uint32_t kWarningBlack = 0x40000000;

  void setBonusEnabled(std::int32_t enabled) { mBonusEnabled = enabled; }
  // Remembers the counter's first digit and its colours as the normal ones.
  virtual void bindTimeCounter(QKRArchive* archive, cw::Screen::CallBack_CounterRV* counter);
  // The time shown this frame, its colours and its warning sounds.
  void updateTimeDisplay(float time, float bonus);
  // The scene type whose start argument carries the bonus delay.
  virtual std::uint32_t getChallengeType() const = 0;

  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;
  std::uint32_t mShownSeconds = 0;
  float mTime = 0.0f;
  bool mPlayed30 = false;
  bool mPlayed10 = false;
  Q2DPicture* mDigit = nullptr;
  std::uint32_t mNormalWhite = 0xFFFFFFFF;
  std::uint32_t mNormalBlack = 0x00000000;
  float mBonusDelay = 0.0f;
  std::int32_t mBonusEnabled = 0;

 protected:
  bool onStart(const ::Screen::StartSceneArg* arg) override;
  bool onEnd(const ::Screen::EndSceneArg*) override {
    mFadeTime = 0.0f;
    return true;
  }
};

}  // namespace cw::newScreen

namespace cw::Screen {

class TotalPokoScreen : public T2DScreen::Mgr_tuning {
 public:
  // The counter on "Ppoko01" ..., the panel "Npoko" at its layout place
  // moved by (x, y) and scaled.
  virtual void setup(QKRArchive* archive, float x, float y, float sx, float sy);
  // Slides in showing the previous total, then rolls to the current one.
  void appear();
  void setValue(std::int32_t value);
  void hide();
  void makeInvisible() {
    if (mPanel != nullptr) mPanel->hide();
  }
  void update() override;

  std::int32_t mCurrent = 2469;
  std::int32_t mPrevious = 2469;
  std::uint32_t mShownValue = 2469;
  bool mShown = false;
  Q2DPane* mPanel = nullptr;
  float mTargetX = 0.0f, mTargetY = 0.0f;
  float mX = 0.0f, mY = 0.0f;
  float mAppearDelay = 0.0f;
  bool mRollPending = false;
  ScaleMgr mScale;
  CallBack_CounterRV* mCounter = nullptr;
};

}  // namespace cw::Screen
