// File: vx/fifo/draw_state.h
//
// The draw submission's program-wide caches and index buffers. FIFO
// processor thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/pipeline_config.h"
#include "vx/fifo/draw.h"
#include "vx/state.h"

namespace vesper::vx::cmd {

struct SubmitCache {
  bool valid = false;
  uint64_t layout = 0;  // render-target layout
  uint32_t vertex_format = kNoVertexFormat;
  uint32_t line_mode = 0;
  PipelineConfig config;
  gfx::BindingLayout binding;
  uint64_t pipeline = 0;
  uint64_t bind_group = 0;
  uint64_t texture_generation = 0;  // 0: resolve the texture bindings
  uint64_t uniform_range = 0;
  FogRangeKey fog_key;
  bool fog_key_valid = false;
  uint64_t fog_table_range = 0;
  // The storage offsets of the indexed arrays as last pushed.
  std::array<uint32_t, 12> array_block{};
  uint64_t array_block_range = 0;
};

struct DrawState {
  SubmitCache cache;
  uint32_t last_draw_format = kNoVertexFormat;  // the merge test's
  std::vector<uint16_t> merge_indices;
  std::vector<uint16_t> new_indices;
};

DrawState& draw_state();

}  // namespace vesper::vx::cmd
