// The EFB copy after a pass on the render worker: a direct texture copy, or
// a blit through a full-screen triangle when the copy scales, drops the
// alpha or changes the format. Depth copies need conversion pipelines of
// their own; without one they are refused instead of copying colour bytes.
#include <algorithm>
#include <map>
#include <mutex>

#include "gfx/frame/frame.h"
#include "gfx/pass/encode.h"
#include "gfx/texture/copy_conversion.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx::detail {
namespace {

constexpr Module kLog{"vesper::gfx"};

bool is_depth_copy(uint32_t format) {
  switch (format) {
    case 17: case 19: case 22: case 48: case 57: case 58: case 60: return true;
    default: return false;
  }
}

constexpr const char* kBlitSource = R"(
struct CopyUniform {
    offset: vec2f,
    scale: vec2f,
    opaque_alpha: u32,
};
@group(0) @binding(0) var<uniform> copy: CopyUniform;
@group(0) @binding(1) var src: texture_2d<f32>;
@group(0) @binding(2) var samp: sampler;

struct VertexOutput {
    @builtin(position) pos: vec4f,
    @location(0) uv: vec2f,
};

@vertex
fn vs_main(@builtin(vertex_index) index: u32) -> VertexOutput {
    var corners = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));
    var out: VertexOutput;
    let p = corners[index];
    out.pos = vec4f(p, 0.0, 1.0);
    let t = vec2f(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    out.uv = copy.offset + t * copy.scale;
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4f {
    var c = textureSampleLevel(src, samp, in.uv, 0.0);
    if (copy.opaque_alpha != 0u) {
        c.a = 1.0;
    }
    return c;
}
)";

struct Blit {
  std::mutex mutex;
  gpu::Handle<WGPUBindGroupLayout> layout;
  gpu::Handle<WGPUPipelineLayout> pipeline_layout;
  gpu::Handle<WGPUShaderModule> module;
  gpu::Handle<WGPUSampler> nearest, linear;
  std::map<uint32_t, gpu::Handle<WGPURenderPipeline>> pipelines;  // by format
};

Blit& blit() {
  static auto* b = new Blit;  // used until exit
  return *b;
}

WGPURenderPipeline blit_pipeline(uint32_t format) {
  Blit& b = blit();
  WGPUDevice device = gpu::device();
  if (!b.layout) {
    WGPUBindGroupLayoutEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    entries[0].buffer.type = WGPUBufferBindingType_Uniform;
    entries[0].buffer.hasDynamicOffset = 1;
    entries[0].buffer.minBindingSize = 32;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].texture.sampleType = WGPUTextureSampleType_Float;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[2].binding = 2;
    entries[2].visibility = WGPUShaderStage_Fragment;
    entries[2].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor layout{};
    layout.label = gpu::str("TexCopyConv Bind Group Layout");
    layout.entryCount = 3;
    layout.entries = entries;
    b.layout.reset(wgpuDeviceCreateBindGroupLayout(device, &layout));
    WGPUBindGroupLayout layouts[1] = {b.layout.get()};
    WGPUPipelineLayoutDescriptor pipeline_layout{};
    pipeline_layout.bindGroupLayoutCount = 1;
    pipeline_layout.bindGroupLayouts = layouts;
    b.pipeline_layout.reset(wgpuDeviceCreatePipelineLayout(device, &pipeline_layout));
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    wgsl.code = gpu::str(kBlitSource);
    WGPUShaderModuleDescriptor module{};
    module.nextInChain = &wgsl.chain;
    module.label = gpu::str("TexCopyConv Blit");
    b.module.reset(wgpuDeviceCreateShaderModule(device, &module));
    WGPUSamplerDescriptor sampler{};
    sampler.label = gpu::str("TexCopyConv Nearest Sampler");
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = WGPUAddressMode_ClampToEdge;
    sampler.magFilter = sampler.minFilter = WGPUFilterMode_Nearest;
    sampler.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sampler.lodMaxClamp = 32.0f;
    sampler.maxAnisotropy = 1;
    b.nearest.reset(wgpuDeviceCreateSampler(device, &sampler));
    sampler.label = gpu::str("TexCopyConv Linear Sampler");
    sampler.magFilter = sampler.minFilter = WGPUFilterMode_Linear;
    b.linear.reset(wgpuDeviceCreateSampler(device, &sampler));
  }
  auto& pipeline = b.pipelines[format];
  if (!pipeline) {
    WGPUColorTargetState target{};
    target.format = static_cast<WGPUTextureFormat>(format);
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = b.module.get();
    fragment.entryPoint = gpu::str("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPURenderPipelineDescriptor descriptor{};
    descriptor.label = gpu::str("TexCopyConv Blit");
    descriptor.layout = b.pipeline_layout.get();
    descriptor.vertex.module = b.module.get();
    descriptor.vertex.entryPoint = gpu::str("vs_main");
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.multisample.count = 1;
    descriptor.multisample.mask = 0xFFFFFFFF;
    descriptor.fragment = &fragment;
    pipeline.reset(wgpuDeviceCreateRenderPipeline(device, &descriptor));
  }
  return pipeline.get();
}

void blit_copy(WGPUCommandEncoder encoder, const RenderPass& pass, bool linear) {
  const Texture& destination = *pass.copy_destination;
  Blit& b = blit();
  std::lock_guard lock(b.mutex);
  WGPURenderPipeline pipeline = blit_pipeline(destination.format);
  WGPUBindGroupEntry entries[3]{};
  entries[0].binding = 0;
  entries[0].buffer = shared_state().uniform_buffer.get();
  entries[0].size = 32;
  entries[1].binding = 1;
  entries[1].textureView = pass.color_source_view;
  entries[2].binding = 2;
  entries[2].sampler = linear ? b.linear.get() : b.nearest.get();
  WGPUBindGroupDescriptor group{};
  group.layout = b.layout.get();
  group.entryCount = 3;
  group.entries = entries;
  gpu::Handle<WGPUBindGroup> bind_group(wgpuDeviceCreateBindGroup(gpu::device(), &group));
  WGPURenderPassColorAttachment color{};
  color.view = destination.attachment_view != nullptr ? destination.attachment_view : destination.view;
  color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  color.loadOp = WGPULoadOp_Clear;
  color.storeOp = WGPUStoreOp_Store;
  WGPURenderPassDescriptor descriptor{};
  descriptor.label = gpu::str("TexCopyConv Pass");
  descriptor.colorAttachmentCount = 1;
  descriptor.colorAttachments = &color;
  WGPURenderPassEncoder render = wgpuCommandEncoderBeginRenderPass(encoder, &descriptor);
  wgpuRenderPassEncoderSetPipeline(render, pipeline);
  const uint32_t offset = static_cast<uint32_t>(pass.copy_uniform);
  wgpuRenderPassEncoderSetBindGroup(render, 0, bind_group.get(), 1, &offset);
  wgpuRenderPassEncoderDraw(render, 3, 1, 0, 0);
  wgpuRenderPassEncoderEnd(render);
  wgpuRenderPassEncoderRelease(render);
}

}  // namespace

void encode_efb_copy(WGPUCommandEncoder encoder, const RenderPass& pass) {
  const Texture& destination = *pass.copy_destination;
  if (destination.texture == nullptr) return;
  if (is_depth_copy(pass.copy_format)) {
    if (pass.sample_count > 1) {
      kLog.fatal("Depth tex copies from multisampled EFB targets are not supported");
    }
    // Without a depth conversion the copy would carry colour bytes or an
    // invalid binding: the destination keeps what it held.
    kLog.warn("No copy conversion pipeline for depth copy format {}; the copy is skipped",
              pass.copy_format);
    return;
  }
  const int32_t x = std::max(pass.copy_rect[0], 0), y = std::max(pass.copy_rect[1], 0);
  const bool linear = destination.size.width != static_cast<uint32_t>(pass.copy_rect[2]) ||
                      destination.size.height != static_cast<uint32_t>(pass.copy_rect[3]);
  const bool blit_needed = linear || pass.efb_pixel_format != 1 ||
                           destination.format != pass.attachments[0].format;
  if (blit_needed && (destination.attachment_view != nullptr || destination.view != nullptr)) {
    wgpuCommandEncoderPushDebugGroup(encoder, gpu::str("EFB copy convert"));
    blit_copy(encoder, pass, linear);
    wgpuCommandEncoderPopDebugGroup(encoder);
    return;
  }
  wgpuCommandEncoderPushDebugGroup(encoder, gpu::str("EFB copy"));
  const uint32_t W = pass.attachments[0].size.width, H = pass.attachments[0].size.height;
  const uint32_t width = std::min({static_cast<uint32_t>(std::max(pass.copy_rect[2], 0)),
                                   destination.size.width, W - std::min<uint32_t>(x, W)});
  const uint32_t height = std::min({static_cast<uint32_t>(std::max(pass.copy_rect[3], 0)),
                                    destination.size.height, H - std::min<uint32_t>(y, H)});
  if (width != 0 && height != 0 && pass.color_source_texture != nullptr) {
    WGPUTexelCopyTextureInfo src{};
    src.texture = pass.color_source_texture;
    src.origin = {static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0};
    src.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = destination.texture;
    dst.aspect = WGPUTextureAspect_All;
    const WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToTexture(encoder, &src, &dst, &size);
  }
  wgpuCommandEncoderPopDebugGroup(encoder);
}

}  // namespace vesper::gfx::detail
