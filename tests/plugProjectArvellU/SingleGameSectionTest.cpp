// The story section: its twelve-state machine, the story timer, the cave
// menus with their pauses and answers, the tuffs that fall at the start of
// a day, the cut scenes it asks for, the sound scene's area and the day
// end of a cave whose time ran out.
#include "Game/SingleGameSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Screen/Game2DMgr.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemCave.h"
#include "Game/ItemHole.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "cw/AnaDemo.h"
#include "cw/DispMembers.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "sysVTU/System.h"
#include "sysVTU/Wipe.h"

namespace {

using Game::SingleGameSection;
using Game::SingleGame::FSM;
using Game::SingleGame::State;
using story_test::StoryTest;
using story_test::TestStory;

std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// A state that writes its id and each call into the log.
struct RecordingState : public State {
  explicit RecordingState(int id) : State(id) {}
  void note(const char* what) { calls().push_back(std::to_string(mId) + " " + what); }
  void init(SingleGameSection&, void*) override { note("init"); }
  void exec(SingleGameSection&) override { note("exec"); }
  void cleanup(SingleGameSection&) override { note("cleanup"); }
  void onTimerExpired(SingleGameSection&, int id) override { note(("timer " + std::to_string(id)).c_str()); }
  void onHoleIn(SingleGameSection&, Game::BaseItem*) override { note("holeIn"); }
  void onNextFloor(SingleGameSection&, Game::BaseItem*) override { note("nextFloor"); }
  void onGeyser(SingleGameSection&, Game::BaseItem*) override { note("geyser"); }
};

// The number of draws that take the generator from one state to another.
int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

class StorySection : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    calls().clear();
  }
  // A machine of recording states 0..11 started in `first`.
  FSM* recordingMachine(TestStory& story, int first) {
    // In the section's heap, like the machine the section makes.
    QKRHeap* current = QKRHeap::getCurrentHeap();
    if (story.mHeapBeforeFloat != nullptr) QKRHeap::makeCurrent(story.mHeapBeforeFloat);
    delete story.mFsm;
    story.mFsm = new FSM();
    for (int id = 0; id < Game::SingleGame::kStateCount; ++id) story.mFsm->registerState(new RecordingState(id));
    QKRHeap::makeCurrent(current);
    story.mFsm->start(story, first, nullptr);
    calls().clear();
    return story.mFsm;
  }
  TestStory* bareStory() {
    section_ = new TestStory(parent_);
    makeGameSystem(section_);
    return section_;
  }
};

TEST_F(StorySection, TheMachineHoldsTwelveStatesAndRefusesAnUnknownIdBeforeItIndexes) {
  TestStory& story = *bareStory();
  FSM* fsm = recordingMachine(story, 3);
  EXPECT_EQ(fsm->mCount, 12);
  fsm->registerState(new RecordingState(4));
  EXPECT_EQ(fsm->mCount, 12) << "a thirteenth is ignored";
  EXPECT_EQ(fsm->getState(11)->mId, 11);
  EXPECT_EQ(fsm->getState(12), nullptr);
  EXPECT_EQ(fsm->getState(-1), nullptr);

  fsm->transit(story, 5, nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"3 cleanup", "5 init"}));
  EXPECT_EQ(fsm->mLastLeftId, 3);
  EXPECT_EQ(story.mCurrentState->mId, 5);

  for (const int id : {12, -1, 1000}) {
    calls().clear();
    fsm->transit(story, id, nullptr);
    EXPECT_EQ(panics_.only(), "T2Assert") << id;
    panics_.messages().clear();
    EXPECT_TRUE(calls().empty()) << id << ": the current state is not left";
    EXPECT_EQ(story.mCurrentState->mId, 5) << id;
  }

  // A state with an id outside the table takes a slot but is not counted.
  FSM other;
  other.registerState(new RecordingState(0));
  other.registerState(new RecordingState(15));
  EXPECT_EQ(other.mCount, 1);
  EXPECT_NE(other.mStates[1], nullptr);
  EXPECT_EQ(other.getState(1), nullptr);
}

// The banners' hand-over: the scene-music flag, then the music of a
// sound scene when one runs (none here).
TEST_F(StorySection, TheBannersSceneSoundSetsTheSceneMusicFlag) {
  TestStory* story = bareStory();
  ASSERT_FALSE(Game::gameSystem->isFlag(2));
  story->startSceneSound();
  EXPECT_TRUE(Game::gameSystem->isFlag(2));
}

TEST_F(StorySection, OneStoryTimerRunsAtATimeAndDisablingAnotherIsFatal) {
  TestStory& story = *bareStory();
  story.enableTimer(30.0f, 1);
  story.enableTimer(5.0f, 2);
  EXPECT_EQ(story.getTimerId(), 1) << "the first timer keeps its id";
  EXPECT_FLOAT_EQ(story.mTimerSeconds, 30.0f);
  EXPECT_TRUE(story.mTimerArmed);

  story.disableTimer(2);
  EXPECT_EQ(panics_.only(), "CurrTimer (1) : disableTimer(2)\n");
  panics_.messages().clear();
  story.enableTimer(8.0f, 3);
  story.disableTimer(3);
  EXPECT_TRUE(panics_.messages().empty());
  story.enableTimer(8.0f, 4);
  story.disableTimer(0);
  EXPECT_TRUE(panics_.messages().empty()) << "0 clears whatever runs";
  EXPECT_EQ(story.getTimerId(), 0);
  EXPECT_FALSE(story.mTimerArmed);
}

TEST_F(StorySection, TheStoryTimerCountsOnlyWhileThePlayIsLive) {
  static bool moviePlays = false;
  const struct {
    const char* name;
    bool freeze, softPause, movie, live;
    bool counts;
  } cases[] = {
      {"live", false, false, false, true, true},   {"menu freeze", true, false, false, true, false},
      {"soft pause", false, true, false, true, false}, {"movie", false, false, true, true, false},
      {"flag bit 5 clear", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    TestStory& story = *bareStory();
    recordingMachine(story, Game::SingleGame::kGameState);
    story.mMoviePlays = [] { return moviePlays; };
    moviePlays = c.movie;
    Game::GameSystem& game = *Game::gameSystem;
    game.mIsMenuFreeze = c.freeze ? 1 : 0;
    if (c.softPause) game.setPause(true, "test", 0);
    if (c.live) game.setFlag(Game::GameSystem::kPlayActive);
    const float dt = sys->mDeltaTime;
    story.enableTimer(1.5f * dt, 7);
    story.doUpdate();
    EXPECT_FLOAT_EQ(story.mTimerSeconds, c.counts ? 0.5f * dt : 1.5f * dt) << c.name;
    story.doUpdate();
    const bool expired = std::find(calls().begin(), calls().end(), "3 timer 7") != calls().end();
    EXPECT_EQ(expired, c.counts) << c.name << ": below 0 the state is told with the timer's id; " << calls().size();
    delete section_;
    section_ = nullptr;
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
  }
  moviePlays = false;
}

// ---- The cave menus ----

// A day loaded by the section's own machine, whose day and world-map
// states are recording ones (the day's own tests are StoryDayStateTest).
class StoryDay : public StorySection {
 protected:
  void SetUp() override {
    StorySection::SetUp();
    makeStory();
    loadDay();
    recordState(Game::SingleGame::kSelectState);
    recordState(Game::SingleGame::kGameState);
    calls().clear();
  }
  // The machine's state of that id replaced by a recording one.
  void recordState(int id) {
    FSM& fsm = *section_->mFsm;
    const int index = fsm.mIdToIndex[id];
    QKRHeap* current = QKRHeap::getCurrentHeap();
    if (section_->mHeapBeforeFloat != nullptr) QKRHeap::makeCurrent(section_->mHeapBeforeFloat);
    delete fsm.mStates[index];
    fsm.mStates[index] = new RecordingState(id);
    fsm.mStates[index]->mOwner = &fsm;
    QKRHeap::makeCurrent(current);
  }
  void enter(int id) {
    section_->mFsm->transit(*section_, id, nullptr);
    calls().clear();
  }
  Game::Tuff* tuff(int colour, Game::Navi* navi) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg arg;
    t->init(&arg);
    t->changeShape(colour);
    t->mNavi = navi;
    return t;
  }
  Game::Navi* navi(int i) { return Game::naviMgr != nullptr ? Game::naviMgr->getAt(i) : nullptr; }
};

TEST_F(StoryDay, TheCaveEntryMenuCountsTheCaptainsFreeTuffsAndMarksThem) {
  ASSERT_NE(navi(0), nullptr);
  ASSERT_NE(navi(1), nullptr);
  Matrix34 hand;
  const struct {
    std::uint32_t cave;
    int count;
    bool redMarked;
  } cases[] = {{makeFourCharId("c_01"), 2, true}, {makeFourCharId("y_04"), 1, false}};
  for (const auto& c : cases) {
    Game::tuffMgr->killAll();
    Game::Tuff* blue = tuff(0, navi(0));
    Game::Tuff* red = tuff(1, navi(0));
    Game::Tuff* other = tuff(0, navi(1));
    Game::Tuff* held = tuff(0, navi(0));
    held->mCaptureMatrix = &hand;
    Game::Tuff* alone = tuff(0, nullptr);
    other->mMoveFlags |= Game::FakeTuff::kCaveEntryMark;
    section_->mMenuFlags = 0;
    section_->openCaveInMenu(nullptr, c.cave, 0);
    EXPECT_EQ(section_->lastCount, c.count) << c.cave;
    EXPECT_EQ(section_->mMenuTuffCount, c.count) << c.cave;
    auto marked = [](Game::Tuff* t) { return (t->mMoveFlags & Game::FakeTuff::kCaveEntryMark) != 0; };
    EXPECT_TRUE(marked(blue)) << c.cave;
    EXPECT_EQ(marked(red), c.redMarked) << c.cave;
    EXPECT_FALSE(marked(other)) << c.cave << ": another captain's tuff loses the mark";
    EXPECT_FALSE(marked(held)) << c.cave;
    EXPECT_FALSE(marked(alone)) << c.cave;
    held->mCaptureMatrix = nullptr;
  }
}

// The entry prompt's record: the cave's treasures from the play data,
// the tuffs the captain brings and the field's tuffs that are not wild,
// the cave complete in an all-open game; once it opens, a save resumes
// inside that cave on its first floor of the course being played.
TEST_F(StoryDay, TheCaveEntryMenuFillsItsRecordAndASaveFromThereResumesInTheCave) {
  Game::CourseInfo played;
  section_->mCourseInfo = &played;
  const int course = 0;
  const std::uint32_t cave = makeFourCharId("c_01");
  Game::tuffMgr->killAll();
  tuff(0, navi(0));
  tuff(2, navi(0));
  Game::GameStat::clear();
  for (int i = 0; i < 7; ++i) Game::GameStat::aliveTuffs.incColor(i % 3);
  Game::GameStat::wildTuffs.incColor(1);
  Game::GameStat::wildTuffs.incColor(1);
  for (const bool opens : {false, true}) {
    SCOPED_TRACE(opens ? "opened" : "refused by the screens");
    Game::PlayData& play = *Game::playData;
    play.mSaveFlag = 1;
    play.mAllOpen = true;
    play.setCurrentCourse(course + 1);
    play.mCaveSaveData.mCurrentCave.setID(makeFourCharId("none"));
    play.mCaveSaveData.mFloor = 4;
    play.mCaveSaveData.mInCave = 0;
    section_->mMenuFlags = 0;
    section_->menuOpens = opens;
    section_->lastPrompt = cw::Screen::DispMemberCaveMore();
    section_->openCaveInMenu(nullptr, cave, 0);
    const cw::Screen::AnaDemoRecord& record = section_->lastPrompt;
    EXPECT_EQ(record.mCaveId, cave);
    EXPECT_EQ(record.mTuffletsWith, 2);
    EXPECT_EQ(record.mTuffletsAll, 5) << "seven on the field, two of them wild";
    EXPECT_EQ(record.mCaveComplete, 1) << "the all-open game";
    EXPECT_EQ(play.mSaveFlag, opens ? 3 : 1);
    EXPECT_EQ(play.getCurrentCourse(), opens ? course : course + 1);
    EXPECT_EQ(play.mCaveSaveData.mCurrentCave.mId, opens ? cave : makeFourCharId("none"));
    EXPECT_EQ(play.mCaveSaveData.mFloor, opens ? 0 : 4);
    EXPECT_EQ(play.isInCave(), opens);
  }
  Game::playData->mAllOpen = false;
  section_->lastPrompt = cw::Screen::DispMemberCaveMore();
  section_->mMenuFlags = 0;
  section_->menuOpens = true;
  section_->openCaveInMenu(nullptr, cave, 0);
  EXPECT_EQ(section_->lastPrompt.mCaveComplete, 0);
  section_->mCourseInfo = nullptr;
  Game::GameStat::clear();
  // The treasure counts ask the play data of a course the stage list
  // does not hold.
  panics_.messages().clear();
}

// The go-deeper and the geyser prompts warn of the tuffs that stay: with
// every tuff of the floor following none, with some following some, with
// none following all; a floor without tuffs leaves nobody behind. Either
// prompt also makes a save resume inside the cave.
TEST_F(StoryDay, TheLeavingMenusWarnOfTheTuffsLeftOnTheFloor) {
  const struct {
    int following, onFloor;
    std::uint8_t some, all;
    int warning;
  } cases[] = {{5, 5, 0, 0, 0}, {3, 5, 1, 0, 1}, {0, 5, 1, 1, 2}, {0, 0, 0, 0, 0}};
  const struct {
    int bit;
    int kind;
  } menus[] = {{SingleGameSection::kCaveMoreMenu, cw::newScreen::ObjAnaDemo::kDown},
               {SingleGameSection::kKanketuMenu, cw::newScreen::ObjAnaDemo::kExit}};
  for (const auto& m : menus) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "menu " << m.bit << ": " << c.following << " of " << c.onFloor);
      Game::GameStat::clear();
      // Followers of both captains count; the rest walk free or sleep as
      // sprouts.
      for (int i = 0; i < c.following; ++i) {
        Game::GameStat::formationTuffs[Game::GameStat::captainBucket(i % 2)].incColor(i % 3);
      }
      for (int i = 0; i < c.onFloor; ++i) {
        (i % 2 == 0 ? Game::GameStat::aliveTuffs : Game::GameStat::sproutTuffs).incColor(i % 3);
      }
      Game::playData->mSaveFlag = 1;
      section_->mMenuFlags = 0;
      section_->lastPrompt = cw::Screen::DispMemberCaveMore();
      if (m.bit == SingleGameSection::kCaveMoreMenu) section_->openCaveMoreMenu(nullptr);
      if (m.bit == SingleGameSection::kKanketuMenu) section_->openKanketuMenu(nullptr);
      const cw::Screen::AnaDemoRecord& record = section_->lastPrompt;
      EXPECT_EQ(record.mSomeLeftBehind, c.some);
      EXPECT_EQ(record.mAllLeftBehind, c.all);
      EXPECT_EQ(cw::newScreen::ObjAnaDemo::warningFor(m.kind, record), c.warning);
      EXPECT_EQ(Game::playData->mSaveFlag, 3);
    }
  }
  Game::GameStat::clear();
}

TEST_F(StoryDay, EachMenuPausesWithItsReasonOpensOnceAndNeverWhileLeaving) {
  const struct {
    int bit;
    const char* reason;
  } cases[] = {{SingleGameSection::kCaveInMenu, "open_caveIn"},
               {SingleGameSection::kCaveMoreMenu, "openCaveMore"},
               {SingleGameSection::kKanketuMenu, "openKanketu"}};
  auto open = [this](int bit) {
    if (bit == SingleGameSection::kCaveInMenu) section_->openCaveInMenu(nullptr, makeFourCharId("c_01"), 0);
    if (bit == SingleGameSection::kCaveMoreMenu) section_->openCaveMoreMenu(nullptr);
    if (bit == SingleGameSection::kKanketuMenu) section_->openKanketuMenu(nullptr);
  };
  for (const auto& c : cases) {
    section_->mMenuFlags = 0;
    section_->opened.clear();
    Game::gameSystem->setPause(false, "test", 0);
    Game::gameSystem->setMoviePause(false, "test");
    section_->mIsLeaving = true;
    open(c.bit);
    EXPECT_TRUE(section_->opened.empty()) << c.reason;
    section_->mIsLeaving = false;
    open(c.bit);
    open(c.bit);
    EXPECT_EQ(section_->opened, std::vector<int>{c.bit}) << c.reason;
    EXPECT_EQ(section_->mMenuFlags, c.bit) << c.reason;
    EXPECT_TRUE(Game::gameSystem->paused()) << c.reason;
    EXPECT_EQ(Game::gameSystem->mPauseDelay, 3) << c.reason;
    EXPECT_STREQ(Game::gameSystem->mPauseReason, c.reason);
    EXPECT_EQ(Game::gameSystem->mIsMoviePause, 1) << c.reason;
  }
  // A menu the screens do not open leaves everything as it was.
  section_->mMenuFlags = 0;
  section_->menuOpens = false;
  Game::gameSystem->setPause(false, "test", 0);
  section_->openKanketuMenu(nullptr);
  EXPECT_EQ(section_->mMenuFlags, 0);
  EXPECT_FALSE(Game::gameSystem->paused());
}

// The captain's requests reach the running story's menus: an entrance
// with its own cave id and the asking captain, the hole's go-deeper menu and
// the geyser's leave menu, each remembering its item.
TEST_F(StoryDay, TheCaptainsRequestsOpenTheRunningStorysCaveHoleAndGeyserMenus) {
  Game::NaviRequests& requests = Game::NaviRequests::get();
  ASSERT_NE(requests.hole, nullptr);
  ASSERT_NE(requests.cave, nullptr);
  ASSERT_NE(requests.geyser, nullptr);
  Game::ItemCave::Item cave;
  cave.mCaveId.setID(makeFourCharId("y_04"));
  Game::ItemHole::Item hole;
  Game::ItemBigFountain::Item geyser;
  requests.cave(&cave, 1);
  EXPECT_EQ(section_->opened, std::vector<int>{SingleGameSection::kCaveInMenu});
  EXPECT_EQ(section_->mCaveHole, &cave);
  EXPECT_EQ(section_->mCaveId, makeFourCharId("y_04"));
  requests.hole(&hole, nullptr);
  EXPECT_EQ(section_->mMoreHole, &hole);
  requests.geyser(&geyser, nullptr);
  EXPECT_EQ(section_->mGeyser, &geyser);
  EXPECT_EQ(section_->opened, (std::vector<int>{SingleGameSection::kCaveInMenu, SingleGameSection::kCaveMoreMenu,
                                                SingleGameSection::kKanketuMenu}));
}

// Leaving a floor, down a hole or by a geyser, every sprout still planted is
// a lost tufflet; pulled ones are not.
TEST_F(StoryDay, LeavingTheFloorCountsThePlantedSproutsAsLost) {
  ASSERT_NE(Game::ItemTuffhead::mgr, nullptr);
  std::vector<Game::ItemTuffhead::Item*> sprouts;
  for (int i = 0; i < 3; ++i) {
    Game::ItemTuffhead::Item* sprout = Game::ItemTuffhead::mgr->birth();
    ASSERT_NE(sprout, nullptr);
    sprout->init(nullptr);
    sprouts.push_back(sprout);
  }
  sprouts[2]->kill(nullptr);
  for (const bool byGeyser : {false, true}) {
    SCOPED_TRACE(byGeyser);
    Game::DeathMgr::clear();
    section_->mIsLeaving = false;
    if (byGeyser) {
      section_->onGeyserChosen(nullptr);
    } else {
      section_->onNextFloorChosen(nullptr);
    }
    EXPECT_EQ(Game::DeathMgr::getDay(0), 2);
    EXPECT_EQ(Game::DeathMgr::getDay(Game::DeathMgr::kAll), 2);
  }
}

TEST_F(StoryDay, TheCaveEntryAnswersStayGoBackOrEnterWithFullLives) {
  enter(Game::SingleGame::kGameState);
  const float full = Game::naviMgr->mParms->mNaviParms.mLife();
  const struct {
    int answer;
    const char* reason;
    bool paused, open, chosen;
  } cases[] = {{3, "cave-zenkai", true, true, false}, {2, "cave-no", false, false, false},
               {1, "cave-yes", false, false, true}};
  for (const auto& c : cases) {
    calls().clear();
    section_->mIsLeaving = false;
    section_->mMenuFlags = 0;
    Game::playData->mNaviLife[0] = Game::playData->mNaviLife[1] = 1.0f;
    section_->openCaveInMenu(nullptr, makeFourCharId("c_01"), 0);
    section_->answer = c.answer;
    EXPECT_EQ(section_->pollCaveMenus(), c.chosen) << c.reason;
    EXPECT_EQ(Game::gameSystem->mIsMoviePause, 0) << c.reason;
    EXPECT_EQ(Game::gameSystem->paused(), c.paused) << c.reason;
    if (!c.paused) {
      EXPECT_STREQ(Game::gameSystem->mPauseReason, c.reason);
    }
    EXPECT_EQ((section_->mMenuFlags & SingleGameSection::kCaveInMenu) != 0, c.open) << c.reason;
    EXPECT_EQ(calls(), c.chosen ? std::vector<std::string>{"3 holeIn"} : std::vector<std::string>{})
        << c.reason;
    EXPECT_FLOAT_EQ(Game::playData->mNaviLife[0], c.chosen ? full : 1.0f) << c.reason;
    EXPECT_FLOAT_EQ(Game::playData->mNaviLife[1], c.chosen ? full : 1.0f) << c.reason;
    EXPECT_EQ(section_->mIsLeaving, c.chosen) << c.reason;
    EXPECT_EQ(section_->mInCave, c.chosen) << c.reason;
  }
  // The next-floor menu keeps the captains' current lives; the geyser's
  // leaves the cave.
  section_->mIsLeaving = false;
  section_->mMenuFlags = 0;
  calls().clear();
  navi(0)->mLife = 31.0f;
  navi(1)->mLife = 17.0f;
  section_->openCaveMoreMenu(nullptr);
  section_->answer = 1;
  EXPECT_TRUE(section_->pollCaveMenus());
  EXPECT_FLOAT_EQ(Game::playData->mNaviLife[0], 31.0f);
  EXPECT_FLOAT_EQ(Game::playData->mNaviLife[1], 17.0f);
  section_->mIsLeaving = false;
  section_->openKanketuMenu(nullptr);
  EXPECT_TRUE(section_->pollCaveMenus());
  EXPECT_FALSE(section_->mInCave);
  EXPECT_EQ(calls(), (std::vector<std::string>{"3 nextFloor", "3 geyser"}));
}

// ---- The falling tuffs ----

TEST_F(StoryDay, EachFallingTuffDrawsSixTimesAndFallsFromHighAboveTheCentre) {
  Game::tuffMgr->killAll();
  Game::TuffContainer& stored = Game::playData->mCaveSaveData.mFormation;
  stored.clear();
  stored.getCount(0, 0) = 2;
  stored.getCount(1, 2) = 1;
  Vector3f centre(0.0f, 0.0f, 0.0f);
  if (Game::naviMgr->getActiveNavi() != nullptr) centre = Game::naviMgr->getActiveNavi()->getPosition();
  if (Game::mapMgr != nullptr) centre.y = Game::mapMgr->getHeight(centre);
  const std::uint32_t before = qstl::rng::get_sim_state();
  section_->createFallTufflets();
  // Five draws of the fall and one of the falling state's drag a tuff.
  EXPECT_EQ(drawsBetween(before, qstl::rng::get_sim_state()), 18);
  EXPECT_EQ(stored.getTotal(), 0);
  std::vector<Game::Tuff*> fallen;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    if (Game::tuffMgr->isLive(i)) fallen.push_back(&Game::tuffMgr->mArray[i]);
  }
  ASSERT_EQ(fallen.size(), 3u);
  const int colours[3][2] = {{0, 0}, {0, 0}, {1, 2}};
  for (int i = 0; i < 3; ++i) {
    Game::Tuff& t = *fallen[i];
    EXPECT_EQ(t.getStateID(), 15) << i;
    EXPECT_TRUE(t.isInMovie() && t.isMovieExtra()) << i << ": it falls into the opening scene as an extra";
    EXPECT_EQ(t.mColourKind, colours[i][0]) << i;
    EXPECT_EQ(t.mHappa, colours[i][1]) << i;
    const Vector3f at = t.getPosition();
    const float dx = at.x - centre.x;
    const float dz = at.z - centre.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(r, 14.9f) << i;
    EXPECT_LE(r, 55.1f) << i;
    EXPECT_GE(at.y - centre.y, 1620.0f) << i;
    EXPECT_LE(at.y - centre.y, 1740.0f) << i;
  }
  // The opening scene the disc lacks ends at the next update as a played
  // one would: its extras leave it.
  ASSERT_NE(Game::moviePlayer, nullptr);
  section_->missingMovies = true;
  Game::MoviePlayArg arg;
  arg.mFolder = "s00_coursein";
  arg.mDoneCallback = &section_->mMovieDoneDelegate;
  section_->playMovie(arg);
  section_->endMissingScenes();
  for (Game::Tuff* t : fallen) EXPECT_FALSE(t->isInMovie() || t->isMovieExtra());
}

TEST_F(StoryDay, AFallBeyondTheManagersRoomLeavesTheSurplusStored) {
  Game::tuffMgr->killAll();
  Game::TuffContainer& stored = Game::playData->mCaveSaveData.mFormation;
  stored.clear();
  stored.getCount(2, 1) = 103;
  section_->createFallTufflets();
  EXPECT_EQ(stored.getCount(2, 1), 3) << "only the born left the container";
  section_->createFallTufflets();
  EXPECT_EQ(stored.getCount(2, 1), 3) << "no room: nothing is lost";
}

// ---- The HUD records ----

// Each frame's HUD record: the treasure search from the steered captain
// (reach 900, less the treasure's own radius; the search's result as the
// sensor's state, 5 with no captain steered), the lamp once every treasure
// is found with its fanfare only where the day began with treasures, the
// panel in front, the final floor and the sensor item.
TEST_F(StoryDay, TheHudRecordsCarryTheTreasureSearchTheSensorAndTheFrontPanel) {
  ASSERT_NE(Game::Radar::mgr, nullptr);
  ASSERT_NE(navi(0), nullptr);
  ASSERT_NE(navi(1), nullptr);
  Game::Navi* steered = Game::naviMgr->getActiveNavi();
  ASSERT_NE(steered, nullptr);
  const Vector3f from = steered->getPosition();
  Game::Tuff* treasure = tuff(2, nullptr);
  Sys::Sphere bounds;
  const struct {
    float away;  // -1: no treasure on the map
    bool dayBeganEmpty;
    int state;
    float distance;
    int lamp, first;
  } cases[] = {{300.0f, false, Game::Radar::kFound, -1.0f, 0, 0},
               {1000.0f, false, Game::Radar::kNoneInReach, 900.0f, 0, 0},
               {-1.0f, false, Game::Radar::kNoTreasure, 900.0f, 1, 1},
               {-1.0f, true, Game::Radar::kNoTreasure, 900.0f, 1, 0}};
  for (const auto& c : cases) {
    Game::Radar::mgr->clear();
    if (c.away >= 0.0f) {
      treasure->setPosition(from + Vector3f(0.0f, 40.0f, c.away), false);
      Game::Radar::Mgr::attach(treasure, 16, 0);
    }
    treasure->getBoundingSphere(bounds);
    section_->mNoTreasurePoint = c.dayBeganEmpty ? 1 : 0;
    section_->mAllTreasureShown = 0;
    cw::Screen::DispMemberGround ground;
    section_->fillGroundHud(ground);
    EXPECT_EQ(ground.mSensorState, c.state) << c.away;
    EXPECT_FLOAT_EQ(ground.mTreasureDistance, c.distance < 0.0f ? c.away - bounds.mRadius : c.distance) << c.away;
    EXPECT_EQ(ground.mSensorLamp, c.lamp) << c.away;
    EXPECT_EQ(ground.mSensorFirst, c.first) << c.away;
  }
  // The fanfare once: the next frame's record lights the lamp without it.
  section_->updateGroundHud();
  cw::Screen::DispMemberGround later;
  section_->fillGroundHud(later);
  EXPECT_EQ(later.mSensorFirst, 0);

  // No captain steered: state 5, the shown captain's panel in front.
  Controller* pads[2] = {navi(0)->mController, navi(1)->mController};
  navi(0)->mController = nullptr;
  navi(1)->mController = nullptr;
  section_->mPlayerViewMode = Game::BaseGameSection::kViewSecond;
  cw::Screen::DispMemberCave cave;
  section_->fillCaveHud(cave);
  EXPECT_EQ(cave.mSensorState, 5);
  EXPECT_EQ(cave.mNavi[0].mActive, 0);
  EXPECT_EQ(cave.mNavi[1].mActive, 1);
  navi(0)->mController = pads[0];
  navi(1)->mController = pads[1];
  section_->mPlayerViewMode = Game::BaseGameSection::kViewFirst;

  // The final floor of a three-floor cave.
  Game::Cave::CaveInfo info;
  info.mParms.mFloorMax.mValue = 3;
  Game::Cave::CaveInfo* saved = section_->mCaveInfo;
  section_->mCaveInfo = &info;
  for (int floor : {1, 2}) {
    section_->mFloorIndex = floor;
    cw::Screen::DispMemberCave record;
    section_->fillCaveHud(record);
    EXPECT_EQ(record.mFinalFloor, floor == 2 ? 1 : 0) << floor;
  }
  section_->mCaveInfo = saved;
  section_->mFloorIndex = 0;

  // The sensor item: owned above ground at once; in a cave once it was
  // introduced there (demo flag 54), which the first cave frame does.
  Game::PlayData& play = *Game::playData;
  const BitFlags items = play.mFoundItemFlags;
  std::uint8_t itemBits[2] = {};
  play.mFoundItemFlags.create(12, itemBits);
  cw::Screen::DispMemberGround before;
  section_->fillGroundHud(before);
  EXPECT_EQ(before.mSensorOwned, 0);
  play.setFoundItemFlag(8);
  cw::Screen::DispMemberGround owned;
  section_->fillGroundHud(owned);
  EXPECT_EQ(owned.mSensorOwned, 1);
  cw::Screen::DispMemberCave unseen;
  section_->fillCaveHud(unseen);
  EXPECT_EQ(unseen.mSensorOwned, 0);
  ASSERT_NE(Screen::Game2DMgr::sInstance, nullptr);
  section_->updateCaveHud();
  EXPECT_TRUE(play.isDemoFlag(54));
  cw::Screen::DispMemberCave seen;
  section_->fillCaveHud(seen);
  EXPECT_EQ(seen.mSensorOwned, 1);
  play.mFoundItemFlags = items;
}

// ---- The area ----

// The area's ambient particles by course (snow, blossom, none, leaves),
// started where the steered captain stands and following the other one
// when the player switches.
TEST_F(StoryDay, TheAreasAmbientEffectFollowsTheSteeredCaptain) {
  ASSERT_NE(navi(0), nullptr);
  ASSERT_NE(navi(1), nullptr);
  struct Case {
    int course;
    int effect;  // 0 none
  };
  for (const Case c : {Case{0, 626}, Case{1, 91}, Case{2, 0}, Case{3, 636}}) {
    SCOPED_TRACE(c.course);
    Game::CourseInfo course;
    course.mCourseIndex = c.course;
    testing::internal::CaptureStdout();
    section_->clearFloatMemory();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(section_->mAmbientEffect, nullptr) << "the effect goes with the area";
    section_->mCourseInfo = &course;
    loadDay();
    section_->mCourseInfo = nullptr;
    if (c.effect == 0) {
      EXPECT_EQ(section_->mAmbientEffect, nullptr);
      continue;
    }
    ASSERT_NE(section_->mAmbientEffect, nullptr);
    EXPECT_EQ(section_->mAmbientEffect->mEffectID, c.effect);
    navi(0)->setPosition(Vector3f(120.0f, 0.0f, -40.0f), false);
    navi(1)->setPosition(Vector3f(-300.0f, 0.0f, 75.0f), false);
    section_->giveControlTo(0);
    section_->startAmbientEffect();
    EXPECT_EQ(section_->mAmbientEffect->mPosition, &navi(0)->mPosition);
    section_->giveControlTo(1);
    EXPECT_EQ(section_->mAmbientEffect->mPosition, &navi(1)->mPosition) << "the switch takes the effect along";
    // No captain steered (a cut scene holds the pads): it stays with the
    // last one.
    navi(1)->mController = nullptr;
    section_->onViewModeChanged(Game::BaseGameSection::kViewSecond);
    EXPECT_EQ(section_->mAmbientEffect->mPosition, &navi(1)->mPosition);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The play's start under the sound system: the play-started flag and the
// scene's music, and on a cave floor whose treasures are all taken the
// scene without its drones (its event counter started); with a treasure
// left, or above ground, the scene keeps them.
class StoryPlayStart : public story_test::StoryTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with(test_support::sound_scene_files());
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    delete TSM::BossBgmFader::Mgr::sInstance;
    makeStory();
    loadDay();
  }
  void TearDown() override {
    sound_.reset();
    StoryTest::TearDown();
  }
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
};

TEST_F(StoryPlayStart, ACaveFloorWithNoTreasureLeftStartsWithoutItsDrones) {
  auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  ASSERT_NE(scenes, nullptr);
  ASSERT_NE(Game::Radar::mgr, nullptr);
  scenes->deleteCurrentScene();
  struct Case {
    const char* name;
    bool cave;
    int treasures;
    int eventCounter;
  };
  const Case cases[] = {{"ground", false, 0, -1}, {"cave with a treasure", true, 1, -1}, {"emptied cave", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game::StorySceneRecord record;
    record.mIsCave = c.cave;
    record.mAreaId = c.cave ? 1 : 2;
    record.mInfo.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
    section_->Game::SingleGameSection::startSoundScene(record);
    auto* scene = dynamic_cast<TSM::Scene_Game*>(section_->mSoundScene);
    ASSERT_NE(scene, nullptr);
    section_->mInCave = c.cave;
    Game::Radar::mgr->mTreasureCount = c.treasures;
    Game::gameSystem->resetFlag(Game::GameSystem::kPlayStarted);
    section_->startSceneSound();
    EXPECT_TRUE(Game::gameSystem->isFlag(Game::GameSystem::kPlayStarted));
    EXPECT_EQ(scene->getEventCounter(), c.eventCounter);
    scenes->deleteScene(section_->mSoundScene);
    section_->mSoundScene = nullptr;
  }
  section_->mInCave = false;
}

// ---- Cut scenes ----

TEST_F(StoryDay, MeetAndNestWakingCutScenesByColour) {
  Game::ItemOnyon::mgr = new Game::ItemOnyon::Mgr();
  Game::Onyon* red = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1);
  red->init(nullptr);
  red->setPosition(Vector3f(300.0f, 0.0f, -40.0f), false);
  const struct {
    int colour;
    const char* movie;
    bool atRedOnyon;
  } meets[] = {{0, "g21_meet_bluetufflet", false}, {1, "g03_meet_redtufflet", true},
               {2, "g1F_meet_yellowtufflet", false}, {3, "g24_meet_blacktufflet", false},
               {4, "g27_meet_whitetufflet", false}, {5, "", false}};
  for (const auto& m : meets) {
    section_->movies.clear();
    Game::Tuff* t = tuff(m.colour, nullptr);
    t->setPosition(Vector3f(12.0f, 0.0f, 7.0f), false);
    section_->enableTimer(10.0f, 1);
    section_->playMeetMovie(t);
    if (*m.movie == '\0') {
      EXPECT_TRUE(section_->movies.empty());
    } else {
      ASSERT_EQ(section_->movies.size(), 1u) << m.colour;
      EXPECT_EQ(section_->movies[0].name, m.movie);
      EXPECT_FLOAT_EQ(section_->movies[0].position.x, m.atRedOnyon ? 300.0f : 12.0f) << m.colour;
      EXPECT_TRUE(Game::playData->isTuffColorMet(m.colour)) << m.colour;
    }
    EXPECT_EQ(section_->getTimerId(), m.colour == 1 ? 0 : 1) << "the red meeting ends timer 1";
    section_->disableTimer(0);
  }
  const struct {
    int kind;
    int colour;
    const char* movie;
  } boots[] = {{Game::Onyon::kOnyon, 1, "g02_boot_onyonR"},
               {Game::Onyon::kOnyon, 2, "g1E_boot_onyonY"},
               {Game::Onyon::kOnyon, 0, "g20_boot_onyonB"},
               {Game::Onyon::kPod, 0, ""},
               {Game::Onyon::kShip, 0, ""}};
  for (const auto& b : boots) {
    section_->movies.clear();
    Game::Onyon* onyon = Game::ItemOnyon::mgr->birth(b.kind, b.colour);
    onyon->init(nullptr);
    onyon->setPosition(Vector3f(5.0f, 0.0f, 9.0f), false);
    section_->playOnyonStartMovie(onyon);
    if (*b.movie == '\0') {
      EXPECT_TRUE(section_->movies.empty());
    } else {
      ASSERT_EQ(section_->movies.size(), 1u) << b.colour;
      EXPECT_EQ(section_->movies[0].name, b.movie);
    }
  }
  delete Game::ItemOnyon::mgr;
  Game::ItemOnyon::mgr = nullptr;

  // Without a red onyon the red meeting is fatal.
  section_->movies.clear();
  section_->playMeetMovie(tuff(1, nullptr));
  EXPECT_EQ(panics_.only(), "No RED ONYON");
  EXPECT_TRUE(section_->movies.empty());
}

// ---- Sound areas and the cave's day end ----

TEST_F(StorySection, TheGroundSoundAreaIsTheCourseAfterTheFirstDayOfTheFirstCourse) {
  const struct {
    int course;
    std::uint32_t day;
    int area;
  } cases[] = {{0, 0, 20}, {0, 1, 1}, {1, 0, 2}, {2, 4, 3}, {3, 9, 4}, {4, 0, 1}, {9, 2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SingleGameSection::groundAreaId(c.course, c.day), c.area) << c.course << " day " << c.day;
  }
}

// A cave floor's sound scene carries the floor's ground material and its
// kind (normal, boss or rest: the floor's music), its floor and the cave's
// code, with the course as its area.
TEST_F(StoryDay, TheCaveFloorsSoundSceneCarriesTheFloorsMaterialKindAndTheCave) {
  Game::CourseInfo played;
  played.mCourseIndex = 2;
  section_->mCourseInfo = &played;
  const int course = 2;
  Game::Cave::CaveInfo* before = section_->mCaveInfo;
  auto* info = new Game::Cave::CaveInfo();
  const int alpha[] = {2, 3, 1}, beta[] = {1, 0, 2};
  for (int f = 0; f < 3; ++f) {
    auto* floor = new Game::Cave::FloorInfo();
    floor->mParms.mFloorMin.mValue = f;
    floor->mParms.mFloorMax.mValue = f;
    floor->mParms.mAlphaType.mValue = alpha[f];
    floor->mParms.mBetaType.mValue = beta[f];
    info->addFloor(floor);
  }
  section_->mCaveInfo = info;
  section_->mInCave = true;
  section_->mCaveIdCode.setID(makeFourCharId("2_04"));
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    section_->mFloorIndex = f;
    section_->onSetupFloatMemoryEnd();
    const Game::StorySceneRecord& scene = section_->lastScene;
    EXPECT_TRUE(scene.mIsCave);
    EXPECT_EQ(scene.mAreaId, course + 1);
    EXPECT_EQ(scene.mInfo.mFloorValue, alpha[f]);
    EXPECT_EQ(scene.mInfo.mFloorMusic, beta[f]);
    EXPECT_EQ(scene.mInfo.mFloorIndex, f);
    EXPECT_EQ(scene.mInfo.mCaveId, makeFourCharId("2_04"));
    EXPECT_EQ(scene.mInfo.getCaveRow(), 1);
  }
  EXPECT_EQ(section_->lastScene.mInfo.isRelaxFloor(), true) << "the rest floor plays the relaxed music";
  section_->mInCave = false;
  section_->mFloorIndex = 0;
  section_->mCaveInfo = before;
  section_->mCourseInfo = nullptr;
  delete info;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryDay, TheCaveDayEndWipesWhilePausedThenStartsTheNextDayAtTheWorldMap) {
  enter(Game::SingleGame::kCaveState);
  Game::TimeMgr& time = *Game::gameSystem->mTimeMgr;
  time.mDayCount = 29;
  time.setTime(17.0f);
  section_->mFsm->transit(*section_, Game::SingleGame::kCaveDayEndState, nullptr);
  EXPECT_TRUE(Game::gameSystem->paused());
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "cavedayend");
  EXPECT_EQ(Game::gameSystem->mPauseDelay, 3);
  EXPECT_EQ(section_->mCurrentFader, &section_->mWipeOutFader);
  EXPECT_FLOAT_EQ(section_->mWipeOutFader.mDuration, 2.5f);
  EXPECT_EQ(section_->mSoundFadeTicks, 75) << "2.5 s over ticks of 2/60 s";

  const int ticks = static_cast<int>(2.5f / sys->mDeltaTime + 0.5f);
  for (int i = 0; i < ticks - 1; ++i) section_->doUpdate();
  EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kCaveDayEndState);
  EXPECT_NE(section_->mFloatHeap, nullptr);
  calls().clear();
  for (int i = 0; i < 2 && section_->mCurrentState->mId == Game::SingleGame::kCaveDayEndState; ++i) {
    section_->doUpdate();
  }
  EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kSelectState);
  EXPECT_EQ(calls(), std::vector<std::string>{"1 init"});
  EXPECT_EQ(time.mDayCount, 30u);
  EXPECT_FLOAT_EQ(time.mHour, time.mParms.mStartHour());
  EXPECT_EQ(section_->mFloatHeap, nullptr) << "the day's memory is gone";
  EXPECT_FALSE(Game::gameSystem->paused()) << "lifted by the state's clean-up";
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "cavedayend");
}

// The frames of the cave's day end as the section's loop draws them (its
// fader at each frame's end, then the tick): black rising from 0 over the
// 2.5 s, full from four fifths on, while the world waits for its countdown.
TEST_F(StoryDay, TheCaveDayEndCoversTheScreenOverItsTwoAndAHalfSeconds) {
  static std::vector<int> alphas;
  static int colourSum = 0;
  alphas.clear();
  colourSum = 0;
  WipeBase::FillFunction previous =
      WipeBase::setFillFunction([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        colourSum += r + g + b;
        alphas.push_back(a);
      });
  enter(Game::SingleGame::kCaveState);
  section_->mFsm->transit(*section_, Game::SingleGame::kCaveDayEndState, nullptr);
  std::vector<bool> dark;
  int frames = 0;
  while (section_->mCurrentState->mId == Game::SingleGame::kCaveDayEndState && frames < 200) {
    const std::size_t before = alphas.size();
    section_->mFadeObject->draw(*section_->mGraphics);
    EXPECT_EQ(alphas.size(), before + 1) << "one fill in frame " << frames;
    dark.push_back(section_->isFaderDark());
    section_->doUpdate();
    ++frames;
  }
  WipeBase::setFillFunction(previous);
  // 2.5 s of ticks of 2/60 s; the float countdown may need one more.
  EXPECT_GE(frames, 75);
  EXPECT_LE(frames, 76);
  ASSERT_EQ(alphas.size(), static_cast<std::size_t>(frames));
  EXPECT_EQ(colourSum, 0) << "black";
  EXPECT_EQ(alphas.front(), 0);
  EXPECT_EQ(alphas[30], 127) << "int(1.25 x 30/75 x 255)";
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]) << i;
  const auto full = std::find(alphas.begin(), alphas.end(), 255) - alphas.begin();
  EXPECT_GE(full, 60);
  EXPECT_LE(full, 61);
  EXPECT_EQ(alphas.back(), 255) << "covered when the next day starts";
  // Covered past half the wipe.
  EXPECT_FALSE(dark[36]);
  EXPECT_TRUE(dark[39]);
  EXPECT_TRUE(dark.back());
}

}  // namespace
