// A test screen of the game's screen manager drawn for real: a layout
// written by the layout writer, a picture faded in by the pane fader, a
// picture whose colour the colour cycler drives and the manager's black
// fill at alpha 160 over the lower half, through the screen framework, the
// kit's 2D layer, VX and the renderer on lavapipe. The picture is saved as
// "hud_foundation.png" under test-artifacts and probed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/support/QSUInputStream.h"
#include "Screen/newScreenMgr.h"
#include "Screen/screenScene.h"
#include "cw/DispMember.h"
#include "hd/ScreenUtil.h"
#include "support/layout_writer.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/shadow.h"
#include "vx/state.h"

namespace {

constexpr std::uint32_t kTestScene = 9001;

// Two 128 x 128 pictures: "fade" at (40, 40) and "cyc_" at (300, 40).
std::vector<std::uint8_t> hudLayout() {
  test_support::LayoutWriter w("blo1");
  w.info(640, 480, 0x00000000);
  w.pic1({.tag = "fade", .x = 40, .y = 40, .width = 128, .height = 128}, {.count = 3});
  w.pic1({.tag = "cyc_", .x = 300, .y = 40, .width = 128, .height = 128}, {.count = 3});
  w.ext();
  return w.finish();
}

// The cycler's colour becomes the picture's white colour.
class PictureCycler : public hd::Screen::hdUtilColorAnm {
 public:
  using hdUtilColorAnm::hdUtilColorAnm;
  void applyColour() override {
    auto* picture = static_cast<Q2DPicture*>(mPane);
    picture->setWhiteColor(std::uint32_t{mColour.r} << 24 | std::uint32_t{mColour.g} << 16 |
                           std::uint32_t{mColour.b} << 8 | mColour.a);
  }
};

class HudObj : public Screen::ObjBase {
 public:
  HudObj() { setName("hud test"); }
  T2DScreen::Mgr* mScreen = nullptr;
  hd::Screen::hdUtilFadePane* mFader = nullptr;
  PictureCycler* mCycler = nullptr;
  int mFrames = 0;

 protected:
  void onCreate(QKRArchive*) override {
    static const std::vector<std::uint8_t> layout = hudLayout();
    static std::vector<std::uint8_t> white = test_support::timg(6, 8, 8, 0xFFFFFFFF);
    QSUMemoryInputStream stream(layout.data(), static_cast<std::int32_t>(layout.size()));
    mScreen = new (4) T2DScreen::Mgr();
    if (!mScreen->setResource(&stream, 0, nullptr)) return;
    // The layout's references name nothing mounted: the pictures get
    // their image here, which sizes them to it, so they are placed again.
    const struct {
      const char* tag;
      Q2DBox box;
    } pictures[] = {{"fade", {40, 40, 168, 168}}, {"cyc_", {300, 40, 428, 168}}};
    for (const auto& p : pictures) {
      auto* picture = static_cast<Q2DPicture*>(mScreen->findByTag(Q2DTag(p.tag)));
      picture->appendTexture(white.data());
      picture->place(p.box);
    }
    mFader = hd::Screen::makeFadePane(mScreen, Q2DTag("fade"), 8);
    mCycler = new PictureCycler(mScreen, Q2DTag("cyc_"), 2, 60);
    mCycler->mColours[0] = {255, 0, 0, 255};
    mCycler->mColours[1] = {0, 0, 255, 255};
    mCycler->mEnabled = 1;
    mCycler->mFrame = 15;  // frame 30 of the cycle on the fader's 16th frame
  }
  bool updateMain() override {
    mScreen->update();
    ++mFrames;
    return false;
  }
  void onDraw(Graphics& graphics) override {
    graphics.mOrthoGraph.setPort();
    mScreen->draw(graphics, graphics.mOrthoGraph);
  }
};

class HudScene : public Screen::SceneBase {
 public:
  std::uint32_t getSceneType() const override { return kTestScene; }
  std::uint32_t getOwnerID() const override { return cw::Screen::kOwnerCW; }
  std::uint32_t getMemberID() const override { return cw::Screen::makeId("TEST"); }
  const char* getResName() const override { return ""; }
  void doCreateObj(QKRArchive* archive) override {
    mObj = new HudObj();
    addObject(mObj, archive);
  }
  HudObj* mObj = nullptr;
};

class TestScreens : public newScreen::Mgr {
 public:
  Screen::SceneBase* createScene(std::uint32_t type) override {
    return type == kTestScene ? new HudScene() : newScreen::Mgr::createScene(type);
  }
};

class HudFoundationGpu : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    SystemTest::TearDown();
  }
  test_support::ScratchDir dir_{"hud-foundation"};
  vesper::test::VxScene scene_;
};

TEST_F(HudFoundationGpu, FadedPaneCycledColourAndFillReachTheSceneTarget) {
  auto* screens = new TestScreens();
  Screen::SetSceneArg set(kTestScene, nullptr, true);
  ASSERT_TRUE(screens->setScene(&set));
  screens->update();  // the objects are made
  ASSERT_TRUE(screens->startScene(nullptr));
  auto* hud = static_cast<HudScene*>(screens->getCurrentScene())->mObj;
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(hud->mFader, nullptr);
  while (hud->mFrames < 16) screens->update();
  EXPECT_EQ(hud->mFader->mAlpha, 128);
  EXPECT_EQ(hud->mCycler->mFrame, 31);
  // The fill stands at 160 over the lower half.
  screens->setBGMode(newScreen::Mgr::kLower);
  screens->setColorBG(0, 0, 0, 160);
  screens->mFillAlpha = 160;

  Graphics graphics;
  vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screens->draw(graphics);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture target = scene_.read();
  const std::uint32_t W = target.width, H = target.height;
  ASSERT_GT(W, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("hud_foundation.png"), target.pixels,
                                      static_cast<int>(W), static_cast<int>(H)));
  auto at = [&](float x, float y) {
    return target.at(static_cast<std::uint32_t>(x * static_cast<float>(W) / 640.0f),
                     static_cast<std::uint32_t>(y * static_cast<float>(H) / 480.0f));
  };
  const struct {
    float x, y;
    test_support::Rgb expected;
    const char* what;
  } probes[] = {
      {104, 104, {153, 178, 204}, "white picture at alpha 128 over the clear colour"},
      {364, 104, {127, 0, 127}, "the cycler halfway from red to blue"},
      // The frame is 608 x 448: its lower half starts at 224.
      {560, 120, {51, 102, 153}, "upper half: no fill"},
      {560, 221, {51, 102, 153}, "just above the half: no fill"},
      {560, 227, {19, 38, 57}, "just below the half: black at alpha 160 over the clear colour"},
      {560, 440, {19, 38, 57}, "down to the frame's bottom"},
  };
  for (const auto& probe : probes) {
    const test_support::Rgb p = at(probe.x, probe.y);
    EXPECT_TRUE(std::abs(p.r - probe.expected.r) <= 8 && std::abs(p.g - probe.expected.g) <= 8 &&
                std::abs(p.b - probe.expected.b) <= 8)
        << probe.what << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
  screens->reset();
  QKRDelete(screens);
}

}  // namespace
