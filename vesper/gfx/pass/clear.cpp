// The EFB clear pipelines (cached per key and target layout) and the clear
// draw function.
#include "gfx/pass/clear.h"

#include <cstring>
#include <map>
#include <mutex>

#include "gfx/pass/encode.h"
#include "gfx/pass/error_scope.h"
#include "gfx/pass/recorder.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx::clear {
namespace {

constexpr Module kLog{"vesper::gfx"};

struct DrawData {
  PipelineConfig key;
  double color[4];
  float depth;
  uint32_t scissor[4];
};
static_assert(sizeof(DrawData) <= detail::kDrawData);

struct Pipelines {
  std::mutex mutex;
  std::map<std::pair<uint64_t, uint32_t>, gpu::Handle<WGPURenderPipeline>> cache;
};

Pipelines& pipelines() {
  static auto* p = new Pipelines;  // used until exit
  return *p;
}

uint32_t key_bits(const PipelineConfig& key) {
  return (key.color ? 1u : 0u) | (key.alpha ? 2u : 0u) | (key.depth ? 4u : 0u);
}

gpu::Handle<WGPURenderPipeline> build_pipeline(const PipelineConfig& key,
                                               const RenderTargetLayout& layout) {
  WGPUDevice device = gpu::device();
  ErrorScope scope;
  const std::string source = shader_source(key, layout);
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = {source.data(), source.size()};
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  module_descriptor.label = gpu::str("EFB Clear Module");
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(device, &module_descriptor));
  WGPUPipelineLayoutDescriptor layout_descriptor{};
  gpu::Handle<WGPUPipelineLayout> pipeline_layout(
      wgpuDeviceCreatePipelineLayout(device, &layout_descriptor));

  WGPUBlendState blend{};
  blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero};
  blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero};
  std::array<WGPUColorTargetState, 8> targets{};
  for (uint32_t i = 0; i < layout.color_count && i < 8; ++i) {
    targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
    if (i == 0) {
      targets[i].blend = &blend;
      targets[i].writeMask = (key.color ? WGPUColorWriteMask_Red | WGPUColorWriteMask_Green |
                                              WGPUColorWriteMask_Blue
                                        : 0) |
                             (key.alpha ? WGPUColorWriteMask_Alpha : 0);
    } else {
      targets[i].writeMask =
          key.depth && layout.colors[i].role == 1 ? WGPUColorWriteMask_All : WGPUColorWriteMask_None;
    }
  }
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = gpu::str("fs_main");
  fragment.targetCount = layout.color_count;
  fragment.targets = targets.data();
  WGPUDepthStencilState depth{};
  depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
  depth.depthWriteEnabled = key.depth ? WGPUOptionalBool_True : WGPUOptionalBool_False;
  depth.depthCompare = WGPUCompareFunction_Always;
  depth.stencilReadMask = 0xFFFFFFFF;
  depth.stencilWriteMask = 0xFFFFFFFF;
  const std::string label = pipeline_label(key);
  WGPURenderPipelineDescriptor descriptor{};
  descriptor.label = {label.data(), label.size()};
  descriptor.layout = pipeline_layout.get();
  descriptor.vertex.module = module.get();
  descriptor.vertex.entryPoint = gpu::str("vs_main");
  descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  descriptor.primitive.cullMode = WGPUCullMode_None;
  descriptor.depthStencil = layout.depth_format != 0 ? &depth : nullptr;
  descriptor.multisample.count = layout.sample_count;
  descriptor.multisample.mask = 0xFFFFFFFF;
  descriptor.fragment = &fragment;
  gpu::Handle<WGPURenderPipeline> pipeline(wgpuDeviceCreateRenderPipeline(device, &descriptor));
  std::string error;
  if (!scope.ok(&error)) {
    // A refused pipeline is an error object: its draws are skipped instead.
    kLog.error("{} was refused: {}", label, error);
    pipeline.reset();
  }
  return pipeline;
}

WGPURenderPipeline get_pipeline(const PipelineConfig& key, const RenderTargetLayout& layout) {
  Pipelines& p = pipelines();
  std::lock_guard lock(p.mutex);
  // Built once per key and layout, also when the device refuses it.
  auto [slot, inserted] = p.cache.try_emplace({layout.hash, key_bits(key)});
  if (inserted) slot->second = build_pipeline(key, layout);
  return slot->second.get();
}

void draw_clear(const uint8_t* data, WGPURenderPassEncoder encoder, const detail::RenderPass& pass) {
  DrawData d;
  std::memcpy(&d, data, sizeof d);
  WGPURenderPipeline pipeline = get_pipeline(d.key, pass_render_target_layout(pass));
  if (pipeline == nullptr) return;
  detail::set_pipeline_cached(pipeline, encoder);
  const WGPUColor color{d.color[0], d.color[1], d.color[2], d.color[3]};
  wgpuRenderPassEncoderSetBlendConstant(encoder, &color);
  wgpuRenderPassEncoderSetViewport(encoder, 0, 0, static_cast<float>(pass.attachments[0].size.width),
                                   static_cast<float>(pass.attachments[0].size.height), d.depth,
                                   d.depth);
  wgpuRenderPassEncoderSetScissorRect(encoder, d.scissor[0], d.scissor[1], d.scissor[2],
                                      d.scissor[3]);
  wgpuRenderPassEncoderDraw(encoder, 3, 1, 0, 0);
}

}  // namespace

std::string shader_source(const PipelineConfig& key, const RenderTargetLayout& layout) {
  std::string out =
      "\nstruct VertexOutput {\n    @builtin(position) pos: vec4<f32>,\n};\n\nvar<private> pos: "
      "array<vec2<f32>, 3> = array<vec2<f32>, 3>(\n    vec2(-1.0, 1.0),\n    vec2(-1.0, -3.0),\n   "
      " vec2(3.0, 1.0),\n);\n\n@vertex\nfn vs_main(@builtin(vertex_index) vtxIdx: u32) -> "
      "VertexOutput {\n    var out: VertexOutput;\n    out.pos = vec4<f32>(pos[vtxIdx], 0.0, "
      "1.0);\n    return out;\n}\n";
  std::string members, body;
  if (key.color || key.alpha) {
    members += fmt::format("    @location({}) color: vec4f,\n", 0);
    body += "    out.color = vec4f(1.0);\n";
  }
  if (key.depth) {
    for (uint32_t i = 0; i < layout.color_count && i < 8; ++i) {
      if (layout.colors[i].role != 1) continue;
      members += fmt::format("    @location({0}) normal{0}: vec4f,\n", i);
      body += fmt::format("    out.normal{} = vec4f(0.0);\n", i);
    }
  }
  if (members.empty()) {
    out += "\n@fragment\nfn fs_main() {\n}\n";
  } else {
    out += fmt::format(
        "\nstruct FragmentOutput {{\n{0}}};\n@fragment\nfn fs_main() -> FragmentOutput {{\n    "
        "var out: FragmentOutput;\n{1}    return out;\n}}\n",
        members, body);
  }
  return out;
}

std::string pipeline_label(const PipelineConfig& key) {
  return fmt::format("EFB Clear Pipeline (color {}, alpha {}, depth {})", key.color, key.alpha,
                     key.depth);
}

void record_clear_draw(const PipelineConfig& key, const float color[4], float depth,
                       const uint32_t scissor[4]) {
  DrawData d{};
  d.key = key;
  for (int i = 0; i < 4; ++i) d.color[i] = color[i];
  d.depth = depth;
  std::memcpy(d.scissor, scissor, sizeof d.scissor);
  push_draw(draw_clear, &d, sizeof d);
}

void clear_pipelines() {
  Pipelines& p = pipelines();
  std::lock_guard lock(p.mutex);
  p.cache.clear();
}

}  // namespace vesper::gfx::clear
