// File: gfx/shader/uniform_info.h
//
// The shape of a VX draw's uniform block: which coordinates, maps, konst
// colours, channels, TEV registers, matrices and indirect stages the
// generated shader reads, and the block's size. Shared by the uniform
// writer and the WGSL generator, which must agree member for member.
// Pure functions of the shader section; any thread.
#pragma once

#include <cstdint>

#include "gfx/pipeline/vx_config.h"

namespace vesper::gfx::shader {

using vx::AlphaCompareConfig;
using vx::ColorChannelConfig;
using vx::IndStageConfig;
using vx::ShaderConfig;
using vx::TevStageConfig;
using vx::TexGenConfig;
using vx::VertexAttrDesc;

inline constexpr uint32_t kMaxUniformSize = 3840;

struct UniformInfo {
  uint32_t usedTexCoords = 0;
  uint32_t usedTexMaps = 0;
  uint32_t usedKonstColors = 0;
  uint32_t usedChannels = 0;
  uint32_t loadedTevRegs = 0;
  uint32_t writtenTevRegs = 0;
  uint32_t usedPostMtx = 0;
  uint32_t fetchedAttrs = 0;
  uint32_t usedIndStages = 0;
  uint32_t indTexMaps = 0;
  uint32_t usedIndMtx = 0;
  uint32_t uniformSize = 0;
  uint8_t flags = 0;  // bit 0 fog, bit 1 lights, bits 2-3 expansion mode

  bool fog() const { return (flags & 1u) != 0; }
  bool lights() const { return (flags & 2u) != 0; }
  uint32_t expansion_mode() const { return (flags >> 2) & 3u; }
  bool operator==(const UniformInfo&) const = default;
};

// The block size before rounding, for callers that check it themselves.
uint32_t unaligned_uniform_size(const UniformInfo& info, const ShaderConfig& config);

// Fills `info` from `config`; `alignment` is the device's uniform offset
// alignment (a power of two; 0 or 1 means none). Fatal "Uniform size exceeds
// maximum: {} > {}" on "vesper::vx" when the rounded size passes 3840.
void build_uniform_info(UniformInfo& info, const ShaderConfig& config, uint32_t alignment = 256);

// The same without the size check: the shape alone.
void analyse_uniform_shape(UniformInfo& info, const ShaderConfig& config, uint32_t alignment);

}  // namespace vesper::gfx::shader
