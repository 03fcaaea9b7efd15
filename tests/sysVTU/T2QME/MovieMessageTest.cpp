// The cut-scene message window: the window pane's arc and spring, the
// blinking A-button panes, the pod's flight with the gold pod's offset, and
// the control's states with its sounds, its pause and the release of the
// cut-scene player, on screens loaded from test archives.
#include "T2QME/movieMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/PlayData.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "T2QME/messageMgr.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "sysVTU/LoadResource.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace {

using namespace message_test;

// The box starts at the origin, so moveBy(40, 60) leaves the pane translated to exactly (40, 60),
// which the arc test relies on. The caller owns the pane and deletes it at the end of its test.
Q2DPane* standalonePane(float x, float y) {
  auto* pane = new Q2DPane(nullptr, true, Q2DTag("mgnull00"), Q2DBox{0, 0, 200, 100});
  pane->moveBy(x, y);
  return pane;
}

TEST(MovieWindowPane, ArcPlacementAndTheSpringThatOpensIt) {
  T2QME::Movie::WindowPane window;
  Q2DPane* pane = standalonePane(40.0f, 60.0f);
  window.mPane = pane;
  // init takes the pane's current translation as the rest position, so the pane must be placed and
  // assigned before this call.
  window.init();
  EXPECT_FLOAT_EQ(window.mRestX, 40.0f);
  EXPECT_FLOAT_EQ(window.mRestY, 60.0f);
  // At 180 degrees: 500 right of the rest position and 500 above it,
  // turned by 270 (or -90) degrees, scaled 1.5.
  window.placeAt(180.0f);
  // Screen y grows downwards, so 500 above the rest position is 60 - 500 = -440.
  EXPECT_NEAR(pane->getTranslateX(), 540.0f, 0.5f);
  EXPECT_NEAR(pane->getTranslateY(), -440.0f, 0.5f);
  // Adding 360 before fmod folds both accepted answers together: -90 becomes 270, and 270 becomes
  // 630, then 270.
  EXPECT_NEAR(std::fmod(pane->getRotationZ() + 360.0f, 360.0f), 270.0f, 0.5f);
  EXPECT_FLOAT_EQ(pane->getScaleX(), 1.5f);
  // At 270 the rest position, unscaled; at 90 a point 1,000 to the right.
  window.placeAt(270.0f);
  EXPECT_NEAR(pane->getTranslateX(), 40.0f, 0.5f);
  EXPECT_NEAR(pane->getTranslateY(), 60.0f, 0.5f);
  EXPECT_FLOAT_EQ(pane->getScaleX(), 1.0f);
  window.placeAt(90.0f);
  // The three samples lie on one circle of radius 500 about (540, 60): its left end is the rest
  // position (40, 60), its top is (540, -440) and its right end is (1040, 60).
  EXPECT_NEAR(pane->getTranslateX(), 1040.0f, 0.5f);

  // Opening over 0.5 s at 60 frames a second: not before frame 31, and
  // only once the spring is slower than 10 units a frame.
  window.open(0.5f);
  int frames = 0;
  float speedAtOpen = 0.0f;
  while (window.mMode == T2QME::Movie::WindowPane::kOpening && frames < 200) {
    // Sampled before update, so after the loop it holds the speed that went into the update that
    // left kOpening, whatever that update did to the velocity.
    speedAtOpen = std::hypot(window.mVelocityX, window.mVelocityY);
    window.update();
    ++frames;
    // 0.5 s x 60 is 30 frames, so the mode may change in the 31st update at the earliest.
    if (frames <= 30) {
      EXPECT_EQ(window.mMode, T2QME::Movie::WindowPane::kOpening) << frames;
    }
  }
  EXPECT_EQ(window.mMode, T2QME::Movie::WindowPane::kOpen);
  EXPECT_GE(frames, 31);
  EXPECT_LT(speedAtOpen, 10.0f);
  // kOpen is entered while the spring may still be moving at just under 10 units a frame; a
  // further second lets it settle before the position is checked.
  for (int i = 0; i < 60; ++i) window.update();
  EXPECT_NEAR(pane->getTranslateX(), 40.0f, 0.5f) << "open: back at rest";
  window.close(0.5f);
  for (int i = 0; i < 31; ++i) window.update();
  EXPECT_EQ(window.mMode, T2QME::Movie::WindowPane::kClosed);
  // Visibility is checked one update after the mode has become kClosed.
  window.update();
  EXPECT_FALSE(pane->isVisible());
  delete pane;
}

TEST(MovieAbtnPane, DarkWhileTypingAndBlinkingOnceASecondWhileWaiting) {
  Q2DPane* pane = standalonePane(0, 0);
  T2QME::Movie::AbtnPane arrow;
  arrow.mPane = pane;
  arrow.init();
  EXPECT_EQ(pane->getAlpha(), 0);
  for (int i = 0; i < 60; ++i) {
    arrow.update();
    EXPECT_EQ(pane->getAlpha(), 0) << i;
  }
  // Fading in over 0.5 s, then round((1 - cos 2 pi phase) / 2 x 255).
  arrow.mMode = T2QME::Movie::AbtnPane::kFadingIn;
  // Starting at phase 0 lines the samples up with the cycle, so indices 60 to 119 cover one whole
  // blink.
  arrow.mPhase = 0.0f;
  std::vector<int> alphas;
  for (int i = 0; i < 120; ++i) {
    arrow.update();
    alphas.push_back(pane->getAlpha());
  }
  EXPECT_FLOAT_EQ(arrow.mVisibility, 1.0f);
  // Over the second second: dark at phase 0, lit at phase 0.5, once.
  int low = 255, high = 0, risings = 0;
  // Starting at 60 leaves out the half-second fade and keeps alphas[i - 1] in range. The curve
  // passes 128 at about a quarter of the cycle, some 15 frames in, and rises through it once per
  // blink.
  for (int i = 60; i < 120; ++i) {
    low = std::min(low, alphas[i]);
    high = std::max(high, alphas[i]);
    if (alphas[i] >= 128 && alphas[i - 1] < 128) ++risings;
  }
  EXPECT_LT(low, 5);
  EXPECT_GT(high, 250);
  EXPECT_EQ(risings, 1);
  delete pane;
}

// ---- the control on screens ---------------------------------------------------

class RecordingCutScene : public Game::MoviePlayer {
 public:
  // Records the arguments and does not call the base class, so a test can compare the complete
  // list of releases, including an unwanted second one.
  void releaseMessageHold(int count, bool resume) override { releases.emplace_back(count, resume); }
  std::vector<std::pair<int, bool>> releases;
};

class MovieMessage : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    Files files = discFiles();
    test_support::RarcWriter window("message_window");
    window.add("mg_window.blo", windowLayout());
    files.emplace_back("/new_screen/cmn/message_window.szs", window.build());
    files.emplace_back("/new_screen/cmn/pod_for_message_window.szs", podArchive("pod"));
    files.emplace_back("/new_screen/cmn/gold_pod_for_message_window.szs", podArchive("gold"));
    kit().insertDisc(files);
    // The disc has to be in before the manager is created. If this assertion fails, SetUp returns
    // here and gtest skips the test body but still runs TearDown.
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
    Game::gameSystem = new Game::GameSystem(nullptr);
    Game::playData = &playData_;
    Game::moviePlayer = &cutScene_;
  }
  // The globals point at fixture members, so they are cleared before those members are destroyed.
  // Only the game system is on the heap and needs a delete. The message manager goes before the
  // base fixture is torn down.
  void TearDown() override {
    Game::moviePlayer = nullptr;
    Game::playData = nullptr;
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
  // gtest builds a new fixture for each test, so clear flags set in one test do not carry over to
  // the next.
  Game::PlayData playData_;
  RecordingCutScene cutScene_;
};

TEST_F(MovieMessage, OpensTypesClosesAndReleasesTheCutScene) {
  T2QME::Movie::TControl control;
  ASSERT_TRUE(control.initialize());
  ASSERT_EQ(panics_.only(), "");
  ASSERT_NE(control.mWindowScreen, nullptr);
  ASSERT_NE(control.mPodScreen, nullptr);
  ASSERT_NE(control.mWindowPane, nullptr);
  ASSERT_NE(control.mTextBox, nullptr);
  EXPECT_EQ(control.mMovieFlags, 1u);
  EXPECT_EQ(control.mState, 0);

  ASSERT_TRUE(control.selectByText("0123_45"));
  // Emptied so that the front of the sound list below is the first sound of the opening update.
  recorders() = {};
  ASSERT_TRUE(control.update(pad1_.get(), pad2_.get()));
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kOpening);
  EXPECT_TRUE(Game::gameSystem->paused()) << "setPause(true, \"message\", 3)";
  EXPECT_EQ(Game::gameSystem->mPauseDelay, 3);
  ASSERT_FALSE(recorders().systemSe.empty());
  EXPECT_EQ(recorders().systemSe.front(), 6255u);
  // The update that entered kOpening has already run and is not counted. The state is tested
  // before the increment, so on a normal exit frames equals the number of updates made in the
  // loop.
  int frames = 0;
  while (control.mState == T2QME::Movie::TControl::kOpening && frames++ < 200) control.update(pad1_.get(), pad2_.get());
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kTyping);
  EXPECT_GE(frames, 30) << "the pane opens over 0.5 s";
  // The pod flew in with its sound every frame.
  int flySounds = 0;
  for (std::uint32_t id : recorders().systemSe) flySounds += id == 16391;
  EXPECT_GT(flySounds, 10);

  // The message types to its end, then the window closes.
  recorders() = {};
  for (int i = 0; i < 400 && control.mState == T2QME::Movie::TControl::kTyping; ++i)
    control.update(pad1_.get(), pad2_.get());
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kClosing);
  // Searched for anywhere in the list, so the check does not depend on what else sounded while
  // typing.
  EXPECT_NE(std::find(recorders().systemSe.begin(), recorders().systemSe.end(), 6256u), recorders().systemSe.end());
  for (int i = 0; i < 600 && control.mState == T2QME::Movie::TControl::kClosing; ++i)
    control.update(pad1_.get(), pad2_.get());
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kClosed);
  // Comparing the whole list proves a single release. A normal close passes true for resume,
  // whereas the skip in the next test passes false.
  EXPECT_EQ(cutScene_.releases, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MovieMessage, ASkipResetsTheWindowAndTheGoldPodRestsHigher) {
  T2QME::Movie::TControl control;
  ASSERT_TRUE(control.initialize());
  ASSERT_TRUE(control.selectByText("0123_45"));
  control.update(pad1_.get(), pad2_.get());
  ASSERT_EQ(control.mShown, 1);
  cutScene_.mFlags |= Game::MoviePlayer::kSkipping;
  // One update is enough for a skip: it puts the state back to 0 and releases the hold without
  // going through kClosing.
  EXPECT_TRUE(control.update(pad1_.get(), pad2_.get()));
  EXPECT_EQ(control.mState, 0);
  EXPECT_EQ(cutScene_.releases, (std::vector<std::pair<int, bool>>{{1, false}}));
  cutScene_.mFlags = 0;

  // The same pod position with and without the gold pod: 15 units apart.
  T2QME::Movie::PodIconScreen plain;
  // Setting the state directly leaves out the flight, so the offset read afterwards is the resting
  // one.
  plain.mState = T2QME::Movie::PodIconScreen::kArrived;
  plain.update();
  const float plainY = plain.mTuneOffsetY;
  // Set only after the plain pod has been updated, so that the two icons see different flags.
  playData_.mClearFlags = 1;  // the debt is repaid
  T2QME::Movie::PodIconScreen gold;
  gold.mState = T2QME::Movie::PodIconScreen::kArrived;
  gold.update();
  // A smaller y is higher on the screen, so the gold pod rests 15 units above the plain one.
  EXPECT_FLOAT_EQ(plainY - gold.mTuneOffsetY, 15.0f);
  // The first control was initialized with the flag unset and did not load this archive, so
  // finding it later must come from goldControl.
  ASSERT_EQ(LoadResource::gLoadResourceMgr->find(T2QME::Movie::TControl::kGoldPodArchive), nullptr);
  T2QME::Movie::TControl goldControl;
  ASSERT_TRUE(goldControl.initialize());
  EXPECT_EQ(panics_.only(), "");
  EXPECT_NE(LoadResource::gLoadResourceMgr->find(T2QME::Movie::TControl::kGoldPodArchive), nullptr)
      << "the gold pod's archive was loaded";
}

}  // namespace

namespace {

// Inserts only the base disc files and does not set the game system, play data or cut-scene player
// globals that the fixture above provides.
class MovieMessageWithoutArchives : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    kit().insertDisc(message_test::discFiles());
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
  }
  void TearDown() override {
    QKRDelete(T2QME::Mgr::sInstance);
    MessageTest::TearDown();
  }
};

TEST_F(MovieMessageWithoutArchives, NoWindowArchiveLeavesNoScreensAndNoPodArchiveStops) {
  T2QME::Movie::TControl control;
  panics_.messages().clear();
  // initialize still returns true when both archives are absent; the failure shows only in the
  // null screens and the recorded message.
  ASSERT_TRUE(control.initialize());
  EXPECT_EQ(control.mWindowScreen, nullptr);
  EXPECT_EQ(control.mPodScreen, nullptr);
  EXPECT_EQ(panics_.only(), "new_screen/cmn/pod_for_message_window.szs is not found.\n");
  // The states still run; nothing is drawn.
  ASSERT_TRUE(control.selectByText("0123_45"));
  recorders() = {};
  EXPECT_TRUE(control.update(pad1_.get(), pad2_.get()));
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kOpening);
  control.update(pad1_.get(), pad2_.get());
  // The second update already reaches kTyping, against at least 30 more updates when a pane has to
  // open.
  EXPECT_EQ(control.mState, T2QME::Movie::TControl::kTyping) << "no window pane to wait for";
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  // Nothing is asserted after this; the test passes if drawing with null screens returns.
  control.drawDefault(&graph);
}

}  // namespace
