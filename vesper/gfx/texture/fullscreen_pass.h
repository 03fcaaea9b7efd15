// File: gfx/texture/fullscreen_pass.h
//
// The pieces the texture conversion passes share: a pipeline that draws
// one full-screen triangle (entry points vs_main and fs_main, one colour
// target, no blending) and the pass that clears a target and draws it.
// Render worker; errors are caught by the caller's ErrorScope.
#pragma once

#include <cstdint>

#include "gpu/handle.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

gpu::Handle<WGPURenderPipeline> fullscreen_pipeline(WGPUShaderModule module,
                                                    WGPUPipelineLayout layout, uint32_t format,
                                                    const char* label);

// Clears `target` and draws the triangle with `pipeline` and `bind_group`
// (group 0) in a pass named `label`.
void draw_fullscreen(WGPUCommandEncoder encoder, WGPURenderPipeline pipeline,
                     WGPUBindGroup bind_group, WGPUTextureView target, const char* label);

}  // namespace vesper::gfx
