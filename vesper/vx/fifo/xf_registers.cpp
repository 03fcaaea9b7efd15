// XF decoding: matrix and light memory, the XF registers (channels,
// texture-coordinate generation, matrix indices) and the viewport and
// projection blocks.
#include <array>
#include <cstring>

#include "gfx/target_scale.h"
#include "vx/command_ids.h"
#include "vx/fifo/registers.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

using Handler = void (*)(uint32_t r, uint32_t value);
struct XfEntry {
  Handler handler = nullptr;
  uint8_t dirty = 0;
};

constexpr uint32_t kXfRegCount = 88;  // 0x1000 to 0x1057

uint32_t load_word(const uint8_t* p, bool byte_swap) {
  if (byte_swap) return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

float as_float(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Stores the word as a float's bits; true when they changed.
bool store_float(float& slot, uint32_t bits) {
  uint32_t old;
  std::memcpy(&old, &slot, 4);
  if (old == bits) return false;
  std::memcpy(&slot, &bits, 4);
  return true;
}

Vec4 rgba8(uint32_t v) {
  return {static_cast<float>(v >> 24) / 255.0f, static_cast<float>((v >> 16) & 0xFF) / 255.0f,
          static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

// Fills up to limit floats of a matrix from its first word.
bool write_matrix(float* dst, uint32_t limit, const uint8_t* data, uint32_t count, bool swap) {
  bool changed = false;
  const uint32_t n = count < limit ? count : limit;
  for (uint32_t i = 0; i < n; ++i) changed |= store_float(dst[i], load_word(data + 4 * i, swap));
  return changed;
}

bool write_light(Light& light, uint32_t first, const uint8_t* data, uint32_t count, bool swap) {
  bool changed = false;
  for (uint32_t i = 0; i < count && first + i < 16; ++i) {
    const uint32_t w = first + i;
    const uint32_t v = load_word(data + 4 * i, swap);
    if (w == 3) {
      const Vec4 color = rgba8(v);
      if (color != light.color) {
        light.color = color;
        changed = true;
      }
    } else if (w >= 4) {
      Vec4* const groups[] = {&light.cos_atten, &light.dist_atten, &light.pos, &light.dir};
      const uint32_t g = (w - 4) / 3;
      changed |= store_float((*groups[g])[(w - 4) % 3], v);
    }
  }
  return changed;
}

void num_colors(uint32_t, uint32_t v) {
  state().num_channels = static_cast<uint8_t>(v);
  state().bp_written.reset(BP_REG_GEN_MODE_ID);
}

void ambient(uint32_t r, uint32_t v) {
  const uint32_t c = r - 0x0A;
  state().channel_color[c].amb = rgba8(v);
  state().channel_color[c + 2].amb = rgba8(v);
}

void material(uint32_t r, uint32_t v) {
  const uint32_t c = r - 0x0C;
  state().channel_color[c].mat = rgba8(v);
  state().channel_color[c + 2].mat = rgba8(v);
}

void chan_ctrl(uint32_t r, uint32_t v) {
  const uint32_t i = r - 0x0E;
  ChannelCtrl& c = state().channel_ctrl[i];
  c.mat_src = bits(v, 0, 1);
  c.lighting = static_cast<uint8_t>(bits(v, 1, 1));
  c.amb_src = bits(v, 6, 1);
  c.diff_fn = bits(v, 7, 2);
  c.atten_fn = !bits(v, 10, 1) ? 0 : bits(v, 9, 1) ? 1 : 2;
  state().channel_color[i].light_mask = bits(v, 2, 4) | bits(v, 11, 4) << 4;
}

void set_gen_row(uint32_t gen, uint32_t row) {
  TexGen& g = state().tex_gens[gen];
  if (g.mtx_row != row) {
    g.mtx_row = row;
    state().dirty |= kDirtyPipeline;
  }
}

void mtx_index_a(uint32_t, uint32_t v) {
  state().current_pn_mtx = bits(v, 0, 6) / 3;
  for (unsigned g = 0; g < 4; ++g) set_gen_row(g, bits(v, 6 + 6 * g, 6));
  state().cp_written.reset(CP_REG_MTXIDXA_ID);
}

void mtx_index_b(uint32_t, uint32_t v) {
  for (unsigned g = 0; g < 4; ++g) set_gen_row(4 + g, bits(v, 6 * g, 6));
}

void num_texgens(uint32_t, uint32_t v) {
  state().num_tex_gens = static_cast<uint8_t>(v);
  state().bp_written.reset(BP_REG_GEN_MODE_ID);
}

void texgen(uint32_t r, uint32_t v) {
  const uint32_t n = r - 0x40;
  if (n >= 8) return;  // generators 8 to 15 exist only as register slots
  TexGen& g = state().tex_gens[n];
  const uint32_t type = bits(v, 4, 3);
  const uint32_t row = bits(v, 7, 5);
  switch (type) {
    case 0: g.kind = bits(v, 1, 1) ? 0 : 1; break;
    case 1: g.kind = 2 + bits(v, 15, 3); break;
    case 2:
    case 3:
      g.kind = 10;
      g.source = type == 2 ? 19 : 20;
      break;
    default: break;
  }
  if (type != 2 && type != 3 && row < 13) {
    constexpr uint32_t kSources[] = {0, 1, 19, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    g.source = kSources[row];
  }
  g.emboss_row = static_cast<uint8_t>(bits(v, 12, 3));
}

void post_texgen(uint32_t r, uint32_t v) {
  TexGen& g = state().tex_gens[r - 0x50];
  g.post_row = bits(v, 0, 6) + 64;
  g.normalize = static_cast<uint8_t>(bits(v, 8, 1));
}

void nothing(uint32_t, uint32_t) {}

constexpr std::array<XfEntry, kXfRegCount> make_xf_table() {
  std::array<XfEntry, kXfRegCount> t{};
  auto set = [&t](unsigned first, unsigned last, Handler h, uint8_t dirty) {
    for (unsigned r = first; r <= last; ++r) t[r] = {h, dirty};
  };
  set(0x00, 0x07, nothing, 0);
  set(0x12, 0x17, nothing, 0);
  set(0x27, 0x3E, nothing, 0);
  set(0x09, 0x09, num_colors, 0);
  set(0x0A, 0x0B, ambient, kDirtyUniforms);
  set(0x0C, 0x0D, material, kDirtyUniforms);
  set(0x0E, 0x11, chan_ctrl, kDirtyPipeline | kDirtyUniforms);
  set(0x18, 0x18, mtx_index_a, kDirtyArrays);
  set(0x19, 0x19, mtx_index_b, kDirtyPipeline);
  set(0x3F, 0x3F, num_texgens, kDirtyPipeline);
  set(0x40, 0x4F, texgen, kDirtyPipeline);
  set(0x50, 0x57, post_texgen, kDirtyPipeline);
  return t;
}

constexpr std::array<XfEntry, kXfRegCount> kXfTable = make_xf_table();

void viewport_block(const uint8_t* data) {
  float v[6];
  for (int i = 0; i < 6; ++i) {
    const uint32_t w = load_word(data + 4 * i, true);
    state().xf_regs[0x1A + i] = w;
    v[i] = as_float(w);
  }
  const float width = 2.0f * v[0];
  const float height = -2.0f * v[1];
  // The console's viewport offsets carry a 340-pixel guard band.
  const float left = v[3] - 340.0f - width / 2.0f;
  const float top = v[4] - 340.0f - height / 2.0f;
  const float near_z = (v[5] - v[2]) / 16777215.0f;
  const float far_z = v[5] / 16777215.0f;
  gfx::set_game_viewport(left, top, width, height, near_z, far_z);
}

void projection_block(const uint8_t* data) {
  VxState& s = state();
  bool changed = false;
  for (uint32_t i = 0; i < 7; ++i) {
    const uint32_t r = 0x20 + i;
    const uint32_t w = load_word(data + 4 * i, true);
    if (!s.xf_written.test(r) || s.xf_regs[r] != w) changed = true;
    s.xf_written.set(r);
    s.xf_regs[r] = w;
  }
  if (!changed) return;
  float q[6];
  for (int i = 0; i < 6; ++i) q[i] = as_float(s.xf_regs[0x20 + i]);
  const uint32_t type = s.xf_regs[0x26];
  auto& m = s.proj_mtx;
  m.fill(0.0f);
  m[0] = q[0];
  m[5] = q[2];
  m[10] = q[4];
  m[11] = q[5];
  if (type == 1) {  // orthographic
    m[3] = q[1];
    m[7] = q[3];
    m[15] = 1.0f;
  } else {
    m[2] = q[1];
    m[6] = q[3];
    m[14] = -1.0f;
  }
  s.proj_type = type;
  s.dirty |= kDirtyUniforms;
}

}  // namespace

bool xf_memory_write(uint16_t address, const uint8_t* data, uint32_t count, bool byte_swap) {
  VxState& s = state();
  bool changed = false;
  if (address < 0x078) {
    changed = write_matrix(s.pos_nrm_mtx[address / 12].pos.data(), 12, data, count, byte_swap);
  } else if (address < 0x0F0) {
    changed = write_matrix(s.tex_mtx[(address - 0x78) / 12].data(), 12, data, count, byte_swap);
  } else if (address >= 0x400 && address < 0x45A) {
    float* nrm = s.pos_nrm_mtx[(address - 0x400) / 9].nrm.data();
    const uint32_t n = count < 9 ? count : 9;
    for (uint32_t i = 0; i < n; ++i) {
      changed |= store_float(nrm[(i / 3) * 4 + i % 3], load_word(data + 4 * i, byte_swap));
    }
  } else if (address >= 0x500 && address < 0x5F0) {
    changed = write_matrix(s.post_mtx[(address - 0x500) / 12].data(), 12, data, count, byte_swap);
  } else if (address >= 0x600 && address < 0x680) {
    changed = write_light(s.lights[(address - 0x600) / 16], address % 16, data, count, byte_swap);
  } else {
    return false;
  }
  if (changed) s.dirty |= kDirtyUniforms;
  return true;
}

void xf_write(uint16_t address, const uint8_t* data, uint32_t count) {
  if (address < 0x1000) {
    xf_memory_write(address, data, count, true);
    return;
  }
  VxState& s = state();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t r = address + i - 0x1000;
    const uint32_t left = count - i;
    if (r == 0x1A && left >= 6) {
      viewport_block(data + 4 * i);
      i += 5;
    } else if (r == 0x20 && left >= 7) {
      projection_block(data + 4 * i);
      i += 6;
    } else if (r < 0x1A || (r >= 0x27 && r < kXfRegCount)) {
      const uint32_t v = load_word(data + 4 * i, true);
      if (s.xf_written.test(r) && s.xf_regs[r] == v) continue;
      s.xf_written.set(r);
      s.xf_regs[r] = v;
      s.dirty |= kXfTable[r].dirty;
      if (kXfTable[r].handler != nullptr) kXfTable[r].handler(r, v);
    }
  }
}

}  // namespace vesper::vx::cmd
