// The creature book's list drawn for real: scene 10036 opened through the
// game 2D manager with four creatures met, each with an icon of its own
// colour, drawn through the kit's 2D layer and the renderer on lavapipe
// and kept as "creature_book.png". The first three icons sit in one row,
// left to right in entry order; the fourth starts the row below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Delvane/zukan2D.h"
#include "Game/ZukanState.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Game/PlayData.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/artifacts.h"
#include "support/layout_writer.h"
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

using Delvane::TEnemyZukan;

// True when red, green and blue each differ by at most the tolerance; alpha is ignored. The packed
// colour holds red in its top byte, so 0xD02090FF asks for red 208 and accepts 200 to 216.
bool near(test_support::Rgb a, std::uint32_t rgba, int tolerance = 8) {
  return std::abs(a.r - static_cast<int>(rgba >> 24)) <= tolerance &&
         std::abs(a.g - static_cast<int>(rgba >> 16 & 0xFF)) <= tolerance &&
         std::abs(a.b - static_cast<int>(rgba >> 8 & 0xFF)) <= tolerance;
}

class ZukanBookGpu : public screen_test::Game2DTest {
 protected:
  ZukanBookGpu() { withMessages_ = true; }
  void SetUp() override {
    Game2DTest::SetUp();
    graphics_ = new Graphics();
    sys->mCurrentGraphics = graphics_;
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    scene_.start(dir_.path().string());
  }
  // The screen manager is reset before the textures and pad it was handed are deleted, and the
  // global graphics pointer is cleared before its object goes. A test that stopped early leaves
  // textures_ null, which delete accepts.
  void TearDown() override {
    scene_.stop();
    screens_->getScreenMgr()->reset();
    delete textures_;
    delete pad_;
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    Game2DTest::TearDown();
  }
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  Game::IllustratedBook::EnemyTexMgr* textures_ = nullptr;
  test_support::ScratchDir dir_{"zukan-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(ZukanBookGpu, TheMetCreaturesShowTheirIconsInEntryOrder) {
  ASSERT_TRUE(scene_.started());
  // Without common flag 1 only known creatures are listed, so the four met fill one row of three
  // and start a second.
  sys->getCommonSaveData()->mCompletionFlags = 0;
  // Distinct colours, none of them a colour of the test layouts.
  const std::uint32_t colours[4] = {0xD02090FF, 0x20D0A0FF, 0x9040F0FF, 0xF0A010FF};
  std::vector<std::vector<std::uint8_t>> images;
  textures_ = new Game::IllustratedBook::EnemyTexMgr();
  for (int e = 0; e < 4; ++e) {
    // Met and already seen: no entry counts as new, so the book opens on entry 0.
    Game::playData->mTekiStat.getTekiInfo(TEnemyZukan::kEnemyIds[e])->mFlags = 3;
    images.push_back(test_support::timg(6, 8, 8, colours[e]));
  }
  textures_->mTextures.alloc(Game::IllustratedBook::EnemyTexMgr::kCount);
  for (int e = 0; e < 4; ++e) {
    // Texture slots go by enemy id, not by list entry, so the entry is translated first.
    textures_->mTextures.mTextures[TEnemyZukan::kEnemyIds[e]].storeImage(images[static_cast<std::size_t>(e)].data(), 0);
  }
  Delvane::DispMemberZukanEnemy record;
  record.mEnemyTextures = textures_;
  ASSERT_TRUE(screens_->openZukanEnemy(record));
  settle();
  auto* book = static_cast<TEnemyZukan*>(static_cast<Delvane::TZukanScene*>(mgr()->getCurrentScene())->getZukan());
  ASSERT_NE(book, nullptr);
  // The list screen exists only once the book is open, so its layout gets its stages here, before
  // the first draw.
  test_support::give_layout_stages(book->mListScreen->mScreen);
  // Updates alone carry the fade-in to its end; only the one captured frame is drawn.
  for (int f = 0; f < 60; ++f) screens_->update();
  ASSERT_TRUE(book->mFadeInDone);
  ASSERT_EQ(book->currentEntry(), 0);
  // Black cannot pass for an icon: each of the four colours has a channel of at least 0xD0.
  vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screens_->draw(*graphics_);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("creature_book.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));
  // Each icon's first pixel in reading order.
  struct Found {
    bool seen = false;
    std::uint32_t x = 0, y = 0;
  };
  Found found[4];
  // Rows are the outer loop, so the first match is the leftmost pixel of an icon's topmost
  // matching row. Later matches are ignored through the seen flag.
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const test_support::Rgb c = picture.at(x, y);
      for (int e = 0; e < 4; ++e) {
        if (!found[e].seen && near(c, colours[e])) found[e] = {true, x, y};
      }
    }
  }
  // An icon never found would keep position 0, 0 and could satisfy the comparisons below by
  // accident.
  for (int e = 0; e < 4; ++e) ASSERT_TRUE(found[e].seen) << "icon of entry " << e;
  EXPECT_EQ(found[0].y, found[1].y);
  EXPECT_EQ(found[1].y, found[2].y);
  EXPECT_LT(found[0].x, found[1].x);
  EXPECT_LT(found[1].x, found[2].x);
  EXPECT_GT(found[3].y, found[0].y) << "the next row";
  // Entry 3 falls in column 3 % 3 = 0, directly under entry 0.
  EXPECT_EQ(found[3].x, found[0].x);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
