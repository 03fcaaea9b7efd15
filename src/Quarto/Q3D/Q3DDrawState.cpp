// File: Quarto/Q3D/Q3DDrawState.cpp
//
// The kit's 3D default graphics state, the dummy texture and the texture
// cache regions.
#include <algorithm>

#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/Q3D/Q3DVD.h"
#include "vesper/vx/channel_color.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "qstl/sdk/sdk.h"

namespace {

// 4 x 4 IA8: what unbound texture maps sample.
alignas(32) std::uint8_t sDummyImage[32];

}  // namespace

void Q3DSys::loadDummyTexture() {
  VXTexObj dummy;
  // 4 x 4 texels of two bytes fill the 32 bytes of sDummyImage exactly.
  vesper::vx::init_tex_obj(&dummy, sDummyImage, 4, 4, 3, 0, 0, false);
  for (std::uint32_t map = 0; map < 8; ++map) vesper::vx::load_tex_obj(&dummy, map);
}

// Gives each texture map an even and an odd cache region, the odd ones starting at 0x80000. Code 1
// makes four maps 0x20000 apart, so map 3 gets 0x60000 and 0xE0000. Code 3 sets the count to 0 and
// leaves the registers alone.
void Q3DSys::setTexCacheRegion(std::uint32_t code) {
  static constexpr std::uint32_t kCount[4] = {8, 4, 1, 0};
  static constexpr std::uint32_t kStep[4] = {0x8000, 0x20000, 0x80000, 0};
  code &= 3;
  mTexRegionCount = kCount[code];
  if (code == 3) return;
  const std::uint32_t maps = std::max<std::uint32_t>(mTexRegionCount, 1);
  for (std::uint32_t i = 0; i < maps; ++i) {
    std::uint32_t even = i * kStep[code];
    std::uint32_t odd = even + 0x80000;
    // With the top flag bit set, odd-numbered maps trade their two regions, so neighbouring maps
    // have their even regions in different halves.
    if ((mFlags & 0x80000000u) != 0 && (i & 1) != 0) std::swap(even, odd);
    Q3DFifoSetTexCacheRegion(i, even, code, odd, code);
  }
}

std::uint16_t Q3DSys::matrixArrayCount() const {
  if (mModelData == nullptr) return 10;
  const Q3DJointTree& tree = mModelData->getJointTree();
  // The largest of the three counts, so an array of this length can be indexed by any of them.
  return std::max({tree.mJointNum, tree.mDrawMtxData.mDrawMtxNum,
                   tree.mDrawMtxData.mSingleJointNum});
}

// Sets the complete default state, including parts that reinitGraphics() does not set again:
// vertex formats, the texture matrices 30 to 57 and the cache regions.
void Q3DSys::initDrawState() {
  namespace vx = vesper::vx;
  vx::invalidate_vtx_cache();
  vx::set_current_mtx(0);
  vx::set_cull_mode(2);
  vx::set_co_planar(false);
  vx::set_clip_mode(0);
  vx::set_color_update(true);
  vx::set_dither(true);
  vx::set_blend_mode(1, 4, 5, 5);
  vx::set_alpha_compare(7, 0, 0, 7, 0);
  vx::set_z_mode(true, 3, true);
  vx::set_z_comp_loc(true);
  vx::set_vtx_attr_fmt(0, VX_VA_POS, static_cast<VXCompCnt>(1), static_cast<VXCompType>(4), 0);
  vx::set_vtx_attr_fmt(0, VX_VA_NRM, static_cast<VXCompCnt>(0), static_cast<VXCompType>(4), 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR0, static_cast<VXCompCnt>(1), static_cast<VXCompType>(5), 0);
  vx::set_vtx_attr_fmt(0, VX_VA_CLR1, static_cast<VXCompCnt>(1), static_cast<VXCompType>(5), 0);
  for (std::uint32_t t = 0; t < 8; ++t) {
    // Relies on the eight texture attributes having consecutive values from VX_VA_TEX0.
    vx::set_vtx_attr_fmt(0, static_cast<VXAttr>(VX_VA_TEX0 + t), static_cast<VXCompCnt>(1),
                         static_cast<VXCompType>(3), 7);
  }
  vx::set_num_ind_stages(0);
  loadDummyTexture();
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_order(s, 0xFF, 0xFF, 0xFF);
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // Ten identity matrices with ids 30, 33 and so on to 57; the step is 3 because each one takes
  // three rows. Id 60, used by the generators below, follows the last of them.
  for (std::uint32_t m = 30; m <= 57; m += 3) vx::load_tex_mtx_imm(identity, m, 0);
  const float indirect[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  // Ids start at 1, as in Q3DIndBlockFull::load(). The scale exponent 1 doubles the 0.5 entries,
  // for an effective scale of 1.
  for (std::uint32_t m = 1; m <= 3; ++m) vx::set_ind_tex_mtx(m, indirect, 1);
  vx::set_chan_mat_color(4, 0xFFFFFFFF);
  vx::set_chan_mat_color(5, 0xFFFFFFFF);
  vx::set_num_chans(1);
  vx::set_num_tex_gens(1);
  vx::set_num_tev_stages(1);
  vx::set_chan_ctrl(4, false, 0, 0, 0, 2, 2);
  vx::set_chan_ctrl(5, false, 0, 0, 0, 2, 2);
  for (std::uint32_t c = 0; c < 8; ++c) vx::set_tex_coord_gen2(c, 1, 4 + c, 60, false, 125);
  for (std::uint32_t s = 0; s < 4; ++s) vx::set_ind_tex_coord_scale(s, 0, 0);
  for (std::uint32_t k = 0; k < 4; ++k) {
    vx::set_tev_k_color(k, VXColor{255, 255, 255, 255});
    vx::set_tev_color_s10(k, VXColorS10{255, 255, 255, 255});
  }
  // All 16 stages are set although one is active, so raising the stage count later does not expose
  // leftover settings.
  for (std::uint32_t s = 0; s < 16; ++s) {
    vx::set_tev_color_in(s, 10, 15, 15, 15);
    vx::set_tev_color_op(s, 0, 0, 0, true, 0);
    vx::set_tev_alpha_in(s, 5, 7, 7, 7);
    vx::set_tev_alpha_op(s, 0, 0, 0, true, 0);
    vx::set_tev_swap_mode(s, 0, 0);
  }
  // Table 0 keeps the four components in order. Tables 1 to 3 repeat component 0, 1 or 2 across
  // the first three outputs and keep component 3.
  vx::set_tev_swap_mode_table(0, 0, 1, 2, 3);
  vx::set_tev_swap_mode_table(1, 0, 0, 0, 3);
  vx::set_tev_swap_mode_table(2, 1, 1, 1, 3);
  vx::set_tev_swap_mode_table(3, 2, 2, 2, 3);
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  setTexCacheRegion(0);
}

void Q3DSys::reinitGeneral() {
  namespace vx = vesper::vx;
  // No colour channel here, whereas initDrawState() enables one.
  vx::set_num_chans(0);
  vx::set_num_tex_gens(1);
  vx::set_num_tev_stages(1);
  vx::set_num_ind_stages(0);
  vx::set_cull_mode(2);
  vx::set_co_planar(false);
}

void Q3DSys::reinitLighting() {
  for (std::int32_t channel : {4, 5}) {
    // The control arguments differ from those in initDrawState(), and the ambient colour is set to
    // 0 as well.
    vesper::vx::set_chan_ctrl(channel, false, 0, 1, 0, 0, 2);
    qstl::sdk::set_chan_amb_color(channel, 0);
    qstl::sdk::set_chan_mat_color(channel, 0xFFFFFFFF);
  }
}

void Q3DSys::reinitTexture() {
  vesper::vx::set_current_mtx(0);
  for (std::uint32_t c = 0; c < 8; ++c) vesper::vx::set_tex_coord_gen2(c, 1, 4 + c, 60, false, 125);
}

void Q3DSys::reinitTev() {
  namespace vx = vesper::vx;
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_order(s, 0xFF, 0xFF, 0xFF);
  // Starts at register 1, so register 0 keeps its value; initDrawState() sets all four.
  for (std::uint32_t r = 1; r < 4; ++r) vx::set_tev_color(r, VXColor{255, 255, 255, 255});
  for (std::uint32_t k = 0; k < 4; ++k) vx::set_tev_k_color(k, VXColor{255, 255, 255, 255});
  for (std::uint32_t s = 0; s < 16; ++s) {
    vx::set_tev_color_in(s, 10, 15, 15, 15);
    vx::set_tev_color_op(s, 0, 0, 0, true, 0);
    vx::set_tev_alpha_in(s, 5, 7, 7, 7);
    vx::set_tev_alpha_op(s, 0, 0, 0, true, 0);
    // The constant selections are set per stage here but not in initDrawState().
    vx::set_tev_k_color_sel(s, 6);
    vx::set_tev_k_alpha_sel(s, 0);
    vx::set_tev_swap_mode(s, 0, 0);
  }
  vx::set_tev_swap_mode_table(0, 0, 1, 2, 3);
  vx::set_tev_swap_mode_table(1, 0, 0, 0, 3);
  vx::set_tev_swap_mode_table(2, 1, 1, 1, 3);
  vx::set_tev_swap_mode_table(3, 2, 2, 2, 3);
  // Alpha compare is reset here; reinitPixel() does not touch it.
  vx::set_alpha_compare(7, 0, 0, 7, 0);
}

void Q3DSys::reinitIndirect() {
  namespace vx = vesper::vx;
  // Puts every stage back to direct lookups, so the indirect settings below have no effect until a
  // stage is made indirect again.
  for (std::uint32_t s = 0; s < 16; ++s) vx::set_tev_direct(s);
  for (std::uint32_t s = 0; s < 4; ++s) {
    vx::set_ind_tex_order(s, s, s);
    vx::set_ind_tex_coord_scale(s, 0, 0);
  }
  const float indirect[2][3] = {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
  for (std::uint32_t m = 1; m <= 3; ++m) vx::set_ind_tex_mtx(m, indirect, 1);
}

void Q3DSys::reinitPixel() {
  namespace vx = vesper::vx;
  // Blend type 0 here, against type 1 in initDrawState().
  vx::set_blend_mode(0, 4, 5, 0);
  vx::set_color_update(true);
  vx::set_alpha_update(true);
  vx::set_dither(true);
  vx::set_fog(0, 0.0f, 1.0f, 0.1f, 1.0f, VXColor{0, 0, 0, 0});
  const std::uint16_t flat[10] = {};
  vx::set_fog_range_adj(false, 0, flat);
  vx::set_z_mode(true, 3, true);
  vx::set_z_comp_loc(true);
}

// Brings back the defaults that drawing tends to change, group by group. The groups set separate
// state, apart from the dummy texture, which has to be loaded again over all eight maps.
void Q3DSys::reinitGraphics() {
  reinitGeneral();
  reinitLighting();
  reinitTexture();
  loadDummyTexture();
  reinitTev();
  reinitIndirect();
  reinitPixel();
}
