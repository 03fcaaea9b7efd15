// The option screen drawn for real: opened with music at 8 and effects at
// 3 on the test layout, run until the fade and the cursor rest, then drawn
// through the kit's 2D layer, VX and the renderer on lavapipe. The picture
// is kept as "option_screen.png"; along each pixel row the solid volume
// bars are counted: the music row shows eight (bar 7 lit, bar 8 absent)
// and the effects row three.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "bos/bosScreenOption.h"
#include "support/artifacts.h"
#include "support/front_end_files.h"
#include "support/game_boot_files.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

bool isBar(Rgb c) {
  const std::uint32_t bar = test_support::kOptionBarColour;
  const int r = static_cast<int>(bar >> 24), g = static_cast<int>(bar >> 16 & 0xFF);
  const int b = static_cast<int>(bar >> 8 & 0xFF);
  return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
}

class OptionScreenGpu : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    sys->mDeltaTime = 1.0f / 60.0f;
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    delete screen_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    SystemTest::TearDown();
  }
  Graphics* graphics_ = nullptr;
  bos::Screen::TOption* screen_ = nullptr;
  test_support::ScratchDir dir_{"option-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(OptionScreenGpu, MusicAtEightShowsEightBarsAndEffectsAtThreeThree) {
  ASSERT_TRUE(scene_.started());
  screen_ = new bos::Screen::TOption();
  screen_->loadResource();
  ASSERT_EQ(panics_.only(), "");
  test_support::give_layout_stages(screen_->mLayout);
  screen_->mValues.mBgmVolume = 8;
  screen_->mValues.mSeVolume = 3;
  screen_->open(nullptr);
  for (int i = 0; i < 60; ++i) screen_->update();
  ASSERT_TRUE(screen_->isOpen());
  ASSERT_EQ(screen_->mFadeFramesLeft, 0u);
  vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screen_->draw();
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("option_screen.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  // Bars per pixel row, top to bottom: the music row first.
  std::set<int> musicRow, effectsRow;
  int firstBarRow = -1;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    int runs = 0;
    bool inside = false;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const bool bar = isBar(picture.at(x, y));
      if (bar && !inside) ++runs;
      inside = bar;
    }
    if (runs == 0) continue;
    if (firstBarRow < 0) firstBarRow = static_cast<int>(y);
    // The rows are 40 layout units apart; bars are 24 high.
    (static_cast<int>(y) - firstBarRow < static_cast<int>(picture.height) / 16 ? musicRow : effectsRow).insert(runs);
  }
  EXPECT_EQ(musicRow, (std::set<int>{8})) << "bars 0 to 7 lit, bar 8 absent";
  EXPECT_EQ(effectsRow, (std::set<int>{3}));
}

}  // namespace
