// File: Game/SingleGameSection.h
//
// The story section: a base game section whose frame is driven by a
// twelve-state machine (file select, world map, loading, above-ground day,
// cave floor, day end, cave day end, results, cut scenes, picture book,
// ending). The section gives its states the cave-entry, next-floor and
// final-geyser menus, the story timer, the meeting and nest-waking cut
// scenes, the tuffs that fall from the sky when a day or floor starts, the
// area's ambient effect and sound scene, and the day end of a cave whose
// time ran out. Game thread.
#pragma once

#include <cstdint>

#include "Game/BaseGameSection.h"
#include "Game/MoviePlayer.h"
#include "TSSystem/TSGame.h"
#include "cw/TitleArchive.h"
#include "efx/efxBase.h"
#include "sysCommonU/BitFlags.h"
#include "sysCommonU/Parameters.h"

namespace cw::Screen {
class AnaDemoRecord;
class DispMemberBase;
class DispMemberCave;
class DispMemberCourseName;
class DispMemberGround;
class DispMemberSMenuAll;
class DispMemberFinalMessage;
class DispMemberFloor;
class DispMemberSave;
}
namespace hd::Screen {
class DispCaveResult;
class DispDayEndResult;
class DispFinalResult;
class DispPayDept;
}

namespace Game {

class BaseItem;
class EnemyBase;
struct EnemyBirthArg;
class MapMgr;
class Onyon;
struct PelletCropMemory;
class SingleGameSection;
class Tuff;
class VMFPlayer;

namespace SingleGame {

enum StateId : std::int32_t {
  kFileState = 0,
  kSelectState = 1,
  kLoadState = 2,
  kGameState = 3,
  kCaveState = 4,
  kDayEndState = 5,
  kCaveDayEndState = 6,
  kMainResultState = 7,
  kCaveResultState = 8,
  kMovieState = 9,
  kZukanState = 10,
  kEndingState = 11,
  kStateCount = 12,
};

class FSM;
class StreamedMovie;
class ZukanBooks;

// A story state: its operations in slot order, then the section's
// callbacks. The base does nothing.
class State : public QKRHeapObject {
 public:
  explicit State(int id) : mId(id) {}
  virtual ~State() = default;
  virtual void init(SingleGameSection&, void* /*arg*/) {}
  virtual void exec(SingleGameSection&) {}
  virtual void cleanup(SingleGameSection&) {}
  virtual void resume() {}
  virtual void restart() {}
  // Through the machine that owns the state.
  virtual void transit(SingleGameSection& section, int id, void* arg);
  virtual void draw(SingleGameSection&, Graphics&) {}
  virtual void onNotify(SingleGameSection&, std::uint32_t, std::uint32_t) {}
  virtual void onMovieStart(SingleGameSection&, MovieConfig*, std::uint32_t, std::uint32_t) {}
  virtual void onMovieDone(SingleGameSection&, MovieConfig*, std::uint32_t, std::uint32_t) {}
  virtual void onMovieCommand(SingleGameSection&, int) {}
  virtual void onHoleIn(SingleGameSection&, BaseItem*) {}
  virtual void onNextFloor(SingleGameSection&, BaseItem*) {}
  virtual void onGeyser(SingleGameSection&, BaseItem*) {}
  virtual void onFadeOut(SingleGameSection&) {}
  virtual void onTimerExpired(SingleGameSection&, int /*timerId*/) {}
  // A captain fell.
  virtual void onNaviDown(SingleGameSection&, int /*naviIndex*/) {}
  // A plucked or self-pulled tuff of a colour not met before has landed.
  virtual void onNewColour(SingleGameSection&, Tuff*) {}

  int mId;
  FSM* mOwner = nullptr;
};

// The story states' container: at most twelve states, registered in id
// order.
class FSM : public QKRHeapObject {
 public:
  static constexpr int kLimit = kStateCount;

  FSM();
  ~FSM();
  // Ignored once twelve are registered; a state whose id is outside
  // 0..11 takes the slot but is not counted.
  void registerState(State* state);
  void start(SingleGameSection& section, int id, void* arg);
  void exec(SingleGameSection& section);
  // An id that is not registered stops the game (checked before any
  // table is read).
  void transit(SingleGameSection& section, int id, void* arg);
  // Null outside 0..count-1.
  State* getState(int index) const;

  State* mStates[kLimit] = {};
  int mIndexToId[kLimit] = {};
  int mIdToIndex[kLimit] = {};
  int mCount = 0;
  int mLimit = kLimit;
  int mLastLeftId = -1;
};

// The cave's time ran out: a 2.5 s wipe while the world stands paused,
// then the next day at the world map.
class CaveDayEndState : public State {
 public:
  static constexpr float kDuration = 2.5f;
  CaveDayEndState() : State(kCaveDayEndState) {}
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;

  float mTimer = 0.0f;
};

}  // namespace SingleGame

// A sound scene's record as the story section makes it: the scene info
// (a cave floor's above ground's) and the area id the scene is chosen by.
struct StorySceneRecord {
  TSGame::CaveFloorInfo mInfo;
  bool mIsCave = false;
  std::int32_t mAreaId = 0;
};

class SingleGameSection : public BaseGameSection {
 public:
  bool hasShipView() const override { return true; }
  // The menu bits.
  static constexpr std::uint8_t kCaveInMenu = 0x01;
  static constexpr std::uint8_t kCaveMoreMenu = 0x02;
  static constexpr std::uint8_t kKanketuMenu = 0x04;
  // The menus' answers.
  static constexpr int kAnswerYes = 1;
  static constexpr int kAnswerNo = 2;
  static constexpr int kAnswerAll = 3;

  explicit SingleGameSection(QKRHeap* heap, bool makeDisplay = true);
  ~SingleGameSection() override;

  // Section.
  bool doUpdate() override;
  void doDraw(Graphics& graphics) override;

  // BaseGameSection.
  int getCurrFloor() override { return mFloorIndex; }
  std::uint32_t getCaveID() override { return mCaveId; }
  bool isVersusSection() override { return false; }
  // The play starts: the game system's play-started flag (value 2), the
  // current sound scene's music and, on a cave floor with no treasure
  // left, the scene without its drones.
  void onStartPlay() override;
  void onFadeOut() override;
  std::uint32_t getCourseCode() override { return static_cast<std::uint32_t>(mCourseCode); }
  void* getCourseInfo() override { return mCourseInfo; }
  const char* getCaveFilename() override { return mCaveFilename; }
  int getTimerId() override { return mTimerId; }
  void onMovieStart(void* config, std::uint32_t a, std::uint32_t b) override;
  void onMovieDone(void* config, std::uint32_t a, std::uint32_t b) override;
  void onMovieCommand(int command) override;
  void onNaviDown(int naviIndex) override;
  void onViewModeChanged(int mode) override;
  void onInit() override;
  void onSetupFloatMap() override;
  void onSetupFloatMemoryEnd() override;
  // The cave visit's lost counters, made once in the section's own heap
  // (the cave's result reads them after the floor's memory is gone).
  void onSetupFixMemoryEnd() override;
  void onSetupFloatMemoryStart() override { mIsLeaving = false; }
  void onClearFloatMap() override;
  int getCurrentCourseIndex() const override;

  // The choices the menus lead to.
  virtual void onNextFloorChosen(BaseItem* hole);
  virtual void onCaveChosen(BaseItem* hole, const char* caveFilename, std::uint32_t caveId);
  virtual void onGeyserChosen(BaseItem* geyser);

  // The cut scenes the world asks for.
  void playOnyonStartMovie(Onyon* onyon);
  void playMeetMovie(Tuff* tuff);

  // The story timer: one at a time.
  void enableTimer(float seconds, int id);
  // Another timer than the running one stops the game; 0 clears any.
  void disableTimer(int id);
  void notifyState(std::uint32_t a, std::uint32_t b);

  // The menus: each opens only while no change of place is under way and
  // it is not open already.
  void openCaveInMenu(BaseItem* hole, std::uint32_t caveId, int captainNumber);
  void openCaveMoreMenu(BaseItem* hole);
  static int followingTuffs();
  static void setLeftBehind(cw::Screen::AnaDemoRecord& record, int following, int onFloor);
  static void markResumeInCave();
  void openKanketuMenu(BaseItem* geyser);
  // The first open menu's answer; true when it leads to another place.
  bool pollCaveMenus();

  void createFallTufflets();
  void enterCaveHole(bool onlyColourZero);
  void restoreTimeOfDay();
  void requestExit() { mIsExiting = true; }
  // The HUD of the day or the floor opened with its record, and the
  // records brought up to date each frame.
  void openPlayHud();
  // The pause menu's pages: the nests' tuffs by colour (red, yellow,
  // blue, white, purple), the steered captain's, the field's, the place,
  // the containers owned, the cave and course, sprays and berries, the
  // items found and the pokos.
  void fillPauseMenuInfo(cw::Screen::DispMemberSMenuAll& record);
  // The treasures and items found on the current floor: two sets of
  // treasure and item bits, forgotten together.
  void clearPelletMemory();
  // Marks the set bits of memory 0 or 1 found in the play data: items
  // always, treasures outside a cave; with `dictionary` the newly found
  // whose configuration has a picture-book entry are marked for the book.
  // The number newly found.
  int applyPelletMemory(int memory, bool inCave, bool dictionary);
  void updateCaveHud();
  void updateGroundHud();
  void fillGroundHud(cw::Screen::DispMemberGround& hud);
  void fillCaveHud(cw::Screen::DispMemberCave& hud);
  // The world tick the play states run.
  bool updateWorld() { return BaseGameSection::doUpdate(); }
  // The day's float memory on the disc thread, waited for.
  void loadFloatMemory();
  // The course or floor world torn down (nothing when none stands).
  void clearHeap();
  // The day's or floor's float memory queued on the disc thread; the load
  // request reads done when it has run.
  void queueFloatMemory();
  // After the queued load: the floor's last set-up on the game thread.
  void onFloatMemoryLoaded() {}
  // The course's name as the cut-scene list knows it (null without one).
  const char* courseDemoName() const;
  // The titles the load shows (the 2D screens; tests replace them).
  virtual void openCourseTitle(cw::Screen::DispMemberCourseName& record);
  virtual void openFloorTitle(cw::Screen::DispMemberFloor& record);
  // When the ready-go or final-floor banner is done: the play starts
  // (onStartPlay).
  void startSceneSound() override;
  // The ending's screens (the 2D screens; tests replace them): the final
  // result and its state (-1 when it is not the current screen, else 0
  // until done), the final message and its answer (1 go on, 2 stop, -10
  // when it is not the current screen).
  virtual void openFinalResultScreen(hd::Screen::DispFinalResult& record);
  virtual int getFinalResultState();
  virtual void openFinalMessageScreen(cw::Screen::DispMemberFinalMessage& record);
  virtual int getFinalMessageAnswer();
  // The result screens (the 2D screens; tests replace them): the day-end
  // pages and their state (-1 before the pages, 0 while they run, then 1
  // done or 2 done without saving and stopping), the cave result and its
  // state (-1 when it is not the current screen, 0 running, 1 done).
  virtual bool openDayEndResultScreen(hd::Screen::DispDayEndResult& record);
  virtual int getDayEndResultState();
  virtual bool openCaveResultScreen(hd::Screen::DispCaveResult& record);
  virtual int getCaveResultState();
  // The play screens of a day or floor (the 2D screens; tests replace
  // them): the pause menu opened with its record and its answer (-1 none,
  // 0 open, 1 go on, 2 end the day, 3 quit, 4 give up), the save prompt
  // and whether it is done, the captain-down and all-lost screens (kinds
  // 0..4) and the cave HUD in its mode (2 on the last floor).
  virtual bool openPauseMenuScreen(cw::Screen::DispMemberSMenuAll& record);
  virtual int readPauseMenu();
  virtual bool openSaveScreen(cw::Screen::DispMemberSave& record);
  virtual bool isSaveScreenDone();
  virtual void openDownScreen(int kind);
  virtual void closeDownScreen();
  virtual void openCaveHudScreen(cw::Screen::DispMemberCave& record, int mode);
  // The day's screens (the 2D screens; tests replace them): the ground
  // HUD, the debt payment and whether it is done, every screen closed
  // (false when that failed).
  virtual void openGroundHudScreen(cw::Screen::DispMemberGround& record);
  virtual void openPayDeptScreen(hd::Screen::DispPayDept& record);
  virtual bool isPayDeptDone();
  virtual bool closeAllScreens();
  // The area's ambient particles (snow, blossom, leaves; none in an area
  // without), started at the steered captain and let live out.
  void startAmbientEffect();
  void fadeAmbientEffect();
  // The ambient effect follows the steered captain (it stays with the
  // last one while none is steered).
  void followActiveNavi();
  // The ambient effect let go with the area (its emitter already gone).
  void dropAmbientEffect();
  // Gives the pad, camera and viewport to captain 0 or 1.
  void giveControlTo(int naviIndex);
  // Whether a cut scene plays now.
  bool isMoviePlaying() const { return mMoviePlays != nullptr && mMoviePlays(); }
  // Play runs: the play-active flag is set and neither a pause, a cut
  // scene nor one of the section's menus holds it.
  bool isPlayRunning() const;
  // On entering a day or floor: the all-found display off, and whether no
  // treasure point lies anywhere on the map.
  void checkTreasurePoints();
  // The picture book's screens and births (tests replace them), and
  // whether it loads the enemies' pictures.
  virtual SingleGame::ZukanBooks* zukanBooks();
  virtual EnemyBase* birthZukanEnemy(int type, EnemyBirthArg& arg);
  virtual bool hasEnemyTextures() { return true; }
  // A streamed-movie player for the opening and ending movies (tests
  // replace it).
  virtual SingleGame::StreamedMovie* makeStreamedMovie();
  // The cut-scene player's calls back into the section.
  void movieStarted(MovieConfig* config, std::uint32_t a, std::uint32_t b) { onMovieStart(config, a, b); }
  void movieDone(MovieConfig* config, std::uint32_t a, std::uint32_t b) { onMovieDone(config, a, b); }
  Delegate3<SingleGameSection, MovieConfig*, std::uint32_t, std::uint32_t> mMovieStartDelegate{
      this, &SingleGameSection::movieStarted};
  Delegate3<SingleGameSection, MovieConfig*, std::uint32_t, std::uint32_t> mMovieDoneDelegate{
      this, &SingleGameSection::movieDone};

  // What the section reaches outside: the screens' menus, the cut-scene
  // player and the sound scene. Tests replace them.
  virtual bool openMenu(int menuBit, cw::Screen::DispMemberBase& record);
  virtual int readMenuAnswer(int menuBit);
  virtual int playMovie(MoviePlayArg& arg);
  // A cut scene the disc does not hold starts and ends at once: both come
  // at the start of the next update, as a played scene's would, so the
  // state that asked for it finishes its own step first.
  // Whether the section answers such a scene itself (it has a callback
  // and a folder); a caller ends any other one at once.
  static bool answersMissingScene(const MoviePlayArg& arg) {
    return (arg.mDoneCallback != nullptr || arg.mLoadDoneCallback != nullptr) && arg.mFolder != nullptr;
  }
  struct MissingScene {
    char mFolder[32];
    MovieCallback* mStart;
    MovieCallback* mDone;
    std::uint32_t mValue;
  };
  static constexpr int kMissingSceneLimit = 4;
  void endMissingScenes();
  MissingScene mMissingScenes[kMissingSceneLimit] = {};
  int mMissingSceneCount = 0;
  virtual void startSoundScene(const StorySceneRecord& record);
  // The above-ground map of the course being played.
  virtual MapMgr* makeGroundMap();

  // The area id of the ground scene of a course on a day.
  static int groundAreaId(int courseIndex, std::uint32_t day);

  float mTimerSeconds = 0.0f;
  bool mTimerArmed = false;
  std::int32_t mTimerId = 0;
  std::uint8_t mMenuFlags = 0;
  BaseItem* mCaveHole = nullptr;
  BaseItem* mMoreHole = nullptr;
  BaseItem* mGeyser = nullptr;
  std::uint32_t mCaveId = 0;
  bool mIsLeaving = false;
  char mCaveFilename[32] = {};
  bool mIsExiting = false;
  DvdThreadRequest mFloatLoadRequest;
  std::int32_t mFloorIndex = 0;
  CourseInfo* mCourseInfo = nullptr;
  FourCharId mCaveIdCode;
  std::int32_t mCourseCode = 0;
  bool mInCave = false;
  // The world map was shown on this visit of the story (cleared when a
  // course is chosen or the story is left).
  bool mWorldMapShown = false;
  // The archives the course and floor titles take from the 2D resource
  // manager, loaded before they open.
  cw::Screen::TitleArchive mCourseTitleArchive;
  cw::Screen::TitleArchive mFloorTitleArchive;
  // The area's ambient effect (snow, blossom or leaves; null in an area
  // without one or in a cave), made with the area and following the
  // steered captain.
  efx::TChasePos* mAmbientEffect = nullptr;
  SingleGame::FSM* mFsm = nullptr;
  SingleGame::State* mCurrentState = nullptr;
  // The last sound scene made (its area id, -1 before the first).
  StorySceneRecord mSceneRecord;
  // The counts the last cave-entry menu was opened with.
  std::int32_t mMenuTuffCount = 0;
  // The ticks the sound scene was last told to fade over (0 none).
  std::int32_t mSoundFadeTicks = 0;
  // The floor's found treasures and items (sets 0 and 2 treasures, 1 and
  // 3 items) and whether any bit is set.
  BitFlags mPelletMemory[4];
  std::uint8_t mPelletMemoryBytes[4][32] = {};
  std::uint8_t mPelletMemoryUsed = 0;
  // The cave visit's losses: the treasures and items left behind by
  // kind (null: none, then no loss is kept), and whether the captains fell so the corpses
  // carried were lost too.
  PelletCropMemory* mCaveLost = nullptr;
  bool mTreasuresLost = false;
  // The all-treasures-found display is up; no treasure point was on the
  // map when the day or floor began.
  std::uint8_t mAllTreasureShown = 0;
  std::uint8_t mNoTreasurePoint = 0;
  // The timer's movie test (tests of the story timer replace it).
  bool (*mMoviePlays)() = nullptr;
};

}  // namespace Game
