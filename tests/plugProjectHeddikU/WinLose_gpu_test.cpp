// The two-player win/lose screen drawn for real: opened through the game
// 2D manager from the win/lose test archive, 70 frames in (the results
// still showing, the waits faded in), drawn through the kit's 2D layer and
// the renderer on lavapipe, read back and kept as "vs_result.png".
// Probes: player 1's win and its wait, player 2's lose and its wait 240
// (times the screens' tuning) below them, and the dark backdrop between.
#include <gtest/gtest.h>

#include "hd/ScreenUtil.h"
#include "hd/WinLose.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "support/win_lose_files.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

class WinLoseGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    Game2DTest::TearDown();
  }
  static Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    return p.at(static_cast<std::uint32_t>(x * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }

  test_support::ScratchDir dir_{"win-lose-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(WinLoseGpu, TheTwoPlayerResultShowsWinAboveAndLoseBelowWithTheirWaits) {
  hd::Screen::DispWinLose record(1, 1);
  ASSERT_TRUE(screens_->openWinLose(record));
  settle();
  auto* screen = static_cast<hd::Screen::ObjWinLose*>(mgr()->getCurrentScene()->searchObj("win lose"));
  ASSERT_NE(screen, nullptr);
  Graphics graphics;
  for (int f = 0; f < 70; ++f) {
    screens_->update();
    screens_->draw(graphics);
  }
  ASSERT_TRUE(screen->mShowWait);
  ASSERT_EQ(screen->mWaitAlpha, 255);
  for (const auto& half : screen->mHalf) {
    test_support::give_layout_stages(half.mResult);
    test_support::give_layout_stages(half.mWait);
  }
  vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screens_->draw(graphics);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  ASSERT_GT(picture.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("vs_result.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  // Each half's marks, where their tuned screens put them: player 1's
  // above player 2's by 240 x the tuning's scale.
  struct Probe {
    const char* what;
    T2DScreen::Mgr_tuning* screen;
    const char* mark;
    Rgb colour;
  };
  const Probe probes[] = {
      {"player 1 wins", screen->mHalf[0].mResult, "win", {255, 0, 0}},
      {"player 1's wait", screen->mHalf[0].mWait, "win_wait", {255, 255, 255}},
      {"player 2 loses", screen->mHalf[1].mResult, "lose", {0, 0, 255}},
      {"player 2's wait", screen->mHalf[1].mWait, "lose_wait", {128, 128, 128}},
  };
  float y[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Probe& p = probes[i];
    Q2DPane* mark = p.screen->findByTag(Q2DTag(test_support::win_lose_mark(p.mark).c_str()));
    ASSERT_NE(mark, nullptr) << p.what;
    y[i] = hd::Screen::paneCentreY(mark);
    const Rgb c = at(picture, hd::Screen::paneCentreX(mark), y[i]);
    EXPECT_TRUE(test_support::colours_near(c, p.colour, 40)) << p.what << ": " << test_support::colour_text(c);
  }
  const float scale = screen->mHalf[0].mResult->mTuneScaleY;
  EXPECT_NEAR(y[2] - y[0], 240.0f * scale, 0.5f);
  EXPECT_NEAR(y[3] - y[1], 240.0f * scale, 0.5f);
  EXPECT_NEAR(y[1] - y[0], (test_support::kWinLoseWaitY - test_support::kWinLoseResultY) * scale, 0.5f);
  // Between the marks: the scene's dark backdrop.
  const Rgb field = at(picture, 320.0f, (y[1] + y[2]) / 2.0f);
  EXPECT_TRUE(test_support::colours_near(field, {0, 0, 0}, 20)) << test_support::colour_text(field);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
