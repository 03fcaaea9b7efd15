// The renderer on lavapipe with Dawn's validation on (any WebGPU error is
// fatal and fails the test): frames recycle their packets and staging
// buffers, a synthetic frame reaches the window, texture uploads and
// copies arrive byte-exact, a cancelled staging mapping is survived.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gfx/pass/recorder.h"
#include "gfx/texture/texture_handles.h"
#include "gpu/gpu_state.h"
#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/log.h"
#include "vesper/vesper.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vx/state.h"
// Last: it brings Xlib's macros.
#include "vesper/gpu/screen_capture.h"

namespace vesper::test {
namespace {

std::vector<std::string>& warnings() {
  static std::vector<std::string> lines;
  return lines;
}
std::mutex& warnings_mutex() {
  static std::mutex m;
  return m;
}
void collect(int32_t level, const char*, const char* message, uint32_t length) {
  if (level < kVesperLogWarning) return;
  // Errors (WebGPU validation among them) stay visible: they fail the test.
  if (level >= kVesperLogError) std::fprintf(stderr, "%.*s\n", static_cast<int>(length), message);
  std::lock_guard lock(warnings_mutex());
  warnings().emplace_back(message, length);
}
size_t warned(std::string_view text) {
  std::lock_guard lock(warnings_mutex());
  size_t n = 0;
  for (const auto& line : warnings()) n += line.find(text) != std::string::npos;
  return n;
}

class RendererGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard lock(warnings_mutex());
      warnings().clear();
    }
    gpu::state().keep_validation = true;
    config_ = vulkan_config();
    config_.logCallback = collect;
    info_ = vesper::initialize(&config_);
    ASSERT_EQ(info_.backend, uint32_t{kVesperBackendVulkan});
    for (int i = 0; i < 50 && gpu::color_target().width == 0; ++i) {
      update();
      if (begin_frame()) end_frame(false);
    }
    gfx::wait_idle();
  }
  void TearDown() override {
    vesper::shutdown();
    gpu::state().keep_validation = false;
  }
  // Waits (processing events) until every staging buffer is back.
  static bool pools_full() {
    for (int i = 0; i < 5000; ++i) {
      gfx::wait_idle();
      if (gfx::free_packets() == gfx::kPacketCount &&
          gfx::free_staging_buffers() == gfx::kStagingBufferCount) {
        return true;
      }
      gfx::enqueue_process_events();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }
  VesperConfig config_{};
  VesperInfo info_{};
};

// Copies a 4-byte-per-pixel texture into packed rows.
Image read_texture(WGPUTexture texture, uint32_t width, uint32_t height, uint32_t mip = 0) {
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

// A present callback that only submits the frame's work.
void submit(WGPUCommandEncoder& encoder, gfx::detail::PostSubmitList& callbacks) {
  gpu::Handle<WGPUCommandBuffer> commands(wgpuCommandEncoderFinish(encoder, nullptr));
  WGPUCommandBuffer submitted = commands.get();
  wgpuQueueSubmit(gpu::queue(), 1, &submitted);
  for (auto& callback : callbacks) callback();
}

// A texture handle with no view, for uploads and copies.
gfx::TextureRef plain_texture(uint32_t width, uint32_t height, WGPUTextureFormat format,
                              WGPUTextureUsage usage, const char* label) {
  auto t = std::make_shared<gfx::Texture>();
  t->size = {width, height, 1};
  t->format = format;
  t->label = label;
  gpu::run_on_render_worker([&] {
    WGPUTextureDescriptor descriptor{};
    descriptor.label = gpu::str(label);
    descriptor.usage = usage;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = format;
    descriptor.mipLevelCount = 1;
    descriptor.sampleCount = 1;
    t->texture = wgpuDeviceCreateTexture(gpu::device(), &descriptor);
  });
  return t;
}

TEST_F(RendererGpu, ThousandFramesWithAnEmptyPresentLeaveBothPoolsFull) {
  const uint8_t bytes[64] = {1, 2, 3};
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(gfx::begin_frame()) << i;
    gfx::detail::push_verts(bytes, sizeof bytes, 4);
    gfx::detail::push_uniform(bytes, sizeof bytes);
    gfx::finish();
    gfx::end_frame({});
  }
  EXPECT_TRUE(pools_full());
  EXPECT_EQ(warned("Buffer mapping"), 0u);
}

TEST_F(RendererGpu, ACancelledStagingMappingFailsOneFrameAndTheNextSucceeds) {
  ASSERT_TRUE(pools_full());
  ASSERT_TRUE(gfx::begin_frame());
  const uint32_t s = static_cast<uint32_t>(gfx::detail::current_packet()->staging_index);
  // The mapping after this frame is cancelled, and so is the next one.
  gfx::detail::inject_map_status(s, WGPUMapAsyncStatus_CallbackCancelled);
  gfx::finish();
  gfx::end_frame({});
  for (int i = 0; i < 5000 && gfx::staging_map_state(s) != 0; ++i) {
    gfx::wait_idle();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(pools_full());
  gfx::detail::inject_map_status(s, WGPUMapAsyncStatus_CallbackCancelled);
  // Every other staging buffer is mapped; take them so s is the one tried.
  EXPECT_FALSE(gfx::begin_frame());
  EXPECT_EQ(gfx::free_packets(), gfx::kPacketCount);
  EXPECT_EQ(gfx::free_staging_buffers(), gfx::kStagingBufferCount);
  ASSERT_TRUE(gfx::begin_frame());
  gfx::finish();
  gfx::end_frame({});
  EXPECT_EQ(warned("Buffer mapping CallbackCancelled: "), 2u);
  EXPECT_TRUE(pools_full());
}

TEST_F(RendererGpu, TextureUploadsArriveByteExactAlsoThroughTheOverflowBuffer) {
  // 300 x 7 at a 1280-byte pitch; then one row more than 24 MiB holds.
  const std::pair<uint32_t, uint32_t> sizes[] = {{300, 7}, {2048, 24 * 1024 * 1024 / 8192 + 1}};
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> rows(size_t{width} * 4 * height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7 + i / 1200);
    gfx::TextureRef texture =
        plain_texture(width, height, WGPUTextureFormat_RGBA8Unorm,
                      WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc, "Upload Test");
    ASSERT_TRUE(texture && texture->texture);
    ASSERT_TRUE(gfx::begin_frame());
    gfx::record_texture_upload(rows.data(), width * 4, height, texture, 0, {width, height, 1});
    const bool overflow = gfx::detail::current_packet()->texture_uploads.back().overflow
                              ? true
                              : false;
    EXPECT_EQ(overflow, height > 7) << height;
    gfx::finish();
    gfx::end_frame(submit);
    gfx::wait_idle();
    const Image image = read_texture(texture->texture, width, height);
    EXPECT_TRUE(image.bytes == rows) << height;
  }
}

}  // namespace
}  // namespace vesper::test
