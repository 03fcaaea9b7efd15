// The register shadow, its flush, the default state and the draw-done
// points.
#include "vesper/vx/shadow.h"

#include <cstring>

#include "vesper/vx/channel_color.h"
#include "vesper/vx/copy.h"
#include "vesper/vx/indirect.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/tev.h"
#include "vesper/vx/texture_object.h"
#include "vesper/vx/transform.h"
#include "vesper/vx/vertex_format.h"
#include "vx/command_write.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {
namespace {

// Game thread only; zero-initialised, filled by init.
ShadowState g_shadow;
// A second copy for callers of saved_shadow(). init does not clear it.
ShadowState g_saved_shadow;
// The one FIFO object that init fills in, returns, and makes current for both sides.
VXFifoObj g_fifo_obj;
// Null until init or set_cpu_fifo runs; the pointer is borrowed and nothing here frees it.
VXFifoObj* g_cpu_fifo = nullptr;
VXFifoObj* g_gp_fifo = nullptr;

inline constexpr uint8_t kDrawDoneToken = 2;

// Built-in video mode of the default copy settings.
inline constexpr uint16_t kFbWidth = 640;
inline constexpr uint16_t kEfbHeight = 480;
inline constexpr uint16_t kXfbHeight = 480;

// Values of the default state.
inline constexpr uint32_t kClipEnable = 0;
inline constexpr uint32_t kSrcRegister = 0;  // colour-channel source
inline constexpr uint32_t kSrcVertex = 1;
inline constexpr uint32_t kBlack = 0;  // RGBA in memory order
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlendSrcAlpha = 4;
inline constexpr uint32_t kBlendInvSrcAlpha = 5;
inline constexpr uint32_t kLogicClear = 0;
inline constexpr uint32_t kCompareLessEqual = 3;

uint32_t field(uint32_t word, uint32_t shift, uint32_t bits) {
  return (word >> shift) & ((1u << bits) - 1);
}

// Stage numbers above 3 read stage 3's fields of the indirect order.
uint32_t ind_order_field(uint32_t stage, uint32_t shift) {
  const uint32_t s = stage > 3 ? 3 : stage;
  // Each stage has six bits, the map in the lower three and the coordinate in the upper three:
  // stage 2's coordinate sits in bits 15 to 17.
  return field(g_shadow.ind_order, 6 * s + shift, 3);
}

// Gives each coordinate in use the size of the map it is used with. The indirect stages go first,
// so where a coordinate serves both kinds, the TEV stage's map decides.
void flush_tex_coord_scale() {
  ShadowState& s = g_shadow;
  // One bit per coordinate; with all eight set manually there is nothing to compute.
  if (s.tcs_manual == 0xFF) return;
  const uint32_t ind_stages = field(s.gen_mode, 16, 3);
  for (uint32_t i = 0; i < ind_stages; ++i) {
    const uint32_t map = ind_order_field(i, 0);
    const uint32_t coord = ind_order_field(i, 3);
    // A manual coordinate keeps the scale its caller chose.
    if ((s.tcs_manual >> coord) & 1) continue;
    update_tex_coord_scale(map, coord);
  }
  // The field holds the number of the last stage, not a count, hence the <= below: 0 still means
  // one stage.
  const uint32_t last_stage = field(s.gen_mode, 10, 4);
  for (uint32_t st = 0; st <= last_stage; ++st) {
    // Bit 8 is a flag on top of the map number. Without removing it, 0x1FF would not be recognised
    // as 0xFF, which means no map.
    const uint32_t map = s.tev_tex_map[st] & ~0x100u;
    const uint32_t order = s.tev_order[st / 2];
    // Each order word serves two stages: stage 5 is the odd half of tev_order[2], so its
    // coordinate is in bits 15 to 17.
    const uint32_t coord = st % 2 == 0 ? field(order, 3, 3) : field(order, 15, 3);
    if (map == 0xFF || ((s.tcs_manual >> coord) & 1)) continue;
    update_tex_coord_scale(map, coord);
  }
}

// Collects the maps that the indirect stages read: two stages on maps 1 and 3 give 0x0A.
void flush_ind_mask() {
  ShadowState& s = g_shadow;
  uint32_t mask = 0;
  const uint32_t ind_stages = field(s.gen_mode, 16, 3);
  for (uint32_t i = 0; i < ind_stages; ++i) mask |= 1u << ind_order_field(i, 0);
  // Skips a needless write. init starts the low byte at 0xFF, which the four stages' maps cannot
  // add up to, so the first result after it is sent.
  if (mask == (s.ind_mask & 0xFF)) return;
  s.ind_mask = (s.ind_mask & ~0xFFu) | mask;
  write_bp_word(s.ind_mask);
}

// Sends the descriptor and then a summary of it, because the transform unit must expect the same
// number of colours, normals and coordinates as the vertices carry.
void flush_vtx_desc() {
  const ShadowState& s = g_shadow;
  write_cp(CP_REG_VCD_LO_ID, s.vcd_lo);
  write_cp(CP_REG_VCD_HI_ID, s.vcd_hi);
  const uint32_t colors = (field(s.vcd_lo, 13, 2) != 0 ? 1 : 0) + (field(s.vcd_lo, 15, 2) != 0 ? 1 : 0);
  // Bits 2 and 3 of the summary: 1 for a normal alone, 2 for a normal with binormals. has_bi_nrms
  // wins if both flags are set.
  const uint32_t normals = s.has_bi_nrms ? 8 : s.has_nrms ? 4 : 0;
  uint32_t coords = 0;
  for (uint32_t n = 0; n < 8; ++n) coords += field(s.vcd_hi, 2 * n, 2) != 0 ? 1 : 0;
  // One colour, a plain normal and two coordinates give 1 | 4 | 2 << 4 = 0x25.
  write_xf(kXfVtxSpecs, colors | normals | coords << 4);
}

// Sends just the formats marked in dirty_vat, three words each. flush_dirty calls it only under
// kDirtyVtxAttrFmt, so a setter must raise that flag as well as the format's own bit.
void flush_vtx_attr_fmt() {
  ShadowState& s = g_shadow;
  for (uint32_t f = 0; f < 8; ++f) {
    if (((s.dirty_vat >> f) & 1) == 0) continue;
    write_cp(static_cast<uint8_t>(CP_REG_VAT_A_ID + f), s.vat_a[f]);
    write_cp(static_cast<uint8_t>(CP_REG_VAT_B_ID + f), s.vat_b[f]);
    write_cp(static_cast<uint8_t>(CP_REG_VAT_C_ID + f), s.vat_c[f]);
  }
  s.dirty_vat = 0;
}

// The flush comes first so that pending state lies ahead of the token in the FIFO.
void write_draw_done_token() {
  flush();
  write_bp(BP_REG_DRAW_DONE_ID, kDrawDoneToken);
}

// Goes through the ordinary setters, so shadow and command stream agree. Changes that are only
// marked dirty wait for the first flush.
void set_default_state() {
  set_copy_clear(VXColor{64, 64, 64, 255}, 0xFFFFFF);
  for (uint32_t n = 0; n < 8; ++n) {
    set_tex_coord_gen2(n, VX_TG_MTX2x4, VX_TG_TEX0 + n, VX_IDENTITY, false, VX_PTIDENTITY);
  }
  set_num_tex_gens(1);
  clear_vtx_desc();
  invalidate_vtx_cache();
  set_line_width(6, 0);
  set_point_size(6, 0);
  for (uint32_t n = 0; n < 8; ++n) enable_tex_offsets(n, false, false);
  constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  load_pos_mtx_imm(kIdentity, 0);
  load_nrm_mtx_imm(kIdentity, 0);
  set_current_mtx(0);
  load_tex_mtx_imm(kIdentity, VX_IDENTITY, VX_MTX3x4);
  load_tex_mtx_imm(kIdentity, VX_PTIDENTITY, VX_MTX3x4);
  set_viewport(0, 0, kFbWidth, kEfbHeight, 0, 1);
  set_co_planar(false);
  set_cull_mode(VX_CULL_BACK);
  set_clip_mode(kClipEnable);
  set_scissor(0, 0, kFbWidth, kEfbHeight);
  set_num_chans(0);
  for (int32_t channel : {VX_COLOR0A0, VX_COLOR1A1}) {
    set_chan_ctrl(channel, false, kSrcRegister, kSrcVertex, 0, VX_DF_NONE, VX_AF_NONE);
    set_chan_amb_color(channel, kBlack);
    set_chan_mat_color(channel, kWhite);
  }
  invalidate_tex_all();
  // The first eight stages each use the coordinate and map of their own number; the other eight
  // get 0xFF, none.
  for (uint32_t st = 0; st < 8; ++st) set_tev_order(st, st, st, VX_COLOR0A0);
  for (uint32_t st = 8; st < 16; ++st) set_tev_order(st, 0xFF, 0xFF, VX_COLOR_NULL);
  set_num_tev_stages(1);
  set_tev_op(0, 3);  // replace
  set_alpha_compare(7, 0, 0, 7, 0);  // always passes
  set_z_texture(0, 17, 0);
  for (uint32_t st = 0; st < 16; ++st) {
    set_tev_k_color_sel(st, 6);
    set_tev_k_alpha_sel(st, 0);
    set_tev_swap_mode(st, 0, 0);
  }
  // Identity, then red, green and blue broadcasts.
  set_tev_swap_mode_table(0, 0, 1, 2, 3);
  set_tev_swap_mode_table(1, 0, 0, 0, 3);
  set_tev_swap_mode_table(2, 1, 1, 1, 3);
  set_tev_swap_mode_table(3, 2, 2, 2, 3);
  for (uint32_t st = 0; st < 16; ++st) set_tev_direct(st);
  set_num_ind_stages(0);
  for (uint32_t i = 0; i < 4; ++i) set_ind_tex_coord_scale(i, 0, 0);
  set_fog(VX_FOG_NONE, 0.0f, 1.0f, 0.1f, 1.0f, VXColor{0, 0, 0, 0});
  set_fog_range_adj(false, 0, nullptr);
  set_blend_mode(VX_BM_NONE, kBlendSrcAlpha, kBlendInvSrcAlpha, kLogicClear);
  set_color_update(true);
  set_alpha_update(true);
  set_z_mode(true, kCompareLessEqual, true);
  set_z_comp_loc(true);
  set_dither(true);
  set_dst_alpha(false, 0);
  VXSetPixelFmt(VX_PF_RGB8_Z24, 0);
  set_field_mask(true, true);
  set_field_mode(0, false);
  // The display-copy settings have no effect on the host; they are made
  // for callers that read them back.
  set_disp_copy_src(0, 0, kFbWidth, kEfbHeight);
  set_disp_copy_dst(kFbWidth, kXfbHeight);
  // Equal heights make this 1.0; the cast keeps the division from becoming an integer one if they
  // ever differ.
  set_disp_copy_y_scale(static_cast<float>(kXfbHeight) / kEfbHeight);
}

}  // namespace

// Hands out the live state. Whoever changes a word that is sent by flush must also set its dirty
// bit, or the change stays in the shadow.
ShadowState& shadow() { return g_shadow; }
ShadowState& saved_shadow() { return g_saved_shadow; }
void set_cpu_fifo(VXFifoObj* fifo) { g_cpu_fifo = fifo; }
void set_gp_fifo(VXFifoObj* fifo) { g_gp_fifo = fifo; }
VXFifoObj* get_cpu_fifo() { return g_cpu_fifo; }
VXFifoObj* get_gp_fifo() { return g_gp_fifo; }

// Works in a fixed order: clear the shadow, give each word its register address, then run the
// default setters. fifo_memory is only recorded here, not allocated or freed. The result points to
// static storage and must not be freed.
VXFifoObj* init(void* fifo_memory, uint32_t size) {
  // Clears the dirty flags too, so changes pending from an earlier run are dropped.
  std::memset(&g_shadow, 0, sizeof g_shadow);
  g_fifo_obj = VXFifoObj{fifo_memory, size};
  set_cpu_fifo(&g_fifo_obj);
  set_gp_fifo(&g_fifo_obj);
  ShadowState& s = g_shadow;
  // A BP word carries its register id in the top byte, so an id of 0x12 gives 0x12000000. Setters
  // change only the lower bits, and write_bp_word can then send the word as it is.
  s.gen_mode = static_cast<uint32_t>(BP_REG_GEN_MODE_ID) << 24;
  s.ind_mask = static_cast<uint32_t>(BP_REG_IND_MASK_ID) << 24 | 0xFF;
  s.lp_size = static_cast<uint32_t>(BP_REG_LINE_POINT_SIZE_ID) << 24;
  for (uint32_t st = 0; st < 16; ++st) {
    // Colour and alpha registers alternate, so a stage's pair lies two ids after the previous one:
    // stage 3 is at offset 6.
    s.tev_color_env[st] = (BP_REG_TEV_COLOR_ENV_ID + 2 * st) << 24;
    s.tev_alpha_env[st] = (BP_REG_TEV_ALPHA_ENV_ID + 2 * st) << 24;
    // No map, so flush_tex_coord_scale passes over the stage until one is assigned.
    s.tev_tex_map[st] = 0xFF;
  }
  for (uint32_t k = 0; k < 8; ++k) {
    s.tev_order[k] = (BP_REG_TEV_ORDER_ID + k) << 24;
    s.tev_ksel[k] = (BP_REG_TEV_KSEL_ID + k) << 24;
    // Coordinates also use two ids each, s first and then t: coordinate 3 has offsets 6 and 7.
    s.su_ts0[k] = (BP_REG_TEX_COORD_SIZE_ID + 2 * k) << 24;
    s.su_ts1[k] = (BP_REG_TEX_COORD_SIZE_ID + 2 * k + 1) << 24;
  }
  s.ind_order = static_cast<uint32_t>(BP_REG_IND_ORDER_ID) << 24;
  s.scissor_tl = static_cast<uint32_t>(BP_REG_SCISSOR_TL_ID) << 24;
  s.scissor_br = static_cast<uint32_t>(BP_REG_SCISSOR_BR_ID) << 24;
  s.blend_mode = static_cast<uint32_t>(BP_REG_BLEND_MODE_ID) << 24;
  s.dst_alpha = static_cast<uint32_t>(BP_REG_CONST_ALPHA_ID) << 24;
  s.z_mode = static_cast<uint32_t>(BP_REG_Z_MODE_ID) << 24;
  s.pe_ctrl = static_cast<uint32_t>(BP_REG_PE_CONTROL_ID) << 24;
  s.ind_scale0 = static_cast<uint32_t>(BP_REG_IND_SCALE_ID) << 24;
  s.ind_scale1 = static_cast<uint32_t>(BP_REG_IND_SCALE_ID + 1) << 24;
  s.copy_ctrl = static_cast<uint32_t>(BP_REG_COPY_EXECUTE_ID) << 24;
  // These top bits are set once here. vat_b is sent now because flush_vtx_attr_fmt would leave out
  // a format that nobody has marked dirty.
  for (uint32_t f = 0; f < 8; ++f) {
    s.vat_a[f] = 1u << 30;
    s.vat_b[f] = 1u << 31;
    write_cp(static_cast<uint8_t>(CP_REG_VAT_B_ID + f), s.vat_b[f]);
  }
  write_xf(kXfError, 0x3F);
  write_xf(kXfDualTexTran, 1);
  write_bp(kBpPerfMode, 0x00000F);
  // Has to follow the address setup above: the setters send shadow words whole, and a word without
  // its id would go to the wrong register.
  set_default_state();
  return &g_fifo_obj;
}

// Each helper reads the shadow, not the registers, so the scale and mask steps already see a
// gen_mode that is sent after them.
void flush_dirty() {
  ShadowState& s = g_shadow;
  if (s.dirty & kDirtyTexCoordScale) flush_tex_coord_scale();
  if (s.dirty & kDirtyIndMask) flush_ind_mask();
  if (s.dirty & kDirtyGenMode) write_bp_word(s.gen_mode);
  if (s.dirty & kDirtyVtxDesc) flush_vtx_desc();
  if (s.dirty & kDirtyVtxAttrFmt) flush_vtx_attr_fmt();
  s.dirty = 0;
}

// Cheap when nothing changed, so it can run before each primitive.
void flush() {
  if (g_shadow.dirty != 0) flush_dirty();
}

void flush_and_publish() {
  flush();
  fifo::publish();
}

// Differs from set_draw_done only in the last step, publish here and publish_async there; the
// token goes in first in both so that it is part of what is published.
void draw_done() {
  write_draw_done_token();
  fifo::publish();
}

void set_draw_done() {
  write_draw_done_token();
  fifo::publish_async();
}

DrawDoneCallback set_draw_done_callback(DrawDoneCallback callback) {
  return fifo::exchange_draw_done_callback(callback);
}

// Sends the current word again without changing it.
void pix_mode_sync() { write_bp_word(g_shadow.pe_ctrl); }
void tex_mode_sync() { write_bp(kBpTexModeSync, 0); }

// Attributes up to VX_VA_TEX3MTXIDX live in word A and the later ones in word B. The word goes to
// both the CP and the XF register, which must hold the same indices.
void write_mtx_idx(uint32_t attr) {
  if (attr > VX_VA_TEX3MTXIDX) {
    write_cp(CP_REG_MTXIDXB_ID, g_shadow.mtx_idx_b);
    write_xf(XF_REG_MTX_INDEX_B_ID, g_shadow.mtx_idx_b);
  } else {
    write_cp(CP_REG_MTXIDXA_ID, g_shadow.mtx_idx_a);
    write_xf(XF_REG_MTX_INDEX_A_ID, g_shadow.mtx_idx_a);
  }
}

// Copies a map's size fields into the two scale words of a coordinate and sends them at once,
// without the dirty flags.
void update_tex_coord_scale(uint32_t map, uint32_t coord) {
  ShadowState& s = g_shadow;
  // Indices of the eight maps and coordinates; never past the shadow.
  map &= 7;
  coord &= 7;
  const uint32_t image = s.tex_image0[map];
  const uint32_t mode = s.tex_mode0[map];
  // The flag is raised only when the mode field is exactly 1.
  const uint32_t s_bias = field(mode, 0, 2) == 1 ? 1u : 0u;
  const uint32_t t_bias = field(mode, 2, 2) == 1 ? 1u : 0u;
  // The mask clears bits 0 to 16, the size and the flag, and keeps everything above them. A size
  // field of 255 with the flag set gives 0x100FF in the low bits.
  s.su_ts0[coord] = (s.su_ts0[coord] & ~0x1FFFFu) | field(image, 0, 10) | s_bias << 16;
  s.su_ts1[coord] = (s.su_ts1[coord] & ~0x1FFFFu) | field(image, 10, 10) | t_bias << 16;
  write_bp_word(s.su_ts0[coord]);
  write_bp_word(s.su_ts1[coord]);
}

}  // namespace vesper::vx
