// Helpers of the GPU tests: start-up on lavapipe (CPU adapter allowed),
// offscreen targets filled with known pixels, and read-back through the
// render worker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/frame/render_worker.h"
#include "gpu/gpu_state.h"
#include "gpu/handle.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/vesper.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::test {

inline VesperConfig vulkan_config(bool allow_cpu = true) {
  VesperConfig config{};
  config.appName = "Vesper Test";
  config.desiredBackend = kVesperBackendVulkan;
  config.allowCpuAdapter = allow_cpu;
  config.logLevel = kVesperLogWarning;
  config.vsync = false;
  return config;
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

// Composes a frame whose game image is `source` into a W x H offscreen
// target through the present passes and reads it back.
// A UI layer may be given as a bind group of the copy layout.
inline Image present_offscreen(const gpu::RenderTarget& source, uint32_t width, uint32_t height,
                               WGPUBindGroup layer = nullptr, bool overlay = false) {
  gpu::Handle<WGPUTexture> texture = offscreen_texture(width, height);
  Image out{width, height, {}};
  gpu::run_on_render_worker([&] {
    const uint32_t row = (width * 4 + 255) / 256 * 256;
    WGPUBufferDescriptor buffer_descriptor{};
    buffer_descriptor.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    buffer_descriptor.size = uint64_t{row} * height;
    gpu::Handle<WGPUBuffer> buffer(wgpuDeviceCreateBuffer(gpu::device(), &buffer_descriptor));
    gpu::Handle<WGPUTextureView> view(wgpuTextureCreateView(texture.get(), nullptr));
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    const gpu::RenderTargetRef ref = source.ref();
    gpu::compose_frame(encoder.get(), view.get(), width, height,
                       gpu::letterbox(width, height, source.width, source.height), layer, overlay,
                       &ref);
    WGPUTexelCopyTextureInfo from{};
    from.texture = texture.get();
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    to.buffer = buffer.get();
    to.layout.bytesPerRow = row;
    to.layout.rowsPerImage = height;
    const WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &from, &to, &size);
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    bool mapped = false;
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* done, void*) {
      *static_cast<bool*>(done) = status == WGPUMapAsyncStatus_Success;
    };
    callback.userdata1 = &mapped;
    WGPUFutureWaitInfo wait{wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, 0,
                                               buffer_descriptor.size, callback),
                            0};
    wgpuInstanceWaitAny(gpu::instance(), 1, &wait, 10'000'000'000);
    ASSERT_TRUE(mapped);
    const auto* data = static_cast<const uint8_t*>(
        wgpuBufferGetConstMappedRange(buffer.get(), 0, buffer_descriptor.size));
    out.bytes.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(&out.bytes[size_t{y} * width * 4], data + size_t{y} * row, width * 4);
    }
    wgpuBufferUnmap(buffer.get());
  });
  return out;
}

// Copies a 4-byte-per-pixel texture into packed rows.
inline Image read_texture(WGPUTexture texture, uint32_t width, uint32_t height, uint32_t mip = 0) {
  Image out{width, height, {}};
  gpu::run_on_render_worker([&] {
    const uint32_t row = (width * 4 + 255) / 256 * 256;
    WGPUBufferDescriptor descriptor{};
    descriptor.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    descriptor.size = uint64_t{row} * height;
    gpu::Handle<WGPUBuffer> buffer(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
    gpu::Handle<WGPUCommandEncoder> encoder(wgpuDeviceCreateCommandEncoder(gpu::device(), nullptr));
    WGPUTexelCopyTextureInfo from{};
    from.texture = texture;
    from.mipLevel = mip;
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    to.buffer = buffer.get();
    to.layout.bytesPerRow = row;
    to.layout.rowsPerImage = height;
    const WGPUExtent3D size{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &from, &to, &size);
    gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer submitted = commands.get();
    wgpuQueueSubmit(gpu::queue(), 1, &submitted);
    bool mapped = false;
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* done, void*) {
      *static_cast<bool*>(done) = status == WGPUMapAsyncStatus_Success;
    };
    callback.userdata1 = &mapped;
    WGPUFutureWaitInfo wait{
        wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, 0, descriptor.size, callback), 0};
    wgpuInstanceWaitAny(gpu::instance(), 1, &wait, 10'000'000'000);
    ASSERT_TRUE(mapped);
    const auto* data =
        static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(buffer.get(), 0, descriptor.size));
    out.bytes.resize(size_t{width} * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(&out.bytes[size_t{y} * width * 4], data + size_t{y} * row, width * 4);
    }
    wgpuBufferUnmap(buffer.get());
  });
  return out;
}

// The runtime brought up on lavapipe for one test.
class GpuRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = vulkan_config();
    info_ = vesper::initialize(&config_);
    ASSERT_EQ(info_.backend, uint32_t{kVesperBackendVulkan});
  }
  void TearDown() override { vesper::shutdown(); }
  VesperConfig config_{};
  VesperInfo info_{};
};

}  // namespace vesper::test
