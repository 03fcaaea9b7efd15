// The two-player title, load and result states: the course summaries the
// selection gets (from a course list shorter than the thirty courses),
// the stick's layout variant, the versus floor title's wait, and a
// finished course's score with the records it opens and marks. The disc
// jobs run when the test lets them; the play states are stand-ins that
// note their entry.
#include "Game/VsSelectionStates.h"

#include <gtest/gtest.h>

#include "Quarto/QKernel/QKRHeap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/PlayCommonData.h"
#include "Game/PlayData.h"
#include "Game/VsGameState.h"
#include "sysCommonU/Stream.h"
#include "TSSystem/SysIF.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace {

using Game::VsGame::LoadState;
using Game::VsGame::ResultState;
using Game::VsGame::TitleState;
using Game::VsGameSection;

struct SoundLog : public TSSystem::SysIF {
  QAISound* playSystemSe(std::uint32_t id, std::uint32_t) override {
    ids.push_back(id);
    return nullptr;
  }
  std::vector<std::uint32_t> ids;
};

// A play state that notes its entry.
struct EnteredState : public Game::VsGame::State {
  explicit EnteredState(int id) : State(id, "entered") {}
  void init(VsGameSection*, Game::StateArg*) override { ++entries; }
  int entries = 0;
};

// The section's three states with stand-ins for both play states.
struct Machine : public Game::StateMachine<VsGameSection> {
  Machine() {
    create(Game::VsGame::kStateCount);
    registerState(title = new TitleState());
    registerState(load = new LoadState());
    registerState(game = new EnteredState(Game::VsGame::kGame));
    registerState(variant = new EnteredState(Game::VsGame::kVersusGame));
    registerState(result = new ResultState());
  }
  TitleState* title;
  LoadState* load;
  EnteredState* game;
  EnteredState* variant;
  ResultState* result;
};

// The disc thread's jobs: run at once (and done), or held undone until
// the test finishes them. The floor's world is not built: its job is
// only marked done.
bool gHoldJobs = false;
std::vector<std::pair<DvdThreadRequest*, IDelegate*>> gHeldJobs;
IDelegate* gWorldJob = nullptr;

void runJob(DvdThreadRequest* request, IDelegate* job) {
  if (job != gWorldJob) job->invoke();
  request->mState = DvdThreadRequest::kDone;
}

void finishHeldJobs() {
  for (auto& [request, job] : gHeldJobs) runJob(request, job);
  gHeldJobs.clear();
}

class VsSelectionTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    previousSound_ = TSSystem::SysIF::sInstance;
    TSSystem::SysIF::sInstance = &sound_;
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate* job) {
      request->setFunction(job);
      if (gHoldJobs) {
        gHeldJobs.emplace_back(request, job);
        return;
      }
      runJob(request, job);
    };
    gHoldJobs = false;
    gHeldJobs.clear();
    Game::playData = &playData_;
    section_ = new VsGameSection(QKRHeap::getCurrentHeap(), true, false);
    gWorldJob = &section_->mFloatMemoryStep;
    common_ = sys->getCommonSaveData();
    common_->reset();
    Game::GameStat::clear();
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    TSSystem::SysIF::sInstance = previousSound_;
    section_->mCurrentState = nullptr;
    section_->mControllers[0] = nullptr;
    delete machine_;
    Game::TuffMgr* tuffs = Game::tuffMgr;
    Game::NaviMgr* navis = Game::naviMgr;
    Game::tuffMgr = nullptr;
    Game::naviMgr = nullptr;
    delete section_;
    Game::tuffMgr = tuffs;
    Game::naviMgr = navis;
    common_->reset();
    Game::GameStat::clear();
    Game::BaseGameSection::Hooks::restoreDefaults();
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  void mode(Game::GameMode m) { Game::gameSystem->mMode = m; }
  void start(int id, Game::StateArg* arg = nullptr) {
    if (machine_ == nullptr) machine_ = new Machine();
    machine_->start(section_, id, arg);
  }
  void frame() { machine_->exec(section_); }
  // A course list of `count` courses read through the real stream; course
  // i has name number 10 + i and a 90 + i second limit.
  void readCourses(int count) {
    std::string text = std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
      text += "{ 3 cave" + std::to_string(i) + ".txt";
      for (int k = 0; k < 21; ++k) text += k == 3 ? " 2" : " 0";
      text += " " + std::to_string(90 + i) + ".5 " + std::to_string(i) + " " + std::to_string(i + 1) + " 2 0 " +
              std::to_string(10 + i) + " }\n";
    }
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    ASSERT_TRUE(section_->mChallengeStages.read(stream));
  }

  SoundLog sound_;
  TSSystem::SysIF* previousSound_ = nullptr;
  Game::PlayData playData_;
  VsGameSection* section_ = nullptr;
  Machine* machine_ = nullptr;
  CommonSaveData* common_ = nullptr;
};

// The title's disc job builds the summaries the challenge selection shows:
// a list of three courses gives three and leaves the other twenty-seven
// closed and empty, never asking the list for a course it lacks; the news
// are taken once. Without a selection screen the first course is played.
TEST_F(VsSelectionTest, TheTitleSummarisesTheCoursesItHasAndStartsTheFirstWithoutAScreen) {
  section_->mIsVersus = false;
  mode(Game::kModeChallenge1P);
  readCourses(3);
  common_->clearCourse(1);
  common_->perfectCourse(2);
  common_->getCourse(2).mFlags |= Game::CourseRecord::kOpenShown;
  start(Game::VsGame::kTitle);
  Machine& m = *machine_;
  EXPECT_EQ(m.title->mStep, TitleState::kStart);
  frame();  // the heap and the disc job
  EXPECT_EQ(m.title->mStep, TitleState::kLoading);
  const Game::CourseInfoList& infos = m.title->mCourseInfos;
  struct Row {
    int course;
    std::uint8_t flags;
  };
  using Info = Game::CourseInfo2D;
  for (const Row& row : {Row{0, Info::kOpened | Info::kNewlyOpened},
                         Row{1, Info::kOpened | Info::kCleared | Info::kNewlyOpened | Info::kNewlyCleared},
                         Row{2, Info::kOpened | Info::kPerfect | Info::kNewlyPerfect}}) {
    const Info& info = infos.mInfos[row.course];
    EXPECT_EQ(info.mFlags, row.flags) << row.course;
    EXPECT_EQ(info.mNameNumber, 10 + row.course) << row.course;
    EXPECT_EQ(info.mTimeLimit, 90 + row.course) << "truncated";
    EXPECT_EQ(info.mDopeCount1, row.course);
    EXPECT_EQ(info.mDopeCount0, row.course + 1);
    EXPECT_EQ(info.mFloorCount, 2);
    EXPECT_EQ(info.mContainer, &section_->mChallengeStages.getStageData(row.course)->mTuffContainer);
    EXPECT_EQ(info.mScore1P, &common_->getCourseScore(row.course, 0));
    EXPECT_EQ(info.mScore2P, &common_->getCourseScore(row.course, 1));
  }
  for (int i = 3; i < Game::CourseInfoList::kCount; ++i) {
    EXPECT_EQ(infos.mInfos[i].mFlags, 0) << i << " is not in the list, though open in the records";
    EXPECT_EQ(infos.mInfos[i].mContainer, nullptr) << i;
  }
  EXPECT_FALSE(common_->takeNewOpen(0)) << "the news were taken";
  frame();  // no selection screen: course 0
  EXPECT_EQ(m.load->mStarted, 0);
  EXPECT_EQ(section_->mCurrentState, m.load);
  EXPECT_EQ(section_->mChallengeStage, section_->mChallengeStages.getStageData(0));
  EXPECT_STREQ(section_->mCaveInfoName, "cave0.txt");
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 0.0f) << "each floor adds its time";
  EXPECT_EQ(section_->mStartTufflets.mCounts[1][0], 2) << "colour 1's leaves";
  EXPECT_EQ(m.title->mHeap, nullptr) << "the title's heap went in its cleanup";
  EXPECT_EQ(Game::playData->getDope(0), 1);
  EXPECT_EQ(Game::playData->getDope(1), 0);
  EXPECT_EQ(panics_.only(), "");

  // The list asserts its indices; the name numbers stop with "ZANNEN".
  Game::CourseInfoList list;
  list(30);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  Game::StageNameNumbers numbers;
  numbers.create(2);
  numbers(1) = 5;
  EXPECT_EQ(numbers(1), 5);
  numbers(2);
  EXPECT_EQ(panics_.only(), "ZANNEN\n");
  panics_.messages().clear();
  QKRHeap::freeFromAnyHeap(numbers.mNumbers);
}

// Port 0's main stick picks the versus layout: past half its length the
// dominant direction, at rest -2; a chosen versus stage sets its clock.
TEST_F(VsSelectionTest, TheStickPicksTheLayoutVariantAndAVersusStageSetsTheClock) {
  struct Case {
    float x, y, length;
    int variant;
  };
  for (const Case& c : {Case{0.0f, 0.9f, 0.9f, 0}, Case{0.8f, 0.2f, 0.82f, 1}, Case{0.1f, -0.7f, 0.71f, 2},
                        Case{-0.9f, 0.3f, 0.95f, -1}, Case{-0.4f, 0.1f, 0.41f, -2}, Case{0.0f, 0.0f, 0.0f, -2}}) {
    EXPECT_EQ(TitleState::stickVariant(c.x, c.y, c.length), c.variant) << c.x << ", " << c.y;
  }
  mode(Game::kModeVersus);
  std::string text = "1\n{ 4 vscave.txt";
  for (int k = 0; k < 21; ++k) text += " 0";
  text += " 120.0 3 4 7 vs_layout 0 }\n";
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  ASSERT_TRUE(section_->mVsStages.read(stream));
  TitleState title;
  ASSERT_TRUE(title.startVersus(*section_, 0, 3, 1));
  EXPECT_FLOAT_EQ(section_->mTimeLeft, 120.999f);
  EXPECT_STREQ(section_->mEditMapName, "vs_layout");
  EXPECT_EQ(section_->mHandicap[0] * 10 + section_->mHandicap[1], 31);
  EXPECT_EQ(Game::playData->getDope(0) * 10 + Game::playData->getDope(1), 43);
  EXPECT_FALSE(title.startVersus(*section_, 1, 2, 2));
  EXPECT_EQ(panics_.only(), "T2Assert") << "a missing stage";
  panics_.messages().clear();
}

// The versus floor title holds 15 s from its start, unless A or Start is
// pressed once the floor has loaded (6278); pressed before, it is
// ignored. Without a title (no floor names) the floor goes on once loaded. A
// challenge floor goes on as soon as it is loaded; the variant word
// enters the versus variant.
TEST_F(VsSelectionTest, TheVersusFloorTitleHoldsFifteenSecondsUnlessAOrStartAfterLoading) {
  Controller pad(-1);
  section_->mControllers[0] = &pad;
  mode(Game::kModeVersus);
  struct Case {
    const char* what;
    std::uint32_t button;  // pressed on this frame (0: never)
    int frame;
    int leavesAfter;       // frames after loading until the play state
  };
  for (const Case& c : {Case{"held", 0u, 0, 900}, Case{"A", 0x0100u, 30, 30}, Case{"Start", 0x1000u, 5, 5}}) {
    sound_.ids.clear();
    gHoldJobs = true;
    start(Game::VsGame::kLoad);
    frame();  // the title and the job
    EXPECT_EQ(machine_->load->mStarted, 1);
    // As with the floor names on the disc: the title is shown.
    machine_->load->mTitleOpen = 1;
    pad.mButton.mTrigger = 0x1100u;
    frame();  // pressed while loading: nothing
    pad.mButton.mTrigger = 0;
    finishHeldJobs();
    gHoldJobs = false;
    const int before = machine_->game->entries;
    int frames = 0;
    while (machine_->game->entries == before && frames < 2000) {
      pad.mButton.mTrigger = frames + 1 == c.frame ? c.button : 0u;
      frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.leavesAfter) << c.what;
    EXPECT_EQ(std::count(sound_.ids.begin(), sound_.ids.end(), 6278u), c.button != 0 ? 1 : 0) << c.what;
  }
  const int shown = machine_->game->entries;
  start(Game::VsGame::kLoad);
  frame();
  frame();
  EXPECT_EQ(machine_->game->entries, shown + 1) << "no floor title to hold: on once loaded";
  mode(Game::kModeChallenge1P);
  Game::VsGame::VsStateArg variant(0, 1, 0);
  start(Game::VsGame::kLoad, &variant);
  frame();
  machine_->load->mTitleOpen = 1;
  frame();
  EXPECT_EQ(machine_->variant->entries, 1) << "a challenge floor: on once loaded";
  EXPECT_EQ(panics_.only(), "");
}

// A first clear opens the next unopened course and marks the course
// cleared (and perfect without a loss); a re-clear opens nothing; a
// failed course scores a time of 0 and changes no record. The score:
// time, treasure x 10 and tufflets x 10.
TEST_F(VsSelectionTest, AClearScoresAndOpensTheNextCourseOnceAndAFailureScoresNoTime) {
  section_->mIsVersus = false;
  mode(Game::kModeChallenge1P);
  readCourses(3);
  ASSERT_TRUE(section_->chooseChallengeStage(2));
  for (int i = 0; i < 3; ++i) Game::GameStat::aliveTuffs.incColor(i * 2);
  struct Case {
    const char* what;
    std::uint8_t cleared;
    std::uint8_t noLoss;
    int opened;  // the course open after it (or -1)
    std::uint8_t flags;
  };
  using R = Game::ChallengeResult;
  for (const Case& c : {Case{"failed", 0, 1, -1, R::kOnePlayer},
                        Case{"first clear", 1, 0, 5, R::kOnePlayer | R::kCleared},
                        Case{"re-clear", 1, 0, -1, R::kOnePlayer | R::kCleared | R::kClearedBefore},
                        Case{"without loss", 1, 1, -1, R::kOnePlayer | R::kCleared | R::kClearedWithoutLoss |
                                                           R::kClearedBefore}}) {
    section_->mTimeLeft = 42.75f;
    section_->mMoney = 7;
    section_->mNoTuffletLost = c.noLoss;
    Game::VsGame::VsStateArg arg(c.cleared);
    start(Game::VsGame::kResult, &arg);
    frame();
    const R& result = machine_->result->mResult;
    EXPECT_EQ(result.mFlags, c.flags) << c.what;
    EXPECT_EQ(result.mCourseIndex, 2);
    EXPECT_EQ(result.mTimeScore, c.cleared ? 42 : 0) << c.what;
    EXPECT_EQ(result.mTreasureScore, 70);
    EXPECT_EQ(result.mTuffScore, 30);
    EXPECT_EQ(result.mTotalScore, result.mTimeScore + 100) << c.what;
    EXPECT_EQ(result.mNameNumber, 12);
    EXPECT_EQ(result.mScores, &common_->getCourseScore(2, 0));
    EXPECT_EQ(common_->isCourseCleared(2), c.cleared != 0 || std::string(c.what) != "failed") << c.what;
    EXPECT_EQ(common_->isCourseOpen(5), c.opened == 5 || std::string(c.what) != "failed") << c.what;
    EXPECT_FALSE(common_->isCourseOpen(6)) << c.what;
    EXPECT_EQ(common_->isCoursePerfect(2), c.noLoss != 0 && c.cleared != 0) << c.what;
    frame();  // the result job
    frame();  // no result screen: back to the title
    EXPECT_EQ(section_->mCurrentState, machine_->title) << c.what;
    EXPECT_EQ(machine_->result->mHeap, nullptr) << "the result's heap went in its cleanup";
    EXPECT_FLOAT_EQ(section_->mTimeLeft, 0.0f);
    EXPECT_EQ(section_->mMoney, 0);
  }
  mode(Game::kModeChallenge2P);
  Game::VsGame::VsStateArg arg(0);
  start(Game::VsGame::kResult, &arg);
  frame();
  EXPECT_EQ(machine_->result->mResult.mScores, &common_->getCourseScore(2, 1)) << "two players";
  EXPECT_EQ(machine_->result->mResult.mFlags & R::kOnePlayer, 0);
  start(Game::VsGame::kResult, nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert") << "no argument";
  panics_.messages().clear();
}

}  // namespace
