// Frames between ticks are drawn for a play section only while it plays:
// the story day or cave with nothing holding it, the one-player versus
// battle while it runs, and never under a pause, a cut scene, a fade, a
// reset or a pending screen capture.
#include "Game/PresentableSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/Cave/RandMapMgr.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/StoryCaveState.h"
#include "Game/StoryDayState.h"
#include "Game/VsGameSection.h"
#include "Game/VsGameState.h"
#include "Quarto/QUtility/QUTFader.h"
#include "Quarto/framework/QFWDisplay.h"
#include "sysVTU/DvdStatus.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "sysVTU/GameFlow.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/pacing_present.h"
#include "support/fnv1a.h"
#include "support/process.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/SmoothPresent.h"

namespace {

using Game::SingleGame::CaveState;
using Game::SingleGame::GameState;

class PresentableStory : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    makeStory();
    loadDay();
    flow_ = new GameFlow();
    savedFlow_ = sys->mGameFlow;
    sys->mGameFlow = flow_;
    flow_->mSection = section_;
    // The display and fader a section shown on screen has.
    display_ = QFWDisplay::createManager(nullptr, QKRHeap::getCurrentHeap(), 1, 0);
    fader_ = new QUTFader(0, 0, 608, 448, QUTFader::Color{0, 0, 0, 0});
    section_->mDisplay = display_;
    section_->mFader = fader_;
  }
  void TearDown() override {
    if (sys->mDvdStatus != nullptr) sys->mDvdStatus->mFader = nullptr;
    section_->mDisplay = nullptr;
    section_->mFader = nullptr;
    delete fader_;
    QFWDisplay::destroyManager();
    sys->mGameFlow = savedFlow_;
    flow_->mSection = nullptr;
    delete flow_;
    QUTGamePad::mResetOccurred = 0;
    StoryTest::TearDown();
  }
  Game::SingleGame::State* state(int id) {
    Game::SingleGame::FSM& fsm = *section_->mFsm;
    return fsm.getState(fsm.mIdToIndex[id]);
  }
  // The section as it plays in state `id`, nothing holding it.
  void play(int id) {
    section_->mCurrentState = state(id);
    auto* day = static_cast<GameState*>(state(Game::SingleGame::kGameState));
    auto* cave = static_cast<CaveState*>(state(Game::SingleGame::kCaveState));
    day->mExitStarted = day->mSaveScreenOpen = false;
    cave->mExitStarted = cave->mSaveScreenOpen = false;
    section_->mIsExiting = false;
    Game::gameSystem->mSection = section_;
    flow_->mSection = section_;
    Game::gameSystem->mMode = Game::kModeStory;
    Game::gameSystem->mIsPaused = Game::gameSystem->mPauseDelay = 0;
    Game::gameSystem->mIsMenuFreeze = Game::gameSystem->mIsMoviePause = 0;
    if (Game::moviePlayer != nullptr) Game::moviePlayer->mFlags &= ~Game::MoviePlayer::kActive;
    section_->mIsMainActive = 1;
    if (sys->mResetManager != nullptr) sys->mResetManager->mState = ResetManager::kIdle;
    section_->mIsResetRequested = 0;
    QUTGamePad::mResetOccurred = 0;
    section_->mDisplay = display_;
    fader_->mStatus = QUTFader::kClear;
    if (sys->mDvdStatus != nullptr) sys->mDvdStatus->mFader = nullptr;
    section_->mCaptureFlags = 0;
    section_->mExtraCaptureTexture = nullptr;
    // The load's wipe has run out (no frame here draws it).
    section_->mCurrentFader = nullptr;
  }

  QFWDisplay* display_ = nullptr;
  QUTFader* fader_ = nullptr;
  GameFlow* flow_ = nullptr;
  GameFlow* savedFlow_ = nullptr;
};

// The day and the cave present; every hold, pause, cut scene, fade, reset
// and capture stops it at once, and playing again brings it back.
TEST_F(PresentableStory, TheDayAndTheCavePresentUntilAnythingHoldsThem) {
  ASSERT_NE(Game::gameSystem, nullptr);
  ASSERT_NE(sys->mDvdStatus, nullptr);
  ASSERT_NE(sys->mResetManager, nullptr);
  ASSERT_NE(Game::moviePlayer, nullptr);
  auto* day = static_cast<GameState*>(state(Game::SingleGame::kGameState));
  auto* cave = static_cast<CaveState*>(state(Game::SingleGame::kCaveState));
  for (const int id : {Game::SingleGame::kGameState, Game::SingleGame::kCaveState}) {
    play(id);
    EXPECT_EQ(Game::presentableSection(), section_) << "state " << id;
  }
  QUTTexture* const someTexture = reinterpret_cast<QUTTexture*>(section_->mFader);
  const struct {
    int state;
    const char* what;
    std::function<void()> hold;
  } cases[] = {
      {Game::SingleGame::kGameState, "the day fading out", [&] { day->mExitStarted = true; }},
      {Game::SingleGame::kGameState, "the day's save prompt", [&] { day->mSaveScreenOpen = true; }},
      {Game::SingleGame::kCaveState, "the cave fading out", [&] { cave->mExitStarted = true; }},
      {Game::SingleGame::kCaveState, "the prompt after a hole", [&] { cave->mSaveScreenOpen = true; }},
      {Game::SingleGame::kGameState, "the file select",
       [&] { section_->mCurrentState = state(Game::SingleGame::kFileState); }},
      {Game::SingleGame::kGameState, "another section current", [&] { flow_->mSection = nullptr; }},
      {Game::SingleGame::kGameState, "the section leaving", [&] { section_->mIsExiting = true; }},
      {Game::SingleGame::kCaveState, "two-player challenge", [&] { Game::gameSystem->mMode = Game::kModeChallenge2P; }},
      {Game::SingleGame::kGameState, "the pause", [&] { Game::gameSystem->mIsPaused = 1; }},
      {Game::SingleGame::kGameState, "the menu freeze", [&] { Game::gameSystem->mIsMenuFreeze = 1; }},
      {Game::SingleGame::kCaveState, "the movie pause", [&] { Game::gameSystem->setMoviePause(true, "test"); }},
      {Game::SingleGame::kGameState, "a cut scene", [&] { Game::moviePlayer->mFlags |= Game::MoviePlayer::kActive; }},
      {Game::SingleGame::kGameState, "a disc error", [&] { sys->mDvdStatus->mFader = fader_; }},
      {Game::SingleGame::kCaveState, "a reset fading out", [&] { sys->mResetManager->mState = ResetManager::kFadingOut; }},
      {Game::SingleGame::kCaveState, "a pad reset", [&] { QUTGamePad::mResetOccurred = 1; }},
      {Game::SingleGame::kGameState, "the section's reset", [&] { section_->mIsResetRequested = 1; }},
      {Game::SingleGame::kGameState, "the section stopped", [&] { section_->mIsMainActive = 0; }},
      {Game::SingleGame::kCaveState, "no display", [&] { section_->mDisplay = nullptr; }},
      {Game::SingleGame::kCaveState, "a fade in", [&] { section_->mFader->mStatus = QUTFader::kFadingIn; }},
      {Game::SingleGame::kGameState, "a covered screen", [&] { section_->mFader->mStatus = QUTFader::kCovered; }},
      {Game::SingleGame::kGameState, "a frame capture", [&] { section_->mCaptureFlags = 2; }},
      {Game::SingleGame::kCaveState, "a texture capture", [&] { section_->mExtraCaptureTexture = someTexture; }},
  };
  for (const auto& c : cases) {
    play(c.state);
    ASSERT_EQ(Game::presentableSection(), section_) << c.what;
    c.hold();
    EXPECT_EQ(Game::presentableSection(), nullptr) << c.what;
  }
  // A held pause (its arming delay still running) has not paused yet.
  play(Game::SingleGame::kGameState);
  Game::gameSystem->mIsPaused = 1;
  Game::gameSystem->mPauseDelay = 3;
  EXPECT_EQ(Game::presentableSection(), section_);
  // A screen fader holds them while it changes the picture (frames between
  // ticks do not draw it); a transparent black fader runs on unseen.
  play(Game::SingleGame::kCaveState);
  section_->startWipeOutFader(1.0f);
  EXPECT_EQ(Game::presentableSection(), nullptr) << "a running wipe";
  section_->setBlackFaderTransparent(999.0f);
  EXPECT_EQ(Game::presentableSection(), section_) << "a transparent black fader";
}

// The versus section presents in its battle state while the battle's
// status is not frozen, in the one-player challenge only: the versus
// mode's split screen never does.
TEST_F(PresentableStory, TheVersusBattlePresentsOnlyOnOneScreenWhileItRuns) {
  auto* versus = new Game::VsGameSection(QKRHeap::getCurrentHeap(), false, false);
  Game::VsGame::GameState battle;
  Game::VsGame::State title(Game::VsGame::kTitle, "VsTitle");
  Game::BaseGameSection* const story = Game::gameSystem->mSection;
  play(Game::SingleGame::kGameState);
  Game::gameSystem->mSection = versus;
  flow_->mSection = versus;
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  versus->mCurrentState = &battle;
  versus->mDisplay = display_;
  EXPECT_EQ(Game::presentableSection(), versus);
  battle.mFlags = Game::VsGame::GameState::kFrozen;
  EXPECT_EQ(Game::presentableSection(), nullptr) << "frozen";
  battle.mFlags = Game::VsGame::GameState::kFloorRunning | Game::VsGame::GameState::kReadyGo;
  EXPECT_EQ(Game::presentableSection(), versus);
  Game::gameSystem->mMode = Game::kModeVersus;
  EXPECT_EQ(Game::presentableSection(), nullptr) << "split screen";
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  versus->mCurrentState = &title;
  EXPECT_EQ(Game::presentableSection(), nullptr) << "title state";
  versus->mCurrentState = nullptr;
  versus->mDisplay = nullptr;
  flow_->mSection = section_;
  Game::gameSystem->mSection = story;
  delete versus;
}

// A frame between two ticks of the day as the pacer draws it: the section
// is drawn, then updated and captured at the end of each tick, the frame runs each
// viewport's view update, the shadows' update and the section's draw, and
// the check over the whole arena finds nothing but render-only changes
// and no changed global, twice.
TEST_F(PresentableStory, AFrameBetweenTicksOfTheDayLeavesTheArenaAsItWas) {
  play(Game::SingleGame::kGameState);
  SmoothPresent::resetForTest(false);
  SmoothPresent::setCheckMemoryForTest(kit().arenaStart(), kit().arenaSize());
  // A tick drawn before its update, as ticks run while frames are drawn
  // between them.
  auto tick = [&] {
    testing::internal::CaptureStdout();
    section_->draw(*section_->mGraphics);
    qstl::frame::audio_step(nullptr);
    section_->doUpdate();
    testing::internal::GetCapturedStdout();
    SmoothPresent::setActive(true);
    SmoothPresent::captureTick();
    if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
    if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
  };
  for (int n = 0; n < 3; ++n) tick();
  ASSERT_EQ(Game::presentableSection(), section_);
  ASSERT_TRUE(SmoothPresent::canPresent());
  EXPECT_GT(SmoothPresent::snapshot(true).models.size(), 0u) << "the day's models were captured";
  EXPECT_GT(SmoothPresent::snapshot(true).cameraCount, 0);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  SmoothPresent::runCheck(2, [] { EXPECT_TRUE(SmoothPresent::presentFrame(0.5)); }, out);
  std::rewind(out);
  std::string text;
  char line[512];
  while (std::fgets(line, sizeof(line), out) != nullptr) text += line;
  std::fclose(out);
  EXPECT_NE(text.find(" other, 0 bytes); stage 2 "), std::string::npos) << text;
  EXPECT_NE(text.find(" other, 0 bytes); 0 globals"), std::string::npos) << text;
  EXPECT_EQ(text.find("changed"), std::string::npos) << text;
  SmoothPresent::setCheckMemoryForTest(nullptr, 0);
  SmoothPresent::resetForTest(false);
}

// The day's simulation after a tick: the random state, the clock, every
// captain's place and state and every tuff's.
std::uint64_t worldDigest(int tick) {
  std::uint64_t h = test_support::fnv1a64(14695981039346656037ull, &tick, sizeof tick);
  const std::uint32_t rng = qstl::rng::get_sim_state();
  h = test_support::fnv1a64(h, &rng, sizeof rng);
  if (Game::gameSystem != nullptr && Game::gameSystem->mTimeMgr != nullptr) {
    h = test_support::fnv1a64(h, &Game::gameSystem->mTimeMgr->mHour, sizeof(float));
  }
  if (Game::naviMgr != nullptr) {
    for (int i = 0; i < 2; ++i) {
      Game::Navi* navi = Game::naviMgr->getAt(i);
      if (navi == nullptr) continue;
      const Vector3f p = navi->getPosition();
      const int state = navi->getStateID();
      h = test_support::fnv1a64(h, &p, sizeof p);
      h = test_support::fnv1a64(h, &state, sizeof state);
    }
  }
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
  return h;
}

struct PacedDay {
  std::uint64_t folded = 14695981039346656037ull;
  int presented = 0;
  int lerped = 0;
  int ticks = 0;
  float walked = 0.0f;  // how far the first captain went
};

// The day ticked as the pacer ticks it (drawn, updated, captured), the
// first captain walking a slow circle; with `between`, three frames at
// alphas 0.25, 0.5 and 0.75 after every tick that can present.
PacedDay paceDay(bool between) {
  PacedDay out;
  Game::BaseGameSection* section = Game::gameSystem->mSection;
  SmoothPresent::resetForTest(false);
  qstl::rng::srand(4242);
  Game::Navi* navi = Game::naviMgr != nullptr ? Game::naviMgr->getAt(0) : nullptr;
  const Vector3f start = navi != nullptr ? navi->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  for (int tick = 0; tick < 150; ++tick) {
    if (navi != nullptr && navi->mController != nullptr) {
      const float angle = 0.04f * static_cast<float>(tick);
      QUTGamePad::Stick& stick = navi->mController->mMainStick;
      stick.mX = 0.8f * std::cos(angle);
      stick.mY = 0.8f * std::sin(angle);
      stick.mLength = 0.8f;
    }
    testing::internal::CaptureStdout();
    section->draw(*section->mGraphics);
    qstl::frame::audio_step(nullptr);
    section->doUpdate();
    testing::internal::GetCapturedStdout();
    SmoothPresent::setActive(true);
    SmoothPresent::captureTick();
    if (section->mOpaBuffers != nullptr) section->mOpaBuffers->frameInitAll();
    if (section->mXluBuffers != nullptr) section->mXluBuffers->frameInitAll();
    if (between) {
      for (const double alpha : {0.25, 0.5, 0.75}) {
        if (!SmoothPresent::presentFrame(alpha)) continue;
        ++out.presented;
        out.lerped += SmoothPresent::lastCounters().lerped;
      }
    }
    const std::uint64_t d = worldDigest(tick);
    out.folded = test_support::fnv1a64(out.folded, &d, sizeof d);
    ++out.ticks;
  }
  if (navi != nullptr) out.walked = length(navi->getPosition() - start);
  SmoothPresent::resetForTest(false);
  return out;
}

std::string describe(const PacedDay& day) {
  char text[96];
  std::snprintf(text, sizeof(text), "paced-day %016llx ticks %d", static_cast<unsigned long long>(day.folded),
                day.ticks);
  return text;
}

// Frames drawn between the ticks leave the simulation as it was: the day's
// per-tick digests with three frames after every tick are those of the
// same day without them, run in other processes.
TEST_F(PresentableStory, TheDayTicksToTheSameDigestsWithFramesBetweenItsTicks) {
  play(Game::SingleGame::kGameState);
  const PacedDay with = paceDay(true);
  EXPECT_GT(with.presented, 3 * 140) << "frames were drawn after nearly every tick";
  EXPECT_GT(with.lerped, 0) << "and moved the captain's model between its ticks";
  EXPECT_GT(with.walked, 50.0f) << "the captain walked";
  for (const char* between : {"0", "1"}) {
    const std::map<std::string, std::string> env{{"QUISTAL_PACED_DAY", between}};
    const test_support::ProcessResult child = test_support::run_process(
        {"/proc/self/exe", "--gtest_filter=PresentableStory.PrintsThePacedDay"}, env);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_NE(child.out.find(describe(with)), std::string::npos) << "frames " << between << ": " << child.out;
  }
}

// What another process prints of the day (only when asked for, by the
// test above).
TEST_F(PresentableStory, PrintsThePacedDay) {
  const char* between = std::getenv("QUISTAL_PACED_DAY");
  if (between == nullptr) GTEST_SKIP() << "run by the test above";
  play(Game::SingleGame::kGameState);
  const PacedDay day = paceDay(between[0] == '1');
  std::printf("%s presented %d\n", describe(day).c_str(), day.presented);
}

}  // namespace
