// The versus stage select drawn for real through the kit's 2D layer and
// the renderer on lavapipe, kept as "vs_select.png" and
// "vs_select_haze.png". A gauge cell is a red, a green and a blue piece
// side by side: after R on port 0 raises side 1 from 3 to 4 its fourth
// cell has dropped in and shows, the fifth is still covered (below the
// gauge's clip), and side 2 shows its seven. After the decision has
// landed, the chosen row shows the corner the screen composed and
// captured: the chosen stage's picture in its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/vsSelect2D.h"
#include "Delvane/vsSelectParts.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/artifacts.h"
#include "support/hud_files.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "support/vs_select_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

using Delvane::TVsSelect;

constexpr std::uint32_t kR = 0x0020, kA = 0x0100;

bool near(test_support::Rgb a, std::uint32_t rgba, int tolerance = 8) {
  return std::abs(a.r - static_cast<int>(rgba >> 24)) <= tolerance &&
         std::abs(a.g - static_cast<int>(rgba >> 16 & 0xFF)) <= tolerance &&
         std::abs(a.b - static_cast<int>(rgba >> 8 & 0xFF)) <= tolerance;
}

class VsSelectGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    for (int i = 0; i < 10; ++i) numbers_[i] = i;
    qstl::rng::srand(98);
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    screens_->getScreenMgr()->reset();
    delete pad_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    Game2DTest::TearDown();
  }
  TVsSelect* open(int last, int h0, int h1) {
    record_ = Delvane::DispMemberVsSelect();
    record_.mStageNumbers = numbers_;
    record_.mStageCount = 10;
    record_.mLastStage = last;
    record_.mHandicap[0] = h0;
    record_.mHandicap[1] = h1;
    EXPECT_TRUE(screens_->openVsSelect(record_));
    settle();
    auto* scene = dynamic_cast<Delvane::TVsSelectScene*>(mgr()->getCurrentScene());
    if (scene == nullptr || scene->mSelect == nullptr) return nullptr;
    TVsSelect* s = scene->mSelect;
    for (Delvane::TScreenBase* screen : {static_cast<Delvane::TScreenBase*>(s->mMainScreen),
                                         static_cast<Delvane::TScreenBase*>(s->mListScreen), s->mBgScreen,
                                         s->mFireScreen, s->mPodScreens[0], s->mPodScreens[1]}) {
      if (screen != nullptr) test_support::give_layout_stages(screen->mScreen);
    }
    for (int i = 0; i < 60 && !s->mInputEnabled; ++i) frame();
    return s;
  }
  // One frame: the update with port 0's buttons, then a draw that is
  // thrown away (as the game draws every frame).
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    screens_->update();
    pad_->mButton.mButton = pad_->mButton.mTrigger = 0;
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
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
  // The most red runs along one row of the picture's lower half between
  // the fractions `from` and `to` of its width: one per shown cell.
  static int redRuns(const vesper::test::ScenePicture& p, float from, float to) {
    int most = 0;
    for (std::uint32_t y = p.height / 2; y < p.height; ++y) {
      int runs = 0;
      bool inside = false;
      for (auto x = static_cast<std::uint32_t>(from * static_cast<float>(p.width));
           x < static_cast<std::uint32_t>(to * static_cast<float>(p.width)); ++x) {
        const bool red = near(p.at(x, y), test_support::kHudColours[test_support::kRed]);
        if (red && !inside) ++runs;
        inside = red;
      }
      most = std::max(most, runs);
    }
    return most;
  }
  static int count(const vesper::test::ScenePicture& p, std::uint32_t colour) {
    int n = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
      for (std::uint32_t x = 0; x < p.width; ++x) n += near(p.at(x, y), colour);
    }
    return n;
  }
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  std::int32_t numbers_[10] = {};
  Delvane::DispMemberVsSelect record_;
  test_support::ScratchDir dir_{"vs-select-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(VsSelectGpu, ARaisedGaugeShowsItsNewCellAndTheNextOneStaysCovered) {
  ASSERT_TRUE(scene_.started());
  TVsSelect* s = open(4, 3, 7);
  ASSERT_NE(s, nullptr);
  frame(kR, kR);
  Delvane::THandicapGauge& g = *s->mGauges[0];
  for (int f = 0; f < 40 && g.mCells[3].mState != Delvane::THandicapGauge::kShown; ++f) frame();
  ASSERT_EQ(g.mCells[3].mState, Delvane::THandicapGauge::kShown);
  ASSERT_EQ(g.mCells[4].mState, Delvane::THandicapGauge::kCovered);
  const vesper::test::ScenePicture picture = drawAndKeep("vs_select.png");
  EXPECT_EQ(redRuns(picture, 0.0f, 0.4f), 4) << "side 1 at level 4";
  EXPECT_EQ(redRuns(picture, 0.6f, 1.0f), 7) << "side 2 at level 7";
  EXPECT_GT(count(picture, test_support::vs_stage_colour(4)), 0) << "the cursor's stage picture";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsSelectGpu, TheLandedDecisionShowsTheCapturedCornerInTheChosenRow) {
  ASSERT_TRUE(scene_.started());
  TVsSelect* s = open(6, 5, 5);
  ASSERT_NE(s, nullptr);
  const std::uint32_t chosen = test_support::vs_stage_colour(6);
  frame(kA, kA);
  for (int f = 0; f < 100 && s->mDecisionState != TVsSelect::kLanded; ++f) frame();
  ASSERT_EQ(s->mDecisionState, TVsSelect::kLanded);
  for (int f = 0; f < 3; ++f) frame();
  ASSERT_NE(s->mHaze, nullptr);
  ASSERT_NE(s->mHaze->mCaptureTexture, nullptr);
  auto* row = static_cast<Q2DPicture*>(s->mRowPictures[s->mCursorRow % TVsSelect::kRows]);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->getTexture(0), nullptr);
  EXPECT_EQ(row->getTexture(0)->getHeader(), s->mHaze->mCaptureTexture->getHeader())
      << "the chosen row shows the capture";
  const vesper::test::ScenePicture picture = drawAndKeep("vs_select_haze.png");
  EXPECT_GT(count(picture, chosen), 0) << "the captured picture of stage 6";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
