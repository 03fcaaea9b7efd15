// File: hd/Banners.h
//
// The start and final-floor banners over the HUDs. Ready-go (scene
// 20001): one banner, or two mirrored ones 120 units above and below the
// centre for two players, plays with its jingle; sparkles burst at the
// banner's centre once its frame passes 60, and at frame 78 the screen
// reports "go" and asks the game section for its scene music, unless the
// final-floor banner follows, which then starts it. Final floor (scene
// 20002): the banner with its jingle and a kept sound, then back to the
// HUD (a challenge HUD with its start argument); a cut scene hides it and
// either ends it (in its last quarter) or holds it at its start until the
// cut scene is over, when banner, sound and jingle start again. Game
// thread.
#pragma once

#include <cstdint>

#include "Screen/screenObj.h"
#include "T2DScreen/T2DScreen.h"
#include "hd/DayEndResult.h"

class QAISound;
class QKRArchive;

namespace hd::Screen {

// The banners' common part: up to two screens, each with its pane and
// colour animation and their frames, placed at a vertical offset.
class ObjBanners : public ::Screen::ObjBase {
 public:
  static constexpr std::uint32_t kLoadOptions = 0x40000;

  int mBannerCount = 1;
  T2DScreen::Mgr_tuning* mScreens[2] = {};
  hdFrameAnm mBck[2];
  hdFrameAnm mBpk[2];
  float mBckFrame[2] = {};
  float mBpkFrame[2] = {};
  float mOffsets[2] = {};

 protected:
  // Banner count and offsets for the two-player flag, then each banner's
  // layout and animations.
  bool loadBanners(QKRArchive* archive, bool twoPlayer, const char* const layouts[2], const char* const bcks[2],
                   const char* const bpks[2]);
  // The stored frames onto banner i's animations, its screen animated.
  void animate(int i);
  void onDraw(Graphics& graphics) override;
};

class ObjReadyGo : public ObjBanners {
 public:
  explicit ObjReadyGo(const char* name) { setName(name); }

  bool mEmitted[2] = {};
  bool mDone = false;
  bool mMusicStarted = false;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
};

class ObjFinalFloor : public ObjBanners {
 public:
  explicit ObjFinalFloor(const char* name) { setName(name); }

  // A cut scene starts: the kept sound stops at once, the jingle fades.
  void onMovieStart();
  // A cut scene ended: unless the banner was past three quarters, its
  // sound and jingle start again.
  void onMovieEnd();

  QAISound* mSound = nullptr;

 protected:
  void onCreate(QKRArchive* archive) override;
  bool updateFadeIn() override;
  bool updateMain() override;
  bool updateFadeOut() override;
  void finishFadeOut() override;

 private:
  void startSound();
};

}  // namespace hd::Screen
