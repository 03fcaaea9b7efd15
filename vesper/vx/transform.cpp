// Channel count and control, projection, matrix loads, current matrix and
// viewport.
#include "vesper/vx/transform.h"

#include "vesper/vx/shadow.h"
#include "vx/command_write.h"
#include "vx/fifo/fifo.h"
#include "vx/xf_block.h"

namespace vesper::vx {
namespace {

// Turns matrices, projection, viewport and lighting-channel settings into XF writes on the command
// stream. Projection and viewport are also kept in the shared shadow state, where the getters read
// them back, while the channel count and current matrix are merged into shadow words that hold
// other fields too. project stands apart: it transforms a point on the CPU and takes its
// projection and viewport in the layouts that get_projectionv and get_viewportv fill.
constexpr uint16_t kXfNormalMtx0 = 0x400;
constexpr uint16_t kXfPostMtxBase = 0x400;  // post-transform id t at 0x400 + 4t
constexpr uint32_t kFirstPostMtx = 64;
// Depth range of the 24-bit depth buffer.
constexpr float kDepthMax = 16777215.0f;
// Screen offsets carry a 340-pixel guard band.
constexpr float kGuardBand = 340.0f;

uint32_t chan_bit(bool b, uint32_t shift) { return (b ? 1u : 0u) << shift; }

}  // namespace

void set_num_chans(uint32_t count) {
  ShadowState& s = shadow();
  // The count is not masked and must fit bits 4-6; a larger one would reach the fields above. XF
  // gets the count at once, while this word is only flagged dirty.
  s.gen_mode = (s.gen_mode & ~(7u << 4)) | count << 4;
  write_xf(XF_REG_NUM_COLORS_ID, count);
  s.dirty |= kDirtyGenMode;
}

void set_chan_ctrl(int32_t channel, bool enable, uint32_t amb_src, uint32_t mat_src,
                   uint32_t light_mask, uint32_t diff_fn, uint32_t attn_fn) {
  if (attn_fn == VX_AF_SPEC) diff_fn = VX_DF_NONE;
  // The light mask is split: lights 0-3 go to bits 2-5 and lights 4-7 to bits 11-14, so mask 0x81
  // sets bits 2 and 14. Bit 9 is set for any attenuation, bit 10 for anything but specular.
  const uint32_t word = (mat_src & 1) | chan_bit(enable, 1) | (light_mask & 0xF) << 2 |
                        (amb_src & 1) << 6 | (diff_fn & 3) << 7 |
                        chan_bit(attn_fn != VX_AF_NONE, 9) | chan_bit(attn_fn != VX_AF_SPEC, 10) |
                        ((light_mask >> 4) & 0xF) << 11;
  // Channels 4 and 5 stand for a colour and alpha pair. The two registers are two apart, so 4
  // writes offsets 0 and 2, and 5 writes offsets 1 and 3.
  if (channel == 4 || channel == 5) {
    const uint16_t color = static_cast<uint16_t>(XF_REG_CHAN_CTRL_ID + (channel - 4));
    write_xf(color, word);
    write_xf(static_cast<uint16_t>(color + 2), word);
    return;
  }
  write_xf(static_cast<uint16_t>(XF_REG_CHAN_CTRL_ID + channel), word);
}

void set_projection(const float m[4][4], uint32_t type) {
  ShadowState& s = shadow();
  // Only six matrix entries are kept. The x and y offsets come from column 3 for an orthographic
  // projection and from column 2, which is scaled by depth, for a perspective one.
  const int offset_column = type == VX_ORTHOGRAPHIC ? 3 : 2;
  s.proj_type = type;
  s.proj_mtx[0] = m[0][0];
  s.proj_mtx[1] = m[0][offset_column];
  s.proj_mtx[2] = m[1][1];
  s.proj_mtx[3] = m[1][offset_column];
  s.proj_mtx[4] = m[2][2];
  s.proj_mtx[5] = m[2][3];
  // The header announces seven words: the six stored values and then the type.
  write_xf_header(XF_REG_PROJECTION_ID, 7);
  for (float v : s.proj_mtx) fifo::write_u32(float_bits(v));
  fifo::write_u32(type);
}

void set_projectionv(const float values[7]) {
  const uint32_t type = values[0] != 0.0f ? VX_ORTHOGRAPHIC : VX_PERSPECTIVE;
  // Rebuilt so that set_projection picks the same six values back out.
  const int c = type == VX_ORTHOGRAPHIC ? 3 : 2;
  float m[4][4] = {};
  m[0][0] = values[1];
  m[0][c] = values[2];
  m[1][1] = values[3];
  m[1][c] = values[4];
  m[2][2] = values[5];
  m[2][3] = values[6];
  set_projection(m, type);
}

void get_projectionv(float values[7]) {
  const ShadowState& s = shadow();
  values[0] = s.proj_type != VX_PERSPECTIVE ? 1.0f : 0.0f;
  for (int i = 0; i < 6; ++i) values[i + 1] = s.proj_mtx[i];
}

// The id counts rows of four words, so id 3 starts at word 12. A matrix covers three ids.
void load_pos_mtx_imm(const float m[3][4], uint32_t id) {
  write_xf_floats(static_cast<uint16_t>(4 * id), &m[0][0], 12);
}

void load_pos_mtx_indx(uint16_t index, uint32_t id) {
  fifo::write_u8(VX_CMD_LOAD_INDX_A);
  fifo::write_u16(index);
  // Twelve words (count - 1 in bits 12-15) at the matrix's address.
  fifo::write_u16(static_cast<uint16_t>(0xB000 | (4 * id)));
}

void load_nrm_mtx_imm(const float m[3][4], uint32_t id) {
  // Normal matrices are 3 x 3 and packed without the fourth column, so an id is worth three words
  // here: id 3 starts at 0x409.
  write_xf_header(static_cast<uint16_t>(kXfNormalMtx0 + 3 * id), 9);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) fifo::write_u32(float_bits(m[row][col]));
  }
}

void load_tex_mtx_imm(const float m[][4], uint32_t id, uint32_t type) {
  // Ids from 64 up are post-transform matrices. The id is not reduced by 64 first, so id 64 lands
  // at 0x400 + 256 = 0x500.
  const uint32_t address = id < kFirstPostMtx ? 4 * id : kXfPostMtxBase + 4 * id;
  const uint32_t count = type == VX_MTX2x4 ? 8 : 12;
  write_xf_floats(static_cast<uint16_t>(address), &m[0][0], count);
}

void set_current_mtx(uint32_t id) {
  ShadowState& s = shadow();
  // The id is not masked: larger values spill into the texture-matrix
  // fields, as on the console.
  s.mtx_idx_a = (s.mtx_idx_a & ~0x3Fu) | id;
  write_mtx_idx(0);
}

void set_viewport(float left, float top, float width, float height, float near_z, float far_z) {
  set_viewport_jitter(left, top, width, height, near_z, far_z, 1);
}

void set_viewport_jitter(float left, float top, float width, float height, float near_z,
                         float far_z, uint32_t field) {
  // The odd field is drawn half a line higher.
  if (field == 0) top += -0.5f;
  ShadowState& s = shadow();
  s.viewport[0] = left;
  // The top is stored after the half-line shift, so get_viewportv returns the shifted value.
  s.viewport[1] = top;
  s.viewport[2] = width;
  s.viewport[3] = height;
  s.viewport[4] = near_z;
  s.viewport[5] = far_z;
  // XF takes half sizes, a centre and a depth range. For 640 x 480 at the origin with depth 0 to 1
  // the words are 320, -240, 16777215, 660, 580 and 16777215.
  const float words[6] = {
      width * 0.5f,
      -0.5f * height,
      far_z * kDepthMax - near_z * kDepthMax,
      (left + width * 0.5f) + kGuardBand,
      (height * 0.5f + top) + kGuardBand,
      far_z * kDepthMax,
  };
  write_xf_floats(XF_REG_VIEWPORT_ID, words, 6);
}

void get_viewportv(float values[6]) {
  for (int i = 0; i < 6; ++i) values[i] = shadow().viewport[i];
}

void set_clip_mode(uint32_t mode) { write_xf(XF_REG_CLIP_DISABLE_ID, mode); }

void project(float x, float y, float z, const float m[3][4], const float projection[7],
             const float viewport[6], float* sx, float* sy, float* sz) {
  float e[3];
  for (int r = 0; r < 3; ++r) e[r] = ((m[r][0] * x + m[r][1] * y) + m[r][2] * z) + m[r][3];
  const float* p = projection + 1;
  float xc, yc, zc, w;
  // A first value of 0 means perspective, where the result is divided by the negated eye-space z.
  // A point with eye z 0 has no finite position.
  if (projection[0] == 0.0f) {
    xc = e[0] * p[0] + p[1] * e[2];
    yc = p[2] * e[1] + p[3] * e[2];
    zc = p[4] * e[2] + p[5];
    w = -1.0f / e[2];
  } else {
    xc = e[0] * p[0] + p[1];
    yc = e[1] * p[2] + p[3];
    zc = e[2] * p[4] + p[5];
    w = 1.0f;
  }
  // Screen y runs downwards, hence the subtraction: with a 480-line viewport at top 0, clip y 1
  // lands on 0 and -1 on 480. Depth -1 maps to the near value and 0 to the far value.
  const float vl = viewport[0], vt = viewport[1], vw = viewport[2], vh = viewport[3];
  const float vn = viewport[4], vf = viewport[5];
  *sx = (xc * vw * 0.5f * w + vl) + vw * 0.5f;
  *sy = (vt - yc * vh * 0.5f * w) + vh * 0.5f;
  *sz = zc * (vf - vn) * w + vf;
}

}  // namespace vesper::vx
