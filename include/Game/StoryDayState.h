// File: Game/StoryDayState.h
//
// A day above ground in the story: the area entered with the cut scene
// its entry calls for, the section's frame, the pause menu, the day's end
// conditions (sunset, both captains down, every tufflet lost), the debt
// payment when the money passes a new tenth of the debt, the area's cut
// scenes as they end, the story timer's tutorial scenes, and the hand-over
// to the day end, a cave's load, the ending and the file screen. Game
// thread.
#pragma once

#include <cstdint>

#include "Game/GameStateSound.h"
#include "Game/SingleGameSection.h"

namespace Game {

class Navi;

namespace SingleGame {

class GameState : public State {
 public:
  // How the day is entered (the load's value).
  enum EntryKind : std::int16_t {
    kDayStart = 0,
    kFromCaveEscaped = 1,
    kFromCaveCaptainsDown = 2,
    kFromCaveNoTuffs = 3,
    kFromCaveGaveUp = 4,
    kNewGame = 5,
  };
  // What `checkRepay` found.
  enum RepayCheck : int { kRepayNone = 0, kRepayShowing = 1, kRepayGoOn = 2, kRepayDone = 3, kRepayComplete = 4 };
  GameState() : State(kGameState) {}
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  void onFadeOut(SingleGameSection&) override { mExitStarted = true; }
  void onNaviDown(SingleGameSection& section, int naviIndex) override;
  void onHoleIn(SingleGameSection& section, BaseItem* cave) override;
  void onMovieStart(SingleGameSection& section, MovieConfig* config, std::uint32_t extra,
                    std::uint32_t value) override;
  void onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t extra,
                   std::uint32_t value) override;
  void onTimerExpired(SingleGameSection& section, int timerId) override;

  // The debt payment: due at a new tenth of the debt or with every
  // treasure found; its screen opened; what its end leads to.
  bool isRepayDue() const;
  void startRepay(SingleGameSection& section);
  int checkRepay(SingleGameSection& section);

  // A nest colour has no tufflet anywhere: the supply scene plays first.
  bool mSupplyPending = false;
  // The section fades out: nothing runs or draws any more.
  bool mExitStarted = false;
  bool mRepayActive = false;
  // The save prompt after the cave-entry scene is open.
  bool mSaveScreenOpen = false;
  RandomVoice mRandomVoice;

 private:
  void runPauseMenu(SingleGameSection& section);
  // A nest's first-visit scene started (purple, then white and red while
  // the day runs).
  bool startNestScene(SingleGameSection& section);
  void startAreaMusic(SingleGameSection& section);
  void openGroundHud(SingleGameSection& section);
  void startAmbient(SingleGameSection& section);
  // The controlled captain, else the one the view mode picks.
  static Navi* leadingNavi(SingleGameSection& section);
  // A cut scene with the course's folder; `both` gives it the finish
  // callback too.
  static void play(SingleGameSection& section, const char* name, bool both, Creature* at = nullptr,
                   std::uint32_t value = 0, bool withCourse = true);
};

}  // namespace SingleGame
}  // namespace Game
