// A layout with a window, a picture and a text box drawn by the screen
// through VX, the command processor and the renderer on lavapipe (Dawn's
// validation on), read back, saved as "q2d_screen.png" under
// build/test-artifacts and probed: the window's content colour, the
// picture's texture and a glyph of the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "Quarto/support/QSUInputStream.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "support/font_writer.h"
#include "support/layout_writer.h"
#include "support/scratch_dir.h"
#include "support/xvfb_server.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/gpu/present.h"
#include "vesper/vesper.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/command_processor.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

using test_support::LayoutWriter;

// The layout: a black screen, a green window content area at (40, 40)
// 200 x 150, a picture at (300, 40) 128 x 128 and a text box at (40, 300)
// whose glyphs are 32 x 32 solid cells in blue.
std::vector<std::uint8_t> fixtureLayout() {
  LayoutWriter w("blo1");
  w.info(640, 480, 0x000000FF);
  test_support::Win1Fields window;
  window.count = 14;
  window.content[2] = 200, window.content[3] = 150;
  for (std::uint32_t& c : window.colours) c = 0x00FF00FF;
  w.win1({.tag = "win_", .x = 40, .y = 40, .width = 200, .height = 150}, window);
  w.pic1({.tag = "pic_", .x = 300, .y = 40, .width = 128, .height = 128}, {.count = 3});
  w.tbx1({.tag = "text", .x = 40, .y = 300, .width = 400, .height = 40},
         {.count = 10, .colour = 0x0000FFFF, .gradient = 0x0000FFFF, .binding = 0x0A,
          .font_width = 32, .font_height = 32, .text = "HHHH"});
  w.ext();
  return w.finish();
}

std::vector<std::uint8_t> solidFont() {
  test_support::FontWriter f;
  f.inf(0, 6, 2, 8, 10, 0);
  f.wid(0, {{0, 8}});
  f.map(0, 0x20, 0x7F, 0, {});
  f.gly({.first = 0, .last = 95, .per_row = 16, .rows = 6, .sheet_width = 128, .sheet_height = 48,
         .fill = 0xFF});
  return f.file();
}

class Q2DScreenGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override { scene_.stop(); }
  test_support::ScratchDir dir_{"q2d-screen"};
  VxScene scene_;
};

TEST_F(Q2DScreenGpu, WindowPictureAndTextReachTheSceneTarget) {
  const std::vector<std::uint8_t> layout = fixtureLayout();
  static std::vector<std::uint8_t> image = test_support::timg(6, 8, 8, 0xFF0000FF);
  static std::vector<std::uint8_t> font = solidFont();
  QSUMemoryInputStream stream(layout.data(), static_cast<std::int32_t>(layout.size()));
  auto* screen = new (4) Q2DScreen();
  ASSERT_TRUE(screen->setResource(&stream, 0, nullptr));
  auto* picture = static_cast<Q2DPicture*>(screen->findByTag(Q2DTag("pic_")));
  auto* text = static_cast<Q2DTextBox*>(screen->findByTag(Q2DTag("text")));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(text, nullptr);
  // The layout's references name nothing mounted: the test hands the
  // picture its image and the text box its font.
  ASSERT_TRUE(picture->appendTexture(image.data()));
  picture->place(Q2DBox{300, 40, 428, 168});
  auto* resFont = new QUTResFont(font.data(), static_cast<std::uint32_t>(font.size()), nullptr);
  ASSERT_TRUE(resFont->isValid());
  text->setFont(resFont);

  vx::state().clear_color = {0.2f, 0.2f, 0.2f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    screen->draw(0, 0, nullptr);
    vx::flush_and_publish();
  }));
  const ScenePicture target = scene_.read();
  const uint32_t W = target.width, H = target.height;
  ASSERT_GT(W, 0u);
  const std::vector<test_support::Rgb>& pixels = target.pixels;
  EXPECT_TRUE(write_png(test_support::artifact_path("q2d_screen.png"), pixels, static_cast<int>(W), static_cast<int>(H)));
  // Layout units to target pixels: the 640 x 480 layout spans the target.
  auto at = [&](float x, float y) {
    const auto px = static_cast<uint32_t>(x * static_cast<float>(W) / 640.0f);
    const auto py = static_cast<uint32_t>(y * static_cast<float>(H) / 480.0f);
    return pixels[size_t{py} * W + px];
  };
  const struct {
    float x, y;
    test_support::Rgb expected;
    const char* what;
  } probes[] = {
      {140, 115, {0, 255, 0}, "window content"},
      {364, 104, {255, 0, 0}, "picture texture"},
      {56, 316, {0, 0, 255}, "first glyph"},
  };
  for (const auto& probe : probes) {
    const test_support::Rgb p = at(probe.x, probe.y);
    EXPECT_TRUE(std::abs(p.r - probe.expected.r) <= 8 && std::abs(p.g - probe.expected.g) <= 8 &&
                std::abs(p.b - probe.expected.b) <= 8)
        << probe.what << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
  }
  QKRDelete(screen);
  delete resFont;
}

}  // namespace
}  // namespace vesper::test
