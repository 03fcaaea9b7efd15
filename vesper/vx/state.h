// File: vx/state.h
//
// The emulated VX state: the graphics state decoded from the command
// stream, in a form the renderer and the texture system use directly, next
// to the raw BP, CP and XF register files it was decoded from and the dirty
// flags that tell the draw submission what to rebuild.
//
// One program-wide record. Written by the command processor on the FIFO
// processor thread under the FIFO mutex; the renderer and the texture
// system read it on that thread during draw submission. The viewport mode
// is the runtime's and is read without a lock.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "vesper/vx/enums.h"

namespace vesper::vx {

using Vec4 = std::array<float, 4>;
using Mtx34 = std::array<float, 12>;  // 3 rows of 4, row by row

// Dirty flags, accumulated by register writes and cleared by the draw
// submission as it acts on them.
enum DirtyBits : uint8_t {
  kDirtyPipeline = 1 << 0,
  kDirtyTextures = 1 << 1,
  kDirtyUniforms = 1 << 2,
  kDirtyArrays = 1 << 3,  // forbids merging a draw into the previous one
};

struct PosNrmMtx {
  Mtx34 pos{};
  Mtx34 nrm{};  // 3 rows of 4, the fourth value of each row unused
};

struct FogState {
  uint32_t type = 0;  // function in bits 0-2, bit 3 orthographic
  float a = 0, b = 0;
  uint32_t c_bits = 0;
  Vec4 color{0, 0, 0, 1};
  std::array<uint16_t, 10> range_adjust{};
  int16_t range_center = 0;
  uint8_t range_enabled = 0;
  uint32_t a_raw = 0, b_mag = 0, b_shift = 0;
};

struct ChannelCtrl {
  uint32_t mat_src = 0, amb_src = 0, diff_fn = 0, atten_fn = 0;
  uint8_t lighting = 0;
};

struct ChannelColor {
  Vec4 mat{}, amb{};
  uint32_t light_mask = 0;
};

struct Light {
  Vec4 pos{}, dir{}, color{}, cos_atten{}, dist_atten{};
};

struct TevStage {
  uint32_t color_in[4]{}, alpha_in[4]{};
  uint32_t color_op = 0, color_bias = 0, color_scale = 0, color_out = 0;
  uint8_t color_clamp = 0;
  uint32_t alpha_op = 0, alpha_bias = 0, alpha_scale = 0, alpha_out = 0;
  uint8_t alpha_clamp = 0;
  uint32_t kcolor_sel = 0, kalpha_sel = 0;
  // 0xFF: no texture coordinate, texture map or colour channel.
  uint32_t tex_coord = 0xFF, tex_map = 0xFF, channel = VX_COLOR_NULL;
  uint32_t ras_swap = 0, tex_swap = 0;
  uint32_t ind_stage = 0, ind_format = 0, ind_bias = 0, ind_alpha = 0, ind_mtx = 0;
  uint32_t ind_wrap_s = 0, ind_wrap_t = 0;
  uint8_t ind_use_lod = 0, ind_add_prev = 0;
};

enum TexFlags : uint8_t {
  kTexMipmapped = 1 << 0,
  kTexStale = 1 << 7,
};

// A texture map slot: the object last loaded into the map. image0 and
// format start as 0xFFFFFFFF (not set).
struct TexMap {
  uint32_t mode0 = 0, mode1 = 0, image0 = 0xFFFFFFFF, image3 = 0;
  uint64_t user_data = 0;
  uint64_t image_address = 0;
  uint32_t width = 0, height = 0, format = 0xFFFFFFFF, tlut_name = 0, id = 0, revision = 0;
  uint8_t flags = 0;
};

struct TlutSlot {
  uint32_t format_word = 0;
  uint32_t load_source = 0;
  uint16_t entry_count = 0;
  uint64_t address = 0;
  uint32_t format = 0, id = 0, revision = 0;
  uint8_t flags = 0;
};

// A texture coordinate generator in the pipeline key's numbering: kind 0
// 3x4 matrix, 1 2x4 matrix, 2-9 bump mapping, 10 SRTG; the matrix rows
// are XF rows, the post-transform row counted from 64. The initial one is
// a 2x4 identity with source 21 and the identity post-transform (row 61).
struct TexGen {
  uint32_t kind = 1, source = 21, mtx_row = 60, post_row = 125;
  uint8_t normalize = 0, emboss_row = 0;
};

struct TexCoordScale {
  uint16_t s_scale = 0, t_scale = 0;
  uint8_t s_bias = 0, t_bias = 0, s_wrap = 0, t_wrap = 0, line_offset = 0, point_offset = 0;
};

struct AttrFormat {
  uint32_t count = 0, type = 0;
  uint8_t frac = 0;
};

struct IndStage {
  uint32_t tex_coord = 0, tex_map = 0, scale_s = 0, scale_t = 0;
};

struct IndMtx {
  float m[3][2]{};
  int8_t scale_exp = 0;
  uint8_t scale_code = 0;
};

struct Array {
  uint64_t address = 0;
  uint32_t size = 0;
  uint8_t stride = 0;
  uint8_t host_order = 0;
  uint64_t uploaded = 0;  // range in the frame's storage data; 0: not uploaded
};

constexpr uint32_t kNoVertexFormat = 8;

struct VxState {
  std::array<PosNrmMtx, 10> pos_nrm_mtx{};
  uint32_t current_pn_mtx = 0;
  std::array<float, 16> proj_mtx{};
  uint32_t proj_type = 0;
  FogState fog;
  uint32_t cull_mode = 0;
  uint16_t line_point_size = 0;  // line width low byte, point size high byte
  uint32_t line_tex_offset = 0, point_tex_offset = 0;
  uint8_t line_aspect = 0;
  uint32_t blend_mode = 0, blend_src = 0, blend_dst = 0, logic_op = 0;
  uint32_t depth_func = 0;
  Vec4 clear_color{};
  uint32_t clear_depth = 0;
  uint32_t pixel_format = 0, depth_format = 0;
  uint8_t early_z = 0;
  int32_t dst_alpha = -1;
  uint32_t alpha_func0 = 0, alpha_ref0 = 0, alpha_op = 0, alpha_func1 = 0, alpha_ref1 = 0;
  std::array<Vec4, 4> tev_regs{};
  std::array<Vec4, 4> konst{};
  std::array<ChannelCtrl, 4> channel_ctrl{};
  std::array<ChannelColor, 4> channel_color{};
  std::array<Light, 8> lights{};
  std::array<TevStage, 16> tev_stages{};
  std::array<TexMap, 8> tex_maps{};
  std::array<TlutSlot, 20> tluts{};
  std::array<Mtx34, 10> tex_mtx{};
  std::array<Mtx34, 20> post_mtx{};
  std::array<TexGen, 8> tex_gens{};
  std::array<TexCoordScale, 8> tex_coord_scales{};
  std::array<uint32_t, VX_VA_MAX_ATTR> vtx_desc{};
  std::array<std::array<AttrFormat, VX_VA_MAX_ATTR>, 8> vtx_fmts{};
  std::array<std::array<uint32_t, 4>, 4> swap_tables{};
  std::array<IndStage, 4> ind_stages{};
  std::array<IndMtx, 3> ind_mtx{};
  std::array<Array, VX_VA_MAX_ATTR> arrays{};
  uint8_t depth_test = 0, depth_update = 0, color_update = 0, alpha_update = 0;
  uint8_t num_channels = 0, num_ind_stages = 0, num_tev_stages = 0, num_tex_gens = 0;
  float depth_bias[2][2]{};  // {constant, slope} pairs
  float depth_bias_clamp = 0;
  uint32_t viewport_mode = 0;
  float game_viewport[6]{};       // left, top, width, height, near, far
  float effective_viewport[6]{};  // the same in render-target units
  int32_t game_scissor[4]{};      // left, top, width, height
  int32_t effective_scissor[4]{};
  uint32_t copy_src[4]{};         // left, top, width, height
  uint32_t copy_dst_format = 0, copy_dst_width = 0, copy_dst_height = 0;
  uint8_t copy_dst_set = 0;
  uint64_t copy_dst_address = 0;
  uint16_t vtx_size_cache = 0;
  uint32_t vtx_size_cache_fmt = kNoVertexFormat;
  uint8_t dirty = 0;
  std::array<uint32_t, 256> bp_regs{};
  std::bitset<256> bp_written;
  std::array<uint32_t, 256> cp_regs{};
  std::bitset<256> cp_written;
  std::array<uint32_t, 88> xf_regs{};
  std::bitset<128> xf_written;
};

// The program-wide record.
VxState& state();
// Back to the initial contents (gfx/vx_state_init.h): cleared register
// files and written bits, an empty vertex-size cache, the BP write mask at
// 0xFFFFFF and the graphics defaults.
void reset_state();

}  // namespace vesper::vx
