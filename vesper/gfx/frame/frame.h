// The renderer's frame entry points as the runtime core calls them: frame
// slots and per-frame staging buffers, the game image's frame-buffer pass,
// and the hand-over of each finished frame to the render worker with its
// present closure. Main thread, except where noted.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {

using AfterSubmitList = std::vector<std::function<void()>>;
using FrameEndFunction = std::function<void(WGPUCommandEncoder, AfterSubmitList&)>;

// Creates the shared buffers and staging buffers and starts the render
// worker. Called once after the device, queue and window exist.
void initialize();
// Stops the worker and releases what initialize created.
void shutdown();
// Waits (polling every 0.1 ms) for a free frame slot; false, giving the
// staging buffer back, when the next staging buffer is not mapped yet.
bool begin_frame();
// Queues the frame to the render worker, which encodes it and calls the
// function with the frame's encoder and after-submit list; the function
// submits the encoder.
void end_frame(FrameEndFunction function);
// Ends the recording of the frame's passes.
void finish();
// Cancels the first pass's clears so the targets keep the previous picture;
// false unless a frame is recording in its first pass without draws on the
// current render-target generation.
bool prepare_hold_frame();
// Render worker: a present happened; its time and interval feed the pacing
// statistics.
void record_present();
// Render worker: after the submit and the callbacks.
void after_submit();
void clear_pipeline_caches();
void clear_target_caches();

// The mapped staging range of the frame being recorded (null outside one).
struct StagingRange {
  void* data = nullptr;
  size_t size = 0;
};
StagingRange frame_staging();
// The clear colour of the game image's first pass (RGBA, 0 to 1).
void set_clear_color(float r, float g, float b, float a);
// The shared uniform buffer that draws' uniform windows point into (null
// before initialize).
WGPUBuffer shared_uniform_buffer();
// Presents recorded so far and the last present interval (ns).
uint64_t present_count();

}  // namespace vesper::gfx

namespace vesper::gfx {

// Dawn's blob-cache load and store, and closing the cache at shutdown.
size_t load_blob(const void* key, size_t key_size, void* value, size_t value_size, void* user);
void store_blob(const void* key, size_t key_size, const void* value, size_t value_size, void* user);
void close_blob_cache();

}  // namespace vesper::gfx
