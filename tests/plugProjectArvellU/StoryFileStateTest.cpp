// The story's file screen state: its screens and the card's load into a
// heap of its own on the disc thread, then the file screen's result
// decides: a new game (the day counter back to 0) and a loaded file both
// resume where the save's flag says, leaving ends the story, and a flag
// the game never writes stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/SingleGameStates.h"
#include "Game/TimeMgr.h"
#include "bos/bosFileSelectMgr.h"
#include "plugProjectArvellU/StoryFixture.h"

namespace {

using Game::SingleGame::FileState;
using FileMgr = bos::FileSelect::TMgr;

// Writes down where the state goes instead of going there.
class RecordingFileState : public FileState {
 public:
  void transit(Game::SingleGameSection&, int id, void* arg) override {
    to = id;
    if (id == Game::SingleGame::kMovieState) movie = static_cast<Game::SingleGame::MovieArg*>(arg)->mKind;
    if (id == Game::SingleGame::kEndingState) ending = static_cast<Game::SingleGame::EndingArg*>(arg)->mFlags;
  }
  int to = -1;
  int movie = -1;
  int ending = -1;
};

class StoryFileState : public story_test::StoryTest {
 protected:
  // Through the load and the screen's start; the play data then reads
  // `saveFlag` as if the chosen file had set it, and the screen ends with
  // `result`.
  void choose(RecordingFileState& state, int result, int saveFlag) {
    state.init(*section_, nullptr);
    state.exec(*section_);
    ASSERT_NE(state.mHeap, nullptr);
    ASSERT_NE(FileMgr::sInstance, nullptr) << "the load job made the file screen";
    state.exec(*section_);
    ASSERT_TRUE(state.mStarted);
    Game::playData->mSaveFlag = static_cast<std::uint8_t>(saveFlag);
    FileMgr::sInstance->finish(result);
    state.exec(*section_);
  }
};

TEST_F(StoryFileState, TheResultAndTheSaveFlagChooseWhereThePlayGoesOn) {
  makeStory();
  ASSERT_NE(Game::gameSystem, nullptr);
  ASSERT_NE(Game::gameSystem->mTimeMgr, nullptr);
  const struct {
    int result, saveFlag, to, movie, ending;
    bool exits;
  } cases[] = {
      {FileMgr::kNewGame, 0, Game::SingleGame::kMovieState, 0, -1, false},
      {FileMgr::kLoaded, 1, Game::SingleGame::kSelectState, -1, -1, false},
      {FileMgr::kLoaded, 4, Game::SingleGame::kEndingState, -1, 1, false},
      {FileMgr::kCancelled, 1, -1, -1, -1, true},
  };
  for (const auto& c : cases) {
    RecordingFileState state;
    section_->mIsExiting = false;
    Game::gameSystem->mTimeMgr->mDayCount = 7;
    choose(state, c.result, c.saveFlag);
    EXPECT_EQ(state.to, c.to) << c.result << "/" << c.saveFlag;
    EXPECT_EQ(state.movie, c.movie) << c.saveFlag;
    EXPECT_EQ(state.ending, c.ending) << c.saveFlag;
    EXPECT_EQ(section_->mIsExiting, c.exits) << c.result;
    EXPECT_EQ(Game::gameSystem->mTimeMgr->mDayCount, c.result == FileMgr::kNewGame ? 0u : 7u)
        << "only a new game starts on day 0";
    state.cleanup(*section_);
    EXPECT_EQ(FileMgr::sInstance, nullptr) << "the file screen went with the state's heap";
    EXPECT_EQ(state.mHeap, nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

// A save flag the game never writes, and a save made above ground whose
// course is gone, stop the game.
TEST_F(StoryFileState, AnUnknownSaveFlagOrAMissingCourseStopsTheGame) {
  makeStory();
  for (const int flag : {9, 2}) {
    RecordingFileState state;
    choose(state, FileMgr::kLoaded, flag);
    EXPECT_EQ(state.to, -1) << flag;
    const std::string expected = flag == 9 ? "unknown saveFlag (9)\n" : "T2Assert";
    EXPECT_EQ(panics_.only(), expected) << flag;
    panics_.messages().clear();
    state.cleanup(*section_);
  }
}

}  // namespace
