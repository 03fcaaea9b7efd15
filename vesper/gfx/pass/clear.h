// The EFB clear draw: a full-screen triangle scissored to a rectangle whose
// colour is the blend constant and whose depth is the viewport's range.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/frame/frame_packet.h"

namespace vesper::gfx::clear {

struct PipelineConfig {
  uint32_t version = 5;
  bool color = false, alpha = false, depth = false;
  uint8_t zero = 0;
};
static_assert(sizeof(PipelineConfig) == 8);

std::string shader_source(const PipelineConfig& key, const RenderTargetLayout& layout);
std::string pipeline_label(const PipelineConfig& key);
// Recording thread: pushes the clear draw into the current pass.
void record_clear_draw(const PipelineConfig& key, const float color[4], float depth,
                       const uint32_t scissor[4]);
// Releases the cached clear pipelines.
void clear_pipelines();

}  // namespace vesper::gfx::clear
