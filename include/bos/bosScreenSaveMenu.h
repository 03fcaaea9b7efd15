// File: bos/bosScreenSaveMenu.h
//
// The save flow's window: "info_window.blo" sliding in over a darkened
// backdrop, with one of four dialogs inside: the do-you-save question, the
// now-saving message, the saved message and the do-you-continue question.
// The save flow opens and closes the window through the screen base and
// drives the dialogs with showDialog / closeDialog; a question's answer is
// left in `mAnswer` (0 yes, 1 no, 2 cancelled with B). Game thread.
#pragma once

#include <cstdint>

#include "bos/bosScreenBase.h"
#include "bos/bosScreenMemoryCard.h"

class Controller;
class Q2DPane;

namespace T2DScreen {
class Mgr_tuning;
}
namespace cw::Screen {
class AnimText_Screen;
class CallBack_Furiko;
}  // namespace cw::Screen

namespace bos::Screen {

class TSaveMenu : public TScreenBase {
 public:
  enum DialogState : std::int32_t { kIdle = 0, kDialogOpening = 1, kShown = 2, kDialogClosing = 3 };
  enum DialogKind : std::int32_t { kDoYouSave = 0, kNowSaving = 1, kSaved = 2, kDoYouContinue = 3 };
  enum Answer : std::int32_t { kYes = 0, kNo = 1, kCancelled = 2 };

  ~TSaveMenu() override;

  // Mounts "info_window.szs" of the language folder on the current heap;
  // a missing archive stops the game ("T2Assert").
  void loadResource();
  // Kind 0-3 (above stops the game); opens it when no dialog is up and
  // answers true, else only the kind changes.
  bool showDialog(int kind);
  // Closes a shown dialog.
  bool closeDialog();
  bool isDialogIdle() const { return mDialogState == kIdle; }
  // Idle at once with the texts cleared (the card-error flow takes over).
  void resetDialog();

  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  void onClose(ArgClose* arg) override;
  void onFinish() override;
  bool updateOpening() override;
  bool updateOpen() override;
  bool updateClosing() override;
  void onDraw() override;
  const char* getName() override { return "TSaveMenu"; }

  Controller* mController = nullptr;
  std::uint8_t mBackColour[3] = {0, 0, 0};
  std::uint32_t mBackAlphaMax = 255;
  std::int32_t mFadeMode = 0;  // 0 none, 1 fading out, 2 fading in
  std::uint32_t mFadeTimer = 0;
  std::uint32_t mFadeTime = 0;
  std::int32_t mDialogState = kIdle;
  std::int32_t mDialogKind = kDoYouSave;
  std::int32_t mAnswer = kYes;
  std::uint32_t mDialogTimer = 0;
  std::uint32_t mDialogTime = 0;
  std::uint8_t mCursor = 1;
  std::uint8_t mDecided = 0;
  T2DScreen::Mgr_tuning* mLayout = nullptr;
  Q2DPane* mTextPanes[3] = {};  // "Tm01y", "Tm01n", "Tm02"
  cw::Screen::AnimText_Screen* mTextYes = nullptr;
  cw::Screen::AnimText_Screen* mTextNo = nullptr;
  cw::Screen::AnimText_Screen* mTextMessage = nullptr;
  TScreenMemoryCard::Cursor mCursorLeft;
  TScreenMemoryCard::Cursor mCursorRight;
  cw::Screen::CallBack_Furiko* mSwing = nullptr;
  float mSlideOffset = 0.0f;
  float mSlideTime = 0.0f;

 private:
  void setDialogState(int state);
  void frameWork();
  void updateDialog();
  void placeLayout();
  bool isQuestion() const { return mDialogKind == kDoYouSave || mDialogKind == kDoYouContinue; }
  void pulseYes(bool yes);
};

}  // namespace bos::Screen
