// Viewport, scissor and copy rectangles scaled to the render target, and
// the video mode's frame size.
#include "gfx/target_scale.h"

#include <gtest/gtest.h>

#include "../vx/fifo/decode_fixture.h"
#include "vesper/vi/vi.h"
#include "vi/video_mode.h"

namespace vesper::gfx {
namespace {

// These tests set a render target size, pass in rectangles in the game's coordinates and check the
// scaled results kept in the vx state. The scale is the target size over the logical frame size,
// which is 640x480 by default and the pass's own size while an offscreen pass is active. The
// fixture also counts resize requests, in a global because the hook is a plain function.
int g_resizes = 0;
void count_resize() { ++g_resizes; }

class TargetScaleTest : public vx::test::DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    g_resizes = 0;
    vi::set_resize_hook(count_resize);
    vi::configure(nullptr);
    // The configure call above runs with the hook already installed and may count a resize if an
    // earlier mode was left behind, so the count starts again here.
    g_resizes = 0;
  }
  void TearDown() override {
    vi::configure(nullptr);
    vi::set_resize_hook(nullptr);
    DecodeTest::TearDown();
  }
  static vi::VideoMode mode(uint16_t width, uint16_t height) {
    vi::VideoMode m{};
    m.fb_width = width;
    m.efb_height = height;
    return m;
  }
};

TEST_F(TargetScaleTest, VideoSizeDefaultsAndResizeRequests) {
  uint32_t w, h;
  vi::get_video_size(w, h);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 480u);
  const vi::VideoMode same = mode(640, 480);
  vi::configure(&same);
  // A mode equal to the current size asks for no resize. 448 lines and then the return to 480 are
  // real changes, one request each.
  EXPECT_EQ(g_resizes, 0);
  const vi::VideoMode shorter = mode(640, 448);
  vi::configure(&shorter);
  EXPECT_EQ(g_resizes, 1);
  vi::get_video_size(w, h);
  EXPECT_EQ(h, 448u);
  vi::configure(nullptr);
  EXPECT_EQ(g_resizes, 2);
  vi::get_video_size(w, h);
  EXPECT_EQ(h, 480u);
  EXPECT_EQ(vi::get_tv_format(), 0u);
}

TEST_F(TargetScaleTest, ViewportScalesUnlessModeTwo) {
  renderer_.set_target_size(1280, 960);
  set_game_viewport(0, 0, 640, 480, 0, 1);
  // 1280 / 640 = 2 scales position and size; the depth range 0 to 1 stays as it is.
  const float doubled[6] = {0, 0, 1280, 960, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(vx::state().effective_viewport[i], doubled[i]) << i;
  const auto& last = renderer_.passes().back().commands.back();
  EXPECT_EQ(last.kind, null::Command::Kind::set_viewport);
  EXPECT_EQ(last.viewport[2], 1280);

  vx::state().viewport_mode = 2;
  set_game_viewport(0, 0, 640, 480, 0, 1);
  EXPECT_EQ(vx::state().effective_viewport[2], 640);
}

TEST_F(TargetScaleTest, OnlyLeftWidthAndHeightDirtyTheUniforms) {
  set_game_viewport(0, 0, 640, 480, 0, 1);
  vx::state().dirty = 0;
  // Top and near depth change first and must leave the flags at zero; then left alone moves from 0
  // to 1.
  set_game_viewport(0, 10, 640, 480, 0.5f, 1);
  EXPECT_EQ(vx::state().dirty, 0);
  set_game_viewport(1, 10, 640, 480, 0.5f, 1);
  EXPECT_EQ(vx::state().dirty, vx::kDirtyUniforms);
}

TEST_F(TargetScaleTest, ScissorRoundsOutwardAndClampsToTheTarget) {
  renderer_.set_target_size(1000, 750);
  // Both axes scale by 1.5625. Edges are rounded, not sizes: in the first row the right edge 110
  // becomes 171.875, then 172, and 172 - 15 = 157.
  const struct {
    int32_t in[4];
    int32_t out[4];
  } rows[] = {
      {{10, 10, 100, 100}, {15, 15, 157, 157}},   // floor 15.625, ceil 171.875
      {{600, 400, 100, 100}, {937, 625, 63, 125}},  // past the frame: to the edges
      {{-20, 0, 40, 10}, {0, 0, 32, 16}},          // negative left starts at 0
      {{700, 0, 10, 10}, {1000, 0, 0, 16}},         // wholly outside: empty
  };
  for (const auto& row : rows) {
    set_game_scissor(row.in[0], row.in[1], row.in[2], row.in[3]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(vx::state().effective_scissor[i], row.out[i]) << row.in[0] << " " << i;
      // The game's rectangle is stored as given, even when negative or outside the frame.
      EXPECT_EQ(vx::state().game_scissor[i], row.in[i]);
    }
  }
}

TEST_F(TargetScaleTest, ScissorRegistersReachTheTarget) {
  renderer_.set_target_size(1280, 960);
  vx::cmd::StreamBuilder s;
  // Corners (10, 20) and (109, 69), offset by 342.
  s.bp(vx::BP_REG_SCISSOR_TL_ID, (20 + 342) | (10 + 342) << 12);
  // The bottom right corner is inclusive, so the width is 109 - 10 + 1 = 100 and the height 69 -
  // 20 + 1 = 50. x sits 12 bits above y.
  s.bp(vx::BP_REG_SCISSOR_BR_ID, (69 + 342) | (109 + 342) << 12);
  run_ok(s);
  const int32_t game[4] = {10, 20, 100, 50};
  const int32_t effective[4] = {20, 40, 200, 100};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vx::state().game_scissor[i], game[i]);
    EXPECT_EQ(vx::state().effective_scissor[i], effective[i]);
  }
}

TEST_F(TargetScaleTest, OffscreenPassesScaleAgainstTheirOwnSize) {
  renderer_.set_target_size(1280, 960);
  vx::cmd::StreamBuilder s;
  s.escape(vx::VX_VESPER_BEGIN_OFFSCREEN).u32(256).u32(128);
  run_ok(s);
  uint32_t w, h;
  logical_framebuffer_size(w, h);
  EXPECT_EQ(w, 256u);
  // Scaled against the 1280x960 target, this width would come out as 256.
  const auto rect = copy_rect_to_target(0, 0, 128, 64);
  EXPECT_EQ(rect[2], 128);  // one to one inside the offscreen target
  vx::cmd::StreamBuilder end;
  // The first end closes the open pass; the second finds none and raises the error.
  end.escape(vx::VX_VESPER_END_OFFSCREEN).escape(vx::VX_VESPER_END_OFFSCREEN);
  const auto r = run(end);
  ASSERT_TRUE(r.error.has_value());
  EXPECT_EQ(r.error->message, "finish_current_offscreen called without an active offscreen pass");
  vx::cmd::StreamBuilder zero;
  zero.escape(vx::VX_VESPER_BEGIN_OFFSCREEN).u32(0).u32(128);
  EXPECT_EQ(run(zero).error->message, "begin_offscreen requires nonzero dimensions (0x128)");
}

}  // namespace
}  // namespace vesper::gfx
