// The graphics layer's process-wide state: one instance, created by the
// first bring-up and kept until shutdown. Main thread, except what the
// render worker reads while it presents (surface, targets, pipelines),
// which the main thread only replaces after waiting for the worker.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"

namespace vesper::gpu {

struct RenderTarget {
  Handle<WGPUTexture> texture;
  Handle<WGPUTextureView> view;
  Handle<WGPUSampler> sampler;
  uint32_t width = 0;
  uint32_t height = 0;
  WGPUTextureFormat format = WGPUTextureFormat_Undefined;
  uint32_t sample_count = 1;

  RenderTargetRef ref() const {
    return {texture.get(), view.get(), sampler.get(), width, height,
            static_cast<uint32_t>(format), sample_count};
  }
  void release() { *this = RenderTarget{}; }
};

// The present passes' objects; render worker once created.
struct PresentPipelines {
  Handle<WGPUShaderModule> copy_module;
  Handle<WGPUBindGroupLayout> copy_bind_group_layout;
  Handle<WGPUPipelineLayout> copy_pipeline_layout;
  Handle<WGPURenderPipeline> copy_pipeline;
  Handle<WGPURenderPipeline> premultiplied_pipeline;
  Handle<WGPUShaderModule> resample_module;
  Handle<WGPUBindGroupLayout> resample_bind_group_layout;
  Handle<WGPUPipelineLayout> resample_pipeline_layout;
  Handle<WGPURenderPipeline> resample_pipeline;
  Handle<WGPUBuffer> resample_uniforms;
  RenderTarget resample_target;

  void release() { *this = PresentPipelines{}; }
};

struct GpuState {
  Handle<WGPUInstance> instance;
  Handle<WGPUAdapter> adapter;
  Handle<WGPUDevice> device;
  Handle<WGPUQueue> queue;
  Handle<WGPUSurface> surface;

  std::string vendor, architecture, device_name, description;
  WGPUBackendType backend_type = WGPUBackendType_Undefined;
  WGPUAdapterType adapter_type = WGPUAdapterType_Unknown;
  Capabilities caps;
  uint32_t storage_alignment = 16;

  WGPUSurfaceConfiguration surface_template{};
  std::vector<WGPUPresentMode> present_modes;  // as the surface offers them
  WGPUTextureFormat depth_format = WGPUTextureFormat_Depth32Float;
  uint32_t sample_count = 1;
  uint16_t max_anisotropy = 16;
  bool scene_normals_present = false;
  std::atomic<uint32_t> surface_width{0};  // read by the main thread while presenting
  std::atomic<uint32_t> surface_height{0};

  RenderTarget color, resolve, depth, normals;
  uint32_t generation = 0;

  PresentPipelines present;

  std::atomic<uint32_t> pending_samples{0};
  std::atomic<uint8_t> vsync{1};
  // Set when a bring-up completed, cleared at the start of shutdown; makes
  // device loss and uncaptured errors fatal.
  std::atomic<uint8_t> running{0};
  std::atomic<uint32_t> resampler{0};
  // Mirrors whether surface holds a surface, for readers on other threads.
  std::atomic<bool> surface_alive{false};
  // The Null back end came up on a window that offers no native surface
  // (SDL's dummy and offscreen video drivers): frames render into the
  // targets only and are never presented.
  bool offscreen = false;
  // Set by GPU tests before bring-up: Dawn validates every call and keeps
  // its robustness checks (a normal run skips both for speed).
  bool keep_validation = false;
};

GpuState& state();

// Replaces or drops the surface (and forgets its configured size).
void set_surface(WGPUSurface surface);
void drop_surface();

// Render targets (render_targets.cpp).
RenderTarget create_color_target(uint32_t width, uint32_t height, WGPUTextureFormat format,
                                 uint32_t samples);
RenderTarget create_depth_target(uint32_t width, uint32_t height, uint32_t samples);
RenderTarget create_normals_target(uint32_t width, uint32_t height);

// Present passes (present_passes.cpp).
void create_present_pipelines();

}  // namespace vesper::gpu
