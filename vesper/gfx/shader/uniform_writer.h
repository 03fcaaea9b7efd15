// File: gfx/shader/uniform_writer.h
//
// The bytes of a VX draw's uniform block from the decoded VX state and the
// resolved texture bindings, in the member order of the generated module.
// Draw-submit thread.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/shader/uniform_info.h"

namespace vesper::gfx::shader {

// The LOD-bias adjustment of a texture with custom mips: log2 of the render
// scale (the smaller of render / logical viewport width and height) over
// the texture's size against the console's.
float custom_mip_lod_bias(float texture_width, float width, const float render_viewport[4],
                          const float logical_viewport[4]);

// Replaces `out` with the block of `info` (padded to info.uniformSize).
void write_uniform_data(const UniformInfo& info, const ShaderConfig& config, std::vector<uint8_t>& out);

}  // namespace vesper::gfx::shader
