// File: Game/VsGameState.h
//
// The play state of the versus and challenge section: one challenge floor
// or one versus battle. It runs the world, the HUD, the pause menu and the
// card machine, the challenge clock, watches who lost (a captain down, no
// tufflets left, the marble race) and reacts to the cut scenes, handing
// over to the load (next floor), result or title state. The game mode
// tells the variants apart: 1 versus, 2 challenge for one player, 3 for
// two. Versus team 0 owns colour 1, team 1 colour 0. Game thread.
#pragma once

#include <cstdint>

#include "Game/GameStateSound.h"
#include "Game/VsGameSection.h"
#include "cw/DispMembers.h"

namespace Screen {
class Game2DMgr;
}
namespace Game {

class MovieConfig;

namespace VsGame {

class GameState : public State {
 public:
  // The flag bits.
  static constexpr std::uint16_t kCaveMoreAccepted = 0x0001;
  static constexpr std::uint16_t kAllTuffsLost = 0x0002;
  static constexpr std::uint16_t kFloorRunning = 0x0004;
  static constexpr std::uint16_t kTimeUp = 0x0008;
  static constexpr std::uint16_t kReadyGo = 0x0080;
  static constexpr std::uint16_t kReasonShown = 0x0100;
  static constexpr std::uint16_t kWinLoseShown = 0x0200;
  static constexpr std::uint16_t kFrozen = 0x8000;
  // The loss bits of a team.
  static constexpr std::uint8_t kLossCaptainDown = 0x01;
  static constexpr std::uint8_t kLossNoTuffs = 0x02;
  static constexpr std::uint8_t kLossMarbleRace = 0x04;
  static constexpr std::uint8_t kLossByMarbleScene = 0x80;

  explicit GameState(int id = kGame, const char* name = "VsGame") : State(id, name) {}

  void init(VsGameSection* section, StateArg* arg) override;
  void exec(VsGameSection* section) override;
  void cleanup(VsGameSection* section) override;
  // The start of a floor or battle.
  virtual void start(VsGameSection& section);

  void draw(VsGameSection& section, Graphics& graphics) override;
  void drawOverlay(Graphics& graphics, VsGameSection& section) override;
  void onNaviDown(VsGameSection& section, int player) override;
  void onMovieStart(VsGameSection& section, void* config, std::uint32_t extra, std::uint32_t value) override;
  void onMovieDone(VsGameSection& section, void* config, std::uint32_t extra, std::uint32_t value) override;
  void onNextFloor(VsGameSection& section, BaseItem* hole) override;
  bool refusesHoleMenu(VsGameSection&) override { return (mFlags & kCaveMoreAccepted) == 0; }
  void onBattleFinished(VsGameSection& section, int player, bool final) override;
  void onRedOrSuckStart(VsGameSection& section, int player, bool counted) override;
  bool mayUseCard(VsGameSection&) override { return mDecided == 0; }

  // The mode's HUD with a fresh record: bit 0 the ready-go screen, bit 1
  // the final floor.
  void setupHud(VsGameSection& section, std::uint32_t openFlags);
  // Fills and sends the mode's HUD record.
  void updateHud(VsGameSection& section);
  // The versus HUD's record (while a cut scene plays a fourth marble
  // shows as 3 and no team has won by the marble scene).
  void fillVsHud(VsGameSection& section, cw::Screen::DispMemberVs& record, bool moviePlaying) const;
  // The reasons of both teams for the reason screen.
  void lossReasons(int reasons[2]) const;
  // The outcome of a decided battle (1 team 0 won, 2 team 1, 3 a draw),
  // with the program's tallies and the section's result.
  int decideOutcome(VsGameSection& section);

  std::uint16_t mFlags = 0;
  std::uint8_t mDecided = 0;
  RandomVoice mRandomVoice;
  float mFloorBonus = 0.0f;
  std::uint8_t mKeySceneDone = 0;
  std::uint8_t mTeamLoss[2] = {0, 0};
  // The ready-go screen was opened (the start waits for its answer).
  std::uint8_t mReadyGoOpen = 0;

 protected:
  bool isVersus() const;
  bool isChallenge() const;
  // A cut scene by name at a point; one the disc does not have ends at
  // once (false), so the floor goes on. `value` comes back with the
  // scene's start and end (the downed captain's index for its scene).
  virtual bool playScene(VsGameSection& section, const char* name, const Vector3f& at, float angle, Creature* object,
                         std::uint32_t value = 0);
  // The cut scenes' endings, by name, with the value they were played
  // with.
  void sceneDone(VsGameSection& section, const char* name, std::uint32_t value = 0);
  void startWithReadyGo(VsGameSection& section, const char* name);
  void execVersus(VsGameSection& section, bool softPaused, float frame);
  bool execChallenge(VsGameSection& section, bool softPaused, float frame);
  void updateHideTimers(VsGameSection& section, float frame);
  void checkNoTuffs();
  void checkKeyScene(VsGameSection& section);
  void pauseMenu(VsGameSection& section);
  // A challenge given up from the pause menu: the give-up scene at the
  // ship, and every living captain lets go of what it holds.
  void giveUp(VsGameSection& section);
  bool isFinalFloor(VsGameSection& section) const;
  // The way out's cut scene: tufflets with a captain or near the hole or
  // geyser are kept for the next floor (the section's start container),
  // the others die.
  void keepTufflets(VsGameSection& section, BaseItem* exit);
};

// The versus variant the load state enters with a non-zero second word:
// its start sets the mode and fills the nests itself.
class VSState : public GameState {
 public:
  VSState() : GameState(kVersusGame, "VsVariant") {}
  void start(VsGameSection& section) override;
};

// The floor title's name code: the four characters of "c_%02d" (a
// challenge course's name number) or "vs%02d" (a versus stage's).
std::uint32_t floorNameCode(bool challenge, int nameNumber);

// The screens for a scene whose archive the disc holds; null when there
// are no screens or the disc lacks the archive (the states then go on as
// if the screen had given its answer at once).
Screen::Game2DMgr* screensFor(std::uint32_t type);

// A cut scene's name (its folder), or "" for none.
const char* sceneName(void* config);

}  // namespace VsGame
}  // namespace Game
