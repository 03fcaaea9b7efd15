// The option screen: rows, choice texts, volume bars, blinkers, wobbles,
// the row cursor and the fade; and the option values it edits.
#include "bos/bosScreenOption.h"

#include <cstdio>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "cw/DispMember.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace bos::Option {

// Leaves the values as they were when there is no system object or it gives no save data, so a
// caller sees the earlier settings and no error.
void TValues::read() {
  if (CommonSaveData* data = sys != nullptr ? sys->getCommonSaveData() : nullptr) read(*data);
}

// Turns saved data into the screen's own ranges. Flags become exactly 0 or 1, and a 0 to 255
// volume becomes a step from 0 to 10 by integer division, which rounds down: 255 gives 10, 128
// gives 1280 / 255 = 5, and 254 gives only 9.
void TValues::read(const CommonSaveData& data) {
  mFlagRow0 = data.mRubySwitch != 0 ? 1 : 0;
  mRumble = data.mRumble != 0 ? 1 : 0;
  // A saved mode above 2 is skipped and the earlier one stays, because the mode is later used as
  // an index into three texts and three wobbles.
  if (data.mSoundMode <= 2) mSoundMode = data.mSoundMode;
  mBgmVolume = data.mMusicVolume * 10 / 255;
  mSeVolume = data.mEffectVolume * 10 / 255;
  mDeflicker = data.mDeflicker != 0 ? 1 : 0;
}

// Writes the edited values back, the reverse of read(). The two flags are stored directly, while
// sound mode, volumes and deflicker go through setters. optionsChosen() comes last, when all the
// values are in place. Without save data nothing is written.
void TValues::apply() const {
  CommonSaveData* data = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  if (data == nullptr) return;
  data->mRubySwitch = mFlagRow0;
  data->mRumble = mRumble;
  switch (mSoundMode) {
    case 0: data->setSoundMode0(); break;
    case 1: data->setSoundMode1(); break;
    // Mode 2 and anything outside 0 to 2 both end here, so a setter is called whatever the value.
    default: data->setSoundMode2(); break;
  }
  // The setters take a fraction, not the saved byte: step 7 becomes 0.7 and step 10 becomes 1.0.
  data->setMusicVolume(static_cast<float>(mBgmVolume) / 10.0f);
  data->setEffectVolume(static_cast<float>(mSeVolume) / 10.0f);
  data->setDeflicker(mDeflicker != 0);
  data->optionsChosen();
}

}  // namespace bos::Option

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenOption";
using vesper::input::kButtonA;
using vesper::input::kButtonB;
using vesper::input::kButtonLeft;
using vesper::input::kButtonRight;
constexpr std::uint32_t kSoundDecide = 0x1800, kSoundCancel = 0x1801, kSoundMove = 0x1802, kSoundChange = 0x180E;

// Indexed by mRow, as is kAnchors below, so both lists must stay in the same row order as the
// switches in refresh() and rowAction().
constexpr const char* kGroups[TOption::kRows] = {"Ngrpfri", "Ngrpsin", "Ngrpsou", "Ngrpbgm",
                                                 "Ngrpse",  "Ngrpdef", "Ngrpsav"};
constexpr const char* kAnchors[TOption::kRows] = {"Wsetfri", "Wsetsin", "Wsetsro", "Wsetbgm",
                                                  "Wsetse",  "Wsetdef", "Wsetsav"};
// Entry i is attached to mWobbles[i], so this order has to agree with the kWobble constants that
// rowAction() and updateOpen() use as indices.
constexpr const char* kChoiceWobbles[7] = {"Psin_yc", "Psin_nc", "Pmonc", "Pstec", "Psroc", "Pdef_yc", "Pdef_nc"};

// Builds the tag of one volume bar from a prefix, a two-digit index and an optional "c": "Pbgmm",
// 3 and true give "Pbgmm03c", whose 8 characters and terminator fit the buffer.
std::uint64_t barTag(const char* prefix, int n, bool c) {
  char text[12];
  std::snprintf(text, sizeof text, "%s%02d%s", prefix, n, c ? "c" : "");
  return Q2DTag(text);
}

}  // namespace

void TOption::loadResource() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "option_us.szs");
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  if (archive == nullptr) {
    // Should the panic come back, the return below keeps a null archive from reaching
    // setArchive().
    Sys::panic(kFile, 757, "T2Assert");
    return;
  }
  setArchive(archive);
}

// Each cursor gets the address of the value it edits, so its update() changes mValues or mRow in
// place and the other methods just read those fields. The limits are inclusive: volumes 0 to 10,
// sound mode 0 to 2, rows 0 to kRows - 1.
void TOption::setController(Controller* controller) {
  mController = controller;
  mBgmCursor.init(controller, 0, 10, &mValues.mBgmVolume, 1, 0.66f, 0.15f);
  mSeCursor.init(controller, 0, 10, &mValues.mSeVolume, 1, 0.66f, 0.15f);
  mSoundModeCursor.init(controller, 0, 2, &mValues.mSoundMode, 1, 0.66f, 0.15f);
  mRowCursor.init(controller, 0, kRows - 1, &mRow, 3, 0.66f, 0.15f);
}

// Looks up the panes, hooks the callbacks to them and sets the resting look. A failed layout load
// ends it early, which is why the update methods test mLayout before using it.
void TOption::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("option.blo", archive, kFile, __LINE__);
  if (mLayout == nullptr) return;
  // Index 0 is the "yes" text and 1 the "no" text, the reverse of the flag's value; refresh()
  // picks with "flag != 0 ? 0 : 1". The deflicker texts follow the same order.
  mRumbleTexts[0] = findPane(mLayout, Q2DTag("Tsin_y"));
  mRumbleTexts[1] = findPane(mLayout, Q2DTag("Tsin_n"));
  mSoundTexts[0] = findPane(mLayout, Q2DTag("Tmon"));
  mSoundTexts[1] = findPane(mLayout, Q2DTag("Tste"));
  mSoundTexts[2] = findPane(mLayout, Q2DTag("Tsro"));
  mDeflickerTexts[0] = findPane(mLayout, Q2DTag("Tdef_y"));
  mDeflickerTexts[1] = findPane(mLayout, Q2DTag("Tdef_n"));
  for (int i = 0; i < kBars; ++i) {
    // Bar i stands for volume step i + 1, so bar 0 is the first to light.
    mBgmBars[i] = findPane(mLayout, barTag("Pbgmm", i, false));
    mSeBars[i] = findPane(mLayout, barTag("Psem", i, false));
  }
  mExplanationGroup = findPane(mLayout, Q2DTag("NDEF"));
  mExplanation[0] = findPane(mLayout, Q2DTag("Tdefmg0"));
  mExplanation[1] = findPane(mLayout, Q2DTag("Tdefmg0s"));
  for (int row = 0; row < kRows; ++row) {
    mGroups[row] = findPane(mLayout, Q2DTag(kGroups[row]));
    mAnchors[row] = findPane(mLayout, Q2DTag(kAnchors[row]));
  }
  mCursorWindow = findPane(mLayout, Q2DTag("Wselctw"));
  mAnchorGroup = findPane(mLayout, Q2DTag("Ngrpwset"));
  mData = findPane(mLayout, Q2DTag("DATA"));
  mButton = findPane(mLayout, Q2DTag("Nbotn"));
  attachMessageCallbacks(mLayout, mLayout);

  mLayout->addCallBackPane(mLayout, &mOpening);
  mLayout->addCallBackPane(mLayout, &mCalc);
  for (int i = 0; i < 7; ++i) mLayout->addCallBack(Q2DTag(kChoiceWobbles[i]), &mWobbles[i]);
  for (int i = 0; i < kBars; ++i) {
    mLayout->addCallBack(barTag("Pbgmm", i, false), &mWobbles[kWobbleBgm + i]);
    mLayout->addCallBack(barTag("Pbgmm", i, true), &mWobbles[kWobbleBgmC + i]);
    mLayout->addCallBack(barTag("Psem", i, false), &mWobbles[kWobbleSe + i]);
    mLayout->addCallBack(barTag("Psem", i, true), &mWobbles[kWobbleSeC + i]);
  }
  mLayout->addCallBack(Q2DTag("Wselctw"), &mRowWindow);
  mRowWindow.mFramesTotal = secondsToFrames(0.1f);

  // The chosen colours are taken from the first rumble text as the layout has it. This must happen
  // before the first refresh(), which recolours that text and would leave the unchosen colours
  // here whenever rumble is off.
  getTextColors(mRumbleTexts[0], mChosenColors);
  getTextColors(findPane(mLayout, Q2DTag("Thscolor")), mOtherColors);
  for (int i = 0; i < 4; ++i) mColorBlinker.mColorsA[i] = mChosenColors[i];
  getTextColors(findPane(mLayout, Q2DTag("Tscolor")), mColorBlinker.mColorsB);
  mColorBlinker.mEnabled = true;
  // The step is scaled by the frame time, so the blink keeps its speed when the frame rate
  // changes: at 1/60 s it is about 0.056 a frame.
  mColorBlinker.mBlink.mStep = 3.3333f * frameTime();
  mColorBlinker.mBlink.mRising = true;
  mAlphaBlinker.mAlphaA = 255;
  mAlphaBlinker.mAlphaB = 85;
  mAlphaBlinker.mBlink.mStep = 3.3333f * frameTime();
  mAlphaBlinker.mBlink.mRising = true;
  // Both blinkers are registered without a pane. bind() gives them one later, and refresh()
  // changes it as the row or the value changes.
  mLayout->addCallBackPane(nullptr, &mColorBlinker);
  mLayout->addCallBackPane(nullptr, &mAlphaBlinker);
  mButtonBlinker.mAlphaA = 255;
  mButtonBlinker.mAlphaB = 0;
  mLayout->addCallBackPane(mButton, &mButtonBlinker);
  // With alpha inherited down the tree, the blinker needs to drive only the button's root pane.
  if (mButton != nullptr) setInheritAlphaTree(mButton, true);

  mOpening.load("option.bck", archive, 20, 41);
  // showTree() has to run before the lines that follow, since they hide single parts again: the
  // explanation, the anchors and the DATA tree.
  showTree(mLayout);
  if (mExplanationGroup != nullptr) {
    setInheritAlphaTree(mExplanationGroup, true);
    mExplanationGroup->setAlpha(0);
  }
  // The anchors only lend their boxes to the row window through boxOf(), so they are made
  // transparent and are never drawn as frames of their own.
  for (Q2DPane* anchor : mAnchors) {
    if (anchor == nullptr) continue;
    anchor->setInheritAlpha(true, false);
    anchor->setAlpha(0);
  }
  if (mAnchorGroup != nullptr) mAnchorGroup->setAlpha(0);
  if (mData != nullptr) hideTree(mData);
}

// Points a blinker that is already registered at another pane; null takes its pane away.
void TOption::bind(E2DCallBack_Base& blinker, Q2DPane* pane) { blinker.mPane = pane; }

// Puts the row window on a row with no travel: both boxes are the same and no frames are left.
// Because mFramesLeft is 0, updateOpen() accepts row actions straight away.
void TOption::placeCursorAt(int row) {
  const E2DCallBack_WindowCursor::Box box = E2DCallBack_WindowCursor::boxOf(mAnchors[row]);
  mRowWindow.mFromBox = box;
  mRowWindow.mToBox = box;
  mRowWindow.mFramesTotal = secondsToFrames(0.1f);
  mRowWindow.mFramesLeft = 0;
  mRowWindow.mEnabled = true;
  mRowWindow.mSecondPane = mGroups[row];
}

// Resets what an earlier visit may have left behind: row, window, blinkers, button and
// explanation. mValues is not reloaded here, so whoever opens the screen must have filled it
// before refresh() shows it.
void TOption::onOpen(ArgOpen*) {
  // The rate is in animation frames per update: 1.0 at 60 updates a second, 2.0 at 30, so the
  // opening lasts equally long.
  mOpening.play(60.0f * frameTime(), 0, true);
  refresh();
  mFadeMode = 1;
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
  // The screen starts on row 1, as moveRow() never lets the cursor rest on row 0.
  mRow = mPreviousRow = 1;
  mRowCursor.init(mController, 0, kRows - 1, &mRow, 3, 0.66f, 0.15f);
  if (mGroups[0] != nullptr) mGroups[0]->hide();
  placeCursorAt(1);
  bind(mColorBlinker, nullptr);
  bind(mAlphaBlinker, nullptr);
  mButtonBlinker.mEnabled = false;
  if (mButton != nullptr) mButton->setAlpha(0);
  for (int i = 0; i < kBars; ++i) {
    if (mBgmBars[i] != nullptr && i < mValues.mBgmVolume) mBgmBars[i]->setAlpha(255);
    if (mSeBars[i] != nullptr && i < mValues.mSeVolume) mSeBars[i]->setAlpha(255);
  }
  // Rows 0 to 4 can still be hidden if the last visit ended on row 5, where updateOpen() hides
  // them.
  for (int row : {0, 1, 2, 3, 4, 6}) {
    if (mGroups[row] != nullptr) mGroups[row]->show();
  }
  if (mExplanationGroup != nullptr) mExplanationGroup->setAlpha(0);
}

// Opening ends only when both the animation and the half-second fade are over, whichever takes
// longer.
bool TOption::updateOpening() {
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  if (mLayout != nullptr) mLayout->update();
  return mOpening.isFinished() && mFadeFramesLeft == 0;
}

void TOption::onOpened() { mOpening.stop(); }

// Rebuilds the look from mValues and mRow alone: text colours, lit bars and what blinks. It runs
// on opening and at the start of each updateOpen(), so code that changes a value needs no drawing
// step of its own.
void TOption::refresh() {
  auto choose = [this](Q2DPane* const* texts, int count, int chosen) {
    for (int i = 0; i < count; ++i) setTextColors(texts[i], i == chosen ? mChosenColors : mOtherColors);
  };
  choose(mRumbleTexts, 2, mValues.mRumble != 0 ? 0 : 1);
  choose(mSoundTexts, 3, mValues.mSoundMode);
  choose(mDeflickerTexts, 2, mValues.mDeflicker != 0 ? 0 : 1);
  for (int i = 0; i < kBars; ++i) {
    for (auto [bars, volume] : {std::pair{mBgmBars, mValues.mBgmVolume}, std::pair{mSeBars, mValues.mSeVolume}}) {
      if (bars[i] == nullptr) continue;
      // Volume 7 shows bars 0 to 6 and hides the rest; volume 0 hides them all.
      bars[i]->setVisible(i < volume);
      // Undoes the alpha the blinker left on a bar that was the top one. The layout update comes
      // after this in updateOpen(), so the present top bar can still blink.
      if (i < volume) bars[i]->setAlpha(255);
    }
  }
  // Gives the highest lit bar, index volume - 1: volume 7 gives bar 6. At volume 0 no bar is lit
  // and the result is null, which also avoids index -1.
  auto topBar = [](Q2DPane* const* bars, int volume) -> Q2DPane* {
    return volume > 0 && volume <= kBars ? bars[volume - 1] : nullptr;
  };
  // Text rows blink the colour of the chosen text, volume rows blink the alpha of the top lit bar,
  // and row 6 leaves the blinking to mButtonBlinker.
  switch (mRow) {
    case 1:
      bind(mColorBlinker, mRumbleTexts[mValues.mRumble != 0 ? 0 : 1]);
      bind(mAlphaBlinker, nullptr);
      break;
    case 2:
      bind(mColorBlinker,
           mValues.mSoundMode >= 0 && mValues.mSoundMode <= 2 ? mSoundTexts[mValues.mSoundMode] : nullptr);
      break;
    case 3:
      bind(mColorBlinker, nullptr);
      bind(mAlphaBlinker, topBar(mBgmBars, mValues.mBgmVolume));
      break;
    case 4:
      bind(mColorBlinker, nullptr);
      bind(mAlphaBlinker, topBar(mSeBars, mValues.mSeVolume));
      break;
    case 5:
      bind(mColorBlinker, mDeflickerTexts[mValues.mDeflicker != 0 ? 0 : 1]);
      break;
    case 6:
      bind(mColorBlinker, nullptr);
      bind(mAlphaBlinker, nullptr);
      break;
    default:
      break;
  }
}

// An index outside the table is ignored, so callers can pass a computed one.
void TOption::wobble(int index, float amplitude) {
  if (index >= 0 && index < kWobbleCount) mWobbles[index].mScaleMgr.up(amplitude, 30.0f, 0.6f, 0.0f);
}

// Lets the cursor change mRow, then starts the window's travel, the sound and the button blink for
// the new row. It does nothing further in a frame without a move.
void TOption::moveRow() {
  mRowCursor.update();
  if (!mRowCursor.isMoved()) return;
  const int from = mRowCursor.mPreviousIndex;
  // Row 0 cannot be chosen. A step from 1 to 0 is put back to 1 and ends here in silence, since
  // nothing changed; a step to 0 from another row carries on as a move to row 1.
  if (mRow == 0) {
    mRow = 1;
    if (from == 1) return;
  }
  // Kept for updateOpen(), which fades the explanation out only when the row just left was 5.
  mPreviousRow = from;
  // The travel starts from the last target, even if the window had not got there yet.
  mRowWindow.mFromBox = mRowWindow.mToBox;
  mRowWindow.mToBox = E2DCallBack_WindowCursor::boxOf(mAnchors[mRow]);
  // Restarts the countdown. updateOpen() holds back row actions until it reaches 0, but further
  // row moves are still taken.
  mRowWindow.mFramesLeft = mRowWindow.mFramesTotal;
  mRowWindow.mScaleMgr.up(0.1f, 30.0f, 0.6f, 0.0f);
  mRowWindow.mSecondPane = mGroups[mRow];
  TSSystem::playSystemSe(kSoundMove);
  if (mRow == 6) {
    mButtonBlinker.mEnabled = true;
    mButtonBlinker.mBlink.mT = 0.0f;
    mButtonBlinker.mBlink.mStep = 1.6667f * frameTime();
    mButtonBlinker.mBlink.mRising = true;
    mButtonBlinker.mBlink.mHoldAtZero = false;
  } else if (from == 6) {
    // The blinker stays enabled after row 6 is left. It is set to fall and then hold at zero, so
    // the blink runs out instead of stopping midway.
    mButtonBlinker.mBlink.mRising = false;
    mButtonBlinker.mBlink.mHoldAtZero = true;
  }
}

// Acts on the current row and reports a change through mResult. Left and right are held states,
// not fresh presses, so each row has to ignore a key that stays down.
void TOption::rowAction(std::uint32_t pressed, bool left, bool right) {
  // Left sets the flag and right clears it. Only a real change gets past the test on wobbled:
  // holding right clears a flag of 1 once, and in later frames the flag is already 0, so there is
  // no second sound or result.
  auto toggle = [&](std::uint8_t& flag, int yesWobble, int noWobble, std::int32_t result) {
    int wobbled = -1;
    if (right && flag != 0) {
      flag = 0;
      wobbled = noWobble;
    } else if (left && flag == 0) {
      flag = 1;
      wobbled = yesWobble;
    }
    if (wobbled < 0) return;
    wobble(wobbled, 0.2f);
    TSSystem::playSystemSe(kSoundChange);
    mResult = result;
  };
  auto volume = [&](TPadCursor& cursor, std::int32_t value, int bars, int barsC, std::int32_t result) {
    cursor.update();
    if (!cursor.isMoved()) return;
    mResult = result;
    if (value > 0) {
      wobble(bars + value - 1, 0.5f);
      wobble(barsC + value - 1, 0.5f);
      if (bars == kWobbleBgm) {
        for (int i = 0; i < value - 1; ++i) {
          if (mBgmBars[i] != nullptr) mBgmBars[i]->setAlpha(255);
        }
      }
    }
    TSSystem::playSystemSe(kSoundChange);
  };
  switch (mRow) {
    case 1: toggle(mValues.mRumble, kWobbleRumbleYes, kWobbleRumbleNo, kRumbleChanged); break;
    case 2:
      // The cursor must update first, because the wobble is chosen from the new mode: mode 2 gives
      // kWobbleMono + 2. This needs the three sound wobbles to be consecutive and in mode order.
      mSoundModeCursor.update();
      if (mSoundModeCursor.isMoved()) {
        mResult = kSoundModeChanged;
        wobble(kWobbleMono + mValues.mSoundMode, 0.2f);
        TSSystem::playSystemSe(kSoundChange);
      }
      break;
    case 3: volume(mBgmCursor, mValues.mBgmVolume, kWobbleBgm, kWobbleBgmC, kBgmChanged); break;
    case 4: volume(mSeCursor, mValues.mSeVolume, kWobbleSe, kWobbleSeC, kSeChanged); break;
    case 5: toggle(mValues.mDeflicker, kWobbleDeflickerYes, kWobbleDeflickerNo, kDeflickerChanged); break;
    case 6:
      // Uses pressed rather than held, so the button being kept down does not ask for a save again
      // and again.
      if ((pressed & kButtonA) != 0) {
        mResult = kSaveRequested;
        TSSystem::playSystemSe(kSoundDecide);
      }
      break;
    default:
      break;
  }
}

// Refreshes and updates the layout before it reads input, so a value changed now is shown in the
// next frame. It always returns false: the screen does not close itself but leaves a request in
// mResult, which lasts one update because it is cleared each time.
bool TOption::updateOpen() {
  refresh();
  if (mLayout != nullptr) mLayout->update();
  if (mInputEnabled != 0) {
    moveRow();
    mResult = kNothing;
    // Row actions wait until the window has arrived, so a key held during the travel does not
    // change the new row's value early.
    if (mRowWindow.mFramesLeft == 0) {
      const std::uint32_t held = mController != nullptr ? mController->mButton.mButton : 0;
      const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
      const float stick = mController != nullptr ? mController->mMainStick.mX : 0.0f;
      if ((pressed & kButtonB) != 0) {
        mResult = kCancelRequested;
        TSSystem::playSystemSe(kSoundCancel);
      }
      // The stick counts beyond half its range only: 0.6 is right, exactly 0.5 is not.
      rowAction(pressed, (held & kButtonLeft) != 0 || stick < -0.5f, (held & kButtonRight) != 0 || stick > 0.5f);
    }
  } else {
    mResult = kNothing;
  }
  const std::uint64_t explanation = Q2DTag(mValues.mDeflicker != 0 ? "8335_00" : "8336_00");
  for (Q2DPane* pane : mExplanation) {
    if (pane != nullptr) pane->setUserInfo(explanation);
  }
  // The explanation fades in step with the row window, using the same frame counter.
  const float total = static_cast<float>(mRowWindow.mFramesTotal);
  const float left = static_cast<float>(mRowWindow.mFramesLeft);
  if (mExplanationGroup != nullptr) {
    // On the deflicker row the explanation takes the place of rows 0 to 4. Its alpha rises as the
    // window nears: with 3 of 6 frames left it is 255 * (1 - 0.5), cut to 127, and at 0 left it is
    // 255. The test for a zero total avoids a division by zero.
    if (mRow == 5) {
      for (int row = 0; row <= 4; ++row) {
        if (mGroups[row] != nullptr) mGroups[row]->hide();
      }
      const float alpha = total == 0.0f ? 255.0f : 255.0f * (1.0f - left / total);
      mExplanationGroup->setAlpha(static_cast<std::uint8_t>(alpha));
    } else if (mPreviousRow == 5) {
      for (Q2DPane* group : mGroups) {
        if (group != nullptr) group->show();
      }
      const float alpha = total == 0.0f ? 0.0f : 255.0f * (left / total);
      mExplanationGroup->setAlpha(static_cast<std::uint8_t>(alpha));
    } else {
      mExplanationGroup->setAlpha(0);
    }
  }
  // The wobbles scale the panes named in kChoiceWobbles, not the texts. Copying the scale here
  // makes each text move with its pane.
  const struct {
    Q2DPane* text;
    int wobble;
  } scaled[] = {{mRumbleTexts[0], kWobbleRumbleYes},       {mRumbleTexts[1], kWobbleRumbleNo},
                {mSoundTexts[0], kWobbleMono},             {mSoundTexts[1], kWobbleStereo},
                {mSoundTexts[2], kWobbleSurround},         {mDeflickerTexts[0], kWobbleDeflickerYes},
                {mDeflickerTexts[1], kWobbleDeflickerNo}};
  for (const auto& s : scaled) {
    const Q2DPane* source = mWobbles[s.wobble].mPane;
    if (s.text != nullptr && source != nullptr) s.text->setScale(source->getScaleX(), source->getScaleY());
  }
  return false;
}

// Starts the half-second closing fade; updateClosing() counts it down and onDraw() paints it.
void TOption::onClose(ArgClose*) {
  mFadeMode = 2;
  mFadeFramesLeft = mFadeFramesTotal = secondsToFrames(0.5f);
}

bool TOption::updateClosing() {
  if (mLayout != nullptr) mLayout->update();
  if (mFadeFramesLeft > 0) --mFadeFramesLeft;
  return mFadeFramesLeft == 0;
}

void TOption::onDraw() {
  drawLayout(mLayout);
  // The fade is drawn after the layout so that it covers the whole screen.
  drawScreenFade(mFadeMode, mFadeFramesLeft, mFadeFramesTotal, mFadeColor, mFadeMaxAlpha);
}

}  // namespace bos::Screen
