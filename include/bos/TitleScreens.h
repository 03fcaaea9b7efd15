// File: bos/TitleScreens.h
//
// The title section's screens as the title sees them: the title screens'
// manager (bos/bosMainTitleMgr.h), the options and the extras with their
// movie list. Until the options and extras are built these load nothing,
// draw nothing and report finished only when a test sets them so. Owned
// by the title section. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "bos/bosMainTitleMgr.h"

class Controller;
class Graphics;

namespace bos {
namespace Screen {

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

}  // namespace bos
