// A two-page window message drawn through VX, the command processor and
// the renderer on lavapipe: the first page, then the second after the page
// turn, each saved as a PNG artifact ("window_message_page1.png",
// "window_message_page2.png") and probed for a glyph of its own page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/QUtility/QUTResFont.h"
#include "T2QME/windowMessage.h"
#include "support/font_writer.h"
#include "support/scratch_dir.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/shadow.h"
#include "vx/state.h"

namespace {

using namespace message_test;

// Glyphs are 32 x 32 solid cells.
std::vector<std::uint8_t> solidFont() {
  test_support::FontWriter f;
  f.inf(0, 6, 2, 8, 10, 0);
  f.wid(0, {{0, 8}});
  f.map(0, 0x20, 0x7F, 0, {});
  f.gly({.first = 0, .last = 95, .per_row = 16, .rows = 6, .sheet_width = 128, .sheet_height = 48, .fill = 0xFF});
  return f.file();
}

class WindowMessageGpu : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    MessageTest::TearDown();
  }
  // Draws the control's message in a 640 x 480 view and saves it.
  std::vector<test_support::Rgb> drawTo(T2QME::TControl& control, const char* name, std::uint32_t* width,
                                        std::uint32_t* height) {
    vesper::vx::state().clear_color = {0.0f, 0.0f, 0.3f, 1.0f};
    const float pane[3][4] = {{1, 0, 0, 100}, {0, 1, 0, 120}, {0, 0, 1, 0}};
    EXPECT_TRUE(scene_.draw([&] {
      Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
      graph.setPort();
      control.draw(pane, graph.getViewMtx());
      vesper::vx::flush_and_publish();
    }));
    const vesper::test::ScenePicture target = scene_.read();
    *width = target.width;
    *height = target.height;
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), target.pixels,
                                        static_cast<int>(target.width), static_cast<int>(target.height)));
    return target.pixels;
  }
  test_support::ScratchDir dir_{"window-message"};
  vesper::test::VxScene scene_;
};

TEST_F(WindowMessageGpu, TwoPagesDrawnBeforeAndAfterThePageTurn) {
  load({speed(0) + "HH" + pageBreak() + "\nHHHHHH"}, {{12, 0}});
  static std::vector<std::uint8_t> fontData = solidFont();
  auto font = std::make_unique<QUTResFont>(fontData.data(), static_cast<std::uint32_t>(fontData.size()), nullptr);
  ASSERT_TRUE(font->isValid());
  auto control = makeControl<T2QME::Window::TControl>();
  control->setFont(font.get());
  control->initDrawInfoPool(64);
  T2QME::TRenderingProcessor* r = control->getRenderer();
  r->mBoxWidth = 400.0f;
  r->mBoxHeight = 100.0f;
  r->mDefaultScaleX = r->mDefaultScaleY = 4.0f;  // 32 x 32 glyphs
  pads(0, 0);
  ASSERT_TRUE(control->selectById(12, 0));
  for (int i = 0; i < 60; ++i) control->update(pad1_.get(), pad2_.get());  // typed, appeared, waiting
  std::uint32_t w = 0, h = 0;
  // A pixel in layout units: the box starts at (100, 120); a glyph's
  // solid stroke lies about (98, 111) to (101, 142), a page's sixth
  // character five advances of 32 to the right.
  auto lit = [&](const std::vector<test_support::Rgb>& pixels, float x, float y) {
    const auto px = static_cast<std::uint32_t>(x * static_cast<float>(w) / 640.0f);
    const auto py = static_cast<std::uint32_t>(y * static_cast<float>(h) / 480.0f);
    const test_support::Rgb p = pixels[std::size_t{py} * w + px];
    return p.r > 128 && p.g > 128;
  };
  const std::vector<test_support::Rgb> first = drawTo(*control, "window_message_page1.png", &w, &h);
  ASSERT_GT(w, 0u);
  EXPECT_TRUE(lit(first, 98, 126)) << "page 1, first glyph";
  EXPECT_FALSE(lit(first, 98 + 160, 126)) << "page 1 has two characters; page 2 waits below the box";
  pads(0, T2QME::TSequenceProcessor::kButtonA);
  control->update(pad1_.get(), pad2_.get());
  pads(0, 0);
  for (int i = 0; i < 90; ++i) control->update(pad1_.get(), pad2_.get());
  EXPECT_FLOAT_EQ(r->mOffsetY, -100.0f);
  const std::vector<test_support::Rgb> second = drawTo(*control, "window_message_page2.png", &w, &h);
  EXPECT_TRUE(lit(second, 98 + 160, 126)) << "page 2, first glyph";
  EXPECT_TRUE(lit(second, 98, 126)) << "page 2, first glyph";
  EXPECT_FALSE(lit(second, 98, 26)) << "page 1 has left the box past its edge";
}

}  // namespace
