// The title's frame drawn for real: the title screens' manager with the 3D
// scene behind its 2D screens, updated from the start with Start held until
// the menu is open and the flock has settled on the logo, then drawn through
// the scene's buffers, the kit's 2D layer, VX, the command processor and the
// renderer on lavapipe. The pictures are kept as "title_frame_4x3.png" and
// "title_frame_16x9.png", the prompt before them as "title_prompt_4x3.png"
// and "title_prompt_16x9.png"; probes read a settled red Tufflet at its logo
// point, the fogged floor outside the logo, the backdrop's band, the logo,
// the prompt and the menu's highlighted entry against an unselected one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "bos/TTitleMgr.h"
#include "bos/bos2DGraph.h"
#include "bos/bosMainTitleMgr.h"
#include "qstl/os/rng.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/game_boot_files.h"
#include "support/scratch_dir.h"
#include "support/title_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

using bos::title::TMainTitleMgr;
using bos::title::TTitleMgr;
using test_support::Rgb;

Rgb rgbOf(std::uint32_t rgba) {
  return Rgb{static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
             static_cast<std::uint8_t>(rgba >> 8)};
}

bool near(test_support::Rgb a, test_support::Rgb b, int tolerance = 8) { return test_support::colours_near(a, b, tolerance); }


// The picture holds the 640 x 480 frame; the scene's viewport is the render
// mode's frame buffer at its top left.
constexpr float kFrameWidth = 640.0f, kFrameHeight = 480.0f;

class TitleFrameGpu : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    sys->mDeltaTime = 1.0f / 60.0f;
    qstl::rng::set_sim_state(12345);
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
    q3dSys.reset();
    qstl::widescreen::testing::set_scale(1.0f);
    SystemTest::TearDown();
  }

  // The title from boot: the prompt shows after 2 s (frame 119) and takes
  // keys after 3.5 s (frame 209).
  void startTitle() {
    pad_ = new Controller(0);
    mgr_ = new TMainTitleMgr();
    mgr_->setSeason(1);
    mgr_->setController(pad_);
    mgr_->loadResource();
    ASSERT_EQ(panics_.only(), "");
    // The test layouts' materials name their texture but carry no blend
    // stages: each picture's colours are set again, which gives it the
    // kit's stages for its texture, as a game layout's materials hold them.
    test_support::give_layout_stages(mgr_->mTitleMenu.mLayout);
    for (Q2DPane* layout : mgr_->mPressStart.mLayouts) test_support::give_layout_stages(layout);
    test_support::give_layout_stages(mgr_->mBack.mLayout);
    test_support::give_layout_stages(mgr_->mLogo.mLayout);
    mgr_->startAtPressStart();
  }
  // Frames with the pad idle until `frames` frames have run.
  void runTo(int frames) {
    for (; frame_ < frames; ++frame_) {
      pad_->mButton.mButton = pad_->mButton.mTrigger = 0;
      mgr_->update();
    }
  }
  // Start held until the menu is open, then the pad idle until `frames`
  // frames have run: the flock settles meanwhile. Stops before the first
  // event check at 10 s.
  void openMenu(int frames) {
    for (; frame_ < frames; ++frame_) {
      const bool open = mgr_->mTitleMenu.isOpen();
      pad_->mButton.mButton = open ? 0 : 0x1000;
      pad_->mButton.mTrigger = open || (frame_ % 2) != 0 ? 0 : 0x1000;
      mgr_->update();
    }
    ASSERT_TRUE(mgr_->mTitleMenu.isOpen());
  }
  // The pixel at a point of the frame buffer as the 2D layer places its
  // panes, widened by the widescreen mapping unless `unwidened`.
  static Rgb layoutPixel(const vesper::test::ScenePicture& p, float x, float y, bool unwidened = false) {
    const float sx = unwidened ? x : qstl::widescreen::to_screen_x(x);
    return p.at(static_cast<std::uint32_t>(sx * static_cast<float>(p.width) / kFrameWidth),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / kFrameHeight));
  }
  static Rgb picture(int which) { return rgbOf(test_support::kTitlePictureColours[which]); }
  vesper::test::ScenePicture drawAndSave(const char* name) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      mgr_->draw(*graphics_);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  // The pixel a point of the scene plane lands on through the scene's
  // camera; false when it is off the viewport.
  static bool scenePixel(const vesper::test::ScenePicture& p, float x, float y, Rgb* out) {
    TTitleMgr* scene = TTitleMgr::getInstance();
    const Matrix34* view = scene->mCamera.getViewMatrix(false);
    const float world[4] = {x, 0.0f, -y, 1.0f};
    float eye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) eye[r] += view->mMatrix[r][c] * world[c];
    }
    float clip[4] = {};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) clip[r] += scene->mCamera.mProjectionMatrix[r][c] * eye[c];
    }
    const float sx = (clip[0] / clip[3] + 1.0f) * 0.5f, sy = (1.0f - clip[1] / clip[3]) * 0.5f;
    if (!(sx >= 0.0f && sx < 1.0f && sy >= 0.0f && sy < 1.0f)) return false;
    const float w = scene->mViewport.getWidth(), h = scene->mViewport.getHeight();
    *out = p.at(static_cast<std::uint32_t>(sx * w * static_cast<float>(p.width) / kFrameWidth),
                static_cast<std::uint32_t>(sy * h * static_cast<float>(p.height) / kFrameHeight));
    return true;
  }
  // A colour of the scene seen through the season's linear fog at the
  // depth of a model `above` the floor under the camera.
  static Rgb fogged(std::uint32_t rgba, float above) {
    TTitleMgr* scene = TTitleMgr::getInstance();
    const auto& fog = scene->mFogMgr.mParms;
    const float depth = scene->mCamera.mPosition.y - above;
    float f = (depth - fog.fg00()) / (fog.fg01() - fog.fg00());
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    const Rgb c = rgbOf(rgba);
    auto mix = [&](int v, int fogValue) { return static_cast<std::uint8_t>(std::lround(v * (1.0f - f) + fogValue * f)); };
    return Rgb{mix(c.r, fog.fg02()), mix(c.g, fog.fg03()), mix(c.b, fog.fg04())};
  }
  // The scene under the menu: the settled red Tufflet and the floor.
  void checkScene(const vesper::test::ScenePicture& picture) {
    ASSERT_GT(picture.width, 0u);
    TTitleMgr* scene = TTitleMgr::getInstance();
    // Unit 101 is red and takes point 1 of the logo's group 1: (111, −111).
    const auto& red = scene->mFlock.mUnits[101];
    EXPECT_EQ(red.mState, 1) << "settled";
    EXPECT_NEAR(red.mPosition[0], 111.0f, 1.0f);
    EXPECT_NEAR(red.mPosition[1], -111.0f, 1.0f);
    Rgb pixel;
    ASSERT_TRUE(scenePixel(picture, red.mPosition[0], red.mPosition[1], &pixel));
    EXPECT_TRUE(near(pixel, fogged(test_support::kTitleTuffletColours[1], 2.0f))) << "red Tufflet: " << test_support::colour_text(pixel);
    // The floor of summer away from the logo and the creatures; the white
    // fog of the season's defaults lies over both.
    ASSERT_TRUE(scenePixel(picture, -200.0f, 100.0f, &pixel));
    EXPECT_TRUE(near(pixel, fogged(test_support::kTitleFloorColours[1], 0.0f))) << "floor: " << test_support::colour_text(pixel);
    EXPECT_FALSE(near(pixel, rgbOf(test_support::kTitleFloorColours[1]))) << "fogged";
  }

  // The centre of a picture of a screen, in layout space.
  static void centre(Q2DPane* layout, const char* tag, float* x, float* y) {
    Q2DPane* pane = bos::findPane(layout, Q2DTag(tag));
    ASSERT_NE(pane, nullptr) << tag;
    bos::getPaneCentre(pane, x, y);
  }
  // The backdrop's band at both edges: drawn unwidened at the backdrop's
  // alpha over the fogged floor.
  void checkBand(const vesper::test::ScenePicture& p) {
    const float a = static_cast<float>(mgr_->mBack.mLayout->getAlpha()) / 255.0f;
    EXPECT_GT(a, 0.0f);
    const Rgb band = picture(test_support::kTitleBand), floor = fogged(test_support::kTitleFloorColours[1], 0.0f);
    auto mix = [&](int b, int f) { return static_cast<std::uint8_t>(std::lround(b * a + f * (1.0f - a))); };
    const Rgb expected{mix(band.r, floor.r), mix(band.g, floor.g), mix(band.b, floor.b)};
    float cx, cy;
    centre(mgr_->mBack.mLayout, "Pband", &cx, &cy);
    for (const float x : {4.0f, cx}) {
      const Rgb pixel = layoutPixel(p, x, cy, true);
      EXPECT_TRUE(near(pixel, expected)) << "band at " << x << ": " << test_support::colour_text(pixel) << " for " << test_support::colour_text(expected);
    }
  }
  // The prompt's frame: the backdrop's band, the logo and the prompt.
  void checkPrompt(const vesper::test::ScenePicture& p) {
    ASSERT_GT(p.width, 0u);
    checkBand(p);
    float x, y;
    centre(mgr_->mLogo.mLayout, "Pkorri", &x, &y);
    const Rgb logo = layoutPixel(p, x, y);
    EXPECT_TRUE(near(logo, picture(test_support::kTitleLogo))) << "logo: " << test_support::colour_text(logo);
    Q2DPane* prompt = mgr_->mPressStart.mLayouts[mgr_->mPressStart.mVariantIndex];
    centre(prompt, "Ppush", &x, &y);
    const Rgb push = layoutPixel(p, x, y);
    EXPECT_TRUE(near(push, picture(test_support::kTitlePush))) << "prompt: " << test_support::colour_text(push);
  }
  // The menu's frame: the first entry's icons show, the second's do not.
  void checkMenu(const vesper::test::ScenePicture& p) {
    ASSERT_EQ(mgr_->mTitleMenu.getCursor(), 0);
    checkBand(p);
    float x, y;
    for (const char* icon : {"Pgail", "Pgair"}) {
      centre(mgr_->mTitleMenu.mLayout, icon, &x, &y);
      const Rgb chosen = layoutPixel(p, x, y);
      EXPECT_TRUE(near(chosen, picture(test_support::kTitleIcon))) << "highlighted " << icon << ": " << test_support::colour_text(chosen);
    }
    for (const char* icon : {"Pvsil", "Pvsir"}) {
      centre(mgr_->mTitleMenu.mLayout, icon, &x, &y);
      const Rgb other = layoutPixel(p, x, y);
      EXPECT_FALSE(near(other, picture(test_support::kTitleIcon))) << "unselected " << icon << ": " << test_support::colour_text(other);
      EXPECT_TRUE(near(other, fogged(test_support::kTitleFloorColours[1], 0.0f))) << "the floor shows through";
    }
  }

  test_support::ScratchDir dir_{"title-frame"};
  vesper::test::VxScene scene_;
  Graphics* graphics_ = nullptr;
  Controller* pad_ = nullptr;
  TMainTitleMgr* mgr_ = nullptr;
  int frame_ = 0;
};

TEST_F(TitleFrameGpu, AtFourThirdsTheSettledLogoLiesOnTheFloor) {
  ASSERT_TRUE(scene_.started());
  startTitle();
  runTo(180);
  checkPrompt(drawAndSave("title_prompt_4x3.png"));
  openMenu(560);
  const vesper::test::ScenePicture picture = drawAndSave("title_frame_4x3.png");
  checkScene(picture);
  checkMenu(picture);
  Rgb pixel;
  EXPECT_FALSE(scenePixel(picture, -480.0f, 0.0f, &pixel)) << "beyond the left edge at 4:3";
}

TEST_F(TitleFrameGpu, AtSixteenNinthsTheSceneWidensAndTheFloorIsNotStretched) {
  ASSERT_TRUE(scene_.started());
  qstl::widescreen::testing::set_scale((16.0f / 9.0f) / (608.0f / 448.0f));
  startTitle();
  runTo(180);
  checkPrompt(drawAndSave("title_prompt_16x9.png"));
  openMenu(560);
  const vesper::test::ScenePicture picture = drawAndSave("title_frame_16x9.png");
  checkScene(picture);
  checkMenu(picture);
  TTitleMgr* scene = TTitleMgr::getInstance();
  EXPECT_FLOAT_EQ(scene->mMap.mModel->mBaseMtx[0][0], 1.0f) << "no stretch below a scale of 1.45";
  Rgb pixel;
  ASSERT_TRUE(scenePixel(picture, -480.0f, 0.0f, &pixel)) << "the wider view reaches x = −480";
  EXPECT_TRUE(near(pixel, fogged(test_support::kTitleFloorColours[1], 0.0f))) << "floor at the left: " << test_support::colour_text(pixel);
}

}  // namespace
