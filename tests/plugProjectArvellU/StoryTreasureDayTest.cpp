// A story day with a treasure and a fruit on the ground course, run
// headless by the section's own machine: the crown lies half buried near
// the ship, the day's tufflets dig it out and carry it along the course's
// route to the ship, whose suction plays the crown's collection scene from
// the disc; the scene's special actor opens the appraisal, which the scene
// waits for while the zoom view draws the crown each frame and A goes
// through the appraisal's steps; then the scene ends. A fruit out of the
// tufflets' reach rots after the plant parameters' time. Two runs from a
// reset of the world's globals, and runs in two other processes, give the
// same per-tick digests and random-draw counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/GameSystem.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletKinds.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/PelletState.h"
#include "Game/PlayData.h"
#include "Game/SingleGameSection.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StorySelectState.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Screen/Game2DMgr.h"
#include "Screen/screenScene.h"
#include "T2QME/messageMgr.h"
#include "hd/WorldMap.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "support/process.h"
#include "support/sound_disc.h"
#include "support/story_treasure_disc.h"
#include "support/world_writers.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/DvdThread.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/System.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace {

constexpr int kTicks = 900;
constexpr int kRotSeconds = 20;
constexpr std::uint32_t kKanteiScene = 10018;
constexpr std::uint32_t kButtonA = 0x100;

struct TreasureDay {
  std::vector<std::uint64_t> digests;
  std::vector<int> draws;
  int dugOut = -1;       // the crown's dug-out flag first set
  int carried = -1;      // the first tufflet holding it
  int sucked = -1;       // the ship's suction began
  int sceneStart = -1;   // the collection scene left the idle state
  int appraisal = -1;    // the appraisal screen current
  int zoomShown = -1;    // the zoom view at full size
  int released = -1;     // the appraisal let the scene go
  int sceneEnd = -1;     // the scene idle again
  int fruitBorn = -1;
  int fruitRotted = -1;
  int fruitTimerTicks = 0;  // ticks its rot timer ran
  int zoomFrames = 0;    // frames the zoom view drew its subject
  int presses = 0;       // A presses during the appraisal
  float quarterScale = -1.0f;  // the zoom's displayed size a quarter second in
  std::string scene;     // the folder and demo name the player was asked
  std::vector<int> crownStates;  // the crown's state ids, as they changed
  int kanteiValue = -1;  // the appraisal record's value
  bool crownKept = true;  // the crown still in its manager at the end
  std::uint32_t screenAtEnd = 0;  // the 2D scene current at the end
};

int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

Game::Pellet* firstOf(Game::BasePelletMgr* mgr) {
  if (mgr == nullptr) return nullptr;
  const int i = mgr->getStart();
  return i != mgr->getEnd() ? mgr->getObject(i) : nullptr;
}

void hashPellet(std::uint64_t& h, Game::Pellet* pellet) {
  if (pellet == nullptr) return;
  const Vector3f p = pellet->getPosition();
  const int state = pellet->getStateID();
  h = test_support::fnv1a64(h, &p, sizeof p);
  h = test_support::fnv1a64(h, &state, sizeof state);
  h = test_support::fnv1a64(h, &pellet->mDugOut, sizeof pellet->mDugOut);
}

std::uint64_t digest(int tick) {
  std::uint64_t h = test_support::fnv1a64(14695981039346656037ull, &tick, sizeof tick);
  const std::uint32_t rng = qstl::rng::get_sim_state();
  h = test_support::fnv1a64(h, &rng, sizeof rng);
  if (Game::tuffMgr != nullptr) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      const Vector3f p = tuff.getPosition();
      const int state = tuff.getStateID();
      h = test_support::fnv1a64(h, &p, sizeof p);
      h = test_support::fnv1a64(h, &state, sizeof state);
    }
  }
  hashPellet(h, firstOf(Game::PelletOtakara::mgr));
  hashPellet(h, firstOf(Game::PelletFruit::mgr));
  const int movie = Game::moviePlayer != nullptr ? Game::moviePlayer->mState : -1;
  h = test_support::fnv1a64(h, &movie, sizeof movie);
  // The statistics the day's result reads.
  for (int i = 0; i < Game::BirthMgr::kCount; ++i) {
    const int born = Game::BirthMgr::getDay(i);
    h = test_support::fnv1a64(h, &born, sizeof born);
  }
  for (int i = 0; i < Game::DeathMgr::kCount; ++i) {
    const int died = Game::DeathMgr::getDay(i);
    h = test_support::fnv1a64(h, &died, sizeof died);
  }
  return h;
}

class StoryTreasureDay : public story_test::StoryTest {
 protected:
  // The story's treasure disc under the sound system with a ground scene.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    auto files = test_support::sound_scene_files();
    for (auto& f : test_support::story_treasure_day_files(150.0f, 60.0f, 400, kRotSeconds)) {
      files.push_back(std::move(f));
    }
    for (auto& f : message_test::movieWindowFiles()) files.push_back(std::move(f));
    return test_support::game_boot_files_with(std::move(files));
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
    // What the program's resident load makes: the pellet lists, the
    // message manager and the scene list (here only the crown's
    // collection scene, without a start position).
    delete Game::PelletList::Mgr::sInstance;
    Game::PelletList::globalInstance();
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
    Game::movieList = new Game::MovieList();
    auto* config = new Game::MovieConfig();
    std::snprintf(config->mFolder, sizeof config->mFolder, "%s", "s10_suck_treasure");
    std::snprintf(config->mDemoName, sizeof config->mDemoName, "%s", "buried_crown");
    config->mStartFlags = 1;
    config->mSkipFlags = 1;
    Game::movieList->mRoot.add(config);
  }
  void TearDown() override {
    while (list_.getChild() != nullptr) list_.getChild()->remove();
    Game::stageList = nullptr;
    sound_.reset();
    while (CNode* n = Game::movieList->mRoot.getChild()) {
      n->remove();
      delete static_cast<Game::MovieConfig*>(n);
    }
    delete Game::movieList;
    Game::movieList = nullptr;
    delete Game::PelletList::Mgr::sInstance;
    StoryTest::TearDown();
  }
  static std::string folded(const TreasureDay& day) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint64_t d : day.digests) h = test_support::fnv1a64(h, &d, sizeof d);
    for (int d : day.draws) h = test_support::fnv1a64(h, &d, sizeof d);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
  // The fruit lies far out of the tufflets' reach.
  static int birthFruit() {
    Game::PelletInitArg arg;
    arg.mListKind = 2;
    arg.mConfigIndex = 0;
    arg.mConfigName = "fruit_a";
    Game::Pellet* fruit = Game::pelletMgr != nullptr ? Game::pelletMgr->birth(arg) : nullptr;
    if (fruit == nullptr) return 0;
    fruit->setPosition(Vector3f(-900.0f, 10.0f, 900.0f), false);
    return 1;
  }
  TreasureDay run() {
    Game::reset_world_globals();
    qstl::rng::srand(4242);
    list_.mCourseCount = 1;
    course_.mFolder = folder_;
    if (list_.getChild() == nullptr) list_.add(&course_);
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    Game::PlayData* data = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    Game::playData = data;
    data->reset();
    Game::TuffContainer& field = data->mCaveSaveData.mFormation;
    field.clear();
    field.getCount(0, 0) = 6;
    makeStory();
    section_->runMovies = true;
    section_->realGroundHud = true;
    // The route from the crown's side and from the other side to the ship.
    section_->groundRoute = test_support::route_text({{{0.0f, 0.0f, 0.0f}, 30.0f, {1, 2}},
                                                      {{150.0f, 0.0f, 0.0f}, 30.0f, {0}},
                                                      {{-150.0f, 0.0f, 0.0f}, 30.0f, {0}}});
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    testing::internal::GetCapturedStdout();
    TreasureDay out;
    int zoomStart = -1;
    float fruitTimer = 1e9f;
    for (int tick = 0; tick < kTicks; ++tick) {
      const bool playing = section_->mCurrentState->mId == Game::SingleGame::kGameState;
      if (playing && out.fruitBorn < 0 && birthFruit() == 1) out.fruitBorn = tick;
      // The world map answers its first running frame with the course.
      auto* map = dynamic_cast<Game::SingleGame::SelectState*>(section_->mCurrentState);
      if (map != nullptr && map->mStage == Game::SingleGame::SelectState::kRunning && map->mWorldMap != nullptr) {
        map->mWorldMap->mAnswer = hd::Screen::WorldMap::kCourseChosen;
      }
      // The disc thread's loads (a scene, a screen's archive) are done
      // before the frame that checks them.
      if (Game::moviePlayer != nullptr && Game::moviePlayer->mState == Game::MoviePlayer::kLoading) {
        sys->mDvdThread->isDone(&Game::moviePlayer->mRequest, false);
      }
      Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
      if (Screen::SceneBase* scene = screens->getScreenMgr()->getCurrentScene()) {
        if (scene->getState() == Screen::SceneBase::kLoading && scene->mArchivePath[0] != '\0') {
          Resource::gResMgr2D->sync(&scene->mCommand, true);
        }
      }
      // A every eighth frame while the appraisal runs.
      Controller* pad = section_->mControllers[0];
      const bool pressA = pad != nullptr && screens->getSceneType() == kKanteiScene && screens->isKanteiRunning() &&
                          tick % 8 == 0;
      if (pressA) {
        pad->mButton.mButton = pad->mButton.mTrigger = kButtonA;
        ++out.presses;
      }
      const std::uint32_t before = qstl::rng::get_sim_state();
      testing::internal::CaptureStdout();
      section_->doUpdate();
      if (pressA) pad->mButton.mButton = pad->mButton.mTrigger = 0;
      section_->playPendingMovies();
      // The frame's draw: the load's title, or the screens (whose
      // appraisal hands its window to the zoom view) and the zoom view.
      if (section_->mCurrentState->mId == Game::SingleGame::kLoadState) {
        section_->mCurrentState->draw(*section_, *section_->mGraphics);
      } else if (playing) {
        screens->draw(graphics_);
        const bool subject = section_->mAppraisalCreature != nullptr &&
                             section_->mAppraisalState != Game::BaseGameSection::kZoomOff;
        section_->drawZoomView(graphics_);
        if (subject) ++out.zoomFrames;
      }
      if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
      if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
      testing::internal::GetCapturedStdout();
      out.draws.push_back(drawsBetween(before, qstl::rng::get_sim_state()));
      out.digests.push_back(digest(tick));

      Game::Pellet* crown = firstOf(Game::PelletOtakara::mgr);
      if (crown != nullptr) {
        const int state = crown->getStateID();
        if (out.crownStates.empty() || out.crownStates.back() != state) out.crownStates.push_back(state);
        if (out.dugOut < 0 && crown->mDugOut != 0) out.dugOut = tick;
        if (out.carried < 0 && crown->mStickerHead != nullptr) out.carried = tick;
        if (out.sucked < 0 && state == Game::PELSTATE_Goal) out.sucked = tick;
      }
      const int movie = Game::moviePlayer != nullptr ? Game::moviePlayer->mState : 0;
      if (out.sceneStart < 0 && movie != Game::MoviePlayer::kIdle && Game::moviePlayer->mConfig != nullptr) {
        out.sceneStart = tick;
        out.scene = std::string(Game::moviePlayer->mConfig->mFolder) + " " + Game::moviePlayer->mConfig->mDemoName;
      }
      if (out.sceneStart >= 0 && out.sceneEnd < 0 && movie == Game::MoviePlayer::kIdle) out.sceneEnd = tick;
      if (out.appraisal < 0 && screens->getSceneType() == kKanteiScene) {
        out.appraisal = tick;
        if (section_->mKanteiRecord != nullptr) out.kanteiValue = section_->mKanteiRecord->mValue;
      }
      if (zoomStart < 0 && section_->mAppraisalState == Game::BaseGameSection::kZoomGrowing) zoomStart = tick;
      // A quarter second is 7.5 ticks of 2/60 s: the draw at the eighth.
      if (zoomStart >= 0 && tick == zoomStart + 7) out.quarterScale = section_->getZoomDisplayScale();
      if (out.zoomShown < 0 && section_->mAppraisalState == Game::BaseGameSection::kZoomShown) out.zoomShown = tick;
      if (out.released < 0 && section_->mAppraisalState == Game::BaseGameSection::kZoomReleased) out.released = tick;
      auto* fruit = static_cast<Game::PelletFruit::Object*>(firstOf(Game::PelletFruit::mgr));
      if (fruit != nullptr && fruit->mRotTimer < fruitTimer) ++out.fruitTimerTicks;
      if (fruit != nullptr) fruitTimer = fruit->mRotTimer;
      if (out.fruitBorn >= 0 && out.fruitRotted < 0 && fruit == nullptr) out.fruitRotted = tick;
    }
    out.screenAtEnd = Screen::Game2DMgr::sInstance->getSceneType();
    out.crownKept = firstOf(Game::PelletOtakara::mgr) != nullptr;
    // The screens let their archives go, as the next load would.
    Screen::Game2DMgr::sInstance->reset();
    if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
    delete section_;
    section_ = nullptr;
    Game::playData = &play_;
    delete data;
    Game::stageList = nullptr;
    return out;
  }

  char folder_[16] = {};
  Game::CourseInfo course_;
  Game::StageList list_;
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
  Graphics graphics_;

 public:
  StoryTreasureDay() { std::snprintf(folder_, sizeof folder_, "%s", test_support::kStoryTreasureCourse); }
};

TEST_F(StoryTreasureDay, TheCrownIsDugOutCarriedHomeAndAppraisedAndTheFruitRots) {
  const TreasureDay day = run();
  // Dug out of its mound, then carried, then sucked into the ship, in
  // that order.
  ASSERT_GT(day.dugOut, 0);
  EXPECT_GE(day.carried, day.dugOut);
  EXPECT_GT(day.sucked, day.carried);
  EXPECT_EQ(day.crownStates.front(), Game::PELSTATE_Normal);
  EXPECT_NE(std::find(day.crownStates.begin(), day.crownStates.end(), Game::PELSTATE_Goal), day.crownStates.end());
  // The first collection asks for the crown's scene; it plays, opens the
  // appraisal of the crown's value, holds for it, and ends after it.
  EXPECT_EQ(day.scene, "s10_suck_treasure buried_crown");
  EXPECT_GE(day.sceneStart, day.sucked);
  EXPECT_GT(day.appraisal, day.sceneStart);
  EXPECT_EQ(day.kanteiValue, 30);
  EXPECT_GT(day.zoomShown, day.appraisal);
  EXPECT_GT(day.released, day.zoomShown);
  EXPECT_GT(day.sceneEnd, day.released);
  EXPECT_GT(day.presses, 1) << "the appraisal waited for A";
  // The zoom view drew the crown every frame from the screen's window to
  // the end of the scene, at a quarter size a quarter second in.
  EXPECT_GE(day.zoomFrames, day.released - day.appraisal);
  EXPECT_NEAR(day.quarterScale, 0.25f, 0.1f);
  // The scene's end closed the appraisal (back to the ground HUD) and let
  // its subject go.
  EXPECT_NE(day.screenAtEnd, kKanteiScene);
  EXPECT_NE(day.screenAtEnd, 0u);
  EXPECT_FALSE(day.crownKept);
  // The fruit rotted after the plant parameters' 20 s (600 ticks of
  // 2/60 s) of its own time, not the 100 s of a floor without plants; its
  // timer stood while the scene paused the world.
  ASSERT_GE(day.fruitBorn, 0);
  ASSERT_GT(day.fruitRotted, day.fruitBorn);
  EXPECT_NEAR(day.fruitTimerTicks, kRotSeconds * 30, 2);
  EXPECT_GT(day.fruitRotted - day.fruitBorn, day.fruitTimerTicks + (day.released - day.appraisal));

  const TreasureDay second = run();
  EXPECT_EQ(second.digests, day.digests);
  EXPECT_EQ(second.draws, day.draws);
  // Other processes run the same day to the same digests and draws.
  const std::string want = folded(day);
  for (int process = 0; process < 2; ++process) {
    const std::map<std::string, std::string> env{{"QUISTAL_TREASURE_DIGEST", "1"}};
    const test_support::ProcessResult child = test_support::run_process(
        {"/proc/self/exe", "--gtest_filter=StoryTreasureDay.PrintsTheFoldedDay"}, env);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_NE(child.out.find("treasure-day " + want), std::string::npos) << "process " << process << ": " << child.out;
  }
  EXPECT_EQ(panics_.only(), "");
}

// What another process prints of the day (only when asked for, by the
// test above).
TEST_F(StoryTreasureDay, PrintsTheFoldedDay) {
  if (std::getenv("QUISTAL_TREASURE_DIGEST") == nullptr) GTEST_SKIP() << "run by the two-process check";
  const TreasureDay day = run();
  std::printf("treasure-day %s\n", folded(day).c_str());
}

}  // namespace
