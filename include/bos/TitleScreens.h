// File: bos/TitleScreens.h
//
// The title section's screens as the title sees them: the title screens
// (press start and the main menu), the options and the extras with their
// movie list. Until the screens themselves are built these load nothing,
// draw nothing and answer "no choice", so a program run waits on the
// title until the harness's auto-start or the idle timer decides; tests
// script their answers through the public fields. Owned by the title
// section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Controller;
class Graphics;

namespace bos {
namespace Screen {

class TTitleMenu {
 public:
  static const char* getName() { return "TTitleMenu"; }
};
class TPressStart {
 public:
  static const char* getName() { return "TPressStart"; }
};

// The options screen manager.
class TOption : public QKRHeapObject {
 public:
  static const char* getName() { return "TOption"; }
  virtual ~TOption();
  virtual void loadResource(Controller*) { ++mLoads; }
  virtual void start() { ++mStarts; }
  virtual void update() {}
  virtual void draw(Graphics&) {}
  bool isFinished() const { return mFinished != 0; }
  bool isBgmStopRequested() const { return mStopBgm != 0; }

  int mLoads = 0;
  int mStarts = 0;
  std::uint8_t mFinished = 0;
  std::uint8_t mStopBgm = 0;
};

// The extras screens: the menu, the game extras and the movie list.
class TOmake : public QKRHeapObject {
 public:
  static const char* getName() { return "TOmake"; }
  virtual ~TOmake();
  virtual void loadResource(Controller*) { ++mLoads; }
  virtual void start() { ++mStarts; }
  virtual void update() {}
  virtual void draw(Graphics&) {}
  bool isFinished() const { return mFinished != 0; }
  bool isBgmStopRequested() const { return mStopBgm != 0; }
  // A movie asked for, and which extras row.
  bool isMovieRequested() const { return mMovieRequested != 0; }
  int getMovieChoice() const { return mMovieChoice; }
  // The movie played to its end or was stopped.
  void movieDone() {
    mMovieRequested = 0;
    ++mMoviesDone;
  }

  int mLoads = 0;
  int mStarts = 0;
  std::uint8_t mFinished = 0;
  std::uint8_t mStopBgm = 0;
  std::uint8_t mMovieRequested = 0;
  int mMovieChoice = 0;
  int mMoviesDone = 0;
};
class TOmakeGame {
 public:
  static const char* getName() { return "TOmakeGame"; }
};
class TOmakeTessel {
 public:
  static const char* getName() { return "TOmakeTessel"; }
};

}  // namespace Screen

namespace title {

// The title screens' manager: press start, then the main menu.
class TMainTitleMgr : public QKRHeapObject {
 public:
  enum Choice : int {
    kNone = -1, kSingleGame = 0, kChallenge = 1, kVersus = 2, kOptions = 3, kHighScores = 4, kExtras = 5
  };
  virtual ~TMainTitleMgr();
  virtual void loadResource(int season, Controller*) {
    mSeason = season;
    ++mLoads;
  }
  virtual void start() { ++mStarts; }
  virtual void update() {}
  virtual void draw(Graphics&) {}
  virtual void reset() { ++mResets; }
  // The menu's answer this frame; taken by the call.
  virtual int getChoice() {
    const int choice = mChoice;
    mChoice = kNone;
    return choice;
  }
  // Back on the menu at a page.
  virtual void restart(int page) { mPage = page; }
  bool isBgmStopRequested() const { return mStopBgm != 0; }

  int mSeason = -1;
  int mLoads = 0;
  int mStarts = 0;
  int mResets = 0;
  int mChoice = kNone;
  int mPage = -1;
  std::uint8_t mStopBgm = 0;
};

}  // namespace title
}  // namespace bos
