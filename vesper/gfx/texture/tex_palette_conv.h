// File: gfx/texture/tex_palette_conv.h
//
// The palette conversion pass: every index of a source texture looked up in
// a TLUT texture (N x 1 RGBA8) and written into a render texture of the
// same size. Runs on the render worker before the pass that samples it.
#pragma once

#include <cstdint>
#include <string>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace detail {
struct PaletteConversion;
}

namespace tex_palette_conv {

inline constexpr uint32_t kDirect = 0, kFromFloat8 = 1, kFromFloat4 = 2;

void initialize();
void shutdown();
std::string shader_source(uint32_t variant);

}  // namespace tex_palette_conv

void convert_palette(WGPUCommandEncoder encoder, const detail::PaletteConversion& conversion);

}  // namespace vesper::gfx
