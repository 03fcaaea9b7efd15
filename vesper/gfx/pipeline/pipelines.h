// File: gfx/pipeline/pipelines.h
//
// Pipeline resolution: every render pipeline gets a 64-bit id from its key
// and target layout, is built once on the compile worker (by priority) and
// kept until shutdown. Every key ever used is remembered with the earliest
// frame it was needed in and written to the pipeline cache, so the next
// start queues them all before the game asks.
//
// Any thread may resolve; the render worker looks pipelines up. One mutex
// guards the tables; builds run without it on the worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/frame/frame_packet.h"
#include "gfx/pipeline/vx_config.h"
#include "gfx/pipeline/vx_render_pipeline.h"

namespace vesper::gfx {

enum class ShaderType : uint8_t { Clear = 0, VX = 1, RmlUi = 2 };
enum class PipelinePriority : uint8_t { Prewarm = 0, Async = 1, Blocking = 2 };

// The build function of a family other than VX (clear, UI); without one,
// that family's keys are remembered and stored but build nothing.
using PipelineBuilder = std::function<CompiledPipeline(const uint8_t* config, size_t size,
                                                       const RenderTargetLayout& layout, uint64_t id)>;
void set_pipeline_builder(ShaderType type, PipelineBuilder builder);

// XXH3-64 of the record seeded with the type.
uint64_t pipeline_config_hash(ShaderType type, const void* config, size_t size);
// The id: the layout hash hashed with the config hash as seed (the UI
// family is keyed by its config alone).
uint64_t pipeline_id(ShaderType type, uint64_t config_hash, const RenderTargetLayout& layout);

uint64_t resolve_pipeline(ShaderType type, const void* config, size_t size, const RenderTargetLayout& layout,
                          PipelinePriority priority);
// Draw paths: records the use at the current frame, then resolves Blocking
// (the default) or Async (QSTL_ASYNC_PIPELINES set).
uint64_t request_pipeline(const vx::PipelineConfig& config, const RenderTargetLayout& layout);
void record_pipeline_use(ShaderType type, const void* config, size_t size, uint32_t first_frame, bool persist);
// Both handles (one reference each) when the id is built and its main
// pipeline exists; false while compiling or after a failed build.
bool try_get_pipeline(uint64_t id, CompiledPipeline& out);
void set_blocking_pipelines(bool blocking);
bool blocking_pipelines();

// Opens the cache, loads it and queues every known key for the scene layout
// (and single-sample, single-target passes); starts the worker and writer.
void initialize_pipelines();
// Prewarms again when the scene layout changed.
void pipelines_begin_frame();
// The end of a frame: the compile worker builds every queued pipeline, so
// nothing is left for this point.
void pipelines_end_frame();
// Stops the worker and the writer (queued rows are written first) and drops
// every pipeline and table.
void shutdown_pipelines();
// Waits until nothing is queued or building (tests and benchmarks).
void wait_for_pipelines();
size_t known_pipeline_configs();

}  // namespace vesper::gfx
