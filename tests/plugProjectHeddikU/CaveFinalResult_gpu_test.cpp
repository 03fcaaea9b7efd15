// The cave result and the final result drawn for real: opened through
// the game 2D manager, drawn through the kit's 2D layer and the renderer
// on lavapipe, read back and kept as "cave_result.png" and
// "final_result.png". The cave result is caught while a lost row's icons
// fall: the drop screen's yellow icons show below the row, and a row icon
// (red) shows inside the window and not just below it. The final result
// shows page 1, whose second category reached second place: that place's
// digit takes the cycling colour (full red), the first place's stays in
// the plain colour (no red of its own beyond the digit's).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Game/Highscore.h"
#include "hd/CaveResult.h"
#include "hd/FinalResult.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/artifacts.h"
#include "support/hud_files.h"
#include "support/picture_probes.h"
#include "support/result_files.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

float screenX(float x) { return (x - 320.0f) * 0.95f + 320.0f - 15.2f; }
float screenY(float y) { return (y - 240.0f) * 0.95f + 240.0f - 15.2f; }

class ResultGpu : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    addSavePromptFiles();
    extraFiles_.emplace_back("/new_screen/eng/result_doukutu.szs", test_support::result_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_final.szs", test_support::result_archive());
    extraFiles_.emplace_back("/new_screen/cmn/result_final_image.szs", test_support::final_result_image_archive());
    DayEndTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    mgr()->reset();
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    DayEndTest::TearDown();
  }
  // One frame drawn, then one run: the window comes from the frame drawn
  // before.
  void drawThenFrame() {
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    frame();
  }
  vesper::test::ScenePicture drawAndKeep(const char* name) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  Graphics* graphics_ = nullptr;
  test_support::ScratchDir dir_{"result-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(ResultGpu, TheCaveResultShowsALostRowsIconsFalling) {
  ASSERT_TRUE(scene_.started());
  hd::Screen::DispCaveResult record(makeList(9, {1}), 4, 3, 5, 5000, 0, nullptr, 0);
  ASSERT_TRUE(screens_->openCaveResult(record));
  settleAll();
  auto* p = page<hd::Screen::ObjCaveResult>("ObjCaveResult");
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 100 && p->getState() == Screen::ObjBase::kFadeIn; ++f) frame();
  ASSERT_EQ(p->mDropCount, 9);
  test_support::give_layout_stages(p->mMain);
  test_support::give_layout_stages(p->mDropScreen);
  // Row 1 drops when it passes window position 2; a few frames later its
  // icon has left the row, past its delay.
  for (int f = 0; f < 400 && !p->dropAt(1)->isDropped(); ++f) frame();
  ASSERT_TRUE(p->dropAt(1)->isActive());
  for (int f = 0; f < 5; ++f) frame();
  drawThenFrame();
  ASSERT_TRUE(p->dropAt(1)->isActive());
  const hd::Screen::DropAnimation::Particle particle = p->dropAt(1)->mParticles[0];
  ASSERT_GT(particle.mAlpha, 150);
  const vesper::test::ScenePicture picture = drawAndKeep("cave_result.png");
  const float scale = static_cast<float>(picture.width) / 640.0f;
  // Yellow pixels within the icon's reach of the particle.
  int yellow = 0;
  for (int dy = -24; dy <= 24; ++dy) {
    for (int dx = -24; dx <= 24; ++dx) {
      const float x = screenX(particle.mX + static_cast<float>(dx)) * scale;
      const float y = screenY(particle.mY + static_cast<float>(dy)) * scale;
      if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(picture.width) && y < static_cast<float>(picture.height))) {
        continue;
      }
      const Rgb c = picture.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (c.r > 150 && c.g > 150 && c.b < 80) ++yellow;
    }
  }
  EXPECT_GT(yellow, 20) << "the falling icon";
  // A row icon inside the window, none just below it.
  const auto x = static_cast<std::uint32_t>(screenX(116.0f) * scale);
  const int clipBottom = p->mClipTop + p->mClipHeight;
  const Rgb inside = picture.at(x, static_cast<std::uint32_t>(static_cast<float>(clipBottom - 3) * scale));
  const Rgb below = picture.at(x, static_cast<std::uint32_t>(static_cast<float>(clipBottom + 3) * scale));
  EXPECT_TRUE(test_support::colours_near(inside, {255, 0, 0}, 8)) << test_support::colour_text(inside);
  EXPECT_FALSE(test_support::colours_near(below, {255, 0, 0}, 8)) << test_support::colour_text(below);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ResultGpu, TheFinalResultsPageOneShowsThePlaceReachedInTheCyclingColour) {
  ASSERT_TRUE(scene_.started());
  std::int32_t values[16];
  std::int32_t ranks[16];
  Game::Highscore tables[16];
  const Game::Highscore* pointers[16];
  for (int c = 0; c < 16; ++c) {
    values[c] = 100 + c;
    ranks[c] = -1;
    tables[c].allocate(3);
    tables[c].mScores[0] = 902;
    tables[c].mScores[1] = 802;
    tables[c].mScores[2] = 702;
    pointers[c] = &tables[c];
  }
  // Display position 3 (page 1's second category) is category 2.
  ranks[2] = 1;
  hd::Screen::FinalResultImage* images = hd::Screen::makeFinalResultImages(values, ranks, pointers);
  ASSERT_NE(images, nullptr);
  hd::Screen::DispFinalResult record(images, 0, nullptr);
  ASSERT_TRUE(screens_->openFinalResult(record));
  settleAll();
  auto* p = page<hd::Screen::ObjFinalResult>("ObjFinalResult");
  ASSERT_NE(p, nullptr);
  for (int f = 0; f < 100 && p->getState() == Screen::ObjBase::kFadeIn; ++f) frame();
  ASSERT_NE(p->mScreen, nullptr);
  test_support::give_layout_stages(p->mScreen);
  for (int f = 0; f < 1000 && p->mState != hd::Screen::ObjFinalResult::kBrowse; ++f) frame();
  for (int f = 0; f < 400 && !(p->mPage == 1 && p->mState == hd::Screen::ObjFinalResult::kBrowse); ++f) {
    frame(p->mPage > 1 && p->mState == hd::Screen::ObjFinalResult::kBrowse ? 0x8 : 0);
  }
  ASSERT_EQ(p->mPage, 1);
  drawThenFrame();
  const vesper::test::ScenePicture picture = drawAndKeep("final_result.png");
  const float scale = static_cast<float>(picture.width) / 640.0f;
  // The ones digits ('2') of the second column's first and second place:
  // layout (440 + 8, 230 + 10) and (500 + 8, 230 + 10).
  auto at = [&](float x, float y) {
    return picture.at(static_cast<std::uint32_t>(screenX(x) * scale), static_cast<std::uint32_t>(screenY(y) * scale));
  };
  const Rgb first = at(448.0f, 240.0f);
  const Rgb second = at(508.0f, 240.0f);
  EXPECT_GT(second.r, 200) << "second place reached: " << test_support::colour_text(second);
  EXPECT_LT(first.r, 120) << "first place plain: " << test_support::colour_text(first);
  EXPECT_GT(first.g, 200) << test_support::colour_text(first);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
