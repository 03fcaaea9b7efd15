// Frame slots, staging buffers and the frame-buffer pass of the game image,
// encoded on the render worker.
#include "gfx/frame/frame.h"

#include <SDL3/SDL.h>

#include <array>
#include <atomic>
#include <mutex>

#include "core/core_log.h"
#include "gfx/frame/render_worker.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/texture_lifetime.h"
#include "gfx/texture/ui_bind_groups.h"
#include "gpu/handle.h"
#include "vesper/clock.h"
#include "vesper/gfx/present_rate.h"
#include "vesper/gpu/gpu.h"

namespace vesper::gfx {
namespace {

constexpr core::LogModule kLog{"vesper::gfx"};
constexpr size_t kFrameSlots = 3;
constexpr uint64_t kStagingSize = 1u << 20;  // 1 MiB per frame for the frame's writers
constexpr uint64_t kSharedSize = 1u << 20;

struct StagingBuffer {
  gpu::Handle<WGPUBuffer> buffer;
  std::atomic<bool> mapped{false};
  void* data = nullptr;
};

struct FrameState {
  gpu::Handle<WGPUBuffer> shared_uniform, shared_vertex, shared_index, shared_storage;
  std::array<StagingBuffer, kFrameSlots> staging;
  std::atomic<int> frames_in_flight{0};
  uint64_t frame_index = 0;
  // The frame being recorded (main thread).
  bool recording = false;
  bool first_pass = true;
  bool first_pass_has_draws = false;
  bool clears_cancelled = false;
  uint32_t begin_generation = 0;
  size_t slot = 0;
  std::array<float, 4> clear_color{0, 0, 0, 1};
  // Render worker.
  int64_t last_present_ns = 0;
  std::atomic<uint64_t> presents{0};
  std::atomic<int64_t> present_interval_ns{0};
};

FrameState& frame_state() {
  static FrameState* f = new FrameState();  // never destroyed
  return *f;
}

PresentRate& present_rate() {
  static PresentRate* rate = new PresentRate();  // never destroyed
  return *rate;
}

int64_t host_now_ns() {
  return clock::counter_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
}

gpu::Handle<WGPUBuffer> create_buffer(const std::string& label, WGPUBufferUsage usage,
                                      uint64_t size, bool mapped) {
  WGPUBufferDescriptor descriptor{};
  descriptor.label = {label.c_str(), label.size()};
  descriptor.usage = usage;
  descriptor.size = size;
  descriptor.mappedAtCreation = mapped ? 1 : 0;
  return gpu::Handle<WGPUBuffer>(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
}

void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
  auto* staging = static_cast<StagingBuffer*>(userdata);
  add_pending_map(-1);
  if (status != WGPUMapAsyncStatus_Success) {
    // A map still pending when the buffers or the device go away at
    // shutdown ends cancelled or aborted; that is no fault.
    const bool shutting_down =
        status == WGPUMapAsyncStatus_CallbackCancelled || status == WGPUMapAsyncStatus_Aborted;
    kLog.report(shutting_down ? kVesperLogDebug : kVesperLogWarning, "Staging buffer map failed: {}",
                static_cast<int>(status));
    return;
  }
  staging->data = wgpuBufferGetMappedRange(staging->buffer.get(), 0, kStagingSize);
  staging->mapped.store(staging->data != nullptr);
}

void map_again(StagingBuffer& staging) {
  WGPUBufferMapCallbackInfo callback{};
  callback.mode = WGPUCallbackMode_AllowProcessEvents;
  callback.callback = on_mapped;
  callback.userdata1 = &staging;
  add_pending_map(1);
  wgpuBufferMapAsync(staging.buffer.get(), WGPUMapMode_Write, 0, kStagingSize, callback);
}

struct FramePacket {
  size_t slot;
  bool clear;
  std::array<float, 4> clear_color;
};

// Render worker: the game image's frame-buffer pass, then the present
// closure, then the staging buffer goes back to mapping.
void encode_frame(const FramePacket& packet, const FrameEndFunction& function) {
  FrameState& f = frame_state();
  StagingBuffer& staging = f.staging[packet.slot];
  wgpuBufferUnmap(staging.buffer.get());
  staging.data = nullptr;

  WGPUCommandEncoderDescriptor encoder_descriptor{};
  encoder_descriptor.label = gpu::str("Frame command encoder");
  gpu::Handle<WGPUCommandEncoder> encoder(
      wgpuDeviceCreateCommandEncoder(gpu::device(), &encoder_descriptor));

  const gpu::RenderTargetRef color = gpu::color_target();
  const gpu::RenderTargetRef depth = gpu::depth_target();
  if (color.view != nullptr) {
    WGPURenderPassColorAttachment attachment{};
    attachment.view = color.view;
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    if (color.sample_count > 1) attachment.resolveTarget = gpu::resolved_target().view;
    attachment.loadOp = packet.clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearValue = {packet.clear_color[0], packet.clear_color[1], packet.clear_color[2],
                             packet.clear_color[3]};
    WGPURenderPassDepthStencilAttachment depth_attachment{};
    depth_attachment.view = depth.view;
    depth_attachment.depthLoadOp = packet.clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    depth_attachment.depthStoreOp = WGPUStoreOp_Store;
    depth_attachment.depthClearValue = 1.0f;
    WGPURenderPassDescriptor descriptor{};
    descriptor.label = gpu::str("EFB render pass");
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &attachment;
    descriptor.depthStencilAttachment = depth.view != nullptr ? &depth_attachment : nullptr;
    gpu::Handle<WGPURenderPassEncoder> pass(
        wgpuCommandEncoderBeginRenderPass(encoder.get(), &descriptor));
    wgpuRenderPassEncoderEnd(pass.get());
  }
  AfterSubmitList callbacks;
  function(encoder.get(), callbacks);
  map_again(staging);
  f.frames_in_flight.fetch_sub(1);
}

}  // namespace

void initialize() {
  FrameState& f = frame_state();
  f.shared_uniform = create_buffer("Shared Uniform Buffer",
                                   WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, kSharedSize, false);
  f.shared_vertex = create_buffer("Shared Vertex Buffer",
                                  WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst, kSharedSize, false);
  f.shared_index = create_buffer("Shared Index Buffer",
                                 WGPUBufferUsage_Index | WGPUBufferUsage_CopyDst, kSharedSize, false);
  f.shared_storage = create_buffer("Shared Storage Buffer",
                                   WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst, kSharedSize, false);
  for (size_t i = 0; i < kFrameSlots; ++i) {
    StagingBuffer& staging = f.staging[i];
    staging.buffer = create_buffer(fmt::format("Staging Buffer {}", i),
                                   WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc,
                                   kStagingSize, true);
    staging.data = wgpuBufferGetMappedRange(staging.buffer.get(), 0, kStagingSize);
    staging.mapped.store(staging.data != nullptr);
  }
  f.frames_in_flight.store(0);
  f.frame_index = 0;
  f.recording = false;
  set_current_frame(0);
  ui_bind_groups::initialize();
  start_render_worker();
}

void shutdown() {
  wait_idle();
  stop_render_worker();
  FrameState& f = frame_state();
  for (StagingBuffer& staging : f.staging) {
    staging.buffer.reset();
    staging.mapped.store(false);
    staging.data = nullptr;
  }
  // Cached textures and bind groups belong to this device.
  shutdown_texture_state();
  ui_bind_groups::shutdown();
  shutdown_caches();
  f.shared_uniform.reset();
  f.shared_vertex.reset();
  f.shared_index.reset();
  f.shared_storage.reset();
  f.recording = false;
}

bool begin_frame() {
  FrameState& f = frame_state();
  while (f.frames_in_flight.load() >= static_cast<int>(kFrameSlots)) {
    SDL_DelayPrecise(100'000);  // 0.1 ms
  }
  const size_t slot = f.frame_index % kFrameSlots;
  if (!f.staging[slot].mapped.load()) {
    return false;
  }
  f.slot = slot;
  f.recording = true;
  f.first_pass = true;
  f.first_pass_has_draws = false;
  f.clears_cancelled = false;
  f.begin_generation = gpu::render_target_generation();
  f.frames_in_flight.fetch_add(1);
  return true;
}

void end_frame(FrameEndFunction function) {
  FrameState& f = frame_state();
  advance_current_frame();
  const FramePacket packet{f.slot, !f.clears_cancelled, f.clear_color};
  f.staging[f.slot].mapped.store(false);
  ++f.frame_index;
  f.recording = false;
  post_to_render_worker([packet, function = std::move(function)] { encode_frame(packet, function); });
}

void finish() { frame_state().recording = false; }

bool prepare_hold_frame() {
  FrameState& f = frame_state();
  if (!f.recording || !f.first_pass || f.first_pass_has_draws ||
      f.begin_generation != gpu::render_target_generation()) {
    return false;
  }
  f.clears_cancelled = true;
  return true;
}

void record_present() {
  FrameState& f = frame_state();
  const int64_t now = host_now_ns();
  if (f.last_present_ns != 0) f.present_interval_ns.store(now - f.last_present_ns);
  f.last_present_ns = now;
  f.presents.fetch_add(1);
  present_rate().record(now);
}

float now_seconds() { return present_rate().rate(host_now_ns()); }

// Render worker, once per frame after its work.
void after_submit() { prune_bind_groups(); }
void clear_pipeline_caches() {}
// The render targets are being re-created: bind groups may refer to them,
// and copy textures were made at their old size.
void clear_target_caches() {
  request_copy_texture_clear();
  clear_bind_groups();
}

WGPUBuffer shared_uniform_buffer() { return frame_state().shared_uniform.get(); }

StagingRange frame_staging() {
  FrameState& f = frame_state();
  if (!f.recording) return {};
  return {f.staging[f.slot].data, kStagingSize};
}

void set_clear_color(float r, float g, float b, float a) { frame_state().clear_color = {r, g, b, a}; }

uint64_t present_count() { return frame_state().presents.load(); }

// The renderer's blob cache: no database yet, so Dawn compiles afresh.
size_t load_blob(const void*, size_t, void*, size_t, void*) { return 0; }
void store_blob(const void*, size_t, const void*, size_t, void*) {}
void close_blob_cache() {}

}  // namespace vesper::gfx
