// The VX uniform block's bytes from the decoded state, member for member in
// the order the generated "struct Uniform" declares them.
#include "gfx/shader/uniform_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "gfx/texture/texture_bindings.h"
#include "vx/state.h"

namespace vesper::gfx::shader {
namespace {

struct Writer {
  std::vector<uint8_t>& out;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void f(float v) { bytes(&v, 4); }
  void u(uint32_t v) { bytes(&v, 4); }
  void vec4(const vx::Vec4& v) { bytes(v.data(), 16); }
  void vec4(float a, float b, float c, float d) {
    f(a);
    f(b);
    f(c);
    f(d);
  }
  void mtx34(const vx::Mtx34& m) { bytes(m.data(), 48); }
};

float tex_offset(uint32_t index) {
  constexpr float kOffsets[] = {0.0f, 1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2, 1.0f, 0.0f, 0.0f};
  return kOffsets[index & 7u];
}

}  // namespace

float custom_mip_lod_bias(float texture_width, float width, const float render_viewport[4],
                          const float logical_viewport[4]) {
  const float scale = std::min(render_viewport[2] / std::max(1.0f, logical_viewport[2]),
                               render_viewport[3] / std::max(1.0f, logical_viewport[3]));
  return std::log2(scale / std::max(0.001f, texture_width / std::max(1.0f, width)));
}

void write_uniform_data(const UniformInfo& info, const ShaderConfig& config, std::vector<uint8_t>& out) {
  const vx::VxState& s = vx::state();
  out.clear();
  Writer w{out};
  w.f(s.effective_viewport[2]);
  w.f(s.effective_viewport[3]);
  w.f(s.game_viewport[2]);
  w.f(s.game_viewport[3]);
  const uint32_t mode = info.expansion_mode();
  if (mode != 0) {
    const bool points = mode == 3;
    w.f(static_cast<float>(points ? s.line_point_size >> 8 : s.line_point_size & 0xFF) / 6.0f);
    w.f(!points && s.line_aspect ? 0.5f : 1.0f);
    w.f(tex_offset(points ? s.point_tex_offset : s.line_tex_offset));
    uint32_t mask = 0;
    for (uint32_t n = 0; n < 8; ++n) {
      const vx::TexCoordScale& t = s.tex_coord_scales[n];
      if (points ? t.point_offset : t.line_offset) mask |= 1u << n;
    }
    w.u(mask);
  }
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) w.f(s.proj_mtx[row * 4 + col] * (row == 2 ? -1.0f : 1.0f));
  }
  for (const vx::PosNrmMtx& m : s.pos_nrm_mtx) w.mtx34(m.pos);
  for (const vx::Mtx34& m : s.tex_mtx) w.mtx34(m);
  for (const vx::PosNrmMtx& m : s.pos_nrm_mtx) w.mtx34(m.nrm);
  for (uint32_t r = 0; r < 4; ++r) {
    if (info.loadedTevRegs & (1u << r)) w.vec4(s.tev_regs[r]);
  }
  if (info.lights()) {
    static_assert(sizeof(vx::Light) == 80);
    w.bytes(s.lights.data(), sizeof s.lights);
    for (uint32_t c = 0; c < 4; ++c) w.u(s.channel_color[c].light_mask);
  }
  for (uint32_t c = 0; c < 2; ++c) {
    if (!(info.usedChannels & (1u << c))) continue;
    const ColorChannelConfig& color = config.colorChannels[c];
    const ColorChannelConfig& alpha = config.colorChannels[c + 2];
    if (color.lightingEnabled && color.ambSrc == 0) w.vec4(s.channel_color[c].amb);
    if (color.matSrc == 0) w.vec4(s.channel_color[c].mat);
    if (alpha.lightingEnabled && alpha.ambSrc == 0) w.vec4(s.channel_color[c + 2].amb);
    if (alpha.matSrc == 0) w.vec4(s.channel_color[c + 2].mat);
  }
  for (uint32_t k = 0; k < 4; ++k) {
    if (info.usedKonstColors & (1u << k)) w.vec4(s.konst[k]);
  }
  if (info.usedPostMtx != 0) {
    for (const vx::Mtx34& m : s.post_mtx) w.mtx34(m);
  }
  if (info.fog()) {
    const vx::FogState& fog = s.fog;
    w.vec4(fog.color);
    w.f(fog.a);
    w.f(fog.b);
    w.f(std::bit_cast<float>(fog.c_bits));
    const float center = 2.0f * s.effective_viewport[0] / std::max(1.0f, s.effective_viewport[2]) +
                         2.0f * (static_cast<float>(fog.range_center) - s.game_viewport[0]) /
                             std::max(1.0f, s.game_viewport[2]) -
                         1.0f;
    w.f(center);
    constexpr int kOrder[12] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 8, 8};
    for (int i : kOrder) w.f(static_cast<float>(fog.range_adjust[i]) / 64.0f);
  }
  for (const vx::TexCoordScale& t : s.tex_coord_scales) {
    w.vec4(static_cast<float>(t.s_scale) + 1.0f, static_cast<float>(t.t_scale) + 1.0f, 0.0f, 0.0f);
  }
  if (info.usedIndMtx != 0) {
    for (const vx::IndMtx& m : s.ind_mtx) {
      w.vec4(m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1]);
      w.vec4(m.m[2][0], m.m[2][1], std::ldexp(1.0f, m.scale_exp), 0.0f);
    }
  }
  for (uint32_t n = 0; n < 8; ++n) {
    if (!(info.usedTexMaps & (1u << n))) continue;
    const ResolvedTextureBinding& b = texture_binding(n);
    const vx::TexMap& map = b.object;
    const auto dim = [&](uint32_t own, uint32_t shift) -> float {
      if (own != 0) return static_cast<float>(own);
      if (map.image0 == 0xFFFFFFFFu) return 0.0f;
      return static_cast<float>(((map.image0 >> shift) & 0x3FF) + 1);
    };
    const float width = dim(map.width, 0);
    float bias = static_cast<float>(static_cast<int8_t>((map.mode0 >> 9) & 0xFF)) / 32.0f;
    if (b.texture && b.texture->has_custom_mips) {
      bias += custom_mip_lod_bias(static_cast<float>(b.texture->size.width), width, s.effective_viewport,
                                  s.game_viewport);
    }
    w.vec4(width, dim(map.height, 10), bias, 0.0f);
  }
  // The block is padded to the aligned size the shape reports.
  if (out.size() < info.uniformSize) out.resize(info.uniformSize, 0);
}

}  // namespace vesper::gfx::shader
