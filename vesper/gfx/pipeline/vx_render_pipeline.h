// File: gfx/pipeline/vx_render_pipeline.h
//
// VX render pipelines: the shared texture bind-group layout, the empty
// texture resources bound where a draw samples nothing, the VX pipeline
// layout, and the mapping of a pipeline key's fixed-function state onto a
// WebGPU render pipeline. init/shutdown run on the initialising thread;
// pipelines are built wherever pipelines are compiled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "gfx/frame/frame_packet.h"
#include "gfx/pipeline/vx_config.h"
#include "gpu/handle.h"

namespace vesper::vx {

// Byte 0 alpha output mode, 1 colour written, 2 alpha written, 3 depth written.
using PipelineVariant = std::array<uint8_t, 4>;

// Creates (or replaces) the texture layout, empty sampler, texture, view and
// bind group, and the pipeline layout over the renderer's group 0 and 1
// layouts with 16 bytes of immediates.
void init_render_state();
void shutdown_render_state();

WGPUBindGroupLayout vx_texture_layout();
WGPUBindGroup vx_empty_texture_bind_group();
WGPUPipelineLayout vx_pipeline_layout();
// What a texture map without a texture is bound to (no reference added).
WGPUTextureView vx_empty_texture_view();
WGPUSampler vx_empty_sampler();

// Builds one pipeline; takes over the module's reference. Null when the
// device refuses the descriptor (reported as a warning, never as a device
// error). Fatal "invalid depth fn {}", "unsupported blend mode {}",
// "unsupported logic op {}", "invalid blend factor {}" on "vesper::vx" for
// state that has no WebGPU form.
WGPURenderPipeline build_render_pipeline(const PipelineConfig& config, const gfx::RenderTargetLayout& layout,
                                         PipelineVariant variant, WGPUShaderModule module, const std::string& label);

// The colour target index of the scene normals in the layout, or -1.
int32_t normal_location(const gfx::RenderTargetLayout& layout);

}  // namespace vesper::vx

namespace vesper::gfx {

// Creates a render pipeline and waits for it; a descriptor the device
// refuses gives null and the warning "Failed to create render pipeline
// '{}': {}" (label, the device's message) instead of a device error.
WGPURenderPipeline create_render_pipeline_or_warn(const WGPURenderPipelineDescriptor& d, const std::string& label);

struct CompiledPipeline {
  gpu::Handle<WGPURenderPipeline> main, prepass;
};

// The one or two pipelines of a VX key for a target layout (the prepass
// writes destination alpha where the device lacks dual-source blending).
// A key that culls every face draws nothing: it yields no pipelines.
CompiledPipeline build_vx_pipelines(const vx::PipelineConfig& config, const RenderTargetLayout& layout,
                                    uint64_t pipeline_id);

// Called inside every VX build, where a build holds whatever lock it
// holds while it creates its objects: tests hold a build there. Null
// removes it.
void set_vx_pipeline_build_hook(std::function<void()> hook);

}  // namespace vesper::gfx
