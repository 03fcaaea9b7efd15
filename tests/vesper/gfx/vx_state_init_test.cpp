// The initial decoded VX state.
#include "gfx/vx_state_init.h"

#include <gtest/gtest.h>

#include "vx/command_ids.h"

namespace vesper::gfx {
namespace {

TEST(VxStateInit, InitialValues) {
  vx::VxState s;
  s.fog.a = 3;
  s.tex_maps[2].format = 4;
  init_vx_state(s);
  EXPECT_EQ(s.fog.b, 0.5f);
  EXPECT_EQ(s.fog.a, 0.0f);
  EXPECT_EQ(s.cull_mode, 2u);
  EXPECT_EQ(s.blend_src, 4u);
  EXPECT_EQ(s.blend_dst, 5u);
  EXPECT_EQ(s.depth_func, 3u);
  EXPECT_EQ(s.clear_color[3], 1.0f);
  EXPECT_EQ(s.clear_depth, 0xFFFFFFu);
  EXPECT_EQ(s.alpha_func0, 7u);
  EXPECT_EQ(s.alpha_func1, 7u);
  EXPECT_EQ(s.channel_ctrl[3].atten_fn, 2u);
  EXPECT_EQ(s.tev_stages[15].color_in[3], 15u);
  EXPECT_EQ(s.tev_stages[15].alpha_in[0], 7u);
  EXPECT_EQ(s.tev_stages[0].color_clamp, 1);
  EXPECT_EQ(s.swap_tables[2], (std::array<uint32_t, 4>{1, 1, 1, 3}));
  EXPECT_EQ(s.arrays[25].host_order, 1);
  EXPECT_EQ(s.depth_test + s.depth_update + s.color_update + s.alpha_update, 4);
  EXPECT_EQ(s.game_viewport[3], 480.0f);
  EXPECT_EQ(s.game_viewport[5], 1.0f);
  EXPECT_EQ(s.game_scissor[2], 640);
  EXPECT_EQ(s.vtx_size_cache_fmt, vx::kNoVertexFormat);
  EXPECT_EQ(s.dirty, 0x0F);
  EXPECT_EQ(s.bp_regs[vx::BP_REG_MASK_ID], 0x00FFFFFFu);
  EXPECT_EQ(s.bp_regs[0], 0u);
  for (const vx::TexMap& m : s.tex_maps) {
    EXPECT_EQ(m.image0, 0xFFFFFFFFu);
    EXPECT_EQ(m.format, 0xFFFFFFFFu);
    EXPECT_EQ(m.id, 0u);
  }
  EXPECT_EQ(s.tluts[19].address, 0u);
}

}  // namespace
}  // namespace vesper::gfx
