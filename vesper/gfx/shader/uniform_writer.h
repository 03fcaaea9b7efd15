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

// Replaces `out` with the block of `info` (padded to info.uniformSize).
void write_uniform_data(const UniformInfo& info, const ShaderConfig& config, std::vector<uint8_t>& out);

}  // namespace vesper::gfx::shader
