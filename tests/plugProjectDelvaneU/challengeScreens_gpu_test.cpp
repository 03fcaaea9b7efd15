// The challenge select and result drawn for real through the kit's 2D
// layer and the renderer on lavapipe, kept as "challenge_select.png" and
// "challenge_result.png". The tile textures and the digit glyphs each
// have their own colour: twelve open stages, one of them cleared, show
// leaves, a flower and (for the closed ones) seeds but no special flower;
// after a total ranked into the second row, the first row and the second
// row's old score (moved down) show, the third row's old score has left
// the clipped window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "Delvane/Scenes.h"
#include "Delvane/challengeResult2d.h"
#include "Delvane/challengeSelect2D.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Game/TuffContainer.h"
#include "bos/bosSaveMgr.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/artifacts.h"
#include "support/card_screen_files.h"
#include "support/challenge_files.h"
#include "support/front_end_files.h"
#include "support/hud_files.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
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

class ChallengeGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    for (auto& file : test_support::challenge_files()) extraFiles_.push_back(file);
    for (auto& file : test_support::card_screen_files()) extraFiles_.push_back(file);
    extraFiles_.push_back({"/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive()});
    withMessages_ = true;
    Game2DTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    qstl::rng::srand(98);
    scene_.start(dir_.path().string());
  }
  void TearDown() override {
    scene_.stop();
    screens_->getScreenMgr()->reset();
    QKRDelete(bos::Save::TMgr::sInstance);
    delete pad_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    Game2DTest::TearDown();
  }
  // The frame drawn and read back, kept under `name`.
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
  template <typename Colour>
  static bool shows(const vesper::test::ScenePicture& picture, Colour colour) {
    for (std::uint32_t y = 0; y < picture.height; ++y) {
      for (std::uint32_t x = 0; x < picture.width; ++x) {
        if (near(picture.at(x, y), colour)) return true;
      }
    }
    return false;
  }
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  test_support::ScratchDir dir_{"challenge-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(ChallengeGpu, TwelveOpenStagesShowLeavesAFlowerAndSeeds) {
  ASSERT_TRUE(scene_.started());
  Game::CourseInfoList courses;
  Game::TuffContainer creatures[30];
  for (int i = 0; i < 30; ++i) {
    courses.mInfos[i].mFlags = i < 12 ? Game::CourseInfo2D::kOpened : 0;
    courses.mInfos[i].mNameNumber = i + 1;
    courses.mInfos[i].mContainer = &creatures[i];
  }
  courses.mInfos[3].mFlags |= Game::CourseInfo2D::kCleared;
  Delvane::DispMemberChallengeSelect record;
  record.mCourses = &courses;
  record.mCursorStart = 7;
  ASSERT_TRUE(screens_->openChallengeSelect(record));
  settle();
  auto* scene = dynamic_cast<Delvane::TChallengeSelectScene*>(mgr()->getCurrentScene());
  ASSERT_NE(scene, nullptr);
  Delvane::TChallengeSelect* s = scene->mSelect;
  ASSERT_NE(s, nullptr);
  test_support::give_layout_stages(s->mMainScreen->mScreen);
  for (int f = 0; f < 60; ++f) screens_->update();
  ASSERT_TRUE(s->mFadeInDone);
  const vesper::test::ScenePicture picture = drawAndKeep("challenge_select.png");
  EXPECT_TRUE(shows(picture, test_support::challenge_tile_colour(1))) << "leaves";
  EXPECT_TRUE(shows(picture, test_support::challenge_tile_colour(2))) << "the cleared stage's flower";
  EXPECT_TRUE(shows(picture, test_support::challenge_tile_colour(0))) << "the closed stages' seeds";
  EXPECT_FALSE(shows(picture, test_support::challenge_tile_colour(3))) << "nothing completed";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ChallengeGpu, ARankedTotalPushesTheThirdScoreOutOfTheWindow) {
  ASSERT_TRUE(scene_.started());
  auto* table = new Game::Highscore();
  table->allocate(3);
  table->mScores[0] = 900;
  table->mScores[1] = 500;
  table->mScores[2] = 300;
  Game::ChallengeResult result;
  result.mFlags = Game::ChallengeResult::kOnePlayer;
  result.mTreasureScore = 600;
  result.mTotalScore = 600;
  result.mNameNumber = 2;
  result.mScores = table;
  Delvane::DispMemberChallengeResult record;
  record.mResult = &result;
  ASSERT_TRUE(screens_->openChallengeResult(record));
  settle();
  auto* scene = dynamic_cast<Delvane::TChallengeResultScene*>(mgr()->getCurrentScene());
  ASSERT_NE(scene, nullptr);
  Delvane::TChallengeResult* s = scene->mResult;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mRank, 1);
  test_support::give_layout_stages(s->mMainScreen->mScreen);
  for (int f = 0; f < 3000 && s->mTallyState != Delvane::TChallengeResult::kDone; ++f) screens_->update();
  ASSERT_EQ(s->mTallyState, Delvane::TChallengeResult::kDone);
  ASSERT_TRUE(s->mRankInDone);
  // The clip window is taken from where its pane was last drawn: one
  // frame drawn first, as the game draws every frame.
  drawAndKeep("challenge_result.png");
  screens_->update();
  const vesper::test::ScenePicture picture = drawAndKeep("challenge_result.png");
  EXPECT_TRUE(shows(picture, test_support::digit_colour(9))) << "the first row's 900";
  EXPECT_TRUE(shows(picture, test_support::digit_colour(5))) << "the second row's old 500, moved down";
  EXPECT_FALSE(shows(picture, test_support::digit_colour(3))) << "the third row's 300 left the window";
  delete table;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
