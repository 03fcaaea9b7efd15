// Shared buffers, staging buffers and their mapping, frame packets, the
// start of a frame and its retirement on the render worker.
#include "gfx/frame/frame.h"

#include <SDL3/SDL.h>
#include <xxhash.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "gfx/frame/index_pool.h"
#include "gfx/frame/render_worker.h"
#include "gfx/frame/type_registry.h"
#include "gfx/pass/clear.h"
#include "gfx/pass/depth_peek.h"
#include "gfx/pass/recorder.h"
#include "gfx/pipeline/pipelines.h"
#include "gfx/pipeline/vx_render_pipeline.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/tex_copy_conv.h"
#include "gfx/texture/tex_palette_conv.h"
#include "gfx/texture/texture_lifetime.h"
#include "gfx/texture/ui_bind_groups.h"
#include "vesper/clock.h"
#include "vesper/gfx/present_rate.h"
#include "vesper/gpu/gpu.h"
#include "vesper/log.h"

namespace vesper::gfx {
namespace {

// A frame needs two slots, a packet and a staging buffer, which begin_frame takes from index
// pools. While it records, the push functions write through the packet's areas into the mapped
// staging buffer. finish closes the last pass, and end_frame queues retire on the render worker,
// which unmaps the buffer, gives the encoder to the caller's callback, frees the packet and asks
// for the mapping again. The staging slot becomes free once on_mapped has run. Without a device
// the areas use memory of their own and no mapping takes place.
constexpr Module kLog{"vesper::gfx"};

// map_state is 0 for unmapped, 1 for a mapping in flight and 2 for mapped. It is atomic because
// the map callback, the render worker and the recording thread all change it.
struct Staging {
  gpu::Handle<WGPUBuffer> buffer;
  std::atomic<uint32_t> map_state{0};
  // Zero means nothing is injected; another value replaces the result of the next mapping that
  // completes.
  std::atomic<uint32_t> injected_status{0};
};

// State shared by the recording thread, the worker and the map callbacks. The pools hand out
// indices into the two arrays, and whoever holds an index may use that slot until it is released.
struct Frames {
  SharedState shared;
  std::array<Staging, kStagingBufferCount> staging;
  std::array<detail::FramePacket, kPacketCount> packets;
  IndexPool packet_pool{kPacketCount};
  IndexPool staging_pool{kStagingBufferCount};
  // Goes up by one for each frame that begins and is not set back by shutdown, so serials stay
  // distinct across a restart of the renderer.
  uint64_t serial = 0;
  bool initialized = false;
  // A device runs: frames record into staging buffers, each made the first
  // time a frame takes its slot (most runs of the UI alone use two).
  bool staging_on_device = false;
  std::atomic<bool> shutting_down{false};
  // Recording thread: the packet being recorded.
  detail::FramePacket* recording = nullptr;
  uint32_t recording_index = 0;
  uint32_t overflowed_areas = 0;  // bit per area
  // The render target generation as of the last finish, or of the latest begin_frame while no
  // frame has finished yet.
  uint32_t targets_at_finish = 0;
  bool finished_once = false;
  std::atomic<uint64_t> present_count{0};
};

Frames& frames() {
  static auto* f = new Frames;  // used until exit: map callbacks may run late
  return *f;
}

// Allocated by request_map for one mapping and deleted at the end of on_mapped. return_to_pool is
// true when retire asks, and false when begin_frame does, because that frame already holds the
// slot and is about to use it.
struct MapRequest {
  uint32_t index;
  bool return_to_pool;
};

// The present times of the last second (any thread).
PresentRate& present_rate() {
  static auto* rate = new PresentRate();  // used until exit
  return *rate;
}

int64_t host_now_ns() {
  return clock::counter_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
}

void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata, void*) {
  auto* request = static_cast<MapRequest*>(userdata);
  Frames& f = frames();
  Staging& staging = f.staging[request->index];
  // The exchange clears the injected value, so it affects a single completion.
  const uint32_t injected = staging.injected_status.exchange(0);
  uint32_t effective = status;
  if (injected != 0) {
    effective = injected;
    // The buffer did map: undo it so the state matches the injected result.
    if (status == WGPUMapAsyncStatus_Success && effective != WGPUMapAsyncStatus_Success) {
      wgpuBufferUnmap(staging.buffer.get());
    }
  }
  // A WebGPU string view may be null, may be terminated by a zero (length WGPU_STRLEN) or may
  // carry an explicit length without a terminator, so all three forms are handled.
  const std::string_view text(message.data != nullptr ? message.data : "",
                              message.data == nullptr            ? 0
                              : message.length == WGPU_STRLEN ? std::strlen(message.data)
                                                              : message.length);
  switch (effective) {
    case WGPUMapAsyncStatus_Success:
      staging.map_state.store(2);
      break;
    case WGPUMapAsyncStatus_CallbackCancelled:
    case WGPUMapAsyncStatus_Aborted:
      // Releasing buffers during shutdown cancels mappings as a matter of course, so the warning
      // is limited to normal running.
      if (!f.shutting_down.load()) {
        kLog.warn("Buffer mapping {}: {}", detail::map_status_name(effective), text);
      }
      // Back to 0, so the next begin_frame that takes this slot can request the mapping again.
      staging.map_state.store(0);
      break;
    default:
      kLog.fatal("Buffer mapping failed: {} {}", detail::map_status_name(effective), text);
  }
  // The release comes after the state is stored: as soon as the slot is in the pool, the recording
  // thread may take it and read that state. A cancelled mapping returns its slot too, otherwise
  // the pool would shrink.
  if (request->return_to_pool) f.staging_pool.release(request->index);
  delete request;
}

// Makes the staging buffer of a slot that has none yet.
void create_staging_buffer(uint32_t index) {
  const std::string label = fmt::format("Staging Buffer {}", index);
  WGPUBufferDescriptor descriptor{};
  descriptor.label = {label.data(), label.size()};
  descriptor.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc;
  descriptor.size = kStagingBufferSize;
  // Made mapped: only the pages frames write become resident.
  descriptor.mappedAtCreation = 1;
  Staging& staging = frames().staging[index];
  staging.buffer.reset(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
  // A new buffer counts as mapped at once, so the request_map that follows in begin_frame has
  // nothing to do. A failed creation leaves the state at 0.
  staging.map_state.store(staging.buffer ? 2 : 0);
}

// Starts an asynchronous mapping of the whole buffer for writing. The result arrives in on_mapped,
// possibly on another thread and possibly before this function returns.
void request_map(uint32_t index, bool return_to_pool) {
  Frames& f = frames();
  Staging& staging = f.staging[index];
  uint32_t expected = 0;
  // Only the step from 0 to 1 starts a request, so calling this for a buffer that is mapped or
  // already being mapped is harmless. begin_frame relies on that when it calls it in a loop.
  if (!staging.map_state.compare_exchange_strong(expected, 1)) return;
  WGPUBufferMapCallbackInfo callback{};
  callback.mode = WGPUCallbackMode_AllowSpontaneous;
  callback.callback = on_mapped;
  callback.userdata1 = new MapRequest{index, return_to_pool};
  wgpuBufferMapAsync(staging.buffer.get(), WGPUMapMode_Write, 0, kStagingBufferSize, callback);
}

// Sleeps, keeping WebGPU events flowing while the worker has nothing to do.
void idle_wait(uint64_t ns) {
  // Events are processed on the worker, and an idle worker has no job that would do it. Without
  // this a mapping the caller waits for might not complete.
  if (render_worker::is_idle()) enqueue_process_events();
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

gpu::Handle<WGPUBuffer> create_buffer(const char* label, WGPUBufferUsage usage, uint64_t size) {
  WGPUBufferDescriptor descriptor{};
  descriptor.label = gpu::str(label);
  descriptor.usage = usage;
  descriptor.size = size;
  return gpu::Handle<WGPUBuffer>(wgpuDeviceCreateBuffer(gpu::device(), &descriptor));
}

// Builds two groups over the shared buffers, which must exist by now. The static group binds the
// whole vertex and storage buffers as read-only storage, so shaders fetch vertices by themselves;
// the uniform group binds one window that moves with each draw.
void create_bind_groups(SharedState& s) {
  WGPUDevice device = gpu::device();
  WGPUBindGroupLayoutEntry statics[2]{};
  statics[0].binding = 0;
  statics[0].visibility = WGPUShaderStage_Vertex;
  statics[0].buffer.type = WGPUBufferBindingType_ReadOnlyStorage;
  statics[1].binding = 1;
  statics[1].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
  statics[1].buffer.type = WGPUBufferBindingType_ReadOnlyStorage;
  WGPUBindGroupLayoutDescriptor layout{};
  layout.label = gpu::str("Static bind group layout");
  layout.entryCount = 2;
  layout.entries = statics;
  s.static_layout.reset(wgpuDeviceCreateBindGroupLayout(device, &layout));
  WGPUBindGroupEntry static_entries[2]{};
  static_entries[0].binding = 0;
  static_entries[0].buffer = s.vertex_buffer.get();
  static_entries[0].size = kVertexBufferSize;
  static_entries[1].binding = 1;
  static_entries[1].buffer = s.storage_buffer.get();
  static_entries[1].size = kStorageBufferSize;
  WGPUBindGroupDescriptor group{};
  group.label = gpu::str("Static bind group");
  group.layout = s.static_layout.get();
  group.entryCount = 2;
  group.entries = static_entries;
  s.static_bind_group.reset(wgpuDeviceCreateBindGroup(device, &group));

  WGPUBindGroupLayoutEntry uniform{};
  uniform.binding = 0;
  uniform.visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
  uniform.buffer.type = WGPUBufferBindingType_Uniform;
  // With a dynamic offset one bind group serves all uniform blocks: a draw passes the offset of
  // its block instead of needing a group of its own.
  uniform.buffer.hasDynamicOffset = 1;
  layout.label = gpu::str("Uniform bind group layout");
  layout.entryCount = 1;
  layout.entries = &uniform;
  s.uniform_layout.reset(wgpuDeviceCreateBindGroupLayout(device, &layout));
  WGPUBindGroupEntry uniform_entry{};
  uniform_entry.binding = 0;
  uniform_entry.buffer = s.uniform_buffer.get();
  // The window has a fixed size, whatever the size of the block, so offset plus window must stay
  // inside the buffer. push and finish both see to that.
  uniform_entry.size = kUniformBindingSize;
  group.label = gpu::str("Uniform bind group");
  group.layout = s.uniform_layout.get();
  group.entryCount = 1;
  group.entries = &uniform_entry;
  s.uniform_bind_group.reset(wgpuDeviceCreateBindGroup(device, &group));
}

// Render worker: the end-of-frame job.
void retire(uint32_t packet_index, uint32_t staging_index, PresentCallback& callback) {
  Frames& f = frames();
  detail::FramePacket& packet = f.packets[packet_index];
  Staging& staging = f.staging[staging_index];
  // WebGPU rejects a submission that uses a mapped buffer, so the unmap comes before the callback
  // receives the encoder. It also ends the validity of the pointers in the packet's areas.
  if (staging.buffer) wgpuBufferUnmap(staging.buffer.get());
  staging.map_state.store(0);
  // The encoder and the callback list are moved out first, because the reset below would drop
  // them.
  gpu::Handle<WGPUCommandEncoder> encoder = std::move(packet.encoder);
  detail::PostSubmitList callbacks = std::move(packet.post_submit);
  packet.reset();
  if (callback) {
    WGPUCommandEncoder raw = encoder.get();
    callback(raw, callbacks);
  }
  // From here the recording thread may reuse the packet, so nothing below may touch it.
  f.packet_pool.release(packet_index);
  prune_bind_groups();
  if (staging.buffer) {
    // The mapping is requested only after the callback, since a buffer with a mapping pending
    // cannot be submitted either. on_mapped then returns the slot; without a buffer there is no
    // callback to wait for and the slot is returned directly.
    request_map(staging_index, true);
  } else {
    f.staging_pool.release(staging_index);
  }
  if (gpu::instance() != nullptr) wgpuInstanceProcessEvents(gpu::instance());
}

const char* area_name(int area) {
  // The order matches the area numbers that the push functions pass and the bits in
  // overflowed_areas.
  static constexpr const char* kNames[] = {"vertex", "uniform", "index", "storage",
                                           "texture upload"};
  return kNames[area];
}

// Common path of the four push functions: finds the area through the member pointer, appends and
// returns where the data landed. Outside a frame, or when the area is full, the result is an empty
// range {0, 0}, which callers cannot tell from a push of no bytes at offset 0;
// frame_data_overflowed reports the second case.
Range push(const char* name, int area, ByteBuffer detail::FramePacket::*buffer, const void* data,
           size_t size, uint32_t alignment, uint64_t reserve_after = 0) {
  Frames& f = frames();
  if (f.recording == nullptr) {
    kLog.warn("{}: called outside an active frame", name);
    return {};
  }
  ByteBuffer& b = f.recording->*buffer;
  Range out;
  // A uniform block must leave room for the whole binding window behind it.
  if (reserve_after != 0 && !b.owned()) {
    // The same rounding as in append, done ahead so that nothing is written when the window does
    // not fit. With 300 bytes used and alignment 256, start is 555 & ~255 = 512, and 512 plus the
    // window must not pass the capacity.
    const uint64_t start = alignment != 0 ? (b.size() + alignment - 1) & ~uint64_t{alignment - 1}
                                          : b.size();
    if (start + std::max<uint64_t>(size, reserve_after) > b.capacity()) {
      detail::note_area_full(area, name, size);
      return {};
    }
  }
  if (!b.append(data, size, alignment, out)) {
    detail::note_area_full(area, name, size);
    return {};
  }
  return out;
}

}  // namespace

namespace detail {

void note_area_full(int area, const char* name, uint64_t size) {
  Frames& f = frames();
  // Logs only the first overflow of each area per frame; begin_frame clears the bits. A full area
  // could otherwise write a line for each further draw.
  if ((f.overflowed_areas & (1u << area)) == 0) {
    kLog.error("{}: the frame's {} data area is full ({} more bytes); dropping the frame's "
               "further draws",
               name, area_name(area), size);
  }
  f.overflowed_areas |= 1u << area;
}

Range push_verts(const void* data, size_t size, uint32_t alignment) {
  return push("push_verts", 0, &FramePacket::verts, data, size, alignment);
}
Range push_indices(const void* data, size_t size, uint32_t alignment) {
  return push("push_indices", 2, &FramePacket::indices, data, size, alignment);
}
Range push_uniform(const void* data, size_t size) {
  // Aligned to the device's limit for dynamic offsets, with the binding window reserved behind the
  // block even when the block is smaller.
  return push("push_uniform", 1, &FramePacket::uniforms, data, size,
              frames().shared.uniform_alignment, kUniformBindingSize);
}
Range push_storage(const void* data, size_t size) {
  return push("push_storage", 3, &FramePacket::storage, data, size,
              frames().shared.storage_alignment);
}
bool frame_data_overflowed() { return frames().overflowed_areas != 0; }

void inject_map_status(uint32_t index, uint32_t status) {
  // An index out of range is ignored.
  if (index < kStagingBufferCount) frames().staging[index].injected_status.store(status);
}

const char* map_status_name(uint32_t status) {
  switch (status) {
    case WGPUMapAsyncStatus_Success: return "Success";
    case WGPUMapAsyncStatus_CallbackCancelled: return "CallbackCancelled";
    case WGPUMapAsyncStatus_Error: return "Error";
    case WGPUMapAsyncStatus_Aborted: return "Aborted";
    default: return "";
  }
}

// Returns the packet to its empty state. The byte areas free memory they own and merely forget
// staging memory, so this works whether or not the buffer is still mapped.
void FramePacket::reset() {
  passes.clear();
  texture_copies.clear();
  encoder_tasks.clear();
  ops.clear();
  texture_uploads.clear();
  verts.reset();
  uniforms.reset();
  indices.reset();
  storage.reset();
  upload_data.reset();
  encoder.reset();
  post_submit.clear();
  serial = 0;
  frame_index = 0;
  staging_index = 0;
  copied = {};
  uploads_covered = 0;
  uploads_issued = 0;
}

}  // namespace detail

// Hashes the roles and formats of the colour targets, the depth format and the sample count. Width
// and height are left out, so a resize keeps the hash, and so is the layout's own hash field.
uint64_t hash_render_target_layout(const RenderTargetLayout& layout) {
  XXH3_state_t* state = XXH3_createState();
  XXH3_64bits_reset(state);
  // The count goes in first, so layouts with different numbers of colour targets feed different
  // data.
  XXH3_64bits_update(state, &layout.color_count, 4);
  for (uint32_t i = 0; i < layout.color_count && i < 8; ++i) {
    // Fields are fed one by one rather than as a whole struct, which keeps the sizes and any
    // padding bytes out of the hash.
    XXH3_64bits_update(state, &layout.colors[i].role, 1);
    XXH3_64bits_update(state, &layout.colors[i].format, 4);
  }
  XXH3_64bits_update(state, &layout.depth_format, 4);
  XXH3_64bits_update(state, &layout.sample_count, 4);
  const uint64_t hash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  return hash;
}

void initialize() {
  Frames& f = frames();
  set_current_frame(0);
  reset_process_events_request();
  present_rate().reset();
  f.shutting_down.store(false);
  // Several threads use the device only where Dawn serialises them itself.
  if (gpu::device() == nullptr || gpu::capabilities().implicit_synchronization) {
    render_worker::start();
  }
  SharedState& s = f.shared;
  if (gpu::device() != nullptr) {
    WGPULimits limits{};
    // If the query fails, the alignments keep the values they had. A limit of 0 is raised to 1,
    // because align_uniform would return 0 for every size with an alignment of 0.
    if (wgpuDeviceGetLimits(gpu::device(), &limits) == WGPUStatus_Success) {
      s.uniform_alignment = std::max(limits.minUniformBufferOffsetAlignment, 1u);
      s.storage_alignment = std::max(limits.minStorageBufferOffsetAlignment, 1u);
    }
    s.uniform_buffer = create_buffer("Shared Uniform Buffer",
                                     WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                     kUniformBufferSize);
    s.vertex_buffer = create_buffer(
        "Shared Vertex Buffer",
        WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst | WGPUBufferUsage_Storage,
        kVertexBufferSize);
    s.index_buffer = create_buffer("Shared Index Buffer",
                                   WGPUBufferUsage_Index | WGPUBufferUsage_CopyDst,
                                   kIndexBufferSize);
    s.storage_buffer = create_buffer("Shared Storage Buffer",
                                     WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst,
                                     kStorageBufferSize);
    for (Staging& staging : f.staging) staging.map_state.store(0);
    f.staging_on_device = true;
    create_bind_groups(s);
  }
  depth_peek_init();
  tex_copy_conv::initialize();
  tex_palette_conv::initialize();
  ui_bind_groups::initialize();
  if (gpu::device() != nullptr) {
    vx::init_render_state();
    clear::register_pipeline_builder();
    initialize_pipelines();
  }
  // Makes begin_frame follow the render target generation again until the first finish.
  f.finished_once = false;
  f.initialized = true;
}

void shutdown() {
  Frames& f = frames();
  // The queue is drained and the worker stopped before anything is released, so no retire job can
  // still be using packets, buffers or pipelines.
  wait_idle();
  render_worker::stop();
  shutdown_pipelines();
  vx::shutdown_render_state();
  reset_process_events_request();
  present_rate().reset();
  depth_peek_shutdown();
  tex_copy_conv::shutdown();
  tex_palette_conv::shutdown();
  // Cached textures and bind groups belong to this device.
  shutdown_texture_state();
  ui_bind_groups::shutdown();
  shutdown_caches();
  clear_type_registries();
  // Let mappings in flight finish so releasing the buffers cancels none.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    bool pending = false;
    // State 1 is a mapping whose callback has not run. The worker is gone, so this loop processes
    // the events itself, and after five seconds it carries on regardless.
    for (Staging& staging : f.staging) pending |= staging.map_state.load() == 1;
    if (!pending || std::chrono::steady_clock::now() > deadline) break;
    if (gpu::instance() != nullptr) wgpuInstanceProcessEvents(gpu::instance());
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Set after the wait, so cancellations up to here are still reported while those caused by
  // releasing the buffers below stay quiet.
  f.shutting_down.store(true);
  SharedState& s = f.shared;
  s.vertex_buffer.reset();
  s.uniform_buffer.reset();
  s.index_buffer.reset();
  s.storage_buffer.reset();
  for (Staging& staging : f.staging) staging.buffer.reset();
  if (gpu::instance() != nullptr) wgpuInstanceProcessEvents(gpu::instance());
  for (detail::FramePacket& packet : f.packets) packet.reset();
  detail::shutdown_recorder();
  f.recording = nullptr;
  s.static_bind_group.reset();
  s.static_layout.reset();
  s.uniform_bind_group.reset();
  s.uniform_layout.reset();
  set_current_frame(0xFFFFFFFF);
  // Takes back all slots, including those of a frame that was begun but never ended, so the next
  // initialize starts with full pools.
  f.packet_pool.release_all();
  f.staging_pool.release_all();
  for (Staging& staging : f.staging) staging.map_state.store(0);
  f.staging_on_device = false;
  f.initialized = false;
}

// Waits until a packet and a staging slot are free, which holds the recording thread back when the
// worker falls behind. Returns false, with both slots given back, when the staging buffer could
// not be mapped; no frame is then recording and end_frame must not follow.
bool begin_frame() {
  Frames& f = frames();
  if (gpu::device() != nullptr) pipelines_begin_frame();
  uint32_t p = 0, s = 0;
  while (!f.packet_pool.try_acquire(p)) idle_wait(100'000);
  while (!f.staging_pool.try_acquire(s)) idle_wait(100'000);
  Staging& staging = f.staging[s];
  // Runs once per slot, on the first frame that gets it. If the creation fails, the frame goes on
  // with areas that own their memory.
  if (f.staging_on_device && !staging.buffer && gpu::device() != nullptr) create_staging_buffer(s);
  const bool device = static_cast<bool>(staging.buffer);
  if (device) {
    for (;;) {
      // Usually a no-op, as retire has already had the buffer mapped. It matters when that mapping
      // was cancelled and the slot came back in state 0.
      request_map(s, false);
      const uint32_t state = staging.map_state.load();
      if (state == 2) break;
      // Zero straight after a request means the mapping has already been cancelled, so waiting
      // would not help.
      if (state == 0) {
        f.staging_pool.release(s);
        f.packet_pool.release(p);
        return false;
      }
      idle_wait(1'000'000);
    }
  }
  detail::FramePacket& packet = f.packets[p];
  // Must precede the attach calls below, since it detaches all areas.
  packet.reset();
  packet.serial = f.serial++;
  packet.frame_index = current_frame();
  packet.staging_index = s;
  if (device) {
    WGPUBuffer buffer = staging.buffer.get();
    auto region = [&](uint64_t offset, uint64_t size) {
      return wgpuBufferGetMappedRange(buffer, offset, size);
    };
    // Each area gets its own fixed region of the one mapped buffer, so the areas fill
    // independently and one that is full does not take room from the others.
    packet.verts.attach(region(kVertexRegion, kVertexBufferSize), kVertexBufferSize);
    packet.uniforms.attach(region(kUniformRegion, kUniformBufferSize), kUniformBufferSize);
    packet.indices.attach(region(kIndexRegion, kIndexBufferSize), kIndexBufferSize);
    packet.storage.attach(region(kStorageRegion, kStorageBufferSize), kStorageBufferSize);
    packet.upload_data.attach(region(kUploadRegion, kUploadAreaSize), kUploadAreaSize);
  }
  // Before the first finish the targets of the first frame count.
  if (!f.finished_once) f.targets_at_finish = gpu::render_target_generation();
  f.recording = &packet;
  f.recording_index = p;
  f.overflowed_areas = 0;
  detail::start_recording(packet, p);
  // The encoder is created on the worker, ahead of the frame's later jobs. Capturing the packet by
  // reference works because the packets live until exit and this one is not released before
  // retire.
  render_worker::enqueue_begin_frame(packet.serial, [&packet] {
    if (gpu::device() == nullptr) return;
    WGPUCommandEncoderDescriptor descriptor{};
    descriptor.label = gpu::str("Redraw encoder");
    packet.encoder.reset(wgpuDeviceCreateCommandEncoder(gpu::device(), &descriptor));
  });
  return true;
}

void end_frame(PresentCallback callback) {
  Frames& f = frames();
  uint32_t p = 0;
  detail::FramePacket* packet = detail::end_recording(p);
  if (packet == nullptr) {
    kLog.warn("end_frame: no frame is recording");
    return;
  }
  // Later pushes now only warn and return an empty range, instead of writing into a packet that
  // the worker is about to take over.
  f.recording = nullptr;
  if (gpu::device() != nullptr) pipelines_end_frame();
  advance_current_frame();
  // Read here and passed by value, because retire resets the packet, which sets its staging_index
  // to 0.
  const uint32_t s = static_cast<uint32_t>(packet->staging_index);
  render_worker::enqueue_end_frame(
      packet->serial, [p, s, callback = std::move(callback)]() mutable { retire(p, s, callback); });
}

// Ends the frame's last pass; end_frame is still needed to hand the frame over. With draw_picture
// false the pass is skipped only if nothing depends on its result, meaning no reader and no depth
// peek pending.
void finish(bool draw_picture) {
  Frames& f = frames();
  if (f.recording == nullptr) return;
  if (detail::offscreen_recording()) kLog.fatal("finish called while offscreen rendering is active");
  bool picture_drawn = true;
  if (detail::RenderPass* last = detail::current_pass(); last != nullptr) {
    // Palette conversions, texture uploads and staging copies of a skipped
    // pass still run: later passes and frames read them.
    if (!draw_picture && !detail::pass_has_reader(*last) && !depth_peek_pending()) {
      last->skip = true;
      picture_drawn = false;
    }
    ByteBuffer& uniforms = f.recording->uniforms;
    // The last block's binding window must stay inside the area.
    const uint64_t to = uniforms.owned() ? uniforms.size() + kUniformBindingSize
                                         : std::min(uniforms.size() + kUniformBindingSize,
                                                    uniforms.capacity());
    // Only the size moves, to cover the window behind the last block. Suppose a window of 1000 and
    // a capacity of 4000: a block of 200 at 3000 passes the check in push, the size is then 3200,
    // and 4200 is cut to 4000, which still covers the window from 3000.
    uniforms.grow(to);
    last->depth_peek = true;
    end_pass();
  }
  detail::set_picture_kept(picture_drawn);
  f.targets_at_finish = gpu::render_target_generation();
  f.finished_once = true;
}

void wait_idle() { render_worker::wait_idle(); }

SharedState& shared_state() { return frames().shared; }
WGPUBuffer staging_buffer(uint32_t index) {
  // Null for an index out of range and for a slot that no frame has used yet.
  return index < kStagingBufferCount ? frames().staging[index].buffer.get() : nullptr;
}
uint32_t staging_map_state(uint32_t index) {
  return index < kStagingBufferCount ? frames().staging[index].map_state.load() : 0;
}
uint32_t free_packets() { return frames().packet_pool.free_count(); }
uint32_t free_staging_buffers() { return frames().staging_pool.free_count(); }
uint32_t targets_generation_at_finish() { return frames().targets_at_finish; }

// Describes the current scene targets: colour always comes first with role 0, and normals follow
// with role 1 only while that target has a view. The hash is computed last because it reads the
// other fields.
RenderTargetLayout scene_render_target_layout() {
  RenderTargetLayout layout;
  const gpu::RenderTargetRef color = gpu::color_target();
  layout.color_count = 1;
  layout.colors[0] = {0, color.format, color.width, color.height};
  const gpu::RenderTargetRef normals = gpu::normals_target();
  if (normals.view != nullptr) {
    layout.color_count = 2;
    layout.colors[1] = {1, normals.format, normals.width, normals.height};
  }
  layout.depth_format = depth_format();
  layout.sample_count = sample_count();
  layout.hash = hash_render_target_layout(layout);
  return layout;
}

uint32_t surface_format() { return gpu::surface_format(); }
uint32_t depth_format() { return gpu::depth_target().format; }
// A target that reports 0 samples counts as single-sampled.
uint32_t sample_count() { return std::max(gpu::color_target().sample_count, 1u); }
std::array<std::atomic<uint32_t>, 2>* pipeline_progress() { return &frames().shared.pipeline_progress; }

// Counts the present and notes its time on the same clock that presented_fps reads, so the rate
// can be worked out from the difference.
void record_present() {
  frames().present_count.fetch_add(1);
  present_rate().record(host_now_ns());
}

float presented_fps() { return present_rate().rate(host_now_ns()); }
float now_seconds() { return presented_fps(); }

uint64_t present_count() { return frames().present_count.load(); }

void after_present() { process_depth_peek_readbacks(); }

uint32_t align_uniform(uint32_t size) {
  const uint32_t a = frames().shared.uniform_alignment;
  // Rounds up to the next multiple, which needs a power of two: with alignment 256, 256 stays 256
  // and 257 becomes 512 & ~255 = 512.
  return (size + a - 1) & ~(a - 1);
}

}  // namespace vesper::gfx
