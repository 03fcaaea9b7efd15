// The world map between the story's days as the section's machine runs
// it: the courses the play opens on entry, what the map is told, the
// map's answers leading to a course's load, a picture book or out of the
// story, and the state heap given back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StorySelectState.h"
#include "Game/TimeMgr.h"
#include "Game/ZukanState.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "hd/WorldMap.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "sysVTU/Controller.h"

namespace {

using Game::SingleGame::SelectState;
using hd::Screen::WorldMap;

// The picture book's place in the machine: it keeps the argument it was
// entered with (and the books' remembered entries), and loads nothing.
struct BookState : public Game::SingleGame::ZukanState {
  void init(Game::SingleGameSection&, void* arg) override {
    auto* book = static_cast<Game::SingleGame::ZukanArg*>(arg);
    creatureBook = book->mCreatureBook;
    area = book->mArea;
  }
  void exec(Game::SingleGameSection&) override {}
  void cleanup(Game::SingleGameSection&) override {}
  void draw(Game::SingleGameSection&, Graphics&) override {}
  int creatureBook = -1;
  int area = -1;
};

// A map that gives one scripted answer.
struct ScriptedMap : public WorldMap {
  int update(Game::CourseInfo*& course) override {
    course = answerCourse;
    const int a = answer;
    answer = kNone;
    return a;
  }
  int answer = kNone;
  Game::CourseInfo* answerCourse = nullptr;
};

class StorySelect : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    for (int i = 0; i < 4; ++i) {
      courses_[i].mCourseIndex = static_cast<std::uint32_t>(i);
      list_.add(&courses_[i]);
    }
    list_.mCourseCount = 4;
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    data_ = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    data_->reset();
    Game::playData = data_;
    makeStory();
    FSM& fsm = *section_->mFsm;
    const int index = fsm.mIdToIndex[Game::SingleGame::kZukanState];
    was = QKRHeap::getCurrentHeap();
    if (section_->mHeapBeforeFloat != nullptr) QKRHeap::makeCurrent(section_->mHeapBeforeFloat);
    delete fsm.mStates[index];
    book_ = new BookState();
    fsm.mStates[index] = book_;
    book_->mOwner = &fsm;
    QKRHeap::makeCurrent(was);
  }
  void TearDown() override {
    Game::playData = &play_;
    delete data_;
    if (section_ != nullptr) section_->mCourseInfo = nullptr;
    while (list_.getChild() != nullptr) list_.getChild()->remove();
    Game::stageList = nullptr;
    StoryTest::TearDown();
  }
  using FSM = Game::SingleGame::FSM;
  SelectState* enter() {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    testing::internal::GetCapturedStdout();
    return static_cast<SelectState*>(section_->mCurrentState);
  }
  // Entered, set up and loaded: the map runs.
  SelectState* running() {
    SelectState* map = enter();
    exec(2);
    EXPECT_EQ(map->mStage, SelectState::kRunning);
    return map;
  }

  Game::CourseInfo courses_[4];
  Game::StageList list_;
  Game::PlayData* data_ = nullptr;
  BookState* book_ = nullptr;
};

// Course 3 opens once course 2 is open and the debt is repaid; course 1
// open marks its two tutorial scenes seen. The map is told the day, the
// course to open on (the current one, or the picture book's last) and the
// books' news; a course not visited yet asks for the other sound scene.
TEST_F(StorySelect, EntryOpensTheCoursesThePlayHasEarnedAndTellsTheMap) {
  Game::gameSystem->mTimeMgr->mDayCount = 6;
  const struct {
    bool courseTwo;
    bool repaid;
    bool courseThree;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& c : cases) {
    data_->reset();
    data_->visitCourse(0);
    data_->openCourse(1);
    data_->visitCourse(1);
    if (c.courseTwo) {
      data_->openCourse(2);
      data_->visitCourse(2);
    }
    data_->mClearFlags = c.repaid ? 1 : 0;
    data_->mCaveSaveData.mCurrentCourse = 1;
    data_->mNaviDownFlags = 3;
    SelectState* map = enter();
    EXPECT_EQ(data_->mNaviDownFlags, 0);
    exec();
    EXPECT_EQ(data_->isCourseOpen(3), c.courseThree) << c.courseTwo << c.repaid;
    EXPECT_TRUE(data_->isDemoFlag(18));
    EXPECT_TRUE(data_->isDemoFlag(6));
    EXPECT_EQ(map->mNewCourseOpen, c.courseThree) << "course 3 is open and not visited";
    ASSERT_NE(map->mWorldMap, nullptr);
    EXPECT_EQ(map->mWorldMap->mArg.mDay, 7);
    EXPECT_EQ(map->mWorldMap->mArg.mCourse, 1);
    EXPECT_EQ(map->mWorldMap->mArg.mController, map->mPad);
    EXPECT_EQ(map->mPad->mButton.mRepeatMask, 0x3000000u);
    EXPECT_TRUE(section_->mWorldMapShown);
    exec();
    EXPECT_EQ(map->mStage, SelectState::kRunning);
  }
  // After a picture book of course 2 the map opens on course 2.
  SelectState* map = running();
  auto* scripted = new (map->mHeap, 4) ScriptedMap();
  map->mWorldMap = scripted;
  scripted->answer = WorldMap::kCreatureBookOfCourse;
  scripted->answerCourse = &courses_[2];
  exec();
  EXPECT_EQ(current(), Game::SingleGame::kZukanState);
  enter();
  exec();
  EXPECT_EQ(map->mWorldMap->mArg.mCourse, 2);
  EXPECT_EQ(panics_.only(), "");
}

// The map's answers: a course loads (the books' news marked seen), the
// books open with their kind and course (keeping their remembered
// entries, which a course or leaving makes them forget), leaving ends the
// story; and
// whichever way the map is left its heap is given back whole.
TEST_F(StorySelect, TheMapsAnswersLeadOnAndTheHeapIsGivenBack) {
  const struct {
    int answer;
    bool withCourse;
    int next;
    int creatureBook;
    int area;
    int lastCourse;
    bool booksForget;
  } cases[] = {
      {WorldMap::kCourseChosen, true, Game::SingleGame::kLoadState, -1, -1, -1, true},
      {WorldMap::kCourseChosen, false, Game::SingleGame::kSelectState, -1, -1, -1, true},
      {WorldMap::kBookOfFirstCourse, false, Game::SingleGame::kZukanState, 1, 0, -1, false},
      {WorldMap::kCreatureBookOfCourse, true, Game::SingleGame::kZukanState, 1, 1, 1, false},
      {WorldMap::kCreatureBookOfCourse, false, Game::SingleGame::kZukanState, 1, 2, 2, false},
      {WorldMap::kTreasureBookOfCourse, true, Game::SingleGame::kZukanState, 0, 1, 1, false},
      {WorldMap::kLeave, false, Game::SingleGame::kSelectState, -1, -1, -1, true},
  };
  for (const auto& c : cases) {
    section_->mIsExiting = false;
    section_->mCourseInfo = nullptr;
    story_test::CounterBytes treasures(data_->mFirstMemory.mOtakara, {Game::PelletFirstMemory::kCollected});
    QKRHeap* parent = QKRHeap::getCurrentHeap();
    const std::uint32_t before = parent->getFreeSize();
    SelectState* map = running();
    EXPECT_NE(map->mHeap, nullptr);
    EXPECT_EQ(QKRHeap::getCurrentHeap(), map->mHeap) << "the map loads into its own heap";
    auto* scripted = new (map->mHeap, 4) ScriptedMap();
    map->mWorldMap = scripted;
    scripted->answer = c.answer;
    scripted->answerCourse = c.withCourse ? &courses_[1] : nullptr;
    book_->mEnemyCursor = 7;
    book_->mTreasureCursor = 9;
    exec();
    EXPECT_EQ(current(), c.next) << c.answer << " " << c.withCourse;
    EXPECT_EQ(book_->mEnemyCursor, c.booksForget ? -1 : 7) << c.answer << " " << c.withCourse;
    EXPECT_EQ(book_->mTreasureCursor, c.booksForget ? -1 : 9) << c.answer << " " << c.withCourse;
    EXPECT_EQ(map->mLastCourse, c.lastCourse) << c.answer;
    if (c.next == Game::SingleGame::kLoadState) {
      EXPECT_EQ(section_->mCourseInfo, &courses_[1]);
      EXPECT_FALSE(section_->mWorldMapShown);
      EXPECT_NE(data_->mFirstMemory.mOtakara.mData[0] & Game::PelletFirstMemory::kSeen, 0) << "the news seen";
      auto* load = static_cast<Game::SingleGame::LoadState*>(section_->mCurrentState);
      EXPECT_EQ(load->mKeepWorld, 1);
      EXPECT_EQ(load->mValue, 0);
    }
    if (c.next == Game::SingleGame::kZukanState) {
      EXPECT_EQ(book_->creatureBook, c.creatureBook) << c.answer;
      EXPECT_EQ(book_->area, c.area) << c.answer;
    }
    EXPECT_EQ(section_->mIsExiting, c.answer == WorldMap::kLeave);
    if (current() == Game::SingleGame::kSelectState) {
      testing::internal::CaptureStdout();
      section_->mFsm->transit(*section_, Game::SingleGame::kCaveDayEndState, nullptr);
      testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(map->mHeap, nullptr) << c.answer;
    EXPECT_EQ(QKRHeap::getCurrentHeap(), parent);
    EXPECT_EQ(parent->getFreeSize(), before) << c.answer;
    EXPECT_EQ(panics_.only(), "") << c.answer << ": no \"damek\"";
  }
}

}  // namespace

// The heap check over the map: a line only when the free sizes remembered
// on two entries are both known and differ.
TEST(StorySelectHeapLine, ShowsTheDifferenceOnlyWhenBothFreeSizesAreKnownAndDiffer) {
  const std::int32_t savedFree = Game::SingleGame::SelectState::sFreeSize;
  const std::int32_t savedPrevious = Game::SingleGame::SelectState::sPreviousFreeSize;
  const struct {
    std::int32_t previous;
    std::int32_t current;
    const char* line;  // null: no line
  } rows[] = {
      {5000, 4200, "* 800 5000 4200"},
      {4200, 5000, "* -800 4200 5000"},
      {5000, 5000, nullptr},
      {0, 4200, nullptr},
      {5000, 0, nullptr},
  };
  for (const auto& r : rows) {
    Game::SingleGame::SelectState::sPreviousFreeSize = r.previous;
    Game::SingleGame::SelectState::sFreeSize = r.current;
    char line[64] = "untouched";
    const bool shown = Game::SingleGame::SelectState::heapLine(line, sizeof line);
    EXPECT_EQ(shown, r.line != nullptr) << r.previous << " " << r.current;
    EXPECT_STREQ(line, r.line != nullptr ? r.line : "untouched") << r.previous << " " << r.current;
  }
  Game::SingleGame::SelectState::sFreeSize = savedFree;
  Game::SingleGame::SelectState::sPreviousFreeSize = savedPrevious;
}
