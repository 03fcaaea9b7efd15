// File: gfx/texture/tex_copy_conv.h
//
// EFB copy conversion: render passes that sample the EFB colour or depth
// and write a copy format's texels into a render texture, the scaling blit
// that copies without conversion, and the depth snapshot into an R32Float
// texture. Built at renderer start-up; the encoders run on the render
// worker only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/texture_ref.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

struct CopyConversion {
  uint32_t copy_format = 0;
  WGPUTextureView source = nullptr;
  uint32_t uniform_offset = 0, uniform_size = 0;
  TextureRef destination;
  bool linear_filter = false;
};

namespace tex_copy_conv {

void initialize();
void shutdown();
// The fixed WGSL of a conversion row, of the blit (format 0xFFFFFFFF) and of
// the depth snapshot (multisampled or not); empty for formats with no row.
std::string conversion_source(uint32_t copy_format);
std::string depth_snapshot_source(bool multisampled);
inline constexpr uint32_t kBlit = 0xFFFFFFFF;

}  // namespace tex_copy_conv

bool is_depth_copy_format(uint32_t copy_format);
void convert_copy(WGPUCommandEncoder encoder, const CopyConversion& request);
void blit_copy(WGPUCommandEncoder encoder, const CopyConversion& request);
bool has_depth_snapshot();
void depth_snapshot(WGPUCommandEncoder encoder, WGPUTextureView depth, uint32_t sample_count,
                    WGPUTextureView destination);

}  // namespace vesper::gfx
