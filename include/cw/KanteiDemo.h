// File: cw/KanteiDemo.h
//
// The treasure appraisal (scene 10018): over a backdrop with an area in
// which the game draws the treasure, the value rolls in like a slot
// machine, the new total counts up, a placeholder pops up and gives way
// to the treasure's name with ticking message sounds, and, when the
// treasure has one, the appraisal text is paged through with A. The
// screen writes the record's finished flag once the player is done; the
// game closes it. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenWidgets.h"
#include "efx2d/T2DEffects.h"
#include "sysVTU/Viewport.h"

class QKRArchive;
class Graphics;

namespace T2QME::Window {
class TControl;
}

namespace cw::Screen {
class CallBack_CounterRV;
class CallBack_CounterSlot;
}  // namespace cw::Screen

namespace cw::newScreen {

class ObjKantei : public ::Screen::ObjBase {
 public:
  enum Step : int {
    kOpen = 1,
    kWaitRoll = 2,
    kRoll = 3,
    kWaitTotal = 4,
    kCountTotal = 6,
    kWaitText = 7,
    kText = 8,
  };
  static constexpr float kFadeInSeconds = 0.3f;
  static constexpr float kFadeOutSeconds = 0.2f;
  static constexpr float kRollWait = 2.0f / 3.0f;
  static constexpr float kTotalWait = 1.0f;
  static constexpr float kTextDelaySeconds = 3.0f;

  explicit ObjKantei(const char* name) { setName(name); }
  ~ObjKantei() override;

  // The appraisal text, in the text step only.
  void drawMessage(Graphics& graphics);
  // The name message of a treasure number: the four digits of number +
  // 101 and "_01"; a number above 998 (or below -1) stops the game with
  // "T2Assert" and gives "0100_01".
  static std::uint64_t nameMessageId(std::int32_t itemNumber);

  cw::Screen::DispMemberKantei* mRecord = nullptr;
  cw::Screen::DispMemberKantei mOwnRecord;
  T2DScreen::Mgr_tuning* mBackdrop = nullptr;
  T2DScreen::Mgr_tuning* mWindow = nullptr;
  T2DScreen::Mgr_tuning* mNameScreen = nullptr;
  T2DScreen::Mgr_tuning* mButtons = nullptr;
  std::int32_t mSavedValue = 0;
  std::int32_t mSavedTotal = 0;
  std::int32_t mSavedTotal2 = 0;
  cw::Screen::CallBack_CounterSlot* mSlot = nullptr;
  cw::Screen::CallBack_CounterRV* mTotalCounter = nullptr;
  // The name pane's pop: 0 delay, 1 grow, 2 hold, 3 shrink.
  Q2DPane* mNamePane = nullptr;
  cw::Screen::ScaleMgr mNameScale;
  float mNameGrow = 0.0f;
  int mNameState = 0;
  float mNameDelay = 0.8f;
  float mNameHold = 0.0f;
  bool mNameActive = false;
  bool mPlaceholder = true;
  std::uint64_t mNameMessage = 0;
  T2QME::Window::TControl* mText = nullptr;
  bool mTextRunning = false;
  cw::Screen::TreasurePicture mTreasure;
  efx2d::T2DOtakantei* mEffect = nullptr;
  Q2DPane* mModelArea = nullptr;
  Rectf mModelRect;
  bool mFirstDraw = true;
  bool mTicking = false;
  float mTickInterval = 0.0f;
  int mTicks = 0;
  int mStep = kOpen;
  float mTimer = 0.0f;
  float mTextDelay = kTextDelaySeconds;
  bool mFinished = false;
  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool onEnd(const ::Screen::EndSceneArg*) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  void finishMain() override;
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;

 private:
  // What every step runs: the name's pop, the ticks and the screens.
  void updateCommon();
  void updateName();
  void finish();
  bool pressedA() const;
};

class KanteiDemo : public ::Screen::TableScene {
 public:
  KanteiDemo() : TableScene(*::Screen::findSceneEntry(10018)) {}
  void doCreateObj(QKRArchive* archive) override;
  ObjKantei* getKantei() const { return mKantei; }

  ObjKantei* mKantei = nullptr;
};

}  // namespace cw::newScreen
