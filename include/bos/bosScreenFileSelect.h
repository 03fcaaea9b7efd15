// File: bos/bosScreenFileSelect.h
//
// The file select's 2D screen and its file records. The records, one per
// player file, are built from the card's player headers; the screen shows
// them: the plate's colour mixed from the file's tufflet counts, the
// plate's icon, and the values and choices of the data window under the
// plates (pokos paid, treasures, the cave and floor of the save, the play
// time) or the empty-file window's message. Values beyond what a window's
// digits can show are held at all nines. The screen (`TMainScreen`) also
// holds the message window with its yes/no answers, the button guide, the
// copy cursors and the copy and delete effects; it never reads a pad nor
// touches the card: the file-select machine asks for everything. Game
// thread.
#pragma once

#include <cstdint>

#include "bos/bos2DCallBack.h"
#include "bos/bosScreenBase.h"
#include "bos/bosScreenMemoryCard.h"
#include "efx2d/T2DEffects.h"
#include "efx2d/efx2dBase.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace cw::Screen {
class CallBack_CounterRV;
class CallBack_CounterDay;
}  // namespace cw::Screen

class Q2DPane;
class QPAResourceManager;
namespace T2DScreen {
class Mgr;
class Mgr_tuning;
}  // namespace T2DScreen

namespace bos::Screen::FileSelect {

inline constexpr int kFileCount = 3;

struct TFileRecord {
  // A file is empty when it was never saved and reads fine; it has data
  // when it is neither broken nor new.
  bool isEmpty() const { return mNew == 1 && mBroken == 0; }
  bool hasData() const { return mBroken != 1 && mNew != 1; }

  std::uint8_t mBroken = 0;
  std::uint8_t mNew = 0;
  std::uint32_t mDay = 0;
  std::uint32_t mColours[5] = {};  // tufflets of colour index 0-4
  std::uint32_t mPokosPaid = 0;
  std::uint32_t mTreasures = 0;
  std::uint32_t mCaveId = 0;
  std::uint32_t mFloor = 0;
  std::uint32_t mPlayHours = 0;
  std::uint32_t mPlayMinutes = 0;
};

// The three records from the card's headers.
void setPlayerHeaders(TFileRecord* records, const Game::MemoryCard::PlayerHeader* headers);

// The plate's colour from the counts, in single precision (counts near
// 2^32 neither wrap nor overflow); opaque.
efx2d::Colour calcFileColor(const TFileRecord& record);

// The plate's icon texture and whether its glow and day counters show.
struct TFileIcon {
  const char* mTexture;
  bool mShowsData;
};
TFileIcon fileIcon(const TFileRecord& record);

// What the data window (a file with data) or the empty-file window
// (broken or new) shows for a record.
struct TDataWindow {
  static constexpr std::uint32_t kTotalTreasures = 201;

  bool mEmptyWindow = false;
  std::uint64_t mEmptyMessage = 0;  // "5508_00" broken, "5484_00" new
  std::uint32_t mPokosPaid = 0;
  std::uint32_t mTreasures = 0;
  std::uint32_t mTotal = kTotalTreasures;
  std::uint32_t mPlayHours = 0;
  std::uint32_t mPlayMinutes = 0;
  std::uint32_t mCaveId = 0;
  std::uint32_t mFloor = 0;
  // 10000 pokos or more: the slash and the total show, the treasures'
  // group at x 0; else hidden with the group at x 50.
  bool mShowsTotal = false;
  float mTreasureGroupX = 50.0f;
  // The cave name's message ("Tananame"), 0 when the name is hidden.
  std::uint64_t mCaveNameId = 0;
};
void fillDataWindow(const TFileRecord& record, TDataWindow* window);

// The largest value a counter of that many digits shows.
std::uint32_t counterCapacity(int digits);
// The day as the plate's six-digit counters show it.
std::uint32_t shownDay(const TFileRecord& record);

class TMainScreen : public TScreenBase {
 public:
  enum ShownFlag : std::uint32_t { kAnswers = 0x1, kGuide = 0x2, kMessageOpen = 0x4, kDataWindowOpen = 0x8 };

  ~TMainScreen() override;

  // Mounts "file_select.szs" of the language folder and builds the
  // screen; a missing archive stops the game ("T2Assert").
  void loadResource();

  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  void onOpened() override;
  bool updateOpening() override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onFinish() override;
  void onDraw() override;
  const char* getName() override { return "TFileSelect"; }

  // File index 0-2 (above stops the game).
  void focusFile(int file);
  void unfocusFile(int file);
  void decideFile(int file);
  void startDecideEffect(int file);
  bool isUnfocusDone(int file);
  bool isDecideDone(int file);
  void openDataWindow(int file);
  void closeDataWindow();
  void closeDataWindowOnDecide();
  bool isDataWindowClosed() const;
  // Message kinds 0-10 (the message, yes and no texts by kind).
  void setMessage(int kind);
  void closeMessage();
  bool isMessageClosed() const { return mMessageFade == 0 && (mShownFlags & kMessageOpen) == 0; }
  void setYesNoCursor(bool yes);
  void openGuide();
  void closeGuide();
  void startCopyCursor(int source);
  void aimCopyCursorLeft();
  void aimCopyCursorRight();
  void stopCopyCursor();
  void startCopyEffect(int source, int destination);
  void stopCopyEffect();
  void startDeletingEffect(int file);
  void stopDeletingEffect();
  void onCopyDone(int source, int destination);
  void onDeleteDone(int file);
  void markBroken(int file);
  void updateFileIcon(int file);

  TFileRecord mRecords[kFileCount];
  std::int32_t mShownFile = 0;
  TDataWindow mWindow;
  bool mNewWindowDrawn = false;
  bool mDataWindowDrawn = false;
  std::uint32_t mShownFlags = 0;
  bool mWorking = false;
  // The black fade: mode 0 none, 1 from black, 2 to black.
  std::int32_t mFadeMode = 0;
  std::uint32_t mFadeTimer = 0;
  std::uint32_t mFadeTime = 0;
  std::uint32_t mSelFade = 0;
  std::uint32_t mSelFadeTime = 0;
  std::uint32_t mMessageFade = 0;
  std::uint32_t mMessageFadeTime = 0;

  T2DScreen::Mgr_tuning* mLayout = nullptr;
  T2DScreen::Mgr* mNewWindow = nullptr;
  T2DScreen::Mgr* mDataWindow = nullptr;
  Q2DPane* mMessageTexts[2] = {};  // "Tmsg", "Tmsgs"
  Q2DPane* mYesTexts[2] = {};      // "T_y", "Ts_y"
  Q2DPane* mNoTexts[2] = {};       // "T_n", "Ts_n"
  Q2DPane* mPlates[kFileCount] = {};
  Q2DPane* mDataAnchor = nullptr;  // "Ndataw"
  Q2DPane* mMessageGroup = nullptr;  // "NmainMG"
  Q2DPane* mGlows[kFileCount][2] = {};
  Q2DPane* mIcons[kFileCount][2] = {};
  Q2DPane* mSparkles[kFileCount][2] = {};
  Q2DPane* mSels[kFileCount][2] = {};
  Q2DPane* mMarkers[kFileCount][2] = {};  // left, right
  // The windows' panes.
  Q2DPane* mNewNumbers[kFileCount] = {};
  Q2DPane* mNewTexts[2] = {};
  Q2DPane* mDataNumbers[kFileCount] = {};
  Q2DPane* mSlash = nullptr;
  Q2DPane* mTotalGroup = nullptr;
  Q2DPane* mTreasureGroup = nullptr;
  Q2DPane* mCaveGroup = nullptr;
  Q2DPane* mCaveName = nullptr;
  Q2DPane* mNewAnchor = nullptr;
  Q2DPane* mDataWindowAnchor = nullptr;

  E2DCallBack_AnmBase mOpening;
  E2DCallBack_AnmBase mOpeningColour;
  E2DCallBack_AnmBase mFocus[kFileCount];
  E2DCallBack_AnmBase mUnfocus[kFileCount];
  E2DCallBack_AnmBase mDecide[kFileCount];
  E2DCallBack_AnmBase mGuideShow[2];
  E2DCallBack_AnmBase mGuideHide[2];
  E2DCallBack_AnmBase mAnswersShow[2];
  E2DCallBack_AnmBase mYesHide;
  E2DCallBack_AnmBase mNoHide;
  E2DCallBack_AnmBase mMessageOpenAnm;
  // Each file's two glows ("file_select_03.btk") and the layout's four
  // loops (three texture scrolls and the TEV colours), all repeating.
  E2DCallBack_AnmBase mGlowAnms[kFileCount][2];
  E2DCallBack_AnmBase mLoops[4];
  E2DCallBack_AnmBase mWindowOpen;
  E2DCallBack_AnmBase mWindowClose;
  E2DCallBack_AnmBase mWindowDecide;
  E2DCallBack_CalcAnimation mCalc;
  E2DCallBack_BlinkFontColor mBlinkYes;
  E2DCallBack_BlinkFontColor mBlinkNo;
  E2DCallBack_Purupuru mWobbleYes;
  E2DCallBack_Purupuru mWobbleNo;

  TScreenMemoryCard::Cursor mCopyCursors[2];
  std::int32_t mCopyLower = 0;
  std::int32_t mCopyHigher = 0;
  efx2d::FileSelect::T2DFilecopy mCopy;
  efx2d::FileSelect::T2DFilecopyM mCopyM;
  efx2d::FileSelect::T2DFiledeleting mDeleting;
  efx2d::FileSelect::T2DFiledeletingM mDeletingM;
  efx2d::Vector2f mSelCentres[kFileCount][2];
  efx2d::FileSelect::T2DFilesel* mSel[kFileCount] = {};
  efx2d::FileSelect::T2DFileselM* mSelM[kFileCount] = {};
  QPAResourceManager* mParticles = nullptr;

  // The data window's digits (pokos paid, treasures, the total, hours,
  // minutes; the floor) and each plate's two day counters, watching the
  // values below. The screens they hang on own them.
  enum DataCounter { kPokosCounter, kTreasureCounter, kTotalCounter, kHourCounter, kMinuteCounter, kDataCounters };
  cw::Screen::CallBack_CounterRV* mDataCounters[kDataCounters] = {};
  cw::Screen::CallBack_CounterDay* mFloorCounter = nullptr;
  cw::Screen::CallBack_CounterDay* mDayCounters[kFileCount][2] = {};
  std::uint32_t mShownDays[kFileCount] = {};

 private:
  bool checkFile(int file) const;
  void showAnswers();
  void hideAnswers();
  void fillWindow(int file);
  void updateWindows();
  void followDataAnchor();
  void updateMessageFade();
  void refreshCentres();
  void colourSparkles(int file);
  void setMessageIds(const char* message, const char* yes, const char* no);
};

}  // namespace bos::Screen::FileSelect
