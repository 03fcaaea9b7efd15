// Test helper: a render pipeline that fills what it covers with one colour,
// built for the targets of a pass (every colour target, its depth format
// and sample count), with a full-screen triangle. Built on the render
// worker when a draw first needs it and kept until `release_solid_pipelines`;
// and the draw of the pass that uses it.
#pragma once

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "gfx/frame/frame_packet.h"
#include "gfx/pass/recorder.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::test {

inline std::mutex& solid_pipeline_mutex() {
  static std::mutex m;
  return m;
}
inline std::map<std::tuple<uint32_t, uint64_t>, gpu::Handle<WGPURenderPipeline>>& solid_pipelines() {
  static std::map<std::tuple<uint32_t, uint64_t>, gpu::Handle<WGPURenderPipeline>> pipelines;
  return pipelines;
}

// `rgba`: 0xRRGGBBAA.
inline WGPURenderPipeline solid_pipeline(uint32_t rgba, const gfx::RenderTargetLayout& layout) {
  std::lock_guard lock(solid_pipeline_mutex());
  auto& slot = solid_pipelines()[{rgba, gfx::hash_render_target_layout(layout)}];
  if (slot) return slot.get();
  const std::string source = fmt::format(R"(
@vertex fn vs_main(@builtin(vertex_index) i: u32) -> @builtin(position) vec4f {{
    var p = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));
    return vec4f(p[i], 0.5, 1.0);
}}
@fragment fn fs_main() -> @location(0) vec4f {{ return vec4f({}, {}, {}, {}) / 255.0; }}
)",
                                         rgba >> 24, rgba >> 16 & 0xFF, rgba >> 8 & 0xFF, rgba & 0xFF);
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = {source.data(), source.size()};
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(gpu::device(), &module_descriptor));
  std::array<WGPUColorTargetState, 8> targets{};
  for (uint32_t i = 0; i < layout.color_count; ++i) {
    targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
    targets[i].writeMask = i == 0 ? WGPUColorWriteMask_All : WGPUColorWriteMask_None;
  }
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = {"fs_main", WGPU_STRLEN};
  fragment.targetCount = layout.color_count;
  fragment.targets = targets.data();
  WGPUDepthStencilState depth{};
  depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
  depth.depthWriteEnabled = WGPUOptionalBool_False;
  depth.depthCompare = WGPUCompareFunction_Always;
  WGPURenderPipelineDescriptor descriptor{};
  descriptor.label = {"Solid Test Pipeline", WGPU_STRLEN};
  descriptor.vertex.module = module.get();
  descriptor.vertex.entryPoint = {"vs_main", WGPU_STRLEN};
  descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  descriptor.depthStencil = layout.depth_format != 0 ? &depth : nullptr;
  descriptor.multisample.count = layout.sample_count;
  descriptor.multisample.mask = 0xFFFFFFFF;
  descriptor.fragment = &fragment;
  slot.reset(wgpuDeviceCreateRenderPipeline(gpu::device(), &descriptor));
  return slot.get();
}

// A draw of the pass (push_draw): the full-screen triangle in the colour
// its data holds (a u32 0xRRGGBBAA), under the pass's viewport and scissor.
inline void solid_draw(const uint8_t* data, WGPURenderPassEncoder pass, const gfx::detail::RenderPass& record) {
  uint32_t rgba;
  std::memcpy(&rgba, data, sizeof rgba);
  wgpuRenderPassEncoderSetPipeline(pass, solid_pipeline(rgba, gfx::pass_render_target_layout(record)));
  wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
}

inline void release_solid_pipelines() {
  std::lock_guard lock(solid_pipeline_mutex());
  solid_pipelines().clear();
}

}  // namespace vesper::test
