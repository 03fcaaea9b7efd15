// The ready-go and final-floor banners as the game 2D manager opens them
// over the HUDs: one banner or two at -120 and +120 with the same frames
// and one burst each, the go moment and the music it asks for, the
// hand-over to the final-floor banner, 0.8 frames an update, a cut scene
// in the last quarter or earlier, and the HUD's start argument on return.
#include <gtest/gtest.h>

#include "Game/GameSystem.h"
#include "Quarto/QAI/QAISound.h"
#include "cw/ChallengeScenes.h"
#include "cw/HudScenes.h"
#include "hd/Banners.h"
#include "hd/ResultScenes.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/title_screen_files.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace {

using hd::Screen::ObjFinalFloor;
using hd::Screen::ObjReadyGo;

// Opens the banners through screens_, steps them one update and one draw at a time, and reads the
// live banner object between steps. That object dies with its scene, so each loop checks the scene
// type again before touching the pointer. Scene 20001 holds the ready-go banner and 20002 the
// final-floor one.
class Banners : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    // Only one test makes a game system; deleting null is harmless for the others. Clearing the
    // pointer keeps the next test from seeing a deleted object.
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
    Game2DTest::TearDown();
  }
  void frame() {
    screens_->update();
    screens_->draw(graphics_);
  }
  // Gives null when no scene is current. The cast is unchecked, so the name must belong to an
  // object of type T.
  template <typename T>
  T* object(const char* name) {
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<T*>(scene->searchObj(name)) : nullptr;
  }
  // Counts over the whole record of the test, so a test that repeats a case compares with an
  // earlier count or expects the total.
  int count(std::uint32_t id) const {
    int n = 0;
    for (std::uint32_t s : sound_->mSystemSe) n += s == id;
    return n;
  }
  Graphics graphics_;
};

TEST_F(Banners, OnePlayerHasOneBannerAtZeroAndTwoPlayersTwoAtMinusAndPlus120) {
  struct Case {
    bool twoPlayer;
    int banners;
    float offsets[2];
  };
  for (const Case& c : {Case{false, 1, {0.0f, 0.0f}}, Case{true, 2, {-120.0f, 120.0f}}}) {
    settle();
    ASSERT_TRUE(mgr()->reset());
    // The versus start has a banner a player; the one-player challenge one.
    cw::Screen::DispMemberVs vs;
    cw::Screen::DispMemberChallenge1P one;
    if (c.twoPlayer) {
      // In these tests the second argument chooses the banners: 1 the ready-go, 2 the final floor,
      // 3 both in turn.
      screens_->openVs(vs, 1);
    } else {
      screens_->openChallenge1P(one, 1);
    }
    settle();
    ASSERT_EQ(screens_->getSceneType(), 20001u);
    auto* banner = object<ObjReadyGo>("ready go");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->mBannerCount, c.banners);
    EXPECT_FLOAT_EQ(banner->mOffsets[0], c.offsets[0]);
    EXPECT_FLOAT_EQ(banner->mOffsets[1], c.offsets[1]);
    // -1 means not seen yet. With one player burst[1] must keep it, which proves that the unused
    // second slot never emits.
    float burst[2] = {-1.0f, -1.0f}, go = -1.0f;
    for (int f = 0; f < 200 && screens_->getSceneType() == 20001u; ++f) {
      frame();
      // The banner goes with its scene.
      if (screens_->getSceneType() != 20001u) break;
      for (int i = 0; i < 2; ++i) {
        // Keeps only the first frame at which the flag is up, since later updates find burst[i] no
        // longer negative.
        if (burst[i] < 0.0f && banner->mEmitted[i]) burst[i] = banner->mBckFrame[i];
      }
      if (go < 0.0f && screens_->getReadyGoState() == 1) {
        go = banner->mBckFrame[0];
        EXPECT_EQ(banner->mMusicStarted, true) << "the scene music with the go";
        EXPECT_LT(go, test_support::kReadyGoFrames - 2) << "while the banner still plays";
      }
      if (c.twoPlayer) {
        EXPECT_FLOAT_EQ(banner->mBckFrame[0], banner->mBckFrame[1]);
      }
      if (go < 0.0f) {
        EXPECT_EQ(screens_->getReadyGoState(), 0);
      }
    }
    // The ready-go banner steps 0.7 frames an update: 86 * 0.7 = 60.2, while the 85th update
    // stands at 59.5 without a burst.
    EXPECT_NEAR(burst[0], 60.2f, 1e-3f) << "the 86th update";
    EXPECT_NEAR(burst[1], c.twoPlayer ? 60.2f : -1.0f, 1e-3f);
    EXPECT_NEAR(go, 78.4f, 1e-3f) << "the 112th update";
    settle();
    EXPECT_EQ(screens_->getSceneType(), c.twoPlayer ? 10002u : 10023u) << "back to the HUD";
  }
  // Counted after both cases, so a start that asked for the other mode's music as well would give
  // 2.
  EXPECT_EQ(count(0x1826), 1) << "battle";
  EXPECT_EQ(count(0x1827), 1) << "challenge";
  EXPECT_EQ(panics_.only(), "");
}

// Argument 3 chains 20001, 20002 and the HUD 10023. The music flag is gathered over every ready-go
// update, because the banner can't be asked once its scene has gone.
TEST_F(Banners, TheFinalFloorBannerFollowsAndTakesTheMusicThenTheChallengeHudGetsItsArgument) {
  Game::gameSystem = new Game::GameSystem(nullptr);
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  cw::Screen::DispMemberChallenge1P one;
  one.mCounters.mFloor = 1;  // the time bonus runs
  screens_->openChallenge1P(one, 3);
  settle();
  auto* banner = object<ObjReadyGo>("ready go");
  ASSERT_NE(banner, nullptr);
  bool musicStarted = false;
  for (int f = 0; f < 200 && screens_->getSceneType() == 20001u; ++f) {
    frame();
    // The banner goes with its scene.
    if (screens_->getSceneType() == 20001u) musicStarted = musicStarted || banner->mMusicStarted;
  }
  EXPECT_FALSE(musicStarted) << "left to the final-floor banner";
  settle();
  ASSERT_EQ(screens_->getSceneType(), 20002u);
  auto* floor = object<ObjFinalFloor>("final floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->mBannerCount, 1);
  float last = floor->mBckFrame[0];
  int updates = 0;
  while (screens_->getSceneType() == 20002u && updates < 200) {
    frame();
    if (screens_->getSceneType() != 20002u) break;
    // Only updates that advance the main state count. The last frame is renewed on every pass, so
    // each difference spans a single step.
    if (floor->getState() == Screen::ObjBase::kMain && floor->mBckFrame[0] > last) {
      EXPECT_NEAR(floor->mBckFrame[0] - last, 0.8f, 1e-4f);
      ++updates;
    }
    last = floor->mBckFrame[0];
  }
  // 60 / 0.8 gives 75 steps; the bound of 70 leaves room for steps outside the main state.
  EXPECT_GE(updates, 70) << "60 frames at 0.8";
  settle();
  ASSERT_EQ(screens_->getSceneType(), 10023u);
  auto* hud = object<cw::newScreen::ObjChallenge1P>("challenge1P screen");
  ASSERT_NE(hud, nullptr);
  EXPECT_GT(hud->mBonusDelay, 1.0f) << "started with 1.5";
  EXPECT_LE(hud->mBonusDelay, 1.5f);
  EXPECT_EQ(panics_.only(), "");
}

// Each case plays up to its share of the 60 frames, then starts a cut scene. From 45 frames on the
// banner ends; before that it goes back to its start and waits for the cut scene to finish.
TEST_F(Banners, ACutSceneLateEndsTheBannerAndAnEarlyOneRestartsItWithSoundAndJingle) {
  struct Case {
    float at;  // share of the animation when the cut scene starts
    bool ends;
  };
  // The banner's sound handle, kept to be stopped at once.
  struct Handle : QAISound {
    void stop(std::uint32_t fade) override { stops.push_back(static_cast<int>(fade)); }
    std::vector<int> stops;
  };
  // 0.75 and 0.74 stop at 45.6 and 44.8, the steps of 0.8 either side of
  // three quarters of the 60 frames.
  for (const Case& c : {Case{0.8f, true}, Case{0.5f, false}, Case{0.75f, true}, Case{0.74f, false}}) {
    // At 0.74 the banner stands at 44.8 and one more step would reach 45.6, so the choice must
    // rest on the frame reached before the cut scene, not on the next one.
    SCOPED_TRACE(c.at);
    ASSERT_TRUE(mgr()->reset());
    Handle handle;
    sound_->mHandle = &handle;
    cw::Screen::DispMemberCave cave;
    screens_->openCave(cave, 2);
    settle();
    ASSERT_EQ(screens_->getSceneType(), 20002u);
    auto* floor = object<ObjFinalFloor>("final floor");
    ASSERT_NE(floor, nullptr);
    while (floor->mBckFrame[0] < c.at * test_support::kFinalFloorFrames) frame();
    // Sounds from earlier cases stay in the record, so the replay is measured against this count.
    const int before = count(0x1824);
    screens_->onMovieStart();
    EXPECT_EQ(handle.stops, std::vector<int>{0}) << "stopped with fade 0";
    mgr()->mIsMoviePlaying = 1;
    frame();
    if (c.ends) {
      EXPECT_NE(floor->getState(), Screen::ObjBase::kMain) << "ended on that update";
    } else {
      // The restarted banner is held one step in, at 0.8 and not at 0, so the first update after
      // the cut scene gives 1.6.
      EXPECT_FLOAT_EQ(floor->mBckFrame[0], 0.8f) << "held at its start";
      EXPECT_FALSE(floor->mScreens[0]->isVisible());
      for (int i = 0; i < 30; ++i) frame();
      EXPECT_FLOAT_EQ(floor->mBckFrame[0], 0.8f);
      mgr()->mIsMoviePlaying = 0;
      screens_->onMovieEnd();
      // The sound is asked for by onMovieEnd itself, before any further update.
      EXPECT_EQ(count(0x1824), before + 1) << "the banner's sound again";
      frame();
      EXPECT_TRUE(floor->mScreens[0]->isVisible());
      EXPECT_FLOAT_EQ(floor->mBckFrame[0], 1.6f);
    }
    // From 1.6 a restarted banner needs 73 more steps to reach 60, well within 120 updates.
    for (int i = 0; i < 120 && screens_->getSceneType() == 20002u; ++i) frame();
    settle();
    EXPECT_EQ(screens_->getSceneType(), 10001u) << "back to the cave HUD";
    ASSERT_TRUE(mgr()->reset());
    // The handle is local to this pass, so the pointer is cleared before it goes out of scope,
    // after the reset has closed the scenes.
    sound_->mHandle = nullptr;
  }
  EXPECT_EQ(panics_.only(), "");
}

// Both banners are tuned screens: drawn at 95 % about the picture's
// centre and moved by -15.2, the two players' banners 120 above and below.
TEST_F(Banners, TheBannersAreDrawnAsTunedScreens) {
  cw::Screen::DispMemberVs vs;
  screens_->openVs(vs, 1);
  settle();
  auto* banner = object<ObjReadyGo>("ready go");
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(banner->mBannerCount, 2);
  // The global matrices are read only after a draw, with the tuning applied.
  frame();
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float cx = static_cast<float>(mode->fb_width) * 0.5f;
  const float cy = static_cast<float>(mode->efb_height) * 0.5f;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Q2DPane* root = banner->mScreens[i]->findByTag(Q2DTag("ROOT"));
    ASSERT_NE(root, nullptr);
    const float (*global)[4] = root->getGlobalMtx();
    EXPECT_NEAR(global[0][3], cx + 0.95f * (0.0f - cx) - 15.2f, 1e-3f);
    // For a picture 480 high, cy is 240: the banner at -120 lands at 240 - 342 - 15.2 = -117.2 and
    // the one at +120 at 110.8, so the 240 between them shrinks to 228.
    EXPECT_NEAR(global[1][3], cy + 0.95f * (banner->mOffsets[i] - cy) - 15.2f, 1e-3f);
    EXPECT_NEAR(global[0][0], 0.95f, 1e-5f);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Goes to the scene manager directly with a null record, which the open calls of screens_ would
// have filled in. The banner reports it twice and the run still goes on.
TEST_F(Banners, AWrongRecordStops) {
  Screen::SetSceneArg arg(20001, nullptr);
  ASSERT_TRUE(mgr()->setScene(&arg));
  mgr()->startScene(nullptr);
  settle();
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_EQ(panics_.messages().size(), 2u) << "when made and when it hands over";
  EXPECT_EQ(panics_.messages()[0], "disp member err");
  EXPECT_EQ(panics_.messages()[1], "disp member err");
  panics_.messages().clear();
}

}  // namespace
