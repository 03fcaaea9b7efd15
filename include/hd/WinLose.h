// File: hd/WinLose.h
//
// The end of a two-player battle. The reason screen (scene 20009) shows
// in each half why the battle ended for that player (captain down, all
// tufflets lost, or the treasure taken), with the jingle the two reasons
// choose; the battle's music stops and the system sounds are muted. The
// win/lose screen (scene 20008) then plays win, lose, draw or time up in
// each half (one whole-screen time up for one player), fades in a looping
// wait animation and tells the game through its record when it may go on:
// state 2 after 60 frames, 3 after 180. Game thread.
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "hd/DayEndResult.h"

class QKRArchive;

namespace hd::Screen {

// The treasure reason in one half: its layout plays, it never finishes and
// draws nothing of its own.
class ObjWinLoseReason : public ::Screen::ObjBase {
 public:
  ObjWinLoseReason(const char* name, int side) : mSide(side) { setName(name); }

  T2DScreen::Mgr_tuning* mScreen = nullptr;
  hdFrameAnm mBck;
  hdFrameAnm mBpk;
  // 0 player 1's half, 1 player 2's.
  int mSide;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override { return false; }
  void onDraw(Graphics&) override {}
};

class ObjWinLose : public ::Screen::ObjBase {
 public:
  static constexpr std::uint32_t kLoadOptions = 0x40000;
  static constexpr float kHalfOffset = 120.0f;

  // One half's result (none for a draw) and its wait animation.
  struct Half {
    T2DScreen::Mgr_tuning* mResult = nullptr;
    T2DScreen::Mgr_tuning* mWait = nullptr;
    hdFrameAnm mResultBck;
    hdFrameAnm mResultBpk;
    hdFrameAnm mWaitBck;
    hdFrameAnm mWaitBpk;
    float mOffset = 0.0f;
    // How far the result's root stands moved from where its layout and
    // animation put it.
    float mResultShift = 0.0f;
  };

  // The layout names of each half for a kind: result (null for none),
  // then wait.
  struct Names {
    const char* mResult[2];
    const char* mWait[2];
  };
  static Names namesOf(std::int32_t kind);

  explicit ObjWinLose(const char* name) { setName(name); }

  Half mHalf[2];
  std::int32_t mHalves = 2;
  bool mShowWait = false;
  std::int32_t mFrameCount = 0;
  std::uint8_t mWaitAlpha = 0;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateMain() override;
  void onDraw(Graphics& graphics) override;

 private:
  void updateResult(Half& half);
  void updateWait(Half& half);
};

}  // namespace hd::Screen
