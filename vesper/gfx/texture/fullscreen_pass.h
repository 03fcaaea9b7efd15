// File: gfx/texture/fullscreen_pass.h
//
// The pieces the texture conversion passes share: a pipeline that draws
// one full-screen triangle (entry points vs_main and fs_main, one colour
// target, no blending), its WGSL, and the pass that clears a target and
// draws it.
// Render worker; errors are caught by the caller's ErrorScope.
#pragma once

#include <cstdint>

#include "gpu/handle.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

// WGSL of the triangle: the VertexOutput struct (pos, uv) and the
// `positions` and `uvs` of its corners; each shader adds its own vs_main.
inline constexpr const char* kFullscreenTriangleWgsl =
    "struct VertexOutput {\n"
    "    @builtin(position) pos: vec4f,\n"
    "    @location(0) uv: vec2f,\n"
    "};\n"
    "var<private> positions: array<vec2f, 3> = array<vec2f, 3>(\n"
    "    vec2f(-1.0, 1.0),\n"
    "    vec2f(-1.0, -3.0),\n"
    "    vec2f(3.0, 1.0),\n"
    ");\n"
    "var<private> uvs: array<vec2f, 3> = array<vec2f, 3>(\n"
    "    vec2f(0.0, 0.0),\n"
    "    vec2f(0.0, 2.0),\n"
    "    vec2f(2.0, 0.0),\n"
    ");\n";

// WGSL intensity(rgb): BT.601 luma of a colour with the video offset.
inline constexpr const char* kIntensityWgsl =
    "fn intensity(rgb: vec3f) -> f32 {\n"
    "    // ITU-R BT.601 luma coefficients\n"
    "    return dot(rgb, vec3f(0.257, 0.504, 0.098)) + 16.0 / 255.0;\n"
    "}\n";

gpu::Handle<WGPURenderPipeline> fullscreen_pipeline(WGPUShaderModule module,
                                                    WGPUPipelineLayout layout, uint32_t format,
                                                    const char* label);

// Clears `target` and draws the triangle with `pipeline` and `bind_group`
// (group 0) in a pass named `label`.
void draw_fullscreen(WGPUCommandEncoder encoder, WGPURenderPipeline pipeline,
                     WGPUBindGroup bind_group, WGPUTextureView target, const char* label);

}  // namespace vesper::gfx
