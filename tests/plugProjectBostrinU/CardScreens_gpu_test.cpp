// The save menu and the card-message dialog drawn for real through the
// kit's 2D layer, VX and the renderer on lavapipe, read back and kept as
// PNG pictures. The save menu is drawn over a grey test backdrop: a pixel
// outside the window shows the backdrop darkened by the alpha-200 box,
// and the window's picture shows its own colour. The card dialog is drawn
// with a question up and the cursor on no: its backdrop picture shows.
// The file select is drawn with a data plate, a new plate and a broken
// plate: each plate's icon shows its own colour.
#include <gtest/gtest.h>

#include <string>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "bos/bosCardErrorMgr.h"
#include "bos/bosScreenFileSelect.h"
#include "bos/bosScreenSaveMenu.h"
#include "support/artifacts.h"
#include "support/card_screen_files.h"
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

constexpr std::uint8_t kGrey = 200;

Rgb rgbOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8)};
}

// Whether some pixel of the picture is near the colour.
bool shows(const vesper::test::ScenePicture& picture, Rgb colour) {
  for (const Rgb& p : picture.pixels) {
    if (test_support::colours_near(p, colour, 12)) return true;
  }
  return false;
}

class CardScreensGpu : public system_test::SystemTest {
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
    sys->mCurrentGraphics = nullptr;
    delete graphics_;
    SystemTest::TearDown();
  }
  void backdrop() {
    Q2DBox box;
    box.x1 = 640.0f;
    box.y1 = 480.0f;
    graphics_->mOrthoGraph.setPort();
    graphics_->mOrthoGraph.setColor(std::uint32_t{kGrey} << 24 | std::uint32_t{kGrey} << 16 |
                                    std::uint32_t{kGrey} << 8 | 0xFF);
    graphics_->mOrthoGraph.fillBox(box);
  }
  vesper::test::ScenePicture drawn(const std::function<void()>& draw, const char* name) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      draw();
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  Graphics* graphics_ = nullptr;
  test_support::ScratchDir dir_{"card-screens-frame"};
  vesper::test::VxScene scene_;
};

TEST_F(CardScreensGpu, TheSaveMenuDarkensWhatIsBehindIt) {
  ASSERT_TRUE(scene_.started());
  bos::Screen::TSaveMenu menu;
  menu.loadResource();
  ASSERT_EQ(panics_.only(), "");
  test_support::give_layout_stages(menu.mLayout);
  menu.open(nullptr);
  menu.showDialog(bos::Screen::TSaveMenu::kDoYouSave);
  for (int i = 0; i < 60; ++i) menu.update();
  ASSERT_TRUE(menu.isOpen());
  ASSERT_EQ(menu.mFadeTimer, 0u);
  const vesper::test::ScenePicture picture = drawn(
      [&] {
        backdrop();
        menu.draw();
      },
      "save_menu.png");
  // The corner lies outside the window: grey under black at 200 / 255.
  const Rgb corner = picture.at(4, 4);
  const int dark = kGrey * (255 - 200) / 255;
  EXPECT_TRUE(test_support::colours_near(corner, {std::uint8_t(dark), std::uint8_t(dark), std::uint8_t(dark)}, 6))
      << test_support::colour_text(corner);
  EXPECT_TRUE(shows(picture, rgbOf(test_support::kSaveWindowColour))) << "the window's picture";
}

TEST_F(CardScreensGpu, ACardQuestionWithTheCursorOnNo) {
  ASSERT_TRUE(scene_.started());
  auto* flow = new bos::CardError::TMgr();
  flow->mScreen.loadResource(QKRHeap::getCurrentHeap());
  ASSERT_EQ(panics_.only(), "");
  test_support::give_layout_stages(flow->mScreen.mLayout);
  // The broken-card question as the flow opens it (without a card manager
  // the flow itself would see no card).
  flow->mScreen.open(5);
  for (int i = 0; i < 25; ++i) flow->mScreen.update();
  ASSERT_EQ(flow->mScreen.mState, bos::Screen::TScreenMemoryCard::kQuestion);
  EXPECT_EQ(flow->mScreen.mAnswer, 0) << "the cursor on no";
  EXPECT_FLOAT_EQ(flow->mScreen.mCursorLeft.mEffect.mCursorPosition.x, test_support::kCardLeftNoX);
  const vesper::test::ScenePicture picture = drawn([&] { flow->mScreen.draw(); }, "card_question.png");
  EXPECT_TRUE(shows(picture, rgbOf(test_support::kCardBackdropColour))) << "the dialog's backdrop picture";
  EXPECT_TRUE(test_support::colours_near(picture.at(4, 4), {0, 0, 0}, 4)) << "nothing outside the dialog";
  delete flow;
}

TEST_F(CardScreensGpu, TheFileSelectShowsADataANewAndABrokenPlate) {
  ASSERT_TRUE(scene_.started());
  auto* screen = new bos::Screen::FileSelect::TMainScreen();
  screen->loadResource();
  ASSERT_EQ(panics_.only(), "");
  test_support::give_layout_stages(screen->mLayout);
  screen->mRecords[0].mColours[1] = 4;
  screen->mRecords[1].mNew = 1;
  screen->mRecords[2].mBroken = 1;
  screen->open(nullptr);
  for (int i = 0; i < 120 && !screen->isOpen(); ++i) screen->update();
  ASSERT_TRUE(screen->isOpen());
  for (int i = 0; i < 5; ++i) screen->update();
  const vesper::test::ScenePicture picture = drawn([&] { screen->draw(); }, "file_select.png");
  EXPECT_TRUE(shows(picture, rgbOf(test_support::kDataIconColour))) << "the data plate's icon";
  EXPECT_TRUE(shows(picture, rgbOf(test_support::kNewIconColour))) << "the new plate's icon";
  EXPECT_TRUE(shows(picture, rgbOf(test_support::kBrokenIconColour))) << "the broken plate's icon";
  screen->finish();
  delete screen;
}

}  // namespace
