// Presentation geometry and passes: the letterbox rectangle of the game
// image on the surface, its scissor, the resample pass that brings the game
// image to the letterbox size, and the composition of a frame into a
// surface-sized target. The passes run on the render worker.
#pragma once

#include <cstdint>
#include <functional>

#include "vesper/gpu/gpu.h"

struct WGPUCommandEncoderImpl;
struct WGPUBindGroupImpl;

namespace vesper::gpu {

struct Viewport {
  float x = 0, y = 0, width = 0, height = 0, min_depth = 0, max_depth = 1;
  bool operator==(const Viewport&) const = default;
};

struct Scissor {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Scissor&) const = default;
};

// The rectangle of a W x H surface that shows a w x h image at its aspect,
// centred; all zero when any size is 0.
Viewport letterbox(uint32_t surface_width, uint32_t surface_height, uint32_t image_width,
                   uint32_t image_height);
// The scissor covering a rectangle, clamped to the surface; infinite or NaN
// values count as 0.
Scissor scissor_for(const Viewport& rect, uint32_t surface_width, uint32_t surface_height);

// Creates the copy and resample modules, layouts, pipelines and the
// resample uniform buffer; replaces earlier ones. Main thread, no frame in
// flight.
void create_present_pipelines();

// Resamples the source (default: the resolved game image) to the letterbox
// size into the resample target and returns it. Render worker only (fatal
// elsewhere).
RenderTargetRef resample_for_present(WGPUCommandEncoderImpl* encoder, const Viewport& letterbox,
                                     const RenderTargetRef* source = nullptr);
// A new bind group of the copy layout over a target's sampler and view; the
// caller releases it.
WGPUBindGroupImpl* copy_bind_group(const RenderTargetRef& target);

// Records one frame's composition into the target view of a W x H surface:
// the "EFB copy render pass" (cleared to transparent black) with the game
// image resampled into the letterbox, or the complete UI layer, and an
// overlay layer blended over the whole surface. Render worker only.
void compose_frame(WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target,
                   uint32_t surface_width, uint32_t surface_height, const Viewport& letterbox,
                   WGPUBindGroupImpl* layer, bool overlay, const RenderTargetRef* source = nullptr);

// Runs the function on the render worker and waits for it. Runs it at once
// when called on the render worker.
void run_on_render_worker(const std::function<void()>& work);

}  // namespace vesper::gpu
