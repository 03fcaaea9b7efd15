// The movie picture's drawing as the decoded VX state shows it: the TEV
// colour register and the three konst colours of the YUV conversion, the
// stages that stay set, one quad in vertex format 7, and the state put back
// afterwards; and a released picture reused only after the hand-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "sysVTU/VMF/VMFPlayerFixture.h"
#include "sysVTU/VMFPlayer.h"

namespace {

using vmf_test::PlayerTest;

class PlayerDraw : public PlayerTest {};

TEST_F(PlayerDraw, ConversionConstantsStagesAndTheRestoredState) {
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(open(vmf_test::movie(2)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  retrace();
  const auto mode = vmf_test::frameBuffer(640, 448);
  int frame = -2;
  ASSERT_TRUE(vx.run([&] { frame = VMFPlayerDrawFrame(&mode, 100, 50, 320, 160); }));
  EXPECT_EQ(frame, 0);
  const auto& s = vx.state();
  // Register 0 (-90, 0, -114, 135); K0 (0, 0, 226, 88), K1 (179, 0, 0,
  // 182), K2 (255, 0, 255, 255), each /255 in the decoded state.
  const float reg0[4] = {-90, 0, -114, 135};
  const float konst[3][4] = {{0, 0, 226, 88}, {179, 0, 0, 182}, {255, 0, 255, 255}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(s.tev_regs[1][c] * 255.0f, reg0[c], 1e-3f) << c;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.konst[k][c] * 255.0f, konst[k][c], 1e-3f) << k << " " << c;
  }
  // Stage 1: V on map 2 through coordinate 1, colour 2 x (prev + K1 x V).
  const auto& one = s.tev_stages[1];
  EXPECT_EQ(one.tex_coord, 1u);
  EXPECT_EQ(one.tex_map, 2u);
  EXPECT_EQ(one.color_in[0], 15u);
  EXPECT_EQ(one.color_in[1], 8u);
  EXPECT_EQ(one.color_in[2], 14u);
  EXPECT_EQ(one.color_in[3], 0u);
  EXPECT_EQ(one.color_scale, 1u);
  EXPECT_EQ(one.alpha_op, 1u);
  EXPECT_EQ(one.kcolor_sel, 0x0Du);
  // Stage 2: Y on map 0, clamped; stage 3 picks with K2.
  EXPECT_EQ(s.tev_stages[2].tex_map, 0u);
  EXPECT_EQ(s.tev_stages[2].color_in[2], 12u);
  EXPECT_EQ(s.tev_stages[2].color_clamp, 1u);
  EXPECT_EQ(s.tev_stages[3].color_in[0], 1u);
  EXPECT_EQ(s.tev_stages[3].kcolor_sel, 0x0Eu);
  // The three planes: Y 32 x 16, U and V 16 x 8, 8-bit intensity.
  EXPECT_EQ(s.tex_maps[0].width, 32u);
  EXPECT_EQ(s.tex_maps[1].width, 16u);
  EXPECT_EQ(s.tex_maps[2].height, 8u);
  EXPECT_EQ(s.tex_maps[2].format, 1u);
  // One quad in vertex format 7: s16 positions, u16 coordinates.
  ASSERT_EQ(vx.draws().size(), 1u);
  EXPECT_EQ(vx.draws()[0].vertex_count, 4u);
  EXPECT_EQ(s.vtx_fmts[7][VX_VA_POS].type, static_cast<std::uint32_t>(VX_S16));
  EXPECT_EQ(s.vtx_fmts[7][VX_VA_TEX0].type, static_cast<std::uint32_t>(VX_U16));
  EXPECT_FLOAT_EQ(s.game_viewport[2], 640.0f);
  EXPECT_FLOAT_EQ(s.game_viewport[3], 448.0f);
  // Put back: one stage in replace mode, one coordinate generator, logic
  // operation set, the four swap tables.
  EXPECT_EQ(s.num_tev_stages, 1u);
  EXPECT_EQ(s.num_tex_gens, 1u);
  EXPECT_EQ(s.logic_op, 15u);
  EXPECT_EQ(s.swap_tables[1], (std::array<std::uint32_t, 4>{0, 0, 0, 3}));
  EXPECT_EQ(s.swap_tables[3], (std::array<std::uint32_t, 4>{2, 2, 2, 3}));
}

TEST_F(PlayerDraw, AReleasedPictureIsReusedOnlyAfterTheHandBack) {
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(open(vmf_test::movie(8)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  const auto mode = vmf_test::frameBuffer();
  std::vector<int> shown;
  for (int i = 0; i < 12; ++i) {
    retrace();
    int frame = -1;
    ASSERT_TRUE(vx.run([&] { frame = VMFPlayerDrawFrame(&mode, 0, 0, 32, 16); }));
    shown.push_back(frame);
  }
  // Without the hand-back: the shown picture and two decoded ones, then
  // the decoder waits with all three sets out.
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  ASSERT_TRUE(vx.run([] { VMFPlayerReleaseShownFrames(); }));
  for (int i = 0; i < 2; ++i) retrace();
  int frame = -1;
  ASSERT_TRUE(vx.run([&] { frame = VMFPlayerDrawFrame(&mode, 0, 0, 32, 16); }));
  EXPECT_EQ(frame, 3);
}

}  // namespace
