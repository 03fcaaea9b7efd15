// File: bos/bosScreenOption.h
//
// The option screen: six option rows (rumble, sound mode, music and
// effects volume, flicker reduction, save) under a moving row cursor,
// with their choice texts, volume bars, blinkers and wobbles, and the
// working copy of the option values it edits. Each update reports what
// changed (`mResult`); the option manager applies it. Game thread.
#pragma once

#include <cstdint>

#include "bos/bos2DCallBack.h"
#include "bos/bos2DGraph.h"
#include "bos/bosScreenBase.h"

class CommonSaveData;
class Controller;
class Q2DPane;
class Q2DTextBox;

namespace T2DScreen {
class Mgr_tuning;
}

namespace bos::Option {

// The option values as the screen edits them; stored in the common save
// data.
struct TValues {
  // From the common save data; volumes as steps 0-10, a stored sound mode
  // above 2 keeps the value held before.
  void read();
  void read(const CommonSaveData& data);
  // Back through the common save data's setters, then the port's settings
  // take sound mode, volumes and rumble.
  void apply() const;

  std::uint8_t mFlagRow0 = 1;
  std::uint8_t mRumble = 1;
  std::int32_t mSoundMode = 0;
  std::int32_t mBgmVolume = 10;
  std::int32_t mSeVolume = 10;
  std::uint8_t mDeflicker = 1;
};

}  // namespace bos::Option

namespace bos::Screen {

class TOption : public TScreenBase {
 public:
  static constexpr int kRows = 7;
  static constexpr int kBars = 10;
  enum Result : std::int32_t {
    kNothing = 0,
    kRumbleChanged = 2,
    kSoundModeChanged = 3,
    kBgmChanged = 4,
    kSeChanged = 5,
    kDeflickerChanged = 6,
    kSaveRequested = 7,
    kCancelRequested = 9,
  };
  // The wobbles in the order they are bound: the seven choice wobbles,
  // then music bars, their "c" panes, effects bars and theirs.
  enum Wobble : int {
    kWobbleRumbleYes = 0,
    kWobbleRumbleNo,
    kWobbleMono,
    kWobbleStereo,
    kWobbleSurround,
    kWobbleDeflickerYes,
    kWobbleDeflickerNo,
    kWobbleBgm = 7,
    kWobbleBgmC = 17,
    kWobbleSe = 27,
    kWobbleSeC = 37,
    kWobbleCount = 47,
  };

  const char* getName() override { return "TOption"; }
  // Mounts "option_us.szs" from the screens' language folder and builds
  // the screen from it.
  void loadResource();
  void setController(Controller* controller);
  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  bool updateOpening() override;
  void onOpened() override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onDraw() override;

  Controller* mController = nullptr;
  std::uint8_t mInputEnabled = 1;
  TPadCursor mBgmCursor;
  TPadCursor mSeCursor;
  TPadCursor mSoundModeCursor;
  TPadCursor mRowCursor;
  std::int32_t mResult = kNothing;
  Option::TValues mValues;
  Option::TValues mSavedValues;
  std::uint8_t mFadeColor[3] = {0, 0, 0};
  std::uint8_t mFadeMaxAlpha = 255;
  std::int32_t mFadeMode = 0;
  std::uint32_t mFadeFramesLeft = 0;
  std::uint32_t mFadeFramesTotal = 0;
  std::int32_t mRow = 1;
  std::int32_t mPreviousRow = 1;

  T2DScreen::Mgr_tuning* mLayout = nullptr;
  Q2DPane* mRumbleTexts[2] = {};     // yes, no
  Q2DPane* mSoundTexts[3] = {};      // mono, stereo, surround
  Q2DPane* mDeflickerTexts[2] = {};  // yes, no
  Q2DPane* mBgmBars[kBars] = {};
  Q2DPane* mSeBars[kBars] = {};
  Q2DPane* mExplanationGroup = nullptr;
  Q2DPane* mExplanation[2] = {};  // text, shadow
  Q2DPane* mGroups[kRows] = {};
  Q2DPane* mCursorWindow = nullptr;
  Q2DPane* mAnchors[kRows] = {};
  Q2DPane* mAnchorGroup = nullptr;
  Q2DPane* mData = nullptr;
  Q2DPane* mButton = nullptr;
  std::uint32_t mChosenColors[4] = {};
  std::uint32_t mOtherColors[4] = {};
  E2DCallBack_AnmBase mOpening;
  E2DCallBack_CalcAnimation mCalc;
  E2DCallBack_BlinkFontColor mColorBlinker;
  E2DCallBack_BlinkAlpha mAlphaBlinker;
  E2DCallBack_BlinkAlpha mButtonBlinker;
  E2DCallBack_Purupuru mWobbles[kWobbleCount];
  E2DCallBack_WindowCursor mRowWindow;

 private:
  void refresh();
  void moveRow();
  void rowAction(std::uint32_t pressed, bool left, bool right);
  void placeCursorAt(int row);
  void wobble(int index, float amplitude);
  void bind(E2DCallBack_Base& blinker, Q2DPane* pane);
};

}  // namespace bos::Screen
