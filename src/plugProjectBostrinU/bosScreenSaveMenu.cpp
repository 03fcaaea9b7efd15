// The save flow's window: the slide, the backdrop, the four dialogs and
// the question's cursor.
#include "bos/bosScreenSaveMenu.h"

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "TSSystem/SysIF.h"
#include "bos/bos2DGraph.h"
#include "cw/DispMember.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenGauges.h"
#include "cw/ScreenWidgets.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::Screen {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenSaveMenu";
constexpr std::uint32_t kDown = 0x0004, kUp = 0x0008, kA = 0x0100, kB = 0x0200;
constexpr std::uint32_t kSoundDecide = 0x1800, kSoundCancel = 0x1801, kSoundMove = 0x1802;
constexpr std::uint32_t kSoundSaved = 0x180C, kSoundBusy = 0x100B, kSoundWindow = 0x1811;
constexpr float kTuneOffset = -15.2f;
constexpr float kSlideSeconds = 0.3f;
constexpr float kSlideDistance = 800.0f;

struct DialogTexts {
  const char* yes;
  const char* no;
  const char* message;
};
// Indexed by mDialogKind, so the order must match the dialog constants. An entry has either the
// yes and no texts or a message; setDialogState() reads only the fields that suit the result of
// isQuestion().
constexpr DialogTexts kTexts[4] = {
    {"8370_00", "8371_00", nullptr},
    {nullptr, nullptr, "8372_00"},
    {nullptr, nullptr, "8373_00"},
    {"8374_00", "8375_00", nullptr},
};

}  // namespace

// Kills the cursor effects outright, since after this no update is left to finish a fade.
TSaveMenu::~TSaveMenu() {
  mCursorLeft.mEffect.forceKill();
  mCursorRight.mEffect.forceKill();
}

void TSaveMenu::loadResource() {
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, "info_window.szs");
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, QKRHeap::getCurrentHeap(), 1);
  if (archive == nullptr) {
    Sys::panic(kFile, 90, "T2Assert");
    return;
  }
  setArchive(archive);
}

// Finds the texts and anchors, wraps the texts in animators and sets up the two cursors. If the
// layout or one of the three text panes is missing it returns early, leaving the animators unset;
// this is why later code tests them for null.
void TSaveMenu::onSetArchive(QKRArchive* archive) {
  mLayout = loadLayout("info_window.blo", archive, kFile, 100);
  if (mLayout == nullptr) return;
  const char* texts[3] = {"Tm01y", "Tm01n", "Tm02"};
  for (int i = 0; i < 3; ++i) mTextPanes[i] = findPane(mLayout, Q2DTag(texts[i]));
  Q2DPane* anchors[4] = {findPane(mLayout, Q2DTag("Pm01y_il")), findPane(mLayout, Q2DTag("Pm01y_ir")),
                         findPane(mLayout, Q2DTag("Pm01n_il")), findPane(mLayout, Q2DTag("Pm01n_ir"))};
  if (mTextPanes[0] == nullptr || mTextPanes[1] == nullptr || mTextPanes[2] == nullptr) return;
  mTextYes = cw::Screen::setCallBackAnimText(archive, mLayout, Q2DTag("Tm01y"), 1);
  mTextNo = cw::Screen::setCallBackAnimText(archive, mLayout, Q2DTag("Tm01n"), 1);
  mTextMessage = cw::Screen::setCallBackAnimText(archive, mLayout, Q2DTag("Tm02"), 3);
  showTree(mLayout);
  // These panes and the anchors go transparent only after showTree(). The anchors still serve as
  // positions for the cursor effects.
  for (const char* tag : {"Pm00y_il", "Pm00y_ir", "Pm00n_il", "Pm00n_ir"}) {
    if (Q2DPane* pane = mLayout->findByTag(Q2DTag(tag))) pane->setAlpha(0);
  }
  for (Q2DPane* anchor : anchors) {
    if (anchor != nullptr) anchor->setAlpha(0);
  }
  // Each cursor keeps to its own side and moves between that side's yes and no anchors.
  mCursorLeft.mYesAnchor = anchors[0];
  mCursorLeft.mNoAnchor = anchors[2];
  mCursorRight.mYesAnchor = anchors[1];
  mCursorRight.mNoAnchor = anchors[3];
  for (TScreenMemoryCard::Cursor* cursor : {&mCursorLeft, &mCursorRight}) cursor->mSpeed = 5.0f * frameTime();
  mSwing = cw::Screen::CallBack_Furiko::create(mLayout, Q2DTag("furiko00"));
}

// Brings up the backdrop and starts the slide from time 0. The dialog is not touched; showDialog()
// opens it separately.
void TSaveMenu::onOpen(ArgOpen*) {
  mBackAlphaMax = 200;
  mFadeTimer = mFadeTime = secondsToFrames(0.5f);
  mFadeMode = 2;
  mSlideTime = 0.0f;
  if (mSwing != nullptr) mSwing->reset();
  TSSystem::playSystemSe(kSoundWindow);
}

void TSaveMenu::onClose(ArgClose*) {
  mSlideTime = 0.0f;
  mFadeTimer = mFadeTime = secondsToFrames(0.5f);
  mFadeMode = 1;
  TSSystem::playSystemSe(kSoundWindow);
}

void TSaveMenu::onFinish() {
  setDialogState(kIdle);
  mFadeMode = 0;
  for (cw::Screen::AnimText_Screen* text : {mTextYes, mTextNo, mTextMessage}) {
    if (text != nullptr) text->resetAnim();
  }
}

// Opens a dialog only from kIdle. False means that another one is still open or closing, so the
// caller has to ask again later. The range check protects the index into kTexts.
bool TSaveMenu::showDialog(int kind) {
  if (kind < 0 || kind > kDoYouContinue) {
    Sys::panic(kFile, 200, "T2Assert");
    return false;
  }
  mDialogKind = kind;
  if (mDialogState != kIdle) return false;
  setDialogState(kDialogOpening);
  return true;
}

// Works only on a fully shown dialog; while one is still opening it returns false and changes
// nothing.
bool TSaveMenu::closeDialog() {
  if (mDialogState != kShown) return false;
  setDialogState(kDialogClosing);
  return true;
}

// Drops the dialog at once, with no closing animation, whatever its state.
void TSaveMenu::resetDialog() {
  setDialogState(kIdle);
  for (cw::Screen::AnimText_Screen* text : {mTextYes, mTextNo, mTextMessage}) {
    if (text != nullptr) text->resetAnim();
  }
}

// Exactly one of the two answers blinks, so starting one always stops the other.
void TSaveMenu::pulseYes(bool yes) {
  if (mTextYes != nullptr) {
    if (yes) {
      mTextYes->setBlink(0.6f, 0.0f);
    } else {
      mTextYes->mBlinkOn = false;
    }
  }
  if (mTextNo != nullptr) {
    if (yes) {
      mTextNo->mBlinkOn = false;
    } else {
      mTextNo->setBlink(0.6f, 0.0f);
    }
  }
}

// Carries out what entering a state requires: effects, texts, sounds and the timer. kShown needs
// none of this, so updateDialog() assigns it directly.
void TSaveMenu::setDialogState(int state) {
  mDialogState = state;
  switch (state) {
    case kIdle:
      mCursorLeft.mEffect.forceKill();
      mCursorRight.mEffect.forceKill();
      break;
    case kDialogOpening: {
      mCursorLeft.mEffect.forceKill();
      mCursorRight.mEffect.forceKill();
      const DialogTexts& texts = kTexts[mDialogKind];
      if (isQuestion()) {
        // A question starts on "yes", which is 1 here. The answer is stored the other way round,
        // see mAnswer below.
        mCursor = 1;
        mDecided = 0;
        for (cw::Screen::AnimText_Screen* text : {mTextYes, mTextNo}) {
          if (text == nullptr) continue;
          text->setMessageId(Q2DTag(text == mTextYes ? texts.yes : texts.no));
          text->open(0.0f);
        }
        pulseYes(true);
        for (TScreenMemoryCard::Cursor* cursor : {&mCursorLeft, &mCursorRight}) {
          // mT 1 is the yes end. Setting it with the direction and calling place() puts the cursor
          // there without a slide from its last position.
          cursor->mT = 1.0f;
          cursor->mTowardYes = 1;
          cursor->place();
          if (mLayout != nullptr) cursor->mEffect.create(nullptr);
        }
      } else {
        if (mTextMessage != nullptr) {
          mTextMessage->setMessageId(Q2DTag(texts.message));
          mTextMessage->open(0.0f);
        }
        if (mDialogKind == kSaved) TSSystem::playSystemSe(kSoundSaved);
      }
      mDialogTimer = mDialogTime = secondsToFrames(0.8f);
      break;
    }
    case kDialogClosing:
      if (isQuestion()) {
        if (mTextYes != nullptr) mTextYes->close();
        if (mTextNo != nullptr) mTextNo->close();
        mCursorLeft.mEffect.fade();
        mCursorRight.mEffect.fade();
      } else if (mDialogKind == kNowSaving || mDialogKind == kSaved) {
        if (mTextMessage != nullptr) mTextMessage->close();
      } else {
        Sys::panic(kFile, 330, "ありえない！ありえない！たはあっ！\n");
      }
      mDialogTimer = mDialogTime = secondsToFrames(0.5f);
      break;
    default:
      break;
  }
}

// Moves the dialog from opening to shown and from closing to idle, and reads the answer in
// between.
void TSaveMenu::updateDialog() {
  const bool timerWasZero = mDialogTimer == 0;
  // Counts first and tests afterwards, so a timer of 1 is done in this same update.
  if (mDialogTimer > 0) --mDialogTimer;
  const bool timerDone = timerWasZero || mDialogTimer == 0;
  switch (mDialogState) {
    case kDialogOpening:
      if (timerDone) mDialogState = kShown;
      break;
    case kShown:
      if (isQuestion()) {
        const std::uint32_t held = mController != nullptr ? mController->mButton.mButton : 0;
        const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
        const float stickY = mController != nullptr ? mController->mMainStick.mY : 0.0f;
        // The four tests form one chain: A and B count only while neither up nor down is held.
        if ((held & kUp) != 0 || stickY > 0.5f) {
          // The direction is a held state, so this test lets the sound and the blink start once
          // and not in every frame.
          if (mCursor == 0) {
            mCursor = 1;
            pulseYes(true);
            mCursorLeft.mTowardYes = mCursorRight.mTowardYes = 1;
            TSSystem::playSystemSe(kSoundMove);
          }
        } else if ((held & kDown) != 0 || stickY < -0.5f) {
          if (mCursor == 1) {
            mCursor = 0;
            pulseYes(false);
            mCursorLeft.mTowardYes = mCursorRight.mTowardYes = 0;
            TSSystem::playSystemSe(kSoundMove);
          }
        } else if ((pressed & kA) != 0) {
          mDecided = 1;
          // Yes has cursor 1 and gives answer 0; no has cursor 0 and gives answer 1.
          mAnswer = 1 - mCursor;
          // Puts both cursors at the chosen end before closing starts, so a slide still under way
          // does not leave the fading effects between the answers.
          for (TScreenMemoryCard::Cursor* cursor : {&mCursorLeft, &mCursorRight}) {
            cursor->mT = static_cast<float>(mCursor);
            cursor->mTowardYes = mCursor;
            cursor->place();
          }
          setDialogState(kDialogClosing);
          TSSystem::playSystemSe(kSoundDecide);
        } else if ((pressed & kB) != 0) {
          // B records its own answer instead of "no", and the effects vanish at once instead of
          // fading.
          mAnswer = kCancelled;
          mDecided = 1;
          mCursorLeft.mEffect.forceKill();
          mCursorRight.mEffect.forceKill();
          setDialogState(kDialogClosing);
          TSSystem::playSystemSe(kSoundCancel);
        }
      } else if (mDialogKind == kNowSaving) {
        TSSystem::playSystemSe(kSoundBusy);
      }
      break;
    case kDialogClosing: {
      // Waits for both the timer and the text's closing animation. For a question the yes text
      // stands for both, as the two are closed together.
      cw::Screen::AnimText_Screen* text = isQuestion() ? mTextYes : mTextMessage;
      if (timerDone && (text == nullptr || !text->mPlaying)) setDialogState(kIdle);
      break;
    }
    default:
      break;
  }
}

// The work shared by opening, open and closing. The dialog runs first, so texts it opens or closes
// are already set when the layout updates in the same frame.
void TSaveMenu::frameWork() {
  updateDialog();
  if (mFadeMode != 0 && mFadeTimer > 0) --mFadeTimer;
  if (mLayout != nullptr) mLayout->update();
  mCursorLeft.step();
  mCursorRight.step();
}

void TSaveMenu::placeLayout() {
  if (mLayout == nullptr) return;
  // Only x slides; the constant offset applies on both axes and stays when the slide is over.
  mLayout->mTuneOffsetX = kTuneOffset + mSlideOffset;
  mLayout->mTuneOffsetY = kTuneOffset;
}

bool TSaveMenu::updateOpening() {
  frameWork();
  mSlideTime += frameTime();
  // The offset starts at 800 and shrinks to 0 as the easing reaches 1; an eased value of 0.75
  // leaves 200.
  mSlideOffset = (1.0f - cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds)) * kSlideDistance;
  placeLayout();
  return mSlideOffset <= 0.0f;
}

bool TSaveMenu::updateOpen() {
  frameWork();
  return false;
}

bool TSaveMenu::updateClosing() {
  frameWork();
  mSlideTime += frameTime();
  // Leaves towards negative x, the side opposite to the one it entered from, so the window crosses
  // the screen in one direction.
  mSlideOffset = -kSlideDistance * cw::Screen::easeOutEnd(mSlideTime, kSlideSeconds);
  placeLayout();
  return mSlideTime > kSlideSeconds;
}

void TSaveMenu::onDraw() {
  // Mode 0, set by onFinish(), draws no backdrop. Otherwise it is drawn before the layout so that
  // the window stays on top.
  if (mFadeMode != 0) {
    // drawScreenFade's mode 1 fades the quad away, 2 brings it up.
    drawScreenFade(mFadeMode == 2 ? 2 : 1, mFadeTimer, mFadeTime, mBackColour,
                   static_cast<std::uint8_t>(mBackAlphaMax));
  }
  if (mLayout != nullptr) drawLayout(mLayout);
}

}  // namespace bos::Screen
