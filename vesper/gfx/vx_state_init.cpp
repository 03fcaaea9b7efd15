// Initial values of the decoded VX state.
#include "gfx/vx_state_init.h"

#include "vx/command_ids.h"

namespace vesper::gfx {

void init_vx_state(vx::VxState& s) {
  s = vx::VxState{};
  s.fog.b = 0.5f;
  s.cull_mode = 2;  // back faces, in console order (1 front, 2 back)
  s.blend_mode = 0;
  s.blend_src = 4;  // source alpha
  s.blend_dst = 5;  // one minus source alpha
  s.logic_op = 0;
  s.depth_func = 3;  // less or equal
  s.clear_color = {0, 0, 0, 1.0f};
  s.clear_depth = 0x00FFFFFF;
  s.alpha_func0 = s.alpha_func1 = 7;  // always
  s.alpha_ref0 = s.alpha_ref1 = 0;
  s.alpha_op = 0;
  for (vx::ChannelCtrl& c : s.channel_ctrl) c.atten_fn = 2;
  for (vx::TevStage& t : s.tev_stages) {
    for (uint32_t& in : t.color_in) in = 15;  // zero
    for (uint32_t& in : t.alpha_in) in = 7;   // zero
    t.color_clamp = t.alpha_clamp = 1;
    t.tex_coord = t.tex_map = t.channel = 0xFF;  // none
  }
  for (vx::TexGen& g : s.tex_gens) g = {1, 21, 60, 125, 0, 0};  // 2x4 identity
  for (auto& format : s.vtx_fmts) format.fill(vx::AttrFormat{});
  s.swap_tables = {{{0, 1, 2, 3}, {0, 0, 0, 3}, {1, 1, 1, 3}, {2, 2, 2, 3}}};
  for (vx::Array& a : s.arrays) a.host_order = 1;
  s.depth_test = s.depth_update = s.color_update = s.alpha_update = 1;
  const float viewport[6] = {0, 0, 640, 480, 0, 1.0f};
  const int32_t scissor[4] = {0, 0, 640, 480};
  for (int i = 0; i < 6; ++i) s.game_viewport[i] = s.effective_viewport[i] = viewport[i];
  for (int i = 0; i < 4; ++i) s.game_scissor[i] = s.effective_scissor[i] = scissor[i];
  s.vtx_size_cache_fmt = vx::kNoVertexFormat;
  s.dirty = vx::kDirtyPipeline | vx::kDirtyTextures | vx::kDirtyUniforms | vx::kDirtyArrays;
  s.bp_regs[vx::BP_REG_MASK_ID] = vx::kBpMaskAll;
}

}  // namespace vesper::gfx
