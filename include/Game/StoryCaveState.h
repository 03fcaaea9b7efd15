// File: Game/StoryCaveState.h
//
// One floor of a cave in the story: the floor's entry cut scene, the
// section's frame, the pause menu (where the captains may give up), the
// loss of every tufflet on the field and of both captains (which takes
// the treasures found in the cave away), and the ways out: a hole to the
// next floor (the save prompt, then the load), or the cave's result after
// the geyser, giving up, both captains down or every tufflet lost. The
// day's clock stands still underground. Game thread.
#pragma once

#include <cstdint>

#include "Game/GameStateSound.h"
#include "Game/SingleGameSection.h"

namespace Game {

class Navi;

namespace SingleGame {

class CaveState : public State {
 public:
  CaveState() : State(kCaveState) {}
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  void onNaviDown(SingleGameSection& section, int naviIndex) override;
  void onNextFloor(SingleGameSection& section, BaseItem* hole) override;
  void onGeyser(SingleGameSection& section, BaseItem* geyser) override;
  void onFadeOut(SingleGameSection&) override { mExitStarted = true; }
  void onMovieStart(SingleGameSection& section, MovieConfig* config, std::uint32_t extra,
                    std::uint32_t value) override;
  void onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t extra,
                   std::uint32_t value) override;
  void onMovieCommand(SingleGameSection& section, int command) override;

  // The captains fell: every treasure and item found in this cave visit
  // is lost (one random draw for the share, then one a unit).
  void loseTreasures(SingleGameSection& section);

  // The captains-down loss was applied in this visit of the state.
  bool mTreasureLossDone = false;
  // The section fades out: nothing runs or draws any more.
  bool mExitStarted = false;
  // The save prompt after the hole's cut scene is open.
  bool mSaveScreenOpen = false;
  RandomVoice mRandomVoice;
  // The cut scene started last and not yet done ("" none).
  char mScene[32] = {};

 private:
  void runPauseMenu(SingleGameSection& section);
  void openHud(SingleGameSection& section);
  void startCaveMusic(SingleGameSection& section);
  // The controlled captain, else the one the view mode picks.
  static Navi* leadingNavi(SingleGameSection& section);
  static void play(SingleGameSection& section, const char* name, const Vector3f& at, float angle,
                   Creature* target, bool bothCallbacks, std::uint32_t value = 0);
  // The floor's start point on the map with the pod's facing.
  static void startPoint(Vector3f& at, float& angle);
};

}  // namespace SingleGame
}  // namespace Game
