// The high-score list drawn for real: scene 10038 opened through the game
// 2D manager, scrolled to the last course whose first result is 125 s,
// then drawn through the kit's 2D layer and the renderer on lavapipe and
// kept as "hiscore_list.png". The digit font gives every glyph its own
// colour: the time 2:05 shows glyphs 0, 2 and 5 (the leading zeros at
// full alpha) and no other digit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "Delvane/hiScore2D.h"
#include "Game/PlayCommonData.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/artifacts.h"
#include "support/hud_files.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

bool near(test_support::Rgb a, std::uint32_t rgba, int tolerance = 6) {
  return std::abs(a.r - static_cast<int>(rgba >> 24)) <= tolerance &&
         std::abs(a.g - static_cast<int>(rgba >> 16 & 0xFF)) <= tolerance &&
         std::abs(a.b - static_cast<int>(rgba >> 8 & 0xFF)) <= tolerance;
}

class HiScoreGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    delete pad_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    Game2DTest::TearDown();
  }
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  test_support::ScratchDir dir_{"hiscore-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(HiScoreGpu, TheLastCourseShowsItsTimeInDigits) {
  ASSERT_TRUE(scene_.started());
  Game::PlayCommonData& data = *sys->getCommonSaveData();
  data.reset();
  data.mCompletionFlags = 1;
  data.getStoryScoresA(15).mScores[0] = 125;
  Delvane::DispMemberHiScore record;
  ASSERT_TRUE(screens_->openHighScore(record));
  settle();
  auto* s = static_cast<Delvane::THiScore*>(mgr()->getCurrentScene()->searchObj("hiscore"));
  ASSERT_NE(s, nullptr);
  test_support::give_layout_stages(s->mMainScreen->mScreen);
  test_support::give_layout_stages(s->mListScreen->mScreen);
  for (int f = 0; f < 3000 && s->currentEntry() != 15; ++f) {
    pad_->mButton.mButton = s->mInputEnabled ? 0x0004 : 0;
    screens_->update();
  }
  ASSERT_EQ(s->currentEntry(), 15);
  pad_->mButton.mButton = 0;
  for (int f = 0; f < 60; ++f) screens_->update();
  ASSERT_FLOAT_EQ(s->mPanelFade, 1.0f);
  vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screens_->draw(*graphics_);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("hiscore_list.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  std::set<int> glyphs;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const test_support::Rgb c = picture.at(x, y);
      for (int g = 0; g <= 9; ++g) {
        if (near(c, test_support::digit_colour(g))) glyphs.insert(g);
      }
    }
  }
  EXPECT_EQ(glyphs, (std::set<int>{0, 2, 5})) << "2:05";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
