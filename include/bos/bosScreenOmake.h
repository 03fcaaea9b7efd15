// File: bos/bosScreenOmake.h
//
// The extras menu: seven entry slots (six movies, some locked until the
// player reached points of the game, and a seventh always hidden) under a
// moving cursor with a blinking entry text; choosing one fades to black
// and parks until the title has played the movie, then fades back in on
// the same entry. And the extras manager the title runs from "Nomake".
// Game thread.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bos2DCallBack.h"
#include "bos/bos2DGraph.h"
#include "bos/bosScreenBase.h"

class Controller;
class Graphics;
class Q2DPane;

namespace T2DScreen {
class Mgr_tuning;
}

namespace bos::Screen {

struct ArgOpenOmake : public ArgOpen {
  const char* getName() const override { return "ArgOpenOmake"; }
  std::uint8_t mUnlock1to3 = 0;
  std::uint8_t mUnlock4 = 0;
  std::uint8_t mUnlock5 = 0;
};

class TOmake : public TScreenBase {
 public:
  static constexpr int kEntries = 7;
  enum Mode : std::int32_t { kMenu = 0, kMovieRequested = 4, kFadingOut = 5, kFadingIn = 6 };

  const char* getName() override { return "TOmake"; }
  void setController(Controller* controller);
  void onSetArchive(QKRArchive* archive) override;
  void onOpen(ArgOpen* arg) override;
  void onOpened() override;
  bool updateOpening() override;
  bool updateOpen() override;
  void onClose(ArgClose* arg) override;
  bool updateClosing() override;
  void onDraw() override;
  // Fades in over 0.5 s on the same entry.
  void resumeAfterMovie();
  int getCursor() const { return mCursor; }
  int getMode() const { return mMode; }
  bool isLocked(int entry) const;

  std::int32_t mMode = kMenu;
  TPadCursor mPadCursor;
  std::int32_t mCursor = 0;
  Controller* mController = nullptr;
  std::uint8_t mFadeColor[3] = {0, 0, 0};
  std::uint8_t mFadeMaxAlpha = 255;
  std::int32_t mFadeMode = 0;
  std::uint32_t mFadeFramesLeft = 0;
  std::uint32_t mFadeFramesTotal = 0;
  T2DScreen::Mgr_tuning* mLayout = nullptr;
  Q2DPane* mWindow = nullptr;
  Q2DPane* mTitle = nullptr;
  Q2DPane* mButtons[2] = {};  // A, B
  Q2DPane* mTexts[kEntries] = {};
  Q2DPane* mShadows[kEntries] = {};
  Q2DPane* mGroups[kEntries] = {};
  Q2DPane* mAnchors[kEntries] = {};
  Q2DPane* mCursorWindow = nullptr;
  Q2DPane* mData = nullptr;
  std::uint64_t mTextIds[kEntries] = {};
  std::uint32_t mNormalColors[4] = {};
  std::uint32_t mBlinkColors[4] = {};
  std::uint32_t mLockedColors[4] = {};
  E2DCallBack_AnmBase mOpening;
  E2DCallBack_AnmBase mClosing;
  E2DCallBack_CalcAnimation mCalc;
  E2DCallBack_WindowCursor mCursorMove;
  E2DCallBack_BlinkFontColor mBlinkers[kEntries];

 private:
  void startBlink(int entry);
};

}  // namespace bos::Screen

namespace bos {

class TOmakeMgr : public QKRHeapObject {
 public:
  enum StateId : int { kStandby = 0, kOmakeScreen = 1, kMovie = 4, kStateCount = 5 };
  static const char* getName() { return "TOmake"; }

  TOmakeMgr();
  ~TOmakeMgr();

  void setup() {}
  // Mounts "omake.szs" from the screens' language folder.
  void loadResource();
  void setController(Controller* controller);
  void start();
  void update();
  void draw(Graphics& graphics);
  bool isFinished();
  bool isMovieRequested() const { return getStateId() == kMovie; }
  int getMovieEntry() const { return mMenu.getCursor(); }
  void movieDone();
  // True only in the update in which the menu started closing.
  bool isClosing() const { return mClosingFlag != 0; }

  Game::FSMState<TOmakeMgr>* getCurrState() const { return mCurrentState; }
  void setCurrState(Game::FSMState<TOmakeMgr>* state) { mCurrentState = state; }
  int getStateId() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

  Controller* mController = nullptr;
  Screen::TOmake mMenu;
  std::uint8_t mClosingFlag = 0;
  Game::StateMachine<TOmakeMgr>* mMachine = nullptr;
  Game::FSMState<TOmakeMgr>* mCurrentState = nullptr;
};

}  // namespace bos
