// The present passes: the opaque and premultiplied-alpha copy pipelines
// that draw a texture into the surface, and the resample pass that brings
// the game image to the letterbox size (bilinear or area average).
#include <cmath>

#include "core/core_log.h"
#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "vesper/gpu/present.h"

namespace vesper::gpu {
namespace {

// Builds the present pipelines once and then, for each composed game image, renders the source
// into an intermediate target of the letterbox's size. compose_frame wraps that target with
// copy_bind_group and draws it into the surface, so scaling happens here and the copy stays one to
// one. The objects live in state().present and refer to each other by layout: shader bindings,
// layout entries and bind group entries must agree in number and kind. create_present_pipelines
// has to run first, with the device and the surface format already set, and resample_for_present
// must run on the render worker.
constexpr core::LogModule kLog{"vesper::gpu"};

// One triangle covering the viewport, without vertex buffers.
#define VESPER_FULLSCREEN_VS                                                        \
  "struct VertexOutput {\n"                                                       \
  "  @builtin(position) position: vec4<f32>,\n"                                   \
  "  @location(0) uv: vec2<f32>,\n"                                               \
  "};\n"                                                                          \
  "@vertex fn vs_main(@builtin(vertex_index) index: u32) -> VertexOutput {\n"     \
  "  var positions = array<vec2<f32>, 3>(vec2(-1.0, 1.0), vec2(-1.0, -3.0), vec2(3.0, 1.0));\n" \
  "  var uvs = array<vec2<f32>, 3>(vec2(0.0, 0.0), vec2(0.0, 2.0), vec2(2.0, 0.0));\n" \
  "  var out: VertexOutput;\n"                                                    \
  "  out.position = vec4(positions[index], 0.0, 1.0);\n"                          \
  "  out.uv = uvs[index];\n"                                                      \
  "  return out;\n"                                                               \
  "}\n"

// The triangle overshoots the viewport so that its visible part spans uv 0 to 1: uv runs from 0 to
// 2 over clip x -1 to 3, so the right edge at x = 1 gets uv 1. uv (0, 0) is the top left. The
// opaque entry forces alpha to 1, while the premultiplied one passes alpha on for blending. Both
// use the same two bindings, so one layout serves both pipelines.
constexpr const char kCopyShader[] = VESPER_FULLSCREEN_VS R"(
@group(0) @binding(0) var s: sampler;
@group(0) @binding(1) var t: texture_2d<f32>;

@fragment fn fs_opaque(in: VertexOutput) -> @location(0) vec4<f32> {
  return vec4(textureSample(t, s, in.uv).rgb, 1.0);
}

@fragment fn fs_premultiplied_alpha(in: VertexOutput) -> @location(0) vec4<f32> {
  return textureSample(t, s, in.uv);
}
)";

// Mode 1 averages by area; other values use the filtered sample. Along one axis, with 6 source
// texels drawn to 4 pixels, the pixel centred at 1.5 covers 1.5 to 3.0: texel 1 weighs 0.5, texel
// 2 weighs 1, and the sum is divided by 1.5. Dividing by the weights actually visited keeps the
// brightness right when the 16-texel limit cuts the loop short. The Uniforms fields must keep the
// order and types of the struct written in resample_for_present.
constexpr const char kResampleShader[] = VESPER_FULLSCREEN_VS R"(
struct Uniforms {
  sampler_mode: u32,
  frame_width: f32,
  frame_height: f32,
};
@group(0) @binding(0) var<uniform> u: Uniforms;
@group(0) @binding(1) var s: sampler;
@group(0) @binding(2) var t: texture_2d<f32>;

// The weighted mean of the source texels under the output pixel at p (its
// centre), at most 16 x 16 of them.
fn area_average(p: vec2<f32>) -> vec4<f32> {
  let size = vec2<f32>(textureDimensions(t, 0));
  let target_size = max(vec2(u.frame_width, u.frame_height), vec2(1.0, 1.0));
  let lo = clamp((p - 0.5) / target_size, vec2(0.0), vec2(1.0)) * size;
  let hi = clamp((p + 0.5) / target_size, vec2(0.0), vec2(1.0)) * size;
  let first = vec2<i32>(floor(lo));
  let last = vec2<i32>(ceil(hi));
  let max_texel = vec2<i32>(textureDimensions(t, 0)) - vec2(1, 1);
  var sum = vec4(0.0);
  var total = 0.0;
  for (var iy = 0; iy < 16; iy++) {
    let sy = first.y + iy;
    if (sy >= last.y) { break; }
    let wy = max(min(hi.y, f32(sy + 1)) - max(lo.y, f32(sy)), 0.0);
    for (var ix = 0; ix < 16; ix++) {
      let sx = first.x + ix;
      if (sx >= last.x) { break; }
      let wx = max(min(hi.x, f32(sx + 1)) - max(lo.x, f32(sx)), 0.0);
      let w = wx * wy;
      sum += w * textureLoad(t, clamp(vec2(sx, sy), vec2(0, 0), max_texel), 0);
      total += w;
    }
  }
  return sum / max(total, 0.000001);
}

@fragment fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
  var color = textureSample(t, s, in.uv);
  if (u.sampler_mode == 1u) {
    color = area_average(in.position.xy);
  }
  return vec4(color.rgb, 1.0);
}
)";

// The WGSL text travels as a chained struct, recognised by its sType. The caller owns the returned
// module, as with the other create functions here.
WGPUShaderModule create_module(const char* label, const char* code) {
  WGPUShaderSourceWGSL wgsl{};
  wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
  wgsl.code = str(code);
  WGPUShaderModuleDescriptor descriptor{};
  descriptor.nextInChain = &wgsl.chain;
  descriptor.label = str(label);
  return wgpuDeviceCreateShaderModule(state().device.get(), &descriptor);
}

WGPUBindGroupLayoutEntry sampler_entry(uint32_t binding) {
  WGPUBindGroupLayoutEntry entry{};
  entry.binding = binding;
  entry.visibility = WGPUShaderStage_Fragment;
  // A filtering sampler is valid only with a filterable texture, which is what the Float sample
  // type in texture_entry declares; change the two together.
  entry.sampler.type = WGPUSamplerBindingType_Filtering;
  return entry;
}

WGPUBindGroupLayoutEntry texture_entry(uint32_t binding) {
  WGPUBindGroupLayoutEntry entry{};
  entry.binding = binding;
  entry.visibility = WGPUShaderStage_Fragment;
  entry.texture.sampleType = WGPUTextureSampleType_Float;
  entry.texture.viewDimension = WGPUTextureViewDimension_2D;
  return entry;
}

WGPUBindGroupLayout create_layout(const WGPUBindGroupLayoutEntry* entries, size_t count) {
  WGPUBindGroupLayoutDescriptor descriptor{};
  descriptor.entryCount = count;
  descriptor.entries = entries;
  return wgpuDeviceCreateBindGroupLayout(state().device.get(), &descriptor);
}

WGPUPipelineLayout create_pipeline_layout(WGPUBindGroupLayout group) {
  WGPUPipelineLayoutDescriptor descriptor{};
  // The single layout becomes group 0, matching @group(0) in both shaders.
  descriptor.bindGroupLayoutCount = 1;
  descriptor.bindGroupLayouts = &group;
  return wgpuDeviceCreatePipelineLayout(state().device.get(), &descriptor);
}

WGPURenderPipeline create_pipeline(const char* label, WGPUPipelineLayout layout,
                                   WGPUShaderModule module, const char* fragment_entry,
                                   const WGPUBlendState* blend) {
  WGPUColorTargetState target{};
  // The format is fixed into the pipeline, so a pass that uses it needs an attachment of this same
  // format. The resample target takes its format from the source image, so that has to match as
  // well. If the surface format changes, the pipelines must be rebuilt.
  target.format = state().surface_template.format;
  // Null means no blending: the fragment's output overwrites the target.
  target.blend = blend;
  target.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module;
  fragment.entryPoint = str(fragment_entry);
  fragment.targetCount = 1;
  fragment.targets = &target;
  WGPURenderPipelineDescriptor descriptor{};
  descriptor.label = str(label);
  descriptor.layout = layout;
  descriptor.vertex.module = module;
  descriptor.vertex.entryPoint = str("vs_main");
  descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  descriptor.primitive.frontFace = WGPUFrontFace_CCW;
  descriptor.primitive.cullMode = WGPUCullMode_None;
  descriptor.multisample.count = 1;
  descriptor.multisample.mask = 0xFFFFFFFF;
  descriptor.fragment = &fragment;
  return wgpuDeviceCreateRenderPipeline(state().device.get(), &descriptor);
}

}  // namespace

void create_present_pipelines() {
  PresentPipelines& p = state().present;
  // Makes the function usable for a rebuild. The cached resample target goes too, and the next
  // resample_for_present creates it again.
  p.release();
  p.copy_module.reset(create_module("XFB Copy Module", kCopyShader));
  // Order and binding numbers follow kCopyShader, and copy_bind_group fills the same slots.
  const WGPUBindGroupLayoutEntry copy_entries[] = {sampler_entry(0), texture_entry(1)};
  p.copy_bind_group_layout.reset(create_layout(copy_entries, 2));
  p.copy_pipeline_layout.reset(create_pipeline_layout(p.copy_bind_group_layout.get()));
  p.copy_pipeline.reset(create_pipeline("XFB Copy Pipeline", p.copy_pipeline_layout.get(),
                                        p.copy_module.get(), "fs_opaque", nullptr));
  // The layer's colour already contains its alpha, so the source factor is One. A layer pixel
  // (0.5, 0, 0, 0.5) over opaque blue (0, 0, 1, 1) gives (0.5, 0, 0.5, 1). Using source alpha as
  // the factor would darken the layer a second time.
  WGPUBlendState premultiplied{};
  premultiplied.color = {WGPUBlendOperation_Add, WGPUBlendFactor_One,
                         WGPUBlendFactor_OneMinusSrcAlpha};
  premultiplied.alpha = premultiplied.color;
  p.premultiplied_pipeline.reset(create_pipeline("XFB Premultiplied Alpha Copy Pipeline",
                                                 p.copy_pipeline_layout.get(), p.copy_module.get(),
                                                 "fs_premultiplied_alpha", &premultiplied));

  p.resample_module.reset(create_module("Present Resample Module", kResampleShader));
  WGPUBindGroupLayoutEntry uniforms{};
  uniforms.binding = 0;
  uniforms.visibility = WGPUShaderStage_Fragment;
  uniforms.buffer.type = WGPUBufferBindingType_Uniform;
  // Bind groups must bind at least this many bytes, so it goes together with the buffer size below
  // and the entry size in resample_for_present.
  uniforms.buffer.minBindingSize = 16;
  const WGPUBindGroupLayoutEntry resample_entries[] = {uniforms, sampler_entry(1),
                                                       texture_entry(2)};
  p.resample_bind_group_layout.reset(create_layout(resample_entries, 3));
  p.resample_pipeline_layout.reset(create_pipeline_layout(p.resample_bind_group_layout.get()));
  p.resample_pipeline.reset(create_pipeline("Present Resample Pipeline",
                                            p.resample_pipeline_layout.get(),
                                            p.resample_module.get(), "fs_main", nullptr));
  WGPUBufferDescriptor buffer{};
  buffer.label = str("Present Resample Uniform Buffer");
  // CopyDst is what allows wgpuQueueWriteBuffer to fill the buffer for each resample.
  buffer.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
  buffer.size = 16;
  p.resample_uniforms.reset(wgpuDeviceCreateBuffer(state().device.get(), &buffer));
}

// Draws the given source, or resolved_target() when it is null, into the cached target and returns
// a reference to that target. The pass is only recorded; the pixels exist once the encoder is
// submitted. The result does not own its objects and lasts until the target is replaced or the
// pipelines are released.
RenderTargetRef resample_for_present(WGPUCommandEncoderImpl* encoder, const Viewport& letterbox,
                                     const RenderTargetRef* given_source) {
  GpuState& s = state();
  PresentPipelines& p = s.present;
  const RenderTargetRef source = given_source != nullptr ? *given_source : resolved_target();
  auto target_size = [](float size) {
    // An empty letterbox still yields a 1 x 1 target, because a texture cannot have a zero side;
    // compose_frame then skips the draw.
    const long rounded = std::lround(std::max(size, 1.0f));
    return static_cast<uint32_t>(std::max(rounded, 1L));
  };
  const uint32_t width = target_size(letterbox.width);
  const uint32_t height = target_size(letterbox.height);
  RenderTarget& target = p.resample_target;
  // The texture is kept between frames and replaced only when the size or format differs, so a
  // steady window allocates nothing here.
  if (!target.texture || target.width != width || target.height != height ||
      static_cast<uint32_t>(target.format) != source.format) {
    target = create_color_target(width, height, static_cast<WGPUTextureFormat>(source.format), 1);
  }
  // The uniform buffer and the cached target are shared and have no lock, so one thread has to own
  // them.
  if (!gfx::render_worker::is_worker_thread()) {
    kLog.fatal("Present resample queue write must run on the render worker");
  }
  struct {
    uint32_t mode;
    float width;
    float height;
  } uniforms{s.resampler.load() == 1 ? 1u : 0u, static_cast<float>(width),
             static_cast<float>(height)};
  // Guards against padding that would shift the fields away from the 4-byte steps the shader
  // reads. The buffer's last 4 bytes are not written, and the shader does not use them.
  static_assert(sizeof uniforms == 12);
  // The write takes effect on the queue before the encoder's later submit. Two resamples recorded
  // ahead of one submit would therefore both read the values written last.
  wgpuQueueWriteBuffer(s.queue.get(), p.resample_uniforms.get(), 0, &uniforms, sizeof uniforms);

  WGPUBindGroupEntry entries[3] = {};
  entries[0].binding = 0;
  entries[0].buffer = p.resample_uniforms.get();
  entries[0].size = 16;
  entries[1].binding = 1;
  entries[1].sampler = source.sampler;
  entries[2].binding = 2;
  entries[2].textureView = source.view;
  WGPUBindGroupDescriptor group_descriptor{};
  group_descriptor.layout = p.resample_bind_group_layout.get();
  group_descriptor.entryCount = 3;
  group_descriptor.entries = entries;
  // Built anew each time because the source's view may differ from call to call. The recorded pass
  // keeps the group alive after this handle releases it.
  Handle<WGPUBindGroup> group(wgpuDeviceCreateBindGroup(s.device.get(), &group_descriptor));

  WGPURenderPassColorAttachment attachment{};
  attachment.view = target.view.get();
  attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  attachment.loadOp = WGPULoadOp_Clear;
  attachment.storeOp = WGPUStoreOp_Store;
  attachment.clearValue = {0, 0, 0, 0};
  WGPURenderPassDescriptor pass_descriptor{};
  pass_descriptor.label = str("Present resample render pass");
  pass_descriptor.colorAttachmentCount = 1;
  pass_descriptor.colorAttachments = &attachment;
  Handle<WGPURenderPassEncoder> pass(wgpuCommandEncoderBeginRenderPass(encoder, &pass_descriptor));
  wgpuRenderPassEncoderSetPipeline(pass.get(), p.resample_pipeline.get());
  wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
  wgpuRenderPassEncoderSetViewport(pass.get(), 0, 0, static_cast<float>(width),
                                   static_cast<float>(height), 0, 1);
  wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
  wgpuRenderPassEncoderEnd(pass.get());
  return target.ref();
}

// Returns a new reference that the caller must release; compose_frame does so by putting it in a
// Handle. The group can be used with both the opaque and the premultiplied copy pipeline.
WGPUBindGroupImpl* copy_bind_group(const RenderTargetRef& target) {
  WGPUBindGroupEntry entries[2] = {};
  entries[0].binding = 0;
  entries[0].sampler = target.sampler;
  entries[1].binding = 1;
  entries[1].textureView = target.view;
  WGPUBindGroupDescriptor descriptor{};
  descriptor.layout = state().present.copy_bind_group_layout.get();
  descriptor.entryCount = 2;
  descriptor.entries = entries;
  return wgpuDeviceCreateBindGroup(state().device.get(), &descriptor);
}

}  // namespace vesper::gpu
