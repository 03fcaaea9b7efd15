// A game section's screen fader drawn for real: a white frame, then the
// section's end-of-frame fader through its graphics' orthographic graph,
// VX, the command processor and the renderer on lavapipe. With no fader
// started the frame stays white; a wipe-out at two fifths lays black at
// alpha 127 over all of it; the opaque black fader covers it all. The
// covered frame is kept as "section_fader_black.png".
#include <gtest/gtest.h>

#include <cstdint>

#include "Game/BaseGameSection.h"
#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/artifacts.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vi/vi.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

class FaderSection : public Game::BaseGameSection {
 public:
  explicit FaderSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
};

class SectionFaderGpu : public system_test::SystemTest {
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
  // One frame: the whole frame buffer white, then the section's fader as
  // the end of its frame draws it.
  vesper::test::ScenePicture frame(FaderSection& section) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(scene_.draw([&section] {
      const vesper::vi::VideoMode* mode = System::getRenderModeObj();
      Q2DOrthoGraph& graph = section.mGraphics->mOrthoGraph;
      graph.setPort();
      graph.setColor(0xFFFFFFFFu);
      graph.fillBox(Q2DBox{0.0f, 0.0f, static_cast<float>(mode->fb_width), static_cast<float>(mode->efb_height)});
      section.mFadeObject->draw(*section.mGraphics);
      vesper::vx::flush_and_publish();
    }));
    return scene_.read();
  }
  test_support::ScratchDir dir_{"section-fader-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(SectionFaderGpu, TheCurrentFaderCoversTheWholeFrame) {
  FaderSection section(QKRHeap::getCurrentHeap());
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = mode->fb_width, height = mode->efb_height;
  // Probes inside the frame buffer: its corners and its centre.
  const float probes[][2] = {{4.0f, 4.0f}, {width - 4.0f, 4.0f}, {width * 0.5f, height * 0.5f},
                             {4.0f, height - 4.0f}, {width - 4.0f, height - 4.0f}};
  auto check = [&](const vesper::test::ScenePicture& shot, int low, int high, const char* what) {
    ASSERT_GT(shot.width, 0u);
    // The 2D view is 640 x 480 across the scene target; the frame buffer
    // is its top left, and right of it the clear colour stays.
    auto at = [&](float x, float y) {
      return shot.at(static_cast<std::uint32_t>(x * static_cast<float>(shot.width) / 640.0f),
                     static_cast<std::uint32_t>(y * static_cast<float>(shot.height) / 480.0f));
    };
    EXPECT_EQ(at(width + 8.0f, height * 0.5f), (Rgb{0, 0, 0})) << what << ": right of the frame buffer";
    for (const auto& p : probes) {
      const Rgb c = at(p[0], p[1]);
      EXPECT_GE(c.r, low) << what << " at " << p[0] << ", " << p[1];
      EXPECT_LE(c.r, high) << what << " at " << p[0] << ", " << p[1];
      EXPECT_EQ(c.r, c.g) << what;
      EXPECT_EQ(c.g, c.b) << what;
    }
  };

  check(frame(section), 250, 255, "no fader started");

  section.startWipeOutFader(1.0f);
  section.mWipeOutFader.mProgress = 0.4f;
  // White under black at 127/255: 128 left, give or take the blend's
  // rounding.
  check(frame(section), 124, 132, "wipe-out at 0.4");

  section.setBlackFaderOpaque(999.0f);
  const vesper::test::ScenePicture black = frame(section);
  check(black, 0, 2, "black fader");
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("section_fader_black.png"), black.pixels,
                                      static_cast<int>(black.width), static_cast<int>(black.height)));
}

}  // namespace
