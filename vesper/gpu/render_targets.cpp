// Render targets: the colour and resolve targets the game image is drawn
// into, the depth target and the scene-normals target.
#include "core/core_log.h"
#include "gpu/gpu_state.h"

namespace vesper::gpu {
namespace {

// Builds the textures a frame is drawn into, each bundled with its view and, where wanted, a
// sampler. The public creators choose labels, usage flags, format and sample count, and
// make_target then makes the WebGPU calls. The shared GPU state is read for the device and depth
// format but never changed, so the device must exist first and the caller decides where the
// returned target is kept.
constexpr core::LogModule kLog{"vesper::gpu"};

// A null view_label selects WebGPU's default view, and a null sampler_label leaves the target's
// sampler empty.
RenderTarget make_target(const char* label, const char* view_label, const char* sampler_label,
                         WGPUTextureUsage usage, uint32_t width, uint32_t height,
                         WGPUTextureFormat format, uint32_t samples) {
  RenderTarget target;
  WGPUTextureDescriptor texture{};
  texture.label = str(label);
  texture.usage = usage;
  texture.dimension = WGPUTextureDimension_2D;
  texture.size = {width, height, 1};
  texture.format = format;
  texture.mipLevelCount = 1;
  texture.sampleCount = samples;
  target.texture.reset(wgpuDeviceCreateTexture(state().device.get(), &texture));
  WGPUTextureViewDescriptor view{};
  view.label = str(view_label);
  view.format = format;
  view.dimension = WGPUTextureViewDimension_2D;
  view.mipLevelCount = WGPU_MIP_LEVEL_COUNT_UNDEFINED;
  view.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
  view.aspect = WGPUTextureAspect_All;
  target.view.reset(wgpuTextureCreateView(target.texture.get(), view_label != nullptr ? &view : nullptr));
  if (sampler_label != nullptr) {
    WGPUSamplerDescriptor sampler{};
    sampler.label = str(sampler_label);
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = WGPUAddressMode_ClampToEdge;
    sampler.magFilter = sampler.minFilter = WGPUFilterMode_Linear;
    // The texture has a single mip level, so the mipmap filter and the LOD range below do not
    // affect what is sampled.
    sampler.mipmapFilter = WGPUMipmapFilterMode_Linear;
    sampler.lodMinClamp = 0;
    sampler.lodMaxClamp = 1000;
    sampler.compare = WGPUCompareFunction_Undefined;
    sampler.maxAnisotropy = 1;
    target.sampler.reset(wgpuDeviceCreateSampler(state().device.get(), &sampler));
  }
  // Size is recorded because resize() compares it with the window and ensure_scene_normals()
  // copies it from the colour target.
  target.width = width;
  target.height = height;
  target.format = format;
  target.sample_count = samples;
  return target;
}

}  // namespace

RenderTarget create_color_target(uint32_t width, uint32_t height, WGPUTextureFormat format,
                                 uint32_t samples) {
  // WebGPU does not allow a texture with a zero extent.
  if (width == 0 || height == 0) {
    kLog.fatal("Invalid render texture size! {}x{}, multisampled {}, format {}", width, height,
               samples > 1, static_cast<uint32_t>(format));
  }
  return make_target("Render texture", "Render texture view", "Render sampler",
                     WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                         WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment,
                     width, height, format, samples);
}

RenderTarget create_depth_target(uint32_t width, uint32_t height, uint32_t samples) {
  // WebGPU requires equal sample counts across a pass's attachments, so samples must match the
  // colour target's.
  return make_target("Depth texture", "Depth texture view", "Depth sampler",
                     WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment, width,
                     height, state().depth_format, samples);
}

RenderTarget create_normals_target(uint32_t width, uint32_t height) {
  // Without TextureBinding usage a shader cannot sample this target; it can only be rendered to
  // and copied from.
  return make_target("Scene normals", nullptr, nullptr,
                     WGPUTextureUsage_CopySrc | WGPUTextureUsage_RenderAttachment, width, height,
                     WGPUTextureFormat_RGB10A2Unorm, 1);
}

}  // namespace vesper::gpu
