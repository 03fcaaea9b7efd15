// The EFB clear pipelines (a family of the pipeline tables, keyed by the
// clear key and the target layout) and the clear draw function.
#include "gfx/pass/clear.h"

#include <cstring>
#include <algorithm>
#include <array>
#include <mutex>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/pipeline/ui_pipelines.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx::clear {
namespace {

constexpr Module kLog{"vesper::gfx"};

// Carried as raw bytes from record_clear_draw() to draw_clear(). The colour, depth and rectangle
// travel here rather than in the pipeline key, so one pipeline serves all clear values.
struct DrawData {
  uint64_t pipeline;
  double color[4];
  float depth;
  uint32_t scissor[4];
};
// The struct has to fit the fixed space a recorded draw has for its data.
static_assert(sizeof(DrawData) <= detail::kDrawData);

void draw_clear(const uint8_t* data, WGPURenderPassEncoder encoder, const detail::RenderPass& pass) {
  DrawData d;
  // Copied out because the byte pointer need not be aligned for the doubles and the 64-bit
  // pipeline id.
  std::memcpy(&d, data, sizeof d);
  // Still compiling, or refused: nothing is drawn.
  if (!bind_single_pipeline(d.pipeline, encoder)) return;
  const WGPUColor color{d.color[0], d.color[1], d.color[2], d.color[3]};
  // The fragment shader writes 1.0 and the blend state multiplies it by this constant, so the
  // constant itself reaches the target.
  wgpuRenderPassEncoderSetBlendConstant(encoder, &color);
  // Equal minimum and maximum depth map the shader's z of 0.0 to the clear depth: depth + 0.0 *
  // (depth - depth) = depth.
  wgpuRenderPassEncoderSetViewport(encoder, 0, 0, static_cast<float>(pass.attachments[0].size.width),
                                   static_cast<float>(pass.attachments[0].size.height), d.depth,
                                   d.depth);
  wgpuRenderPassEncoderSetScissorRect(encoder, d.scissor[0], d.scissor[1], d.scissor[2],
                                      d.scissor[3]);
  // Three vertices at (-1, 1), (-1, -3) and (3, 1) form one triangle that covers the whole clip
  // square; the scissor cuts it to the wanted area.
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
  // The outputs declared here have to agree with the write masks in build_clear_pipeline(): WebGPU
  // rejects a colour target with a nonzero mask that the shader does not write.
  if (key.color || key.alpha) {
    members += fmt::format("    @location({}) color: vec4f,\n", 0);
    body += "    out.color = vec4f(1.0);\n";
  }
  if (key.depth) {
    for (uint32_t i = 0; i < layout.color_count && i < 8; ++i) {
      // A depth clear also zeroes the attachments of role 1. With colour and depth set and role 1
      // at index 1, the struct holds color at location 0 and normal1 at location 1.
      if (layout.colors[i].role != 1) continue;
      members += fmt::format("    @location({0}) normal{0}: vec4f,\n", i);
      body += fmt::format("    out.normal{} = vec4f(0.0);\n", i);
    }
  }
  // WGSL does not allow an empty struct, so a shader without outputs gets a plain function, as in
  // a depth-only clear with no role 1 attachment.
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
  // Resolved while recording, against the target layout current at this moment; the draw function
  // later only looks the id up.
  d.pipeline = resolve_clear_pipeline(key);
  for (int i = 0; i < 4; ++i) d.color[i] = color[i];
  d.depth = depth;
  std::memcpy(d.scissor, scissor, sizeof d.scissor);
  push_draw(draw_clear, &d, sizeof d);
}

CompiledPipeline build_clear_pipeline(const PipelineConfig& key, const RenderTargetLayout& layout) {
  CompiledPipeline out;
  WGPUDevice device = gpu::device();
  if (device == nullptr) return out;
  // Declared before the module and layout handles, so they are destroyed while the lock, if one
  // was needed, is still held.
  const auto lock = build_device_lock();
  const std::string source = shader_source(key, layout);
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  // Points into source without copying, so the string has to live until the module has been
  // created.
  wgsl.code = {source.data(), source.size()};
  WGPUShaderModuleDescriptor module_descriptor{};
  module_descriptor.nextInChain = &wgsl.chain;
  module_descriptor.label = gpu::str("EFB Clear Module");
  gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(device, &module_descriptor));
  WGPUPipelineLayoutDescriptor layout_descriptor{};
  gpu::Handle<WGPUPipelineLayout> pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &layout_descriptor));

  WGPUBlendState blend{};
  // Result = source * constant + destination * 0, so the old contents do not show through.
  blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero};
  blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero};
  std::array<WGPUColorTargetState, 8> targets{};
  const uint32_t count = std::min<uint32_t>(layout.color_count, 8);
  for (uint32_t i = 0; i < count; ++i) {
    targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
    if (i == 0) {
      targets[i].blend = &blend;
      // Colour and alpha can be cleared separately: the mask leaves the other channels of the
      // first target untouched.
      targets[i].writeMask =
          (key.color ? WGPUColorWriteMask_Red | WGPUColorWriteMask_Green | WGPUColorWriteMask_Blue : 0) |
          (key.alpha ? WGPUColorWriteMask_Alpha : 0);
    } else {
      // The remaining targets must still be listed, since a pipeline has to match its pass's
      // attachments; those not being cleared are masked off.
      targets[i].writeMask =
          key.depth && layout.colors[i].role == 1 ? WGPUColorWriteMask_All : WGPUColorWriteMask_None;
    }
  }
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = gpu::str("fs_main");
  fragment.targetCount = count;
  fragment.targets = targets.data();
  WGPUDepthStencilState depth{};
  depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
  depth.depthWriteEnabled = key.depth ? WGPUOptionalBool_True : WGPUOptionalBool_False;
  // The clear must win over whatever depth is stored, so the test always passes; whether depth is
  // written depends on the key alone.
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
  // The depth state stays even when the key clears no depth, because the pipeline must match a
  // pass that has a depth attachment. Only a layout without a depth format omits it.
  descriptor.depthStencil = layout.depth_format != 0 ? &depth : nullptr;
  descriptor.multisample.count = layout.sample_count == 0 ? 1 : layout.sample_count;
  descriptor.multisample.mask = 0xFFFFFFFF;
  descriptor.fragment = &fragment;
  out.main.reset(create_render_pipeline_or_warn(descriptor, label));
  return out;
}

void register_pipeline_builder() {
  set_pipeline_builder(ShaderType::Clear, [](const uint8_t* config, size_t size, const RenderTargetLayout& layout,
                                             uint64_t) {
    PipelineConfig key;
    // Flags other than 0 or 1 are no bool values.
    if (config == nullptr || size != sizeof key || config[4] > 1 || config[5] > 1 || config[6] > 1) {
      return CompiledPipeline{};
    }
    std::memcpy(&key, config, sizeof key);
    return build_clear_pipeline(key, layout);
  });
}

uint64_t resolve_clear_pipeline(const PipelineConfig& key) {
  const RenderTargetLayout layout = current_render_target_layout();
  record_pipeline_use(ShaderType::Clear, &key, sizeof key, current_frame(), true);
  // Unless blocking pipelines are on, the build may still be running when the draw executes;
  // draw_clear() then skips the draw.
  return resolve_pipeline(ShaderType::Clear, &key, sizeof key, layout,
                          blocking_pipelines() ? PipelinePriority::Blocking : PipelinePriority::Async);
}

}  // namespace vesper::gfx::clear
