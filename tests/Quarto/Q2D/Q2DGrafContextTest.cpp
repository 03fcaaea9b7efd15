// 2D contexts: the scissor rules, the blend chain, the fixed 2D state and
// the primitives as the decoded VX state shows them, and the widescreen
// full-width fill.
#include "Quarto/Q2D/Q2DGrafContext.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "vesper/vx/enums.h"

namespace {

using q2d_test::DecodedVX;

class Q2DGrafContextTest : public ::testing::Test {
 protected:
  // The widescreen scale outlives a single test, so it goes back to 1 here, even when an assertion
  // has ended the test body early.
  void TearDown() override { qstl::widescreen::testing::set_scale(1.0f); }
};

TEST_F(Q2DGrafContextTest, ScissorIsNormalisedClampedAndRoundedOut) {
  // In the first row 700 and 100 trade places, as do 500 and 50, giving left 100, top 50 and a
  // size of 600 x 450. In the third the right edge 300.2 becomes 301, hence the width 301 - 10 =
  // 291. The empty box reports left and top as 0 too, not as the clamped 1024.
  struct Row {
    Q2DBox box;
    std::int32_t expected[4];  // left, top, width, height
    const char* why;
  } rows[] = {
      {{700, 500, 100, 50}, {100, 50, 600, 450}, "reversed pairs are swapped"},
      {{1100, 0, 1200, 10}, {0, 0, 0, 0}, "entirely right of the limit: empty"},
      {{10, 20, 300.2f, 40}, {10, 20, 291, 20}, "a fractional right edge rounds up"},
      {{-5, -5, 2000, 2000}, {0, 0, 1024, 1024}, "clamped to 0..1024"},
  };
  for (const Row& r : rows) {
    // A fresh decoder for each row keeps the scissor of one row from satisfying the next.
    DecodedVX vx;
    Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
    ASSERT_TRUE(vx.run([&] {
      graph.setScissorBox(r.box);
      graph.setScissor();
    }));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vx.state().game_scissor[i], r.expected[i]) << r.why << " " << i;
  }
}

TEST_F(Q2DGrafContextTest, BlendChainStopsAtTheFirstTranslucentCorner) {
  // Colours are packed RGBA, so the low byte is the alpha. The one-colour setting follows the top
  // left corner, the two-colour setting also reacts to the bottom left, and the four-colour
  // setting to the bottom right as well. With only the bottom left at 0x80, as in the third row,
  // the types are therefore 0, 1, 1.
  struct Row {
    std::uint32_t tl, tr, bl, br;
    std::uint8_t one, two, four;  // blend type of each setting
  } rows[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0},
      {0xFFFFFF80, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1, 1, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF80, 0xFFFFFFFF, 0, 1, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF00, 0, 0, 1},
  };
  for (const auto& r : rows) {
    Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
    graph.setColor(r.tl, r.tr, r.bl, r.br);
    EXPECT_EQ(graph.getBlend1().type, r.one);
    EXPECT_EQ(graph.getBlend2().type, r.two);
    EXPECT_EQ(graph.getBlend4().type, r.four);
    // The blend factors are compared only where blending is on; for an opaque row the test makes
    // no demand on them.
    if (r.four == 1) {
      EXPECT_EQ(graph.getBlend4().src, 4);
      EXPECT_EQ(graph.getBlend4().dst, 5);
    }
  }
}

TEST_F(Q2DGrafContextTest, SetPortLeavesTheFixed2DState) {
  DecodedVX vx;
  Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
  ASSERT_TRUE(vx.run([&] { graph.setPort(); }));
  const auto& s = vx.state();
  EXPECT_EQ(s.alpha_func0, 4u);
  EXPECT_EQ(s.alpha_ref0, 0u);
  EXPECT_EQ(s.alpha_op, 1u);
  EXPECT_EQ(s.alpha_func1, 4u);
  EXPECT_EQ(s.depth_test, 0);
  EXPECT_EQ(s.depth_func, 3u);
  EXPECT_EQ(s.depth_update, 0);
  EXPECT_EQ(s.num_tev_stages, 1);
  EXPECT_EQ(s.num_channels, 1);
  EXPECT_EQ(s.num_tex_gens, 0);
  EXPECT_EQ(s.num_ind_stages, 0);
  EXPECT_EQ(s.tev_stages[0].tex_map, 0xFFu);
  EXPECT_EQ(s.tev_stages[0].channel, static_cast<std::uint32_t>(VX_COLOR0A0));
  EXPECT_EQ(s.cull_mode, 0u);
  EXPECT_EQ(s.vtx_fmts[0][VX_VA_POS].type, static_cast<std::uint32_t>(VX_S16));
  EXPECT_EQ(s.vtx_fmts[0][VX_VA_POS].frac, 0);
  EXPECT_EQ(s.vtx_fmts[0][VX_VA_CLR0].type, static_cast<std::uint32_t>(VX_RGBA8));
  EXPECT_EQ(s.vtx_fmts[0][VX_VA_TEX0].type, static_cast<std::uint32_t>(VX_U16));
  // With 15 fractional bits a raw 0x8000 stands for 1.0, so an unsigned 16-bit coordinate reaches
  // just below 2.
  EXPECT_EQ(s.vtx_fmts[0][VX_VA_TEX0].frac, 15);
  EXPECT_EQ(s.vtx_desc[VX_VA_POS], static_cast<std::uint32_t>(VX_DIRECT));
  EXPECT_EQ(s.vtx_desc[VX_VA_CLR0], static_cast<std::uint32_t>(VX_DIRECT));
  EXPECT_EQ(s.vtx_desc[VX_VA_TEX0], static_cast<std::uint32_t>(VX_NONE));
  EXPECT_FLOAT_EQ(s.game_viewport[2], 640.0f);
  EXPECT_FLOAT_EQ(s.game_viewport[3], 480.0f);
  // An orthographic projection mapping x 0..640 to -1..1.
  EXPECT_EQ(s.proj_type, 1u);
  // The 640 units of width times 2/640 span 2, the distance from -1 to 1.
  EXPECT_FLOAT_EQ(s.proj_mtx[0], 2.0f / 640.0f);
  // Identity position matrix 0.
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[0], 1.0f);
  // The matrix is stored by rows of four, so element 3 is the x translation.
  EXPECT_FLOAT_EQ(s.pos_nrm_mtx[0].pos[3], 0.0f);
}

// The viewport width in force at each draw, in order.
std::vector<float> viewportWidthsAtDraws(const DecodedVX& vx) {
  std::vector<float> widths;
  // The width carries over from one pass to the next, since it is set outside both loops. A draw
  // that comes before the first set_viewport command is reported with width 0.
  float width = 0.0f;
  for (const auto& pass : vx.renderer().passes()) {
    for (const auto& c : pass.commands) {
      if (c.kind == vesper::gfx::null::Command::Kind::set_viewport) width = c.viewport[2];
      if (c.kind == vesper::gfx::null::Command::Kind::draw) widths.push_back(width);
    }
  }
  return widths;
}

TEST_F(Q2DGrafContextTest, PrimitivesBlendBySettingAndRestoreTheS16Format) {
  // The line expects no blending under the same colours that make the box and the frame blend,
  // because the translucent bottom right corner does not count for it.
  struct Row {
    const char* what;
    void (*draw)(Q2DOrthoGraph&);
    std::uint32_t blend;
  } rows[] = {
      // Corners: TL, TR, BL opaque, BR translucent.
      {"box", [](Q2DOrthoGraph& g) { g.fillBox(Q2DBox{10, 10, 20, 20}); }, 1},
      {"frame", [](Q2DOrthoGraph& g) { g.drawFrame(Q2DBox{10, 10, 20, 20}); }, 1},
      {"line", [](Q2DOrthoGraph& g) { g.line(0, 0, 5, 5); }, 0},
  };
  for (const Row& r : rows) {
    DecodedVX vx;
    ASSERT_TRUE(vx.run([&] {
      Q2DOrthoGraph graph(0, 0, 640, 480, -1, 1);
      graph.setPort();
      // Only the last colour has an alpha below 0xFF. It is set after setPort and before the
      // primitive, which picks its blend from the corner colours in force.
      graph.setColor(0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFF80);
      r.draw(graph);
    }));
    // The frame, too, must arrive as one draw, not as one for each side.
    EXPECT_EQ(vx.draws().size(), 1u) << r.what;
    EXPECT_EQ(vx.state().blend_mode, r.blend) << r.what;
    // A primitive may switch the position format while it draws; by the end format 0 must be back
    // at S16, as setPort left it.
    EXPECT_EQ(vx.state().vtx_fmts[0][VX_VA_POS].type, static_cast<std::uint32_t>(VX_S16)) << r.what;
  }
}

TEST_F(Q2DGrafContextTest, PerspectiveFovyIsClampedAndTheCameraKeepsTheScale) {
  Q2DPerspGraph graph;
  // Both ends of the range are tried: 0.5 is raised to 1 and 200 is lowered to 179, which keeps
  // the half angle away from 0 and 90 degrees, where the tangent is of no use.
  graph.setFovy(0.5f);
  EXPECT_FLOAT_EQ(graph.getFovy(), 1.0f);
  graph.setFovy(200.0f);
  EXPECT_FLOAT_EQ(graph.getFovy(), 179.0f);
  // The height must be placed before the distance is read, as it enters the result: (480 / 2) /
  // tan(45 degrees) = 240.
  graph.place(0, 0, 640, 480);
  graph.set(90.0f, 1.0f, 1000.0f);
  // tan(45 degrees) = 1: the plane z = 0 lies half the height away.
  EXPECT_NEAR(graph.getDistance(), 240.0f, 1e-3f);
  EXPECT_EQ(graph.getGrafType(), 2);
}

TEST_F(Q2DGrafContextTest, DefaultOrthoLoadsAnIdentityPositionMatrix) {
  DecodedVX vx;
  // Nothing but the constructor runs here, with no setPort, so the matrix has to come from
  // construction alone.
  ASSERT_TRUE(vx.run([] { Q2DOrthoGraph graph; }));
  const auto& m = vx.state().pos_nrm_mtx[0].pos;
  // Three rows of four: ones on the diagonal, and a last column of zeros for no translation.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m[4 * r + c], r == c ? 1.0f : 0.0f);
  }
}

// At 608/810 the layout is squeezed into the middle of a wider window; a
// fill over the whole layout width under a viewport of exactly the mapped
// layout reaches the window's edges and the viewport comes back after it.
TEST_F(Q2DGrafContextTest, FullWidthFillWidensTheViewportAndRestoresIt) {
  // The scale has to be set before to_screen_x is called, as both edges below are mapped with it.
  qstl::widescreen::testing::set_scale(810.0f / 608.0f);
  const float left = qstl::widescreen::to_screen_x(0.0f);
  const float right = qstl::widescreen::to_screen_x(608.0f);
  struct Row {
    float x0;
    float widthAtDraw;
  } rows[] = {{0.0f, 608.0f}, {10.0f, right - left}};
  // A fill from x = 0 covers the whole 608 and is drawn under the widened viewport. One from x =
  // 10 is 598 wide and misses the left edge, so it keeps the mapped width.
  for (const Row& r : rows) {
    DecodedVX vx;
    ASSERT_TRUE(vx.run([&] {
      Q2DOrthoGraph graph(0, 0, 608, 448, -1, 1);
      graph.setPort();
      Q2DFillRect(r.x0, 0, 608 - r.x0, 448, 0xFF0000FF);
    }));
    const std::vector<float> widths = viewportWidthsAtDraws(vx);
    // One draw exactly, so widths[0] is known to belong to the fill.
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_NEAR(widths[0], r.widthAtDraw, 1e-3f) << r.x0;
    // Afterwards the mapped layout viewport is in force again.
    EXPECT_NEAR(vx.state().game_viewport[0], left, 1e-3f) << r.x0;
    EXPECT_NEAR(vx.state().game_viewport[2], right - left, 1e-3f) << r.x0;
  }
}

}  // namespace
