// The story's own states as the section's machine runs them: the day end
// (its cut scenes by cause, the music by the day's crops, the tuffs left
// outside, the gathering and the take-off), the load behind its title,
// the opening movie and the endings with scripted screen answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/Onyon.h"
#include "Screen/Game2DMgr.h"
#include "Screen/screenMgr.h"
#include "Screen/screenScene.h"
#include "efx/efxTuffSets.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/AIConstants.h"
#include "Game/TimeMgr.h"
#include "qstl/bindings/game_config.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/StateScene.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "support/result_files.h"
#include "hd/FinalResult.h"
#include "Game/BirthMgr.h"
#include "Game/Highscore.h"
#include "qstl/os/rng.h"
#include "sysCommonU/CNode.h"
#include "cw/DispMemberSMenu.h"
#include "Game/Pellet.h"
#include "Game/PelletKinds.h"
#include "Game/PelletMgr.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "qstl/harness.h"

namespace {

using Game::SingleGame::DayEndArg;
using Game::SingleGame::DayEndState;
using Game::SingleGame::EndingArg;
using Game::SingleGame::EndingState;
using Game::SingleGame::LoadArg;
using Game::SingleGame::LoadState;
using Game::SingleGame::MovieArg;
using Game::SingleGame::MovieState;

// A counter of `count` zero bytes in place of the one the play data made,
// for the guard's life.
class CounterBytes {
 public:
  // The counter's own array and count are remembered before the swap. The vector starts as zeros,
  // so a test sets just the kinds it cares about. The counter must outlive the guard, since the
  // destructor writes to it.
  CounterBytes(Game::KindCounter& counter, int count)
      : counter_(counter), data_(counter.mData), count_(counter.mCount), bytes_(static_cast<std::size_t>(count)) {
    counter.mData = bytes_.data();
    counter.mCount = static_cast<std::uint16_t>(count);
  }
  // Puts back the remembered pointer before the vector is freed, so the counter is not left
  // pointing at released bytes. A guard on a play data that the test deletes itself has to go
  // before that play data does.
  ~CounterBytes() {
    counter_.mData = data_;
    counter_.mCount = count_;
  }

 private:
  Game::KindCounter& counter_;
  std::uint8_t* data_;
  std::uint16_t count_;
  std::vector<std::uint8_t> bytes_;
};

// Keeps one story section with a loaded day and drives it by hand: enter() moves the machine to a
// state, exec() gives it frames, and both gather what is printed. Queued movies are merely
// recorded here, so tests call the movie callbacks themselves.
class StoryStates : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    makeStory();
    loadDay();
    // Set once the section and the day exist, so that a test can see the day end take the flag
    // away on entry.
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  }
  // The cast is unchecked: S has to be the class registered under id. The transit runs the old
  // state's cleanup and the new state's init, so values set up by init can be tested before a
  // first exec().
  template <typename S>
  S* enter(int id, Game::StateArg* arg) {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, id, arg);
    // Text is appended over the whole test, so comparing output_ with one line also proves that
    // earlier steps printed nothing.
    output_ += testing::internal::GetCapturedStdout();
    return static_cast<S*>(section_->mCurrentState);
  }
  // The current state is looked up anew on each frame. If a state hands over on frame 2 of 5, the
  // other three frames go to its successor.
  void exec(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      testing::internal::CaptureStdout();
      section_->mCurrentState->exec(*section_);
      output_ += testing::internal::GetCapturedStdout();
    }
  }
  // The colour and stage given here read back as mColourKind and mHappa, and they are the two
  // indices under which the day end counts a lost tuff.
  Game::Tuff* tuff(int colour, int stage, const Vector3f& at) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg arg;
    t->init(&arg);
    t->changeShape(colour);
    t->changeHappa(stage);
    t->setPosition(at, false);
    return t;
  }
  Game::Navi* navi(int i) { return Game::naviMgr->getAt(i); }
  // The map's cut-scene frame: the course's start transform moved away
  // from the origin so the frame's points tell themselves apart.
  void giveMapADemoFrame() {
    // No rotation, just a shift to (100, 0, -40). A point at (156, 166) in the frame's x and z
    // therefore lands at (256, 126) in the world, which tells a transformed point from an
    // untransformed one.
    course_.mStartTransform = Matrix34{{{1, 0, 0, 100}, {0, 1, 0, 0}, {0, 0, 1, -40}}};
    // course_ is a member of the fixture and not a local, so the map manager's pointer stays good
    // for the whole test body.
    Game::mapMgr->mCourseInfo = &course_;
  }
  int liveTuffs() {
    int n = 0;
    // Walks the slots up to mMax, because live tuffs need not sit next to each other once some
    // have been killed.
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) n += Game::tuffMgr->isLive(i) ? 1 : 0;
    return n;
  }

  Game::CourseInfo course_;
  std::string output_;
};

// ---- The day end ----

TEST_F(StoryStates, TheFirstDayEndSceneTakesItsMusicFromTheDaysCropsAndItsVariantFromTheCaptain) {
  // Three and two kinds, with the loop filling just the last of each: a sum that stopped at the
  // first kind would read 0 and choose the wrong stream.
  CounterBytes treasures(play_.mTodayCrop.mOtakara, 3);
  CounterBytes items(play_.mTodayCrop.mItem, 2);
  // The stream follows treasures plus items: 0 gives ...1004, 1 and 9 + 5 = 14 give ...1002, and
  // 10 + 5 = 15 gives ...1003, so the step lies between 14 and 15. The variant is 0 for the first
  // captain, and for the second 1 with the debt open or 2 with it repaid.
  const struct {
    int treasures, items;
    int captain;
    bool debtRepaid;
    std::uint32_t stream;
    std::uint32_t variant;
  } cases[] = {{0, 0, 0, true, 0xC0011004, 0},
               {9, 5, 1, false, 0xC0011002, 1},
               {10, 5, 1, true, 0xC0011003, 2},
               {1, 0, -1, true, 0xC0011002, 0}};
  for (const auto& c : cases) {
    play_.mTodayCrop.mOtakara.at(2) = static_cast<std::uint8_t>(c.treasures);
    play_.mTodayCrop.mItem.at(1) = static_cast<std::uint8_t>(c.items);
    play_.mClearFlags = c.debtRepaid ? 1 : 0;
    // The captain under control is the one with the pad.
    navi(0)->mController = c.captain == 0 ? section_->mControllers[0] : nullptr;
    // With captain -1 neither one holds the pad, and the scene falls back to variant 0 even though
    // the debt is repaid.
    navi(1)->mController = c.captain == 1 ? section_->mControllers[0] : nullptr;
    // The list belongs to the section, which is shared by the four rows. Without the clear the
    // second row would find two movies.
    section_->movies.clear();
    DayEndArg arg(DayEndArg::kNormal);
    auto* state = enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
    exec();
    // An assertion that stops the test, because movies[0] is read next and an empty list has no
    // first element.
    ASSERT_EQ(section_->movies.size(), 1u) << c.treasures;
    const auto& movie = section_->movies[0];
    EXPECT_EQ(movie.name, "s01_dayend");
    EXPECT_EQ(movie.stream, c.stream) << c.treasures + c.items;
    EXPECT_EQ(movie.variant, c.variant) << c.captain;
    EXPECT_TRUE(movie.startDelegate && movie.doneDelegate);
    // The first frame asks for the scene and moves from phase 0 to 1. Later frames in phase 1 wait
    // for that scene's end.
    EXPECT_EQ(state->mPhase, 1);
  }
}

TEST_F(StoryStates, EachCauseHasItsSceneAndPauseAndAnUnknownCauseGoesOnToTheResult) {
  const struct {
    std::uint16_t cause;
    const char* movie;
    bool paused;
  } cases[] = {{0, "s01_dayend", true},
               {1, "s06_dayend_tuffletzero", false},
               {2, "s04_dayend_veskdown", false}};
  for (const auto& c : cases) {
    section_->movies.clear();
    DayEndArg arg(c.cause);
    enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
    EXPECT_TRUE(Game::gameSystem->paused()) << "the day end pauses on entry";
    EXPECT_TRUE(Game::gameSystem->isFlag(Game::GameSystem::kDayEnding));
    EXPECT_FALSE(Game::gameSystem->isFlag(Game::GameSystem::kPlayActive));
    exec();
    ASSERT_EQ(section_->movies.size(), 1u) << c.cause;
    EXPECT_EQ(section_->movies[0].name, c.movie);
    // Entry pauses the game whatever the cause. The first frame lifts the pause for causes 1 and
    // 2, whose scenes play over a running world, and keeps it for cause 0.
    EXPECT_EQ(Game::gameSystem->paused(), c.paused) << c.movie;
  }
  // A cause without a scene is told once and the day goes on to its
  // result instead of waiting for ever.
  section_->movies.clear();
  // Read before the state is entered, so the check below holds wherever between entry and the
  // result the day is advanced.
  const std::uint32_t day = Game::gameSystem->mTimeMgr->mDayCount;
  DayEndArg bad(7);
  auto* state = enter<DayEndState>(Game::SingleGame::kDayEndState, &bad);
  exec();
  EXPECT_EQ(output_, "dayend: unknown cause 7\n");
  EXPECT_TRUE(section_->movies.empty());
  // The phase moves on even though no movie was queued. With nothing to wait for, the next frame
  // leaves for the result.
  EXPECT_EQ(state->mPhase, 1);
  exec();
  EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kMainResultState);
  EXPECT_EQ(Game::gameSystem->mTimeMgr->mDayCount, day + 1);
  EXPECT_FALSE(Game::gameSystem->isFlag(Game::GameSystem::kDayEnding)) << "cleaned up";
  EXPECT_EQ(panics_.only(), "");
}

// The day end leaves every pellet kind but the numbers with no object in
// use; the items and treasures forget their models as well.
TEST_F(StoryStates, TheDayEndEmptiesThePelletKindsButTheNumbers) {
  // The expected outcome for one pellet manager: whether its slots end up free, and whether its
  // model pointers are set to null as well.
  struct Row {
    Game::BasePelletMgr* kind;
    bool emptied;
    bool forgetsModels;
  };
  const Row rows[] = {{Game::PelletNumber::mgr, false, false},
                      {Game::PelletCarcass::mgr, true, false},
                      {Game::PelletFruit::mgr, true, false},
                      {Game::PelletOtakara::mgr, true, true},
                      {Game::PelletItem::mgr, true, true}};
  // The address of this byte serves as a model pointer that is not null. It may be compared or
  // overwritten but not used as a model, so the real pointer has to return before anything draws
  // or builds a pellet.
  std::uint8_t model = 0;
  auto* fakeModel = reinterpret_cast<Q3DModelData*>(&model);
  std::vector<Q3DModelData*> saved;
  // Each held by an enemy, so the day end does not kill it: only the slot
  // clear takes it out.
  Matrix34 mouth = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  std::vector<Game::Pellet*> held;
  for (const Row& row : rows) {
    ASSERT_NE(row.kind, nullptr);
    Game::Pellet* pellet = row.kind->birth();
    ASSERT_NE(pellet, nullptr) << row.kind->mName;
    // The matrix is a local of this test. The pointer to it is taken out again below, before the
    // matrix goes out of scope.
    pellet->mCaptureMatrix = &mouth;
    held.push_back(pellet);
    saved.push_back(row.kind->mModelData[0]);
    row.kind->mModelData[0] = fakeModel;
  }
  DayEndArg arg(DayEndArg::kNormal);
  enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    // With no object in use the iterator's start equals its end. The held pellet is the one that
    // would keep them apart.
    EXPECT_EQ(row.kind->getStart() == row.kind->getEnd(), row.emptied) << row.kind->mName;
    EXPECT_EQ(row.kind->mModelData[0] == nullptr, row.forgetsModels) << row.kind->mName;
    // Restored for each kind, also for those that kept the fake pointer, so no later user of the
    // manager meets it.
    row.kind->mModelData[0] = saved[i];
    held[i]->mCaptureMatrix = nullptr;
    // Only the numbers' pellet still occupies its slot here. The slots of the other kinds were
    // already cleared by the day end, so killing those pellets again would release a slot twice.
    if (!row.emptied) row.kind->kill(held[i]);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The day end closes the ship that holds a delivery open (its engines'
// hold timer run past the closing point), puts out the nests' captain-near
// lights and ends the steered captain's cursor ring.
TEST_F(StoryStates, TheDayEndClosesTheShipAndPutsOutTheNestLightsAndTheCursor) {
  ASSERT_NE(Game::ItemOnyon::mgr, nullptr);
  Game::Onyon* ship = Game::ItemOnyon::mgr->birth(Game::Onyon::kShip, 0);
  Game::Onyon* red = Game::ItemOnyon::mgr->birth(Game::Onyon::kOnyon, 1);
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(red, nullptr);
  // The same call lights a different effect by kind: the ship answers with mUfoSpotAct and the
  // coloured nest with mNearEffect, which is why both kinds are needed here.
  for (Game::Onyon* nest : {ship, red}) {
    nest->init(nullptr);
    nest->setNearEffect(true);
  }
  ASSERT_EQ(ship->mUfoSpotAct.mActive, 1);
  ASSERT_EQ(red->mNearEffect.mActive, 1);
  // The ship is put by hand into the middle of a delivery: open, 1.5 into its hold, animating and
  // with both pod effects running. Each of these values has to change for the checks below to
  // pass.
  ship->mShipState = Game::Onyon::kHolding;
  ship->mShipHoldTimer = 1.5f;
  ship->mAnimSpeed = 30.0f;
  ship->mUfoPodOpen.create();
  ship->mUfoPodOpenSuck.create();
  Game::Navi* captain = navi(0);
  ASSERT_NE(captain->mEffects, nullptr);
  captain->mEffects->createCursor(captain->getPosition(), 20.0f);
  // The ring's points (the particles it places each frame).
  efx::TCursor& ring = captain->mEffects->mCursor;
  ASSERT_NE(ring.mRoot.getChild(), nullptr) << "the ring is on before the day end";

  DayEndArg arg(DayEndArg::kNormal);
  enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kClosed);
  // The timer jumps from 1.5 to 4.0 instead of counting there, so the ship does not have to wait
  // out the rest of its hold.
  EXPECT_EQ(ship->mShipHoldTimer, 4.0f);
  EXPECT_EQ(ship->mAnimSpeed, 0.0f);
  EXPECT_EQ(ship->mUfoPodOpen.mActive, 0);
  EXPECT_EQ(ship->mUfoPodOpenSuck.mActive, 0);
  EXPECT_EQ(ship->mUfoSpotAct.mActive, 0);
  EXPECT_EQ(red->mNearEffect.mActive, 0);
  EXPECT_EQ(red->mShipState, Game::Onyon::kClosed) << "only the ship has a state to close";
  // Both halves of the cursor must go: the points hanging from its root and the emitter that draws
  // them.
  EXPECT_EQ(ring.mRoot.getChild(), nullptr);
  EXPECT_EQ(ring.mEmitter, nullptr);
  EXPECT_EQ(captain->getStateID(), Game::NSID_Walk);
  EXPECT_EQ(panics_.only(), "");
}

// Day 0 is the first day, when the same three tuffs survive, and day 3 stands for the later ones.
// Both passes use the same positions, so the day count alone decides.
TEST_F(StoryStates, TuffsLeftOutsideAreLostFromTheSecondDayOnAndRunFromTheTakeOff) {
  for (std::uint32_t day : {0u, 3u}) {
    // The first pass leaves its three tuffs alive. Without this the second pass would start with
    // six, and the counts of 2 and 1 below would double.
    Game::tuffMgr->killAll();
    Game::gameSystem->mTimeMgr->mDayCount = day;
    tuff(2, 1, Vector3f(1500.0f, 0.0f, 1500.0f));
    tuff(2, 1, Vector3f(-1500.0f, 0.0f, 1500.0f));
    tuff(0, 0, Vector3f(1500.0f, 0.0f, -1500.0f));
    DayEndArg arg(DayEndArg::kNoTuffs);
    auto* state = enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
    exec();
    if (day == 0) {
      EXPECT_EQ(state->mLost.getTotal(), 0) << "nobody is lost on the first day";
      EXPECT_EQ(liveTuffs(), 3);
      // Nothing was lost on the first day, so there is nobody for the take-off to bring back.
      continue;
    }
    EXPECT_EQ(liveTuffs(), 0);
    EXPECT_EQ(state->mLost.getCount(2, 1), 2);
    EXPECT_EQ(state->mLost.getCount(0, 0), 1);
    // The take-off's command brings them back around the ship's frame
    // origin, two draws each: the place and the escape's side.
    giveMapADemoFrame();
    // Read directly before the command, so that the draws of the command alone lie between the two
    // states.
    const std::uint32_t before = qstl::rng::get_sim_state();
    // Called by hand because no movie runs here to send its command. It works from mLost, which
    // the first frame filled.
    state->onMovieCommand(*section_, 1);
    std::uint32_t expected = before;
    // Steps the generator's own formula six times, for three tuffs with two draws each. The
    // unsigned 32-bit wrap is part of the formula. One draw more or fewer, even an unused one,
    // would end on another state.
    for (int i = 0; i < 3 * 2; ++i) expected = expected * 1103515245u + 12345u;
    EXPECT_EQ(qstl::rng::get_sim_state(), expected);
    std::vector<std::pair<int, int>> shapes;
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      shapes.emplace_back(t.mColourKind, t.mHappa);
      const Vector3f p = t.getPosition();
      // Adding 40 to z measures from the frame's origin at (100, -40). Each tuff stands on a
      // circle of radius 30 around it, not just somewhere inside.
      EXPECT_NEAR(std::hypot(p.x - 100.0f, p.z + 40.0f), 30.0f, 0.1f);
    }
    // The order comes from the loss counter, colour by colour, and not from the order of creation:
    // the colour 0 tuff was made last and is born first.
    EXPECT_EQ(shapes, (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {2, 1}}));
  }
}

// The day's screen the gathering happens under (the HUD in the program).
struct DayScreen : public Screen::SceneBase {
  std::uint32_t getSceneType() const override { return 10000; }
  std::uint32_t getOwnerID() const override { return 0; }
  std::uint32_t getMemberID() const override { return 0; }
  const char* getResName() const override { return ""; }
  // Creates nothing. The gathering merely needs a scene to be set on the screen manager.
  void doCreateObj(QKRArchive*) override {}
};

TEST_F(StoryStates, TheGatheringSendsTheWildAwayAndTheRestToTheLivingCaptain) {
  giveMapADemoFrame();
  ASSERT_NE(Screen::Game2DMgr::sInstance, nullptr);
  Screen::Mgr* screens = Screen::Game2DMgr::sInstance->getScreenMgr();
  Game::Tuff* wild = tuff(1, 0, Vector3f(500.0f, 0.0f, 500.0f));
  // This flag is what makes the tuff a wild one for the day end. The gathering removes it instead
  // of sending it to a captain.
  wild->mMoveFlags |= Game::FakeTuff::kGenerated;
  Game::Tuff* tame = tuff(0, 2, Vector3f(-500.0f, 0.0f, 200.0f));
  DayEndArg arg(DayEndArg::kNormal);
  auto* state = enter<DayEndState>(Game::SingleGame::kDayEndState, &arg);
  DayScreen screen;
  screens->mScene = &screen;
  Game::MovieConfig config;
  std::snprintf(config.mFolder, sizeof config.mFolder, "s01_dayend");
  // Called directly, with the folder name of cause 0's scene, because the movie itself is not
  // played in this test.
  state->onMovieStart(*section_, &config, 0, 0);
  EXPECT_FALSE(wild->isAlive());
  ASSERT_TRUE(tame->isAlive());
  const Vector3f p = tame->getPosition();
  // The frame's origin (100, -40) plus (156, 166) gives the centre (256, 126). The tuff began more
  // than 700 units away, so being within 50 shows that it was moved.
  EXPECT_LE(std::hypot(p.x - 256.0f, p.z - 126.0f), 50.0f) << "scattered around the gathering point";
  EXPECT_EQ(tame->mNavi, navi(0));
  // Without a screen on show the gathering stops before it moves anyone.
  screens->mScene = nullptr;
  // Put back to its first place, so that a gathering which stops too late would show up as a
  // changed position.
  tame->setPosition(Vector3f(-500.0f, 0.0f, 200.0f), false);
  state->onMovieStart(*section_, &config, 0, 0);
  EXPECT_EQ(panics_.only(), "T2Assert");
  // Emptied after each expected stop, since only() is meant to see a single message and the next
  // stop adds its own.
  panics_.messages().clear();
  EXPECT_EQ(tame->getPosition(), Vector3f(-500.0f, 0.0f, 200.0f));
  // The screen returns first, so that the missing captains are the sole reason for the next stop.
  screens->mScene = &screen;
  // Without a living captain the gathering, and the scene itself, stop.
  Game::naviMgr->mDeadCount = 2;
  state->onMovieStart(*section_, &config, 0, 0);
  EXPECT_EQ(panics_.only(), "no alive navi");
  panics_.messages().clear();
  // Winds the state back to its start, so that the next frame tries to begin the scene again, this
  // time without a living captain.
  state->mPhase = 0;
  state->mCause = DayEndArg::kNormal;
  exec();
  EXPECT_EQ(panics_.only(), "no alive:s01_dayend");
  panics_.messages().clear();
  Game::naviMgr->mDeadCount = 0;
  // The screen is a local of this test, and the manager must not keep pointing at it after the
  // end.
  screens->mScene = nullptr;
}

// ---- The load ----

TEST_F(StoryStates, TheLoadShowsItsTitleAndQueuesTheWorldOnlyAfterTheTitlesFirstDraw) {
  // Static so that the hook can count without capturing anything. It keeps its value between runs
  // of the test, hence the reset on the next line.
  static int queued = 0;
  queued = 0;
  // Stands in for the disc thread: it counts the request and reports it done without calling the
  // delegate, so no world is loaded. As the request is finished at once, the load state can move
  // on in the same frame.
  Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate*) {
    ++queued;
    request->mState = DvdThreadRequest::kDone;
  };
  // With the first and third arguments at 0 the course is loaded. The first set to 1 leads into
  // the cave at floor 1, and the third set to 1 goes one floor deeper: from index 0 to the title
  // "floor 2".
  const struct {
    LoadArg arg;
    const char* title;
    int nextState;
  } cases[] = {{LoadArg(0, 1, 0, 4), "course 0", Game::SingleGame::kGameState},
               {LoadArg(1, 1, 0, 0), "floor 1", Game::SingleGame::kCaveState},
               {LoadArg(0, 1, 1, 0), "floor 2", Game::SingleGame::kCaveState}};
  ASSERT_NE(Game::Radar::mgr, nullptr);
  // Copied and not referenced, because the rows are const while enter() takes a pointer to a
  // changeable argument.
  for (auto c : cases) {
    // Set back for each row, since the floor in the title is counted from it and a load into the
    // next floor may move it.
    section_->mFloorIndex = 0;
    section_->titles.clear();
    queued = 0;
    // The last place's points leave the radar with it.
    Game::Radar::mgr->add(navi(1), Game::Radar::kTreasure, 3);
    ASSERT_NE(Game::Radar::mgr->getUsedPoints(), nullptr);
    auto* state = enter<LoadState>(Game::SingleGame::kLoadState, &c.arg);
    EXPECT_EQ(Game::Radar::mgr->getUsedPoints(), nullptr) << c.title;
    EXPECT_EQ(Game::Radar::mgr->mTreasureCount, 0) << c.title;
    // Five frames with no draw in between. The title must appear once, not once a frame, and the
    // state must stay where it is.
    exec(5);
    EXPECT_EQ(section_->titles, std::vector<std::string>{c.title});
    EXPECT_EQ(queued, 0) << "nothing is loaded before the title is drawn";
    EXPECT_EQ(section_->mCurrentState, state);
    // The draw is what opens the way. After it a single frame queues the world, finds it done and
    // enters the next state.
    state->draw(*section_, *section_->mGraphics);
    exec();
    EXPECT_EQ(queued, 1) << c.title;
    EXPECT_EQ(section_->mCurrentState->mId, c.nextState) << c.title;
    EXPECT_EQ(Game::gameSystem->mIsInCave, c.nextState == Game::SingleGame::kCaveState ? 1 : 0);
  }
  EXPECT_EQ(panics_.only(), "");
}

// ---- The opening movie ----

TEST_F(StoryStates, TheOpeningMovieLoadsTheFirstCourseWhenSkippedOrOver) {
  for (bool skip : {true, false}) {
    // The log is shared by the whole program, so each pass begins with a fresh one. Its 50 frames
    // are the length of the movie for the pass that is not skipped.
    story_test::StreamedMovieLog::get() = story_test::StreamedMovieLog();
    story_test::StreamedMovieLog::get().framesToEnd = 50;
    // The depth is compared with its value on entry and not with 0, so the test also holds if
    // something around it has already raised it.
    const int ticking = t2_net_nonsim_depth();
    MovieArg arg(0);
    auto* movie = enter<MovieState>(Game::SingleGame::kMovieState, &arg);
    ASSERT_NE(movie->mPlayer, nullptr);
    exec(2);
    EXPECT_EQ(movie->mStarted, 1);
    exec(10);
    EXPECT_EQ(section_->mCurrentState, movie);
    EXPECT_EQ(t2_net_nonsim_depth(), ticking + 1) << "the movie's frames are no game ticks";
    if (skip) {
      // The pad is pressed by writing its trigger bits, which nothing here clears again. They are
      // set for one frame and removed, or the button would count as pressed on each later frame
      // too.
      movie->mPad->mButton.mTrigger = MovieState::kStartButton;
      exec();
      movie->mPad->mButton.mTrigger = 0;
    } else {
      // Two frames to start, ten more and these forty bring the movie past its 50 frames, so it
      // ends without the button.
      exec(40);
    }
    ASSERT_EQ(section_->mCurrentState->mId, Game::SingleGame::kLoadState) << skip;
    auto* load = static_cast<LoadState*>(section_->mCurrentState);
    EXPECT_EQ(load->mValue, 5);
    EXPECT_EQ(load->mKeepWorld, 1);
    EXPECT_EQ(story_test::StreamedMovieLog::get().loads, std::vector<int>{0});
    // The state object outlives the transit because the machine owns it, so its fields can still
    // be read after the load state took over.
    EXPECT_EQ(movie->mMovieHeap, nullptr) << "the movie's heap went with the state";
    EXPECT_EQ(t2_net_nonsim_depth(), ticking) << "the load's frames are ticks again";
  }
}

// ---- The endings ----

class StoryEndings : public StoryStates {
 protected:
  void SetUp() override {
    StoryStates::SetUp();
    common_ = sys->getCommonSaveData();
    // The common save data may be absent. Its flags are zeroed when it exists, so a bit found
    // later was set by the ending under test.
    if (common_ != nullptr) {
      common_->mCompletionFlags = 0;
      common_->mChanged = 0;
    }
  }
  void TearDown() override {
    // A test may stop while the ending is still the current state, which leaves its sound scene
    // alive. It is released before the section beneath it is torn down.
    if (TSM::getStateScene() != nullptr) TSM::releaseStateScene();
    StoryStates::TearDown();
  }
  CommonSaveData* common_ = nullptr;
};

TEST_F(StoryEndings, TheMessageOnlyEndingRecordsNothingAndAsksAtOnce) {
  CounterBytes treasures(play_.mTodayCrop.mOtakara, 2);
  play_.mTodayCrop.mOtakara.at(1) = 3;
  // A day that ended with the second captain down: the ending forgets it.
  play_.mNaviDownFlags = 2;
  // One captain down, the one with index 1. The alive order has no second entry until the ending
  // resets these fields.
  Game::naviMgr->mDeadCount = 1;
  Game::naviMgr->mDeadIndices[0] = 1;
  EndingArg arg(EndingArg::kMessageOnly);
  auto* ending = enter<EndingState>(Game::SingleGame::kEndingState, &arg);
  EXPECT_EQ(play_.mNaviDownFlags, 0);
  EXPECT_NE(Game::naviMgr->getAliveOrder(1), nullptr) << "both captains in the alive order again";
  exec(2);
  EXPECT_EQ(ending->mPhase, 6);
  EXPECT_EQ(section_->titles, std::vector<std::string>{"final message"});
  EXPECT_TRUE(story_test::StreamedMovieLog::get().loads.empty());
  EXPECT_EQ(play_.mTodayCrop.mOtakara.at(1), 3) << "no crops recorded";
  ASSERT_NE(TSM::getStateScene(), nullptr);
  EXPECT_EQ(TSM::getStateScene()->mType, TSM::StateScene::kEndingDebt);
  EXPECT_EQ(TSM::getStateScene()->mMainSeqStarts, 1);
  // Not answered yet, then "stop": the section ends.
  exec(3);
  EXPECT_FALSE(section_->mIsExiting);
  section_->finalMessageAnswer = EndingState::kStop;
  exec();
  EXPECT_TRUE(section_->mIsExiting);
}

// Each ending enters this play's records into its own table and the final
// result shows them in its display order with the place each took.
TEST_F(StoryEndings, TheEndingEntersThePlaysRecordsAndTheFinalResultShowsThem) {
  ASSERT_NE(common_, nullptr);
  // The completion flag alone selects the table: without it the days go into table A, with it into
  // table B.
  const struct {
    std::uint8_t flags;
    bool tableB;
  } cases[] = {{0, false}, {EndingArg::kCompletion, true}};
  for (const auto& c : cases) {
    // The death counts are global. Without clearing them the second row would count 3 + 3 = 6
    // deaths.
    Game::DeathMgr::clear();
    for (int i = 0; i < 3; ++i) Game::DeathMgr::inc(4);
    Game::gameSystem->mTimeMgr->mDayCount = 27;
    const Game::Lowscore& other = c.tableB ? common_->getStoryScoresA(0) : common_->getStoryScoresB(0);
    // A copy, because other refers to the live table and would compare equal to itself whatever
    // the ending did.
    const std::vector<std::int32_t> otherBefore(other.mScores, other.mScores + other.mCount);
    // The table to enter holds three slower runs, kept to be put back.
    Game::Lowscore& table = c.tableB ? common_->getStoryScoresB(0) : common_->getStoryScoresA(0);
    const std::vector<std::int32_t> tableBefore(table.mScores, table.mScores + table.mCount);
    // Fills the table with 40, 41 and so on. In this table the lower score is the better one, so
    // 27 days enter at the top and push 40 to second place.
    for (int k = 0; k < table.mCount; ++k) table.mScores[k] = 40 + k;
    section_->finalImages = nullptr;
    EndingArg arg(c.flags);
    auto* ending = enter<EndingState>(Game::SingleGame::kEndingState, &arg);
    // Runs until the final result has been handed its rows, with a limit of 30 frames so that an
    // ending that gets stuck fails the test instead of hanging it.
    for (int i = 0; i < 30 && section_->finalImages == nullptr; ++i) exec();
    ASSERT_NE(section_->finalImages, nullptr) << c.tableB;
    EXPECT_EQ(ending->mRecordValues[0], 27) << "the days";
    EXPECT_EQ(ending->mRecordValues[5], 3) << "the deaths of cause 4";
    for (int i = 0; i < 16; ++i) {
      // The screen's row i shows category kFinalResultOrder[i]. Value and rank are both looked up
      // through it, so a row cannot pair one category's value with another's place.
      const int category = hd::Screen::kFinalResultOrder[i];
      EXPECT_EQ(section_->finalImages[i].mValue, ending->mRecordValues[category]) << i;
      EXPECT_EQ(section_->finalImages[i].mRank, ending->mRecordRanks[category]) << i;
    }
    EXPECT_EQ(ending->mRecordRanks[0], 0) << "fewer days than every run before";
    ASSERT_GE(table.mCount, 2);
    EXPECT_EQ(table.mScores[0], 27);
    EXPECT_EQ(table.mScores[1], 40);
    EXPECT_EQ(section_->finalImages[0].mFirst, 27);
    EXPECT_EQ(section_->finalImages[0].mSecond, 40);
    EXPECT_EQ(std::vector<std::int32_t>(other.mScores, other.mScores + other.mCount), otherBefore)
        << "the other ending's table is left alone";
    // The save data belongs to the system and outlives this test, so the made-up scores are taken
    // out again.
    for (int k = 0; k < table.mCount; ++k) table.mScores[k] = tableBefore[k];
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(StoryEndings, TheDebtEndingPlaysItsMoviesSetsItsFlagsAndGoesOnWithTheOpening) {
  // A play data over four courses.
  Game::CourseInfo courses[4];
  Game::StageList list;
  list.mCourseCount = 4;
  for (auto& course : courses) list.add(&course);
  Game::stageList = &list;
  // The ending runs once with course 2 closed and once with it open, as that decides whether it
  // may open course 3.
  for (bool courseTwoOpen : {false, true}) {
    // Made outside the section's heaps, which the ending tears down.
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    Game::PlayData* made = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    ASSERT_NE(made, nullptr);
    Game::PlayData& play = *made;
    Game::playData = &play;
    if (courseTwoOpen) play.openCourse(2);
    story_test::StreamedMovieLog::get() = story_test::StreamedMovieLog();
    section_->titles.clear();
    // An answer that means none yet. It holds the final message open, so the twelve frames below
    // stop at phase 6 in both passes.
    section_->finalMessageAnswer = -10;
    section_->mIsExiting = false;
    play.mMoney = 1234;
    // Held by a pointer and not as a plain local, because it has to be released before the play
    // data whose counter it borrows.
    auto items = std::make_unique<CounterBytes>(play.mTodayCrop.mItem, 2);
    play.mTodayCrop.mItem.at(0) = 2;
    const int ticking = t2_net_nonsim_depth();
    EndingArg arg(0);
    auto* ending = enter<EndingState>(Game::SingleGame::kEndingState, &arg);
    EXPECT_EQ(play.mMoney, 1234) << "money is kept across the records";
    EXPECT_EQ(play.mTodayCrop.mItem.at(0), 0) << "today's crops were recorded and cleared";
    // Load job, ending 1, staff roll, final result (not current: done);
    // the movies' frames are no game ticks.
    std::vector<int> outsideTicks;
    // Samples the tick depth after each frame, as the exact frame on which a movie starts or ends
    // does not matter. At least one sample must lie inside a movie, and the last one outside.
    for (int i = 0; i < 12; ++i) {
      exec();
      outsideTicks.push_back(t2_net_nonsim_depth() - ticking);
    }
    EXPECT_NE(std::find(outsideTicks.begin(), outsideTicks.end(), 1), outsideTicks.end());
    EXPECT_EQ(outsideTicks.back(), 0) << "the final result's frames are ticks";
    EXPECT_EQ(ending->mPhase, 6);
    EXPECT_EQ(story_test::StreamedMovieLog::get().loads, (std::vector<int>{2, 4}));
    EXPECT_EQ(section_->titles, (std::vector<std::string>{"final result 0", "final message"}));
    EXPECT_EQ(play.mClearFlags & 1, 1);
    EXPECT_EQ(play.mSaveFlag, 4);
    EXPECT_EQ(play.isCourseOpen(3), courseTwoOpen) << "course 3 opens only after course 2";
    if (common_ != nullptr) {
      EXPECT_EQ(common_->mCompletionFlags & 1, 1);
      EXPECT_EQ(common_->mChanged, 1);
    }
    section_->finalMessageAnswer = EndingState::kGoOn;
    exec();
    ASSERT_NE(TSM::getStateScene(), nullptr);
    EXPECT_EQ(TSM::getStateScene()->mLastStopFade, 30);
    section_->finalMessageAnswer = -10;
    // Up to the world map's entry (its own sound scene comes with its
    // set-up).
    for (int i = 0; i < 4 && section_->mCurrentState->mId != Game::SingleGame::kSelectState; ++i) exec();
    EXPECT_EQ(story_test::StreamedMovieLog::get().loads, (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kSelectState);
    EXPECT_EQ(t2_net_nonsim_depth(), ticking) << "after the opening";
    EXPECT_EQ(TSM::getStateScene(), nullptr) << "released with the state";
    // The order matters: the global pointer goes back to the fixture's play data, the guard
    // returns the counter's array, and then the play data is deleted.
    Game::playData = &play_;
    items.reset();
    delete made;
  }
  while (list.getChild() != nullptr) list.getChild()->remove();
  Game::stageList = nullptr;
}

}  // namespace

namespace {

// ---- The pause menu and the floor's pellet memory ----

TEST_F(StoryStates, ThePauseMenuShowsTheNestsInItsColourOrderAndTheSteeredCaptainsTuffs) {
  // Colour c gets 10 + c, so each number names its colour: 11, 12, 10, 14, 13 in the record means
  // the menu's order is colours 1, 2, 0, 4, 3. Nests 1 and 3 therefore appear at places 0 and 4.
  for (int colour = 0; colour < 5; ++colour) play_.mContainer.getCount(colour, 1) = 10 + colour;
  play_.setContainer(1);
  play_.setContainer(3);
  play_.setDope(0, 4);
  play_.setDope(1, 7);
  navi(0)->mController = section_->mControllers[0];
  navi(1)->mController = nullptr;
  for (int i = 0; i < 2; ++i) tuff(1, 0, Vector3f(10.0f * i, 0.0f, 5.0f))->mNavi = navi(0);
  // This one follows the captain without the pad. If it were counted, the menu's third place,
  // colour 0, would show 1.
  tuff(0, 0, Vector3f(0.0f, 0.0f, 50.0f))->mNavi = navi(1);
  cw::Screen::DispMemberSMenuAll record;
  section_->fillPauseMenuInfo(record);
  const std::vector<int> nests(record.mMap.mNestCount, record.mMap.mNestCount + 5);
  EXPECT_EQ(nests, (std::vector<int>{11, 12, 10, 14, 13})) << "red, yellow, blue, white, purple";
  const std::vector<int> owned(record.mMap.mNestExists, record.mMap.mNestExists + 5);
  EXPECT_EQ(owned, (std::vector<int>{1, 0, 0, 0, 1}));
  const std::vector<int> following(record.mMap.mFieldCount, record.mMap.mFieldCount + 5);
  EXPECT_EQ(following, (std::vector<int>{2, 0, 0, 0, 0})) << "only the steered captain's";
  EXPECT_EQ(record.mItem.mSprayCount0, 4);
  EXPECT_EQ(record.mItem.mSprayCount1, 7);
  EXPECT_EQ(record.mMap.mInCave, 0);
}

// The first day cannot be ended from the pause pages unless the player's
// setting allows it; the debt left and the spray windows' flags come from
// the play data.
TEST_F(StoryStates, ThePauseMenuRefusesTheEndingChoicesOnlyOnTheFirstDayAndCarriesTheDebtLeft) {
  struct Case {
    std::uint32_t day;
    bool allowed;
    int disabled;
  };
  // Day 0 is the only one that can refuse, and the setting lifts that too. Day 1 without the
  // setting shows that the refusal ends with the first day.
  const Case cases[] = {{0, false, 1}, {0, true, 0}, {1, false, 0}, {29, true, 0}};
  // The debt comes from the loaded constants where there are any, else 10000 is expected, which
  // would leave 10000 - 2345 = 7655.
  const int debt = Game::aiConstants != nullptr ? Game::aiConstants->mParms.mDebt() : 10000;
  play_.mMoney = 2345;
  play_.setDemoFlag(30);
  const std::uint32_t day = Game::gameSystem->mTimeMgr->mDayCount;
  // The configuration is global to the program. Its value and the day are kept here and put back
  // after the loop.
  const bool setting = qstl::game_config().sunset_on_day_one;
  for (const Case& c : cases) {
    Game::gameSystem->mTimeMgr->mDayCount = c.day;
    qstl::game_config().sunset_on_day_one = c.allowed;
    cw::Screen::DispMemberSMenuAll record;
    section_->fillPauseMenuInfo(record);
    EXPECT_EQ(record.mChoicesDisabled, c.disabled) << "day " << c.day << " allowed " << c.allowed;
    EXPECT_EQ(record.mPause.mDebtLeft, debt - 2345);
    EXPECT_EQ(record.mMap.mDebtLeft, debt - 2345);
    EXPECT_EQ(record.mPause.mMoneyPaid, 2345);
    EXPECT_EQ(record.mItem.mSprayWindowA, 1) << "event flag 30";
    EXPECT_EQ(record.mItem.mSprayWindowB, 0) << "event flag 29";
  }
  Game::gameSystem->mTimeMgr->mDayCount = day;
  qstl::game_config().sunset_on_day_one = setting;
}

TEST_F(StoryStates, TheFloorsPelletMemoryMarksItemsAlwaysAndTreasuresOnlyAboveGround) {
  // Three names of kind 3 and four of kind 4, matching the sizes of the two counters below and the
  // flag counts the memory takes on when cleared.
  for (const char* name : {"t0", "t1", "t2"}) Game::PelletList::add(3, name);
  for (const char* name : {"i0", "i1", "i2", "i3"}) Game::PelletList::add(4, name);
  CounterBytes treasures(play_.mFirstMemory.mOtakara, 3);
  CounterBytes items(play_.mFirstMemory.mItem, 4);
  const BitFlags saved = play_.mFoundItemFlags;
  std::uint8_t found[1] = {};
  // Four flags fit in the one byte of found, which is a local. The saved flags have to return
  // before the test ends, or the play data would keep pointing at it.
  play_.mFoundItemFlags.create(4, found);
  section_->clearPelletMemory();
  EXPECT_EQ(section_->mPelletMemory[0].mFlagCount, 3);
  EXPECT_EQ(section_->mPelletMemory[1].mFlagCount, 4);
  section_->mPelletMemory[0].setFlag(1);
  section_->mPelletMemory[1].setFlag(2);
  // The result is the number of entries newly marked. In a cave the treasure's flag is passed over
  // but stays in the memory.
  EXPECT_EQ(section_->applyPelletMemory(0, true, false), 1) << "in a cave only the item";
  EXPECT_TRUE(play_.isFoundItemFlag(2));
  EXPECT_EQ(play_.mFirstMemory.mOtakara.at(1) & Game::PelletFirstMemory::kCollected, 0);
  // The same memory is applied again: the item is already known and adds nothing, so the 1 is the
  // treasure that was passed over before.
  EXPECT_EQ(section_->applyPelletMemory(0, false, false), 1) << "above ground the treasure; the item is known";
  EXPECT_NE(play_.mFirstMemory.mOtakara.at(1) & Game::PelletFirstMemory::kCollected, 0);
  EXPECT_EQ(section_->applyPelletMemory(1, false, false), 0) << "the other memory is empty";
  section_->clearPelletMemory();
  EXPECT_FALSE(section_->mPelletMemory[0].isFlag(1));
  play_.mFoundItemFlags = saved;
  // The name list is global, and its entries would otherwise be seen by the tests that follow.
  Game::PelletList::clear();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
