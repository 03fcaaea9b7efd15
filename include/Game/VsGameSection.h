// File: Game/VsGameSection.h
//
// The versus and challenge section. The run loop is still the first
// version's: the base section's fix memory, then the float memory of one
// cave floor on the disc thread, then the world tick every frame until
// the section is left. Around it the section keeps what the versus and
// challenge states work on: the stage lists, the per-team counters, the
// yellow-marble slots, the flower pool's timer and the balance values,
// and it answers the game messages the world sends. Team 0 is red (nest
// and tufflet colour 1), team 1 blue (colour 0). Game thread.
#pragma once

#include <cstdint>

#include "Game/BaseGameSection.h"
#include "Game/MoviePlayer.h"
#include "Game/StateMachine.h"
#include "Game/TuffContainer.h"
#include "Game/VsStageList.h"
#include "Game/VsTekiNode.h"
#include "sysVTU/ResourceMgr.h"

namespace TSGame {
class CaveFloorInfo;
}
namespace Game {

class BaseItem;
class Pellet;
class VSFifo;
class VsGameSection;

namespace VsGame {

class VsCardMgr;

// The ids of the section's five states.
enum StateID : int { kTitle = 0, kLoad = 1, kGame = 2, kVersusGame = 3, kResult = 4, kStateCount = 5 };

// The interface of the section's states, in slot order; the base does
// nothing and refuses nothing.
class State : public FSMState<VsGameSection> {
 public:
  explicit State(int id = -1, const char* name = "VsState") : FSMState<VsGameSection>(id, name) {}
  virtual void draw(VsGameSection&, Graphics&) {}
  virtual void drawOverlay(Graphics&, VsGameSection&) {}
  virtual void onNaviDown(VsGameSection&, int) {}
  virtual void onMovieStart(VsGameSection&, void* /*config*/, std::uint32_t /*extra*/, std::uint32_t /*value*/) {}
  virtual void onMovieDone(VsGameSection&, void* /*config*/, std::uint32_t /*extra*/, std::uint32_t /*value*/) {}
  virtual void onNextFloor(VsGameSection&, BaseItem* /*hole*/) {}
  virtual void onSectionFadeOut(VsGameSection&) {}
  virtual bool refusesHoleMenu(VsGameSection&) { return false; }
  // A team won: with its marble in the other nest, or byYellow with its
  // fourth yellow marble.
  virtual void onBattleFinished(VsGameSection&, int /*team*/, bool /*byYellow*/) {}
  virtual void onRedOrSuckStart(VsGameSection&, int /*team*/, bool /*yellow*/) {}
  virtual bool mayUseCard(VsGameSection&) { return false; }
};

// The argument of a transit between the section's states: the first word
// (the title: 1 the world is released first; the result: 1 the course was
// cleared; the load: in a cave), the variant (the load enters the versus
// variant when non-zero) and the next-floor word.
struct VsStateArg : public StateArg {
  explicit VsStateArg(std::uint8_t first, std::uint8_t variant = 0, std::uint8_t nextFloor = 0)
      : mFirst(first), mVariant(variant), mNextFloor(nextFloor) {}
  std::uint8_t mFirst;
  std::uint8_t mVariant;
  std::uint8_t mNextFloor;
};

// The section's machine: its five states registered in id order.
class FSM : public StateMachine<VsGameSection> {
 public:
  void init(VsGameSection* section) override;
};

// The battles of the program's versus games: won by team 0, by team 1,
// and drawn.
struct Tallies {
  std::int32_t mWon[2] = {0, 0};
  std::int32_t mDraws = 0;
};
extern Tallies tallies;

// The lost-flag bytes of a play state (team 0 first); null for the others.
const std::uint8_t* lostFlags(State* state);

}  // namespace VsGame

// A message to the running section: the common part, then the single- or
// two-player part; the base answers true.
struct GameMessage {
  virtual ~GameMessage() = default;
  virtual bool actCommon(VsGameSection&) { return true; }
  virtual bool actSingle(VsGameSection&) { return true; }
  virtual bool actVs(VsGameSection&) { return true; }
};

// Reserve `count` enemies of a type for the versus floor.
struct GameMessageVsAddEnemy : public GameMessage {
  GameMessageVsAddEnemy(int typeId, int count) : mTypeId(typeId), mCount(count) {}
  bool actVs(VsGameSection& section) override;
  int mTypeId;
  int mCount;
};

// A captain of the team picked up a spray of the type.
struct GameMessageVsGetDoping : public GameMessage {
  GameMessageVsGetDoping(int player, int type) : mPlayer(player), mType(type) {}
  bool actVs(VsGameSection& section) override;
  int mPlayer;
  int mType;
};

// A team marble went into the other team's nest.
struct GameMessageVsBattleFinished : public GameMessage {
  explicit GameMessageVsBattleFinished(int team) : mTeam(team) {}
  bool actVs(VsGameSection& section) override;
  int mTeam;
};

struct GameMessageVsRedOrSuckStart : public GameMessage {
  GameMessageVsRedOrSuckStart(int team, bool yellow) : mTeam(team), mYellow(yellow) {}
  bool actVs(VsGameSection& section) override;
  int mTeam;
  bool mYellow;
};

// A nest took in a card flower for the team.
struct GameMessageVsGotCard : public GameMessage {
  explicit GameMessageVsGotCard(int team) : mTeam(team) {}
  bool actVs(VsGameSection& section) override;
  int mTeam;
};

// The team's nest finished sucking a yellow marble.
struct GameMessageVsGetOtakara : public GameMessage {
  explicit GameMessageVsGetOtakara(int team) : mTeam(team) {}
  bool actVs(VsGameSection& section) override;
  int mTeam;
};

// A treasure dug out of its mound calls `count` (1 to 3) enemies at the
// place.
struct GameMessageVsBirthTekiTreasure : public GameMessage {
  GameMessageVsBirthTekiTreasure(const Vector3f& position, int count) : mPosition(position), mCount(count) {}
  // The team with more tufflets about the place, the more it leads, the
  // likelier (and more) enemies of the floor's last kind come.
  bool actVs(VsGameSection& section) override;
  Vector3f mPosition;
  int mCount;
};

struct GameMessagePelletBorn : public GameMessage {
  explicit GameMessagePelletBorn(Pellet* pellet) : mPellet(pellet) {}
  bool actVs(VsGameSection& section) override;
  Pellet* mPellet;
};

struct GameMessagePelletDead : public GameMessage {
  explicit GameMessagePelletDead(Pellet* pellet) : mPellet(pellet) {}
  bool actVs(VsGameSection& section) override;
  Pellet* mPellet;
};

struct GameMessageVsTuffletDead : public GameMessage {
  bool actVs(VsGameSection& section) override;
};

class VsGameSection : public BaseGameSection {
 public:
  static constexpr int kYellowSlots = 7;
  static constexpr int kFlowerPool = 10;
  static constexpr int kNameLength = 128;

  // Versus (game mode 1) or a challenge (mode 2).
  VsGameSection(QKRHeap* heap, bool isVersus, bool makeDisplay = true);
  ~VsGameSection() override;

  // The machine's current state.
  FSMState<VsGameSection>* getCurrState() { return mCurrentState; }
  void setCurrState(FSMState<VsGameSection>* state) { mCurrentState = static_cast<VsGame::State*>(state); }

  void onInit() override;
  // The current state's step (the play states run the world in it), then
  // in versus the tufflet-count ratio; false once the mode is left.
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;
  bool sendMessage(GameMessage* message) override;
  bool isVersusSection() override { return true; }
  bool dropsPelletPlants() override { return false; }
  const char* getCaveFilename() override { return mCaveInfoName; }
  const char* getEditFilename() override { return mEditMapName; }
  int getEditNumber() override { return mEditMapVariant; }
  int getCurrFloor() override { return mFloorIndex; }
  void addToTally(int value) override { mMoney += value; }
  // The screens, then the current state's own 2D drawing (the card
  // machine in versus play).
  void draw2DScreens(Graphics& graphics) override;
  void onMovieStart(void* config, std::uint32_t extra, std::uint32_t value) override;
  void onMovieDone(void* config, std::uint32_t extra, std::uint32_t value) override;
  // The cut-scene player's calls back into the section (its load done and
  // its end).
  void movieStarted(MovieConfig* config, std::uint32_t extra, std::uint32_t value) {
    onMovieStart(config, extra, value);
  }
  void movieDone(MovieConfig* config, std::uint32_t extra, std::uint32_t value) { onMovieDone(config, extra, value); }
  ::Delegate3<VsGameSection, MovieConfig*, std::uint32_t, std::uint32_t> mMovieStartDelegate{
      this, &VsGameSection::movieStarted};
  ::Delegate3<VsGameSection, MovieConfig*, std::uint32_t, std::uint32_t> mMovieDoneDelegate{this,
                                                                                          &VsGameSection::movieDone};
  void onSetupFloatMemoryStart() override { createStageManagers(); }
  void onSetupFloatMemoryEnd() override { createSoundScene(); }
  void onClearFloatMap() override { clearMapObjects(); }
  // The banners' hand-over: the music of the current sound scene.
  void startSceneSound() override;
  void drawOverlay(Graphics& graphics);
  void onNaviDown(int naviIndex);
  void onSectionFadeOut();
  void goNextFloor(BaseItem* hole);

  // The floor's float memory on the disc thread while empty frames show.
  void loadFloor();
  // The floor's float memory queued on the disc thread (the load state
  // polls the section's load request), and what follows once it is done.
  void queueFloatMemory();
  void onFloatMemoryLoaded() {}
  // The world of the floor goes (nothing without one).
  void clearHeap();
  // The floor title's names of the game's language, loaded once into the
  // 2D resources when the disc holds them; ready once loaded or when
  // there is nothing to wait for; whether they are there to show.
  void requestFloorNames();
  bool floorNamesReady();
  bool hasFloorNames();
  // The world's tick (the play states call it first in their step).
  bool updateWorld() { return BaseGameSection::doUpdate(); }
  void drawWorld(Graphics& graphics) { BaseGameSection::doDraw(graphics); }

  // Both stage lists from their files; a file that does not open is
  // reported once and leaves its list empty.
  void loadStageLists();
  // The stage to play; false (and nothing chosen) for an empty list or an
  // index outside it, so no state indexes a list that has no such stage.
  bool chooseVsStage(int index);
  bool chooseChallengeStage(int index);

  // The two teams' tufflet-count ratio and its signed logarithm over 50.
  void updateCountRatio();
  // Fatal "%d playerID\n" / "%d typeID\n" above 1 (then a spare count).
  std::int32_t& getSprayCount(int player, int type);
  void clearSprayCounts();
  void clearSpare() { mSpare[0] = mSpare[1] = 0; }
  void clearMenus() {
    mMenuFlags = 0;
    mMenuHole = nullptr;
    mMenuFountain = nullptr;
  }
  // A new game with everything open and both captains' lives full.
  void resetPlayData();
  // What every floor or battle starts from (each state's entry runs it):
  // the tufflet-count ratio, the card timers, the sprays gained and the
  // two spare words cleared, both card wheels idle with no last card.
  void setupFloor();
  // The yellow marbles to place for the asked number: the chosen versus
  // stage's number instead when there is one, at most 7, none below 1.
  int yellowMarbleTarget(int asked) const;
  // Versus play's start: 5 x handicap leaf tufflets of each team within
  // 10 units of its nest (a missing nest is fatal), the marbles before
  // their nests and the stage's sprays for every captain.
  void initStartTufflets();
  // Challenge play's start: the container's tufflets fall as seeds
  // around captain 0; the container is emptied.
  void createFallTufflets(TuffContainer& container, int startIndex);
  void resetFlowerTimer();
  // Every frame of versus play: the teams' scores from the yellow
  // marbles, the dangers of their own marbles, the advantages and the
  // flowers' weights.
  void updateBalance();
  // Every frame of versus play while not soft-paused: the band and pace
  // the balance asks for, the live flowers, the timer and a drop.
  void updateFlowerDrop(float frameTime);
  // A flower revived between the nests at a route fraction in [low, high).
  void dropFlower(float low, float high);
  // The stage's objects of a versus floor: the team marbles, the yellow
  // marbles and the flower pool.
  void createStageManagers();
  void createMapObjects() override;
  void clearMapObjects();
  void createMarbles();
  void createYellowMarbles(int asked);
  void createFlowers();
  // The floor's sound scene: the versus (7) or challenge (6) cave scene,
  // made, loaded and started when the sound system's game scene is free.
  void createSoundScene();
  // Its record: the kind, the floor byte (the floor in a challenge, else
  // the stage), the course in a challenge, the floor's alpha attribute and
  // the two-player flag.
  void makeSoundSceneInfo(TSGame::CaveFloorInfo& info);
  // A pellet of the named configuration at a point, taking the given
  // carrier counts in place of the configuration's ("zannenn\n" when the
  // lists have none, "birth failed !\n" when the pool is full).
  Pellet* birthPellet(const char* name, const Vector3f& at, int minCarriers, int maxCarriers);
  // A point on the way between the nests, picked by the generated floor at
  // a ratio drawn in [low, high) (the origin on a floor not generated).
  Vector3f routePoint(float low, float high) const;
  // `count` such points in one request, spread about the middle of
  // [low, high), no two at one spot.
  void routePoints(Vector3f* out, int count, float low, float high) const;
  // The escape geyser's menu: opened through the screens for the pad (in
  // two-player play when given, else the section's first pad), pausing
  // the game ("op-kk") while it waits; false when the screens refused.
  bool openEscapeMenu(BaseItem* fountain, Controller* pad);
  // The go-down menu of an exit hole (nothing while the state refuses it);
  // true when it opened. The play state polls its answer
  // (checkHoleMenuResult): yes goes down the hole.
  bool openCaveMoreMenu(BaseItem* hole, Controller* pad);
  bool checkHoleMenuResult();
  // While the menu waits: yes plays the escape cut-scene at the geyser
  // (true), no goes back to play; either clears the menu's bit and the
  // pause.
  bool checkMenuResult();

  bool mIsVersus;

  VsGame::FSM* mFsm = nullptr;
  VsGame::State* mCurrentState = nullptr;
  // The card machine and the enemies it (and the battle) may spawn.
  VsGame::VsCardMgr* mCardMgr = nullptr;
  VsGame::TekiNode mTekiList;
  // Seconds each player's captains stay hidden (the hiding card).
  float mHideTimer[2] = {};
  float mCardTimer[2] = {};
  std::uint8_t mLeaveRequested = 0;
  std::uint8_t mNoTuffletLost = 1;
  std::int32_t mDeadTuffletCount = 0;
  ChallengeGame::StageList mChallengeStages;
  VsGame::StageList mVsStages;
  TuffContainer mStartTufflets;
  char mCaveInfoName[kNameLength] = "caveinfo.txt";
  char mEditMapName[kNameLength] = "random";
  std::int32_t mFloorIndex = 0;
  std::int32_t mEditMapVariant = -2;
  ChallengeGame::StageData* mChallengeStage = nullptr;
  std::int32_t mChallengeStageIndex = 0;
  VsGame::StageData* mVsStage = nullptr;
  std::int32_t mVsStageIndex = 0;
  std::int32_t mHandicap[2] = {2, 2};
  std::int32_t mWinner = -1;
  float mCountRatio = 0.0f;
  float mCountLogRatio = 0.5f;
  float mAdvantage[2] = {};
  float mFlowerWeightSum[2] = {};
  float mFlowerWeightMax[2] = {};
  float mScore[2] = {};
  float mMarbleDanger[2] = {};
  Pellet* mRedMarble = nullptr;
  Pellet* mBlueMarble = nullptr;
  Pellet* mYellowMarbles[kYellowSlots] = {};
  std::int32_t mSprayCounts[2][2] = {};
  // The two further words the title clears (they stay 0).
  std::int32_t mSpare[2] = {};
  std::int32_t mSpareCount = 0;
  std::int32_t mMoney = 0;
  float mTimeLeft = 0.0f;
  std::int32_t mFlowersPlaced = 0;
  float mFlowerTimer = 25.0f;
  std::int32_t mFlowerCount = 0;
  Pellet* mFlowers[kFlowerPool] = {};
  std::int32_t mYellowsSucked[2] = {};
  std::int32_t mYellowsStarted[2] = {};
  // Bit 0x04: the escape menu is open and awaits its answer.
  static constexpr std::uint8_t kEscapeMenuOpen = 0x04;
  std::uint8_t mMenuFlags = 0;
  BaseItem* mMenuHole = nullptr;
  BaseItem* mMenuFountain = nullptr;
  // The section's own graphics FIFO (game configuration "vsFifo" KiB
  // above 0), active while the section lives.
  VSFifo* mVsFifo = nullptr;
  // The floor title's names in the 2D resources (released with the
  // section).
  Resource::MgrCommand mFloorNames{"floor names"};
  char mFloorNamesPath[128] = {};
};

}  // namespace Game
