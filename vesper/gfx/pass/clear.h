// The EFB clear draw: a full-screen triangle scissored to a rectangle whose
// colour is the blend constant and whose depth is the viewport's range,
// drawn with a pipeline of the clear family (key version 5).
#pragma once

#include <cstdint>
#include <string>

#include "gfx/frame/frame_packet.h"
#include "gfx/pipeline/vx_render_pipeline.h"  // CompiledPipeline

namespace vesper::gfx::clear {

struct PipelineConfig {
  uint32_t version = 5;
  bool color = false, alpha = false, depth = false;
  uint8_t zero = 0;
};
static_assert(sizeof(PipelineConfig) == 8);

std::string shader_source(const PipelineConfig& key, const RenderTargetLayout& layout);
std::string pipeline_label(const PipelineConfig& key);
// Recording thread: resolves the key's pipeline for the current pass and
// pushes the clear draw into it.
void record_clear_draw(const PipelineConfig& key, const float color[4], float depth,
                       const uint32_t scissor[4]);
// The pipeline id of the key for the current pass: its use is recorded
// (stored in the pipeline cache) and it is resolved in the current mode.
uint64_t resolve_clear_pipeline(const PipelineConfig& key);
// The clear pipeline of a key for a layout, without a prepass; nothing
// without a device or when the device refuses it. Where pipelines build.
CompiledPipeline build_clear_pipeline(const PipelineConfig& key, const RenderTargetLayout& layout);
// Installs build_clear_pipeline as the builder of the clear family; before
// the pipeline tables start, so cached keys prewarm with it.
void register_pipeline_builder();

}  // namespace vesper::gfx::clear
