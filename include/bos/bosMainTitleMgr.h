// File: bos/bosMainTitleMgr.h
//
// The title screens' manager: the live title scene with the press-start
// prompt, the title menu, the backdrop and the logo over it, and the fade
// to black after a choice. The title section polls `isFinished` and reads
// the choice: 0 single game, 1 challenge, 2 versus, 3 options, 4 high
// scores, 5 extras. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "bos/bosScreenTitle.h"

class Controller;
class Graphics;
class QKRArchive;

namespace bos::title {

class TMainTitleMgr : public QKRHeapObject {
 public:
  enum State : std::int32_t { kFinished = 0, kWaitScene = 1, kPressStart = 2, kMenu = 3 };
  enum Choice : int {
    kNone = -1, kSingleGame = 0, kChallenge = 1, kVersus = 2, kOptions = 3, kHighScores = 4, kExtras = 5
  };
  // The result of each menu entry, in menu order; also maps a result back
  // to its entry.
  static const int kEntryResults[6];

  // Builds the screens and creates and sets up the title scene.
  TMainTitleMgr();
  virtual ~TMainTitleMgr();
  // Seasons above 3 are ignored.
  void setSeason(int season);
  // "title.szs" of the screen folder for the screens, then the scene's own
  // archives; a failed mount stops the game ("T2Assert").
  void loadResource();
  void setController(Controller* controller);
  void startAtPressStart();
  // Opens on the entry whose result is `entry` (above 5: "T2Assert", 0).
  void startAtMenu(int entry);
  void update();
  void draw(Graphics& graphics);
  bool isFinished() const { return mState == kFinished; }
  int getResult() const { return mResult; }
  void clear() { mState = kFinished; }
  bool isBgmFadeRequested() const { return mBgmFadeRequest; }

  bos::Screen::TTitleMenu mTitleMenu;
  bos::Screen::TPressStart mPressStart;
  bos::Screen::TTMBack mBack;
  bos::Screen::TKorrinoLogo mLogo;
  std::uint8_t mFadeColor[3] = {0, 0, 0};
  std::uint8_t mFadeMaxAlpha = 255;
  std::int32_t mFadeMode = 0;
  std::uint32_t mFadeFramesLeft = 0;
  std::uint32_t mFadeFramesTotal = 0;
  Controller* mController = nullptr;
  std::int32_t mState = kFinished;
  bool mBgmFadeRequest = false;
  bool mClosing = false;
  std::int32_t mResult = kNone;
  QKRArchive* mArchive = nullptr;

 private:
  bool challengeOpen() const;
  void startFade(int mode, float seconds);
};

}  // namespace bos::title
