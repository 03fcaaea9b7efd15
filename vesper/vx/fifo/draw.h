// File: vx/fifo/draw.h
//
// Draw decoding: vertex sizes, index generation for every primitive kind,
// merging of consecutive compatible draws, the sized and indexed escape
// draws, and the submission of draw records with their caches (pipeline,
// texture bindings, uniforms, fog-range tables).
//
// Vertices are copied as they are; the generated shaders decode them.
// Index and vertex counts are 32-bit throughout; a merged draw stops
// growing before its 16-bit indices would have to pass vertex 65535.
// FIFO processor thread, under the FIFO mutex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/pipeline_config.h"
#include "vx/fifo/reader.h"

namespace vesper::vx::cmd {

// Byte size of one vertex of the format (0 to 7), cached in the state.
// Empty, with the message, for an attribute format that cannot be sized.
std::optional<uint32_t> vertex_size(uint32_t format, std::string* error);

// Appends the indices of count vertices of the kind, numbered from base,
// and returns how many were appended; empty for a kind that is not a
// primitive. Quads yield whole groups of four only; strips and fans of
// fewer than three vertices yield nothing.
std::optional<uint32_t> generate_indices(std::vector<uint16_t>& out, uint32_t kind,
                                         uint32_t base, uint32_t count);

// The draw path after the opcode and the vertex count were read.
// opcode_pos is where the draw's opcode byte lies, for the overrun dump.
bool decode_draw(uint32_t kind, uint32_t format, uint32_t count, Reader& r, uint32_t opcode_pos);
bool decode_sized_draw(Reader& r);
bool decode_indexed_draw(Reader& r);

// Builds and pushes a draw record; false (with the error in r) when an
// indexed array cannot be read.
bool submit_draw(uint32_t kind, uint32_t format, uint32_t count, uint64_t vertex_range,
                 uint64_t index_range, uint32_t index_count, Reader& r);

// The renderer's per-frame buffers start anew: forget the texture bind
// revision, the uniform range and the fog-range table range.
void reset_frame_caches();
// Everything back to the start, including the merge state and fog tables.
void reset_draw_state();

// The fog-range key and table (10 factors, centre, width, columns).
struct FogRangeKey {
  uint16_t factors[10]{};
  float center = 0;
  float width = 1;
  uint32_t columns = 0;
  bool operator==(const FogRangeKey&) const = default;
};
FogRangeKey make_fog_range_key();
std::vector<float> build_fog_range_table(const FogRangeKey& key);
// The table for the key from the cache of at most 32 (building it when
// absent, dropping the oldest when full).
const std::vector<float>& find_fog_range_table(const FogRangeKey& key);
void clear_fog_range_tables();
size_t fog_range_table_count();

}  // namespace vesper::vx::cmd
