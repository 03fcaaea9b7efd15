// The frame core: the shared GPU buffers every draw reads from, their bind
// groups, five mappable staging buffers that frames are recorded into (each
// made when a frame first takes its slot), two
// frame packets (at most two frames in flight), the frame's start and its
// retirement on the render worker, the scene render-target layout and the
// presented-frame rate. Game thread unless noted.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/frame/frame_packet.h"
#include "gpu/handle.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

inline constexpr uint64_t kVertexBufferSize = 0x500000;
inline constexpr uint64_t kUniformBufferSize = 0x1800000;
inline constexpr uint64_t kIndexBufferSize = 0x200000;
inline constexpr uint64_t kStorageBufferSize = 0x800000;
inline constexpr uint64_t kUploadAreaSize = 0x1800000;
inline constexpr uint64_t kStagingBufferSize = 0x3F00000;
inline constexpr uint64_t kVertexRegion = 0, kUniformRegion = 0x500000, kIndexRegion = 0x1D00000,
                          kStorageRegion = 0x1F00000, kUploadRegion = 0x2700000;
inline constexpr uint32_t kUniformBindingSize = 3840;
inline constexpr uint32_t kStagingBufferCount = 5;
inline constexpr uint32_t kPacketCount = 2;

struct SharedState {
  gpu::Handle<WGPUBuffer> vertex_buffer, uniform_buffer, index_buffer, storage_buffer;
  gpu::Handle<WGPUBindGroupLayout> static_layout;
  gpu::Handle<WGPUBindGroup> static_bind_group;
  gpu::Handle<WGPUBindGroupLayout> uniform_layout;
  gpu::Handle<WGPUBindGroup> uniform_bind_group;
  uint32_t uniform_alignment = 256;
  uint32_t storage_alignment = 256;
  std::array<std::atomic<uint32_t>, 2> pipeline_progress{};  // pending, built
};

using PresentCallback = std::function<void(WGPUCommandEncoder&, detail::PostSubmitList&)>;

// Creates the shared state and starts the render worker (staging buffers
// come with the frames that need them); without a device only the CPU side
// (packets, registries) exists.
void initialize();
void shutdown();
// True: a packet records and the pushes may be used.
bool begin_frame();
// Hands the recorded frame to the render worker, which calls the callback
// (may be empty) with the frame's encoder and post-submit list.
void end_frame(PresentCallback callback);
// Closes the frame's current render pass. With draw_picture false the
// window will not show the frame: its last pass is not drawn when nothing
// else reads it (no EFB copy or snapshot is taken of it and no depth peek
// waits for it), and the EFB then holds no picture of the frame to keep.
void finish(bool draw_picture = true);
void wait_idle();
// The frame counter: 0 after initialize, +1 per end_frame, 0xFFFFFFFF after
// shutdown (kept with the bind-group cache, which ages groups by it).
uint32_t current_frame();

SharedState& shared_state();
WGPUBuffer staging_buffer(uint32_t index);
// Map state of a staging buffer: 0 idle, 1 map requested, 2 mapped.
uint32_t staging_map_state(uint32_t index);
uint32_t free_packets();
uint32_t free_staging_buffers();
RenderTargetLayout scene_render_target_layout();
uint32_t surface_format();
uint32_t depth_format();
uint32_t sample_count();
std::array<std::atomic<uint32_t>, 2>* pipeline_progress();

// Render worker: after each successful present.
void record_present();
float presented_fps();
// Presents recorded since start.
uint64_t present_count();
// Render worker: after the post-submit callbacks of a present.
void after_present();

// Device limits' alignments of dynamic uniform and storage offsets.
uint32_t align_uniform(uint32_t size);

// The graphics layer's count of EFB re-creations seen at the last finish.
uint32_t targets_generation_at_finish();

namespace detail {
// Logs once per frame and area that the area is full; marks the frame.
void note_area_full(int area, const char* name, uint64_t size);
// Frame data pushes into the recording packet; {0, 0} with a warning
// outside a frame. Once an area is full the frame's further VX draws are
// dropped (one error line per area and frame).
Range push_verts(const void* data, size_t size, uint32_t alignment);
Range push_indices(const void* data, size_t size, uint32_t alignment);
Range push_uniform(const void* data, size_t size);
Range push_storage(const void* data, size_t size);
// A data area of this frame ran out of room.
bool frame_data_overflowed();

// Tests: makes the next completion of the given staging buffer's mapping
// report this status instead (0 for none).
void inject_map_status(uint32_t index, uint32_t status);
const char* map_status_name(uint32_t status);
}  // namespace detail

}  // namespace vesper::gfx

namespace vesper::gfx {

// Dawn's blob-cache load and store, and closing the cache at shutdown.
size_t load_blob(const void* key, size_t key_size, void* value, size_t value_size, void* user);
void store_blob(const void* key, size_t key_size, const void* value, size_t value_size, void* user);
void close_blob_cache();

}  // namespace vesper::gfx
