// Helpers of the GPU tests: start-up on lavapipe (CPU adapter allowed),
// offscreen targets filled with known pixels, and read-back through the
// render worker.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "gpu/handle.h"
#include "support/scratch_dir.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::test {

// The data folder of this test process, for tests that name none: test
// processes running in parallel never share a cache database.
inline const char* process_config_folder() {
  static const test_support::ScratchDir dir{"vesper-gpu"};
  return dir.path().c_str();
}

inline VesperConfig vulkan_config(bool allow_cpu = true) {
  VesperConfig config{};
  config.configPath = process_config_folder();
  config.appName = "Vesper Test";
  config.desiredBackend = kVesperBackendVulkan;
  config.allowCpuAdapter = allow_cpu;
  config.logLevel = kVesperLogWarning;
  config.vsync = false;
  return config;
}

// Starts the runtime. On a loaded machine lavapipe can answer the adapter
// request later than the start waits for, and the start then ends on the
// Null back end: it is tried again a few times before a test gives up.
inline VesperInfo initialize_vulkan(const VesperConfig& config) {
  VesperInfo info{};
  for (int attempt = 0; attempt < 3; ++attempt) {
    info = vesper::initialize(&config);
    if (info.backend == kVesperBackendVulkan) break;
    vesper::shutdown();
  }
  return info;
}

// Pixels of a 4-byte-per-pixel texture, rows packed.
struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  const uint8_t* at(uint32_t x, uint32_t y) const { return &bytes[(size_t{y} * width + x) * 4]; }
};

// A render target of the surface format holding the image.
inline gpu::RenderTarget upload_target(const Image& image) {
  gpu::RenderTarget target;
  gpu::run_on_render_worker([&] {
    target = gpu::create_color_target(image.width, image.height,
                                      static_cast<WGPUTextureFormat>(gpu::surface_format()), 1);
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = target.texture.get();
    destination.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    layout.bytesPerRow = image.width * 4;
    layout.rowsPerImage = image.height;
    const WGPUExtent3D size{image.width, image.height, 1};
    wgpuQueueWriteTexture(gpu::queue(), &destination, image.bytes.data(), image.bytes.size(),
                          &layout, &size);
  });
  return target;
}

inline gpu::Handle<WGPUTexture> offscreen_texture(uint32_t width, uint32_t height) {
  gpu::Handle<WGPUTexture> texture;
  gpu::run_on_render_worker([&] {
    WGPUTextureDescriptor descriptor{};
    descriptor.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = static_cast<WGPUTextureFormat>(gpu::surface_format());
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    texture.reset(wgpuDeviceCreateTexture(gpu::device(), &descriptor));
  });
  return texture;
}

// Submits the encoder's commands and maps `size` bytes of `buffer` for
// reading, waiting 10 s at most. Render worker; true once mapped.
inline bool submit_and_map_read(WGPUCommandEncoder encoder, WGPUBuffer buffer, uint64_t size) {
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  bool mapped = false;
  WGPUBufferMapCallbackInfo callback{};
  callback.mode = WGPUCallbackMode_WaitAnyOnly;
  callback.callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* done, void*) {
    *static_cast<bool*>(done) = status == WGPUMapAsyncStatus_Success;
  };
  callback.userdata1 = &mapped;
  WGPUFutureWaitInfo wait{wgpuBufferMapAsync(buffer, WGPUMapMode_Read, 0, size, callback), 0};
  wgpuInstanceWaitAny(gpu::instance(), 1, &wait, 10'000'000'000);
  return mapped;
}

// The RGBA8 texels of one level of a sampled texture of `format`, read
// through a view of that level with textureLoad in a compute pass, so a
// format that cannot be copied to a buffer reads back too.
inline std::vector<uint8_t> load_level_texels(WGPUTexture texture, WGPUTextureFormat format,
                                              uint32_t width, uint32_t height, uint32_t level) {
  static constexpr const char* kLoadShader = R"(
@group(0) @binding(0) var level: texture_2d<f32>;
@group(0) @binding(1) var<storage, read_write> texels: array<u32>;
@compute @workgroup_size(1)
fn main(@builtin(global_invocation_id) id: vec3u) {
  let size = textureDimensions(level);
  texels[id.y * size.x + id.x] = pack4x8unorm(textureLoad(level, vec2i(id.xy), 0));
}
)";
  const uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
  std::vector<uint8_t> out(size_t{w} * h * 4);
  gpu::run_on_render_worker([&] {
    WGPUDevice device = gpu::device();
    WGPUShaderSourceWGSL wgsl{};
    wgsl.chain.sType = WGPUSType_ShaderSourceWGSL;
    wgsl.code = gpu::str(kLoadShader);
    WGPUShaderModuleDescriptor module_descriptor{};
    module_descriptor.nextInChain = &wgsl.chain;
    gpu::Handle<WGPUShaderModule> module(wgpuDeviceCreateShaderModule(device, &module_descriptor));
    WGPUComputePipelineDescriptor pipeline_descriptor{};
    pipeline_descriptor.compute.module = module.get();
    pipeline_descriptor.compute.entryPoint = gpu::str("main");
    WGPUComputePipeline pipeline = wgpuDeviceCreateComputePipeline(device, &pipeline_descriptor);
    WGPUTextureViewDescriptor view_descriptor{};
    view_descriptor.format = format;
    view_descriptor.dimension = WGPUTextureViewDimension_2D;
    view_descriptor.baseMipLevel = level;
    view_descriptor.mipLevelCount = 1;
    view_descriptor.arrayLayerCount = 1;
    view_descriptor.aspect = WGPUTextureAspect_All;
    gpu::Handle<WGPUTextureView> view(wgpuTextureCreateView(texture, &view_descriptor));
    WGPUBufferDescriptor storage_descriptor{};
    storage_descriptor.usage = WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc;
    storage_descriptor.size = out.size();
    gpu::Handle<WGPUBuffer> storage(wgpuDeviceCreateBuffer(device, &storage_descriptor));
    WGPUBufferDescriptor read_descriptor{};
    read_descriptor.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    read_descriptor.size = out.size();
    gpu::Handle<WGPUBuffer> readback(wgpuDeviceCreateBuffer(device, &read_descriptor));
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].textureView = view.get();
    entries[1].binding = 1;
    entries[1].buffer = storage.get();
    entries[1].size = out.size();
    gpu::Handle<WGPUBindGroupLayout> layout(wgpuComputePipelineGetBindGroupLayout(pipeline, 0));
    WGPUBindGroupDescriptor group_descriptor{};
    group_descriptor.layout = layout.get();
    group_descriptor.entryCount = 2;
    group_descriptor.entries = entries;
    gpu::Handle<WGPUBindGroup> group(wgpuDeviceCreateBindGroup(device, &group_descriptor));
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(device, nullptr));
    WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder.get(), nullptr);
    wgpuComputePassEncoderSetPipeline(pass, pipeline);
    wgpuComputePassEncoderSetBindGroup(pass, 0, group.get(), 0, nullptr);
    wgpuComputePassEncoderDispatchWorkgroups(pass, w, h, 1);
    wgpuComputePassEncoderEnd(pass);
    wgpuComputePassEncoderRelease(pass);
    wgpuCommandEncoderCopyBufferToBuffer(encoder.get(), storage.get(), 0, readback.get(), 0,
                                         out.size());
    const bool mapped = submit_and_map_read(encoder.get(), readback.get(), out.size());
    EXPECT_TRUE(mapped);
    if (mapped) {
      std::memcpy(out.data(), wgpuBufferGetConstMappedRange(readback.get(), 0, out.size()),
                  out.size());
      wgpuBufferUnmap(readback.get());
    }
    wgpuComputePipelineRelease(pipeline);
  });
  return out;
}

// Records a copy of level `mip` of a 4-byte-per-pixel texture (out.width x
// out.height at that level) after the encoder's work, submits it and
// unpacks the rows into out.bytes. Render worker; false, out.bytes
// untouched, when the read-back buffer could not be mapped.
inline bool read_back_rows(WGPUCommandEncoder encoder, WGPUTexture texture, uint32_t mip,
                           Image& out) {
  const uint32_t width = out.width, height = out.height;
  const uint32_t row = (width * 4 + 255) / 256 * 256;
  WGPUBufferDescriptor descriptor{};
  descriptor.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
  descriptor.size = uint64_t{row} * height;
  gpu::Handle<WGPUBuffer> buffer(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
  WGPUTexelCopyTextureInfo from{};
  from.texture = texture;
  from.mipLevel = mip;
  from.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferInfo to{};
  to.buffer = buffer.get();
  to.layout.bytesPerRow = row;
  to.layout.rowsPerImage = height;
  const WGPUExtent3D size{width, height, 1};
  wgpuCommandEncoderCopyTextureToBuffer(encoder, &from, &to, &size);
  if (!submit_and_map_read(encoder, buffer.get(), descriptor.size)) return false;
  const auto* data =
      static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer.get(), 0, descriptor.size));
  out.bytes.resize(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(&out.bytes[size_t{y} * width * 4], data + size_t{y} * row, width * 4);
  }
  wgpuBufferUnmap(buffer.get());
  return true;
}

// Composes a frame whose game image is `source` into a W x H offscreen
// target through the present passes and reads it back.
// A UI layer may be given as a bind group of the copy layout.
inline Image present_offscreen(const gpu::RenderTarget& source, uint32_t width, uint32_t height,
                               WGPUBindGroup layer = nullptr, bool overlay = false) {
  gpu::Handle<WGPUTexture> texture = offscreen_texture(width, height);
  Image out{width, height, {}};
  gpu::run_on_render_worker([&] {
    gpu::Handle<WGPUTextureView> view(wgpuTextureCreateView(texture.get(), nullptr));
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    const gpu::RenderTargetRef ref = source.ref();
    gpu::compose_frame(encoder.get(), view.get(), width, height,
                       gpu::letterbox(width, height, source.width, source.height), layer, overlay,
                       &ref);
    ASSERT_TRUE(read_back_rows(encoder.get(), texture.get(), 0, out));
  });
  return out;
}

// Copies a 4-byte-per-pixel texture into packed rows.
inline Image read_texture(WGPUTexture texture, uint32_t width, uint32_t height, uint32_t mip = 0) {
  Image out{width, height, {}};
  gpu::run_on_render_worker([&] {
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    ASSERT_TRUE(read_back_rows(encoder.get(), texture, mip, out));
  });
  return out;
}

// The runtime brought up on lavapipe for one test.
class GpuRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = vulkan_config();
    info_ = initialize_vulkan(config_);
    ASSERT_EQ(info_.backend, uint32_t{kVesperBackendVulkan});
  }
  void TearDown() override { vesper::shutdown(); }
  VesperConfig config_{};
  VesperInfo info_{};
};

}  // namespace vesper::test
