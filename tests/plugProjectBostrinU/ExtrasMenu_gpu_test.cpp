// The extras menu drawn for real through the kit's 2D layer, VX and the
// renderer on lavapipe, with entries 1 to 3 and 5 locked and 4 open: the
// selection window (a solid picture in the test layout) over entry 0,
// then, after one press down, over entry 4 four rows lower (the locked
// entries skipped), then the fade to black once entry 4 is chosen,
// halfway dark over a grey backdrop. The pictures are kept as
// "extras_menu.png", "extras_menu_down.png" and "extras_menu_fade.png".
#include <gtest/gtest.h>

#include <string>

#include "bos/bosScreenOmake.h"
#include "support/artifacts.h"
#include "support/front_end_files.h"
#include "support/game_boot_files.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

constexpr std::uint32_t kDown = 0x0004, kA = 0x0100;

bool isCursor(Rgb c) {
  const std::uint32_t k = test_support::kExtrasCursorColour;
  return test_support::colours_near(c, {static_cast<std::uint8_t>(k >> 24), static_cast<std::uint8_t>(k >> 16 & 0xFF),
                                        static_cast<std::uint8_t>(k >> 8 & 0xFF)},
                                    12);
}

// The first and last pixel rows holding the cursor's colour (-1 without).
std::pair<int, int> cursorRows(const vesper::test::ScenePicture& picture) {
  int first = -1, last = -1;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      if (!isCursor(picture.at(x, y))) continue;
      if (first < 0) first = static_cast<int>(y);
      last = static_cast<int>(y);
      break;
    }
  }
  return {first, last};
}

class ExtrasMenuGpu : public system_test::SystemTest {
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
    delete mgr_;
    delete pad_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    SystemTest::TearDown();
  }
  void frame(std::uint32_t pressed = 0) {
    pad_->mButton.mButton = pad_->mButton.mTrigger = pressed;
    mgr_->update();
  }
  vesper::test::ScenePicture drawn(const char* name, float backdrop) {
    vesper::vx::state().clear_color = {backdrop, backdrop, backdrop, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      mgr_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  bos::TOmakeMgr* mgr_ = nullptr;
  test_support::ScratchDir dir_{"extras-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(ExtrasMenuGpu, TheSelectionSkipsTheLockedEntriesAndTheChoiceFadesToBlack) {
  ASSERT_TRUE(scene_.started());
  pad_ = new Controller(0);
  mgr_ = new bos::TOmakeMgr();
  mgr_->setup();
  mgr_->loadResource();
  mgr_->setController(pad_);
  ASSERT_EQ(panics_.only(), "");
  bos::Screen::TOmake& menu = mgr_->mMenu;
  test_support::give_layout_stages(menu.mLayout);
  sys->getCommonSaveData()->mCompletionFlags = 2;  // entry 4 open; 1 to 3 and 5 locked
  mgr_->start();
  for (int i = 0; i < 200 && !menu.isOpen(); ++i) frame();
  ASSERT_TRUE(menu.isOpen());
  for (int i = 0; i < 40; ++i) frame();

  const vesper::test::ScenePicture first = drawn("extras_menu.png", 0.0f);
  const auto [top0, bottom0] = cursorRows(first);
  ASSERT_GE(top0, 0) << "the selection window is drawn";
  frame(kDown);
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_EQ(menu.getCursor(), 4);
  const auto [top4, bottom4] = cursorRows(drawn("extras_menu_down.png", 0.0f));
  ASSERT_GE(top4, 0);
  // Four rows of 40 layout units lower, at the same size: the window is
  // 32 units high, so about five of its heights (entry 3 would be under
  // four, entry 5 over six).
  const float height = static_cast<float>(bottom0 - top0 + 1);
  EXPECT_GT(static_cast<float>(top4 - top0), 3.9f * height) << top0 << " -> " << top4;
  EXPECT_LT(static_cast<float>(top4 - top0), 5.2f * height) << top0 << " -> " << top4;
  EXPECT_NEAR(bottom4 - top4, bottom0 - top0, 1);

  // Halfway through the half-second fade the backdrop is half dark.
  frame(kA);
  for (int i = 0; i < 14; ++i) frame();
  const vesper::test::ScenePicture fading = drawn("extras_menu_fade.png", 0.5f);
  const Rgb corner = fading.at(4, 4);
  EXPECT_GT(corner.r, 40) << test_support::colour_text(corner);
  EXPECT_LT(corner.r, 88) << test_support::colour_text(corner);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(mgr_->getStateId(), bos::TOmakeMgr::kMovie) << "parked for the movie once black";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
