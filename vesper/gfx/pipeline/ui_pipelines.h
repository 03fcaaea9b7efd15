// File: gfx/pipeline/ui_pipelines.h
//
// The UI pipeline family, for the UI layer's render back end, and the
// binding of a pipeline that has no alpha prepass.
//
// A UI pipeline key is a plain record of kUiPipelineConfigSize bytes whose
// first u32 is its version (kUiPipelineConfigVersion); everything after the
// version is the back end's own. The renderer hashes the key whole, keeps it
// in the pipeline cache across runs and never looks inside. UI pipelines are
// keyed by the record alone (not by the target layout: the key carries its
// own target description) and are always resolved blocking. Keys loaded
// from the cache are remembered, and stored again, also in a run where no
// builder is installed; they build nothing then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/frame/frame_packet.h"

namespace vesper::gfx {

inline constexpr size_t kUiPipelineConfigSize = 36;
inline constexpr uint32_t kUiPipelineConfigVersion = 3;

// Builds the render pipeline of a UI key (kUiPipelineConfigSize bytes) for
// a layout, handing over one reference; null when the device refuses it.
// Runs on the pipeline worker (or the resolving thread without one). The
// result is the main pipeline of its entry, never with a prepass.
using UiPipelineBuild = std::function<WGPURenderPipeline(const uint8_t* key, const RenderTargetLayout& layout)>;

// Installs the builder; an empty function removes it. Keys of another size
// or version never reach it. Any thread, before the first UI key resolves.
void set_ui_pipeline_builder(UiPipelineBuild build);

// Records the key's use (first frame 0, stored in the cache) and resolves it
// blocking: when this returns, the pipeline of the id is built (or failed).
// `key` points at kUiPipelineConfigSize bytes. Any thread that records.
uint64_t request_ui_pipeline(const void* key, const RenderTargetLayout& layout);

// Sets the main pipeline of `id` on the render pass (unless it is the one
// last set there) for a draw that has no alpha prepass, such as the EFB
// clear draw and the UI's draws; false while the pipeline is not built or
// after its build failed. Fatal "Prepass pipelines require individual
// binding" on "vesper::gfx" for a pipeline that has a prepass (draw those
// like VX draws). Render worker.
bool bind_single_pipeline(uint64_t id, WGPURenderPassEncoder pass);

}  // namespace vesper::gfx
