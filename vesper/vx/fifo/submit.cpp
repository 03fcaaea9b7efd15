// Draw submission: storage block, pipeline, texture bindings, uniforms and
// the fog-range table, rebuilt only when the dirty flags or keys say so.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "gfx/renderer.h"
#include "gfx/texture/texture_bindings.h"
#include "gfx/texture/texture_lifetime.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"
#include "vx/fifo/draw_state.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

uint32_t line_mode_of(uint32_t kind) {
  switch (kind) {
    case VX_LINES: return 1;
    case VX_LINESTRIP: return 2;
    case VX_POINTS: return 3;
    default: return 0;
  }
}

uint32_t instance_count_of(uint32_t kind, uint32_t count) {
  switch (kind) {
    case VX_POINTS: return count;
    case VX_LINESTRIP: return count == 0 ? 0 : count - 1;
    case VX_LINES: return count / 2;
    default: return 1;
  }
}

}  // namespace

DrawState& draw_state() {
  static DrawState* s = new DrawState;  // used until exit
  return *s;
}

bool submit_draw(uint32_t kind, uint32_t format, uint32_t count, uint64_t vertex_range,
                 uint64_t index_range, uint32_t index_count, Reader& r) {
  VxState& s = state();
  SubmitCache& c = draw_state().cache;
  gfx::Renderer& renderer = gfx::renderer();
  DrawRecord draw;
  bool indexed = false;
  draw.storage[0] = range_offset(vertex_range);
  draw.storage[1] = s.current_pn_mtx;
  for (uint32_t attr = VX_VA_POS; attr <= VX_VA_TEX7; ++attr) {
    if (s.vtx_desc[attr] != VX_INDEX8 && s.vtx_desc[attr] != VX_INDEX16) continue;
    Array& array = s.arrays[attr];
    if (range_size(array.uploaded) == 0 && array.address != 0 && array.size != 0) {
      if (!host_memory_readable(array.address, array.size)) {
        return r.fail("vesper::vx::fifo",
                      fmt::format("draw reads array {} from unreadable memory", attr - VX_VA_POS));
      }
      array.uploaded = renderer.push_storage(
          reinterpret_cast<const void*>(static_cast<uintptr_t>(array.address)), array.size);
    }
    draw.storage[4 + attr - VX_VA_POS] = range_offset(array.uploaded);
    indexed = true;
  }
  if (indexed) {
    // The shader reads the array offsets from storage at word storage[3];
    // the block is pushed again only when an offset changed.
    std::array<uint32_t, 12> block;
    std::copy(draw.storage.begin() + 4, draw.storage.end(), block.begin());
    if (range_size(c.array_block_range) == 0 || block != c.array_block) {
      c.array_block_range = renderer.push_storage(block.data(), sizeof block);
      c.array_block = block;
    }
    draw.storage[3] = range_offset(c.array_block_range) / 4;
  }

  const uint32_t line_mode = line_mode_of(kind);
  const uint64_t layout = renderer.current_render_target_layout();
  if (!c.valid || (s.dirty & kDirtyPipeline) || c.vertex_format != format ||
      c.line_mode != line_mode || c.layout != layout) {
    PipelineConfig config;
    renderer.populate_pipeline_config(config, kind, format);
    const gfx::BindingLayout binding = renderer.build_binding_layout(config);
    if (!c.valid || !binding.same_textures(c.binding)) c.texture_generation = 0;
    c.pipeline = renderer.resolve_vx_pipeline(config, binding);
    c.config = config;
    c.binding = binding;
    c.vertex_format = format;
    c.line_mode = line_mode;
    c.layout = layout;
    c.valid = true;
    s.dirty = static_cast<uint8_t>((s.dirty & ~kDirtyPipeline) | kDirtyUniforms);
  }

  const uint64_t generation = gfx::texture_generation();
  if ((s.dirty & kDirtyTextures) || generation != c.texture_generation) {
    gfx::resolve_texture_bindings(c.binding.texture_maps);
    const uint64_t bind_group = gfx::build_texture_bind_group(c.binding.uniform_info);
    c.texture_generation = generation;
    s.dirty &= static_cast<uint8_t>(~kDirtyTextures);
    if (bind_group != c.bind_group) s.dirty |= kDirtyUniforms;
    c.bind_group = bind_group;
  }

  if ((s.dirty & kDirtyUniforms) || range_size(c.uniform_range) == 0) {
    c.uniform_range = renderer.build_vx_uniform(c.binding);
    s.dirty &= static_cast<uint8_t>(~kDirtyUniforms);
  }

  if (c.config.shader.range_fog()) {
    const FogRangeKey key = make_fog_range_key();
    if (!c.fog_key_valid || !(c.fog_key == key)) {
      const std::vector<float>& table = find_fog_range_table(key);
      c.fog_table_range = renderer.push_storage(table.data(), table.size() * sizeof(float));
      c.fog_key = key;
      c.fog_key_valid = true;
    }
  }
  draw.storage[2] = range_offset(c.fog_table_range) / 4;
  s.dirty &= static_cast<uint8_t>(~kDirtyArrays);

  draw_state().last_draw_format = format;
  draw.pipeline = c.pipeline;
  draw.bind_group = c.bind_group;
  draw.vertex_range = vertex_range;
  draw.index_range = index_range;
  draw.uniform_range = c.uniform_range;
  draw.vertex_count = count;
  draw.index_count = index_count;
  draw.instance_count = instance_count_of(kind, count);
  draw.dst_alpha = s.dst_alpha;
  renderer.push_vx_draw(draw);
  return true;
}

void reset_frame_caches() {
  SubmitCache& c = draw_state().cache;
  c.texture_generation = 0;
  c.fog_key_valid = false;
  c.uniform_range = 0;
  c.fog_table_range = 0;
  c.array_block_range = 0;
}

void reset_draw_state() {
  DrawState& d = draw_state();
  d = DrawState{};
  clear_fog_range_tables();
}

}  // namespace vesper::vx::cmd
