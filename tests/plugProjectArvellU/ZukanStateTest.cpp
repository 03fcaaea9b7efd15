// The picture book as a story state, its book screens scripted: the first
// book by the argument, the stage archive's required files, reselecting
// the shown entry, the always-ready debug flag, the book switch, the
// unload of a crowded scene, the parent heap's check on leaving and the
// placement of a creature's group.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/Pellet.h"
#include "Game/ZukanState.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "sysVTU/Controller.h"

namespace {

using Game::SingleGame::ZukanArg;
using Game::SingleGame::ZukanState;

std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Ten stage positions 100 apart along x, no enemy or treasure entries.
std::string settings() {
  std::string out;
  for (int i = 0; i < 12 * 4; ++i) out += "0 ";
  out += "\n";
  for (int i = 0; i < 10; ++i) out += "place" + std::to_string(i) + "\n{f000} 4 " + std::to_string(100 * i + 7) + "\n{_eof}\n";
  return out + "0\n0\n";
}

class ZukanBook : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    insertStage(true, true);
    makeStory();
    static int* counter;
    counter = &jobs_;
    jobs_ = 0;
    Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      ++*counter;
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
  }
  void insertStage(bool withSettings, bool withCourse) {
    test_support::RarcWriter archive("forest");
    if (withSettings) archive.add("setting.ini", bytes(settings()));
    if (withCourse) archive.add("course.txt", bytes("end\n0\n0\n0\n0\n"));
    auto files = test_support::game_boot_files();
    files.emplace_back("/user/Gorvath/zukan/us/forest/arc.szs", archive.build());
    kit().insertDisc(files);
  }
  ZukanState* enter(std::uint8_t creatureBook) {
    ZukanArg arg(creatureBook, 1);
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kZukanState, &arg);
    output_ += testing::internal::GetCapturedStdout();
    return static_cast<ZukanState*>(section_->mCurrentState);
  }
  void exec(int frames = 1) {
    for (int i = 0; i < frames && section_->mCurrentState != nullptr; ++i) {
      testing::internal::CaptureStdout();
      section_->mCurrentState->exec(*section_);
      output_ += testing::internal::GetCapturedStdout();
    }
  }
  // Closes the book from browsing: back to the world map, the book's
  // heaps gone.
  void close() {
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerClose;
    exec();
  }
  // Leaves the book whatever it is doing.
  void leave() {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    output_ += testing::internal::GetCapturedStdout();
  }

  int jobs_ = 0;
  std::string output_;
};

TEST_F(ZukanBook, TheArgumentChoosesTheFirstBookAndTheStageIsLoadedFromItsArchive) {
  for (std::uint8_t creature : {0, 1}) {
    section_->books = story_test::ScriptedBooks();
    ZukanState* book = enter(creature);
    EXPECT_EQ(Game::gameSystem->mMode, static_cast<std::uint32_t>(Game::kModePictureBook));
    ASSERT_NE(book->mParms, nullptr);
    EXPECT_FLOAT_EQ(book->stagePosition(3).x, 307.0f) << "the stage's settings";
    EXPECT_FLOAT_EQ(book->stagePosition(12).x, 7.0f) << "a slot above 9 is slot 0";
    exec(8);
    EXPECT_EQ(section_->books.opened, std::vector<std::string>{creature != 0 ? "creature" : "treasure"});
    EXPECT_EQ(book->mMode, creature != 0 ? ZukanState::kCreatureBrowsing : ZukanState::kTreasureBrowsing);
    close();
    EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kSelectState);
    EXPECT_EQ(Game::gameSystem->mMode, static_cast<std::uint32_t>(Game::kModeStory));
  }
  EXPECT_EQ(panics_.only(), "") << "the parent heap is as the book found it";
}

TEST_F(ZukanBook, AStageWithoutItsSettingsOrCourseStops) {
  for (bool settingsThere : {false, true}) {
    insertStage(settingsThere, !settingsThere);
    panics_.messages().clear();
    enter(1);
    EXPECT_EQ(panics_.only(), "T2Assert") << (settingsThere ? "no course.txt" : "no setting.ini");
    panics_.messages().clear();
    leave();
  }
}

TEST_F(ZukanBook, ReselectingTheShownEntryDoesNotReloadAndTheDebugFlagKeepsThePreviewReady) {
  ZukanState* book = enter(0);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kTreasureBrowsing);
  auto select = [&](int entry) {
    section_->books.cursor = entry;
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
    const int before = jobs_;
    exec(8);
    return jobs_ - before;
  };
  EXPECT_EQ(select(2), 1);
  EXPECT_EQ(book->mTreasureIndex, 2);
  exec();
  EXPECT_TRUE(section_->books.ready) << "the shown entry is under the cursor";
  EXPECT_EQ(select(2), 0) << "the entry already shown";
  section_->books.cursor = 5;
  exec();
  EXPECT_FALSE(section_->books.ready) << "the cursor moved off the shown entry";
  book->mDebug.mFlags = Game::IllustratedBook::DebugParms::kAlwaysReady;
  EXPECT_EQ(select(4), 0) << "the debug flag keeps the shown entry";
  EXPECT_TRUE(section_->books.ready);
  // L switches to the creature book; in the creature book R back.
  book->mPad->mButton.mTrigger = ZukanState::kButtonL;
  exec();
  book->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(section_->books.opened, (std::vector<std::string>{"treasure", "creature"}));
  EXPECT_EQ(section_->books.sounds, std::vector<std::uint32_t>{6175});
  exec(8);
  EXPECT_EQ(book->mMode, ZukanState::kCreatureBrowsing);
  book->mPad->mButton.mTrigger = ZukanState::kButtonR;
  exec();
  book->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(section_->books.opened, (std::vector<std::string>{"treasure", "creature", "treasure"}));
  leave();
}

TEST_F(ZukanBook, UnloadingACrowdedSceneKillsEveryPelletAndReportsIt) {
  ZukanState* book = enter(0);
  exec(8);
  ASSERT_NE(Game::pelletMgr, nullptr);
  for (int i = 0; i < 205; ++i) {
    // The kinds' pools in turn.
    Game::Pellet* pellet = nullptr;
    for (int kind = 0; kind < 5 && pellet == nullptr; ++kind) pellet = Game::pelletMgr->getMgrByKind(kind)->birth();
    ASSERT_NE(pellet, nullptr) << i;
    pellet->init(nullptr);
    pellet->setAlive(true);
  }
  output_.clear();
  testing::internal::CaptureStdout();
  book->unloadEntry();
  output_ += testing::internal::GetCapturedStdout();
  EXPECT_EQ(output_, "too many pellet\n");
  int alive = 0;
  Game::pelletMgr->forEach([&](Game::Pellet& pellet) { alive += pellet.isAlive() ? 1 : 0; });
  EXPECT_EQ(alive, 0) << "the five beyond the list die too";
  close();
}

TEST_F(ZukanBook, LeavingWithTheParentHeapChangedStops) {
  ZukanState* book = enter(1);
  exec(8);
  // The parent heap as the book found it had 32 bytes more free.
  book->mParentFree += 32;
  leave();
  EXPECT_EQ(panics_.only(), "damek\n");
}

TEST(ZukanPlacement, OneStandsOnTheStageAndAGroupIsPushedApartBySizeOr35) {
  qstl::rng::srand(5);
  Vector3f one[1];
  ZukanState::placeSpawnOffsets(1, 200.0f, 0.0f, Vector3f(7.0f, 0.0f, 3.0f), one);
  EXPECT_EQ(one[0].x, 0.0f);
  EXPECT_EQ(one[0].z, 0.0f);
  const struct {
    float size;
    float separation;
  } cases[] = {{0.0f, 35.0f}, {60.0f, 60.0f}};
  for (const auto& c : cases) {
    Vector3f pair[2];
    ZukanState::placeSpawnOffsets(2, 2.0f, c.size, Vector3f(0.0f, 0.0f, 0.0f), pair);
    EXPECT_NEAR(length(pair[1] - pair[0]), c.separation, 1.0f) << c.size;
    EXPECT_NEAR(pair[0].x + pair[1].x, 0.0f, 2.5f) << "both pushed, each half the way";
  }
}

}  // namespace
