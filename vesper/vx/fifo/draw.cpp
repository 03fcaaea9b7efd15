// Draw decoding: vertex sizes, draw merging, sized and indexed draws.
#include "vx/fifo/draw.h"

#include <fmt/format.h>

#include <algorithm>

#include "gfx/renderer.h"
#include "vesper/log.h"
#include "vx/enum_format.h"
#include "vx/fifo/draw_state.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

// Turns draw commands into vertex and index uploads and draw records. A vertex is measured with
// vertex_size, and the byte count is checked against the Reader before vertex data is taken. Sized
// draws work out their count and continue in decode_draw, which pushes the vertices and, when the
// state allows, tries to append them to the previous draw through merge_into; otherwise new_draw
// submits them on their own. Indexed draws bring their own indices and go straight to submit_draw.
// The scratch index lists live in the shared DrawState.
constexpr Module kLog{"vesper::vx::fifo"};
constexpr const char* kModule = "vesper::vx::fifo";
// 16-bit indices reach vertex 65535 at most.
constexpr uint64_t kMaxIndexedVertices = 65536;

bool is_line_kind(uint32_t kind) {
  return kind == VX_LINES || kind == VX_LINESTRIP || kind == VX_POINTS;
}

std::optional<uint32_t> attribute_size(uint32_t attr, uint32_t input, const AttrFormat& f,
                                       std::string* error) {
  switch (input) {
    case VX_NONE: return 0;
    // A normal with count 2 carries three separate indices, so it takes 3 bytes or, with 16-bit
    // indices, 6.
    case VX_INDEX8: return attr == VX_VA_NRM && f.count == 2 ? 3 : 1;
    case VX_INDEX16: return attr == VX_VA_NRM && f.count == 2 ? 6 : 2;
    default: break;
  }
  const auto size = find_comp_type_size(attr, f.type);
  if (!size) {
    if (error) *error = comp_type_size_error(f.type);
    return std::nullopt;
  }
  const auto count = find_comp_cnt_count(attr, f.count);
  if (!count) {
    if (error) *error = comp_cnt_count_error(attr, f.count);
    return std::nullopt;
  }
  // For matrix indices and colours the type size already covers the whole attribute; others
  // multiply, so three 4-byte components give 12.
  return attr <= VX_VA_TEX7MTXIDX || attr == VX_VA_CLR0 || attr == VX_VA_CLR1
             ? *size
             : static_cast<uint32_t>(*size) * *count;
}

// Adds the new vertices (already pushed as vertex_range) to the previous
// draw p. False when p cannot take them; nothing was changed then.
bool merge_into(gfx::Renderer& renderer, DrawRecord& p, uint32_t kind, uint32_t count,
                uint64_t vertex_range) {
  if (range_offset(vertex_range) != range_offset(p.vertex_range) + range_size(p.vertex_range)) {
    return false;  // the vertices did not land behind p's
  }
  DrawState& d = draw_state();
  // Only plain triangles after an unindexed p can stay without indices, and only then does the
  // 16-bit limit not apply.
  const bool needs_indices = p.index_count != 0 || p.index_range != 0 || kind != VX_TRIANGLES;
  if (needs_indices && p.vertex_count + static_cast<uint64_t>(count) > kMaxIndexedVertices) {
    return false;
  }
  uint32_t new_indices = 0;
  d.merge_indices.clear();
  const bool had_range = p.index_range != 0;
  // p was drawn without indices so far, so its own vertices need them first: with 30 vertices in
  // p, a strip's indices then start at 30.
  if (!had_range && kind != VX_TRIANGLES) {
    p.index_count = *generate_indices(d.merge_indices, VX_TRIANGLES, 0, p.vertex_count);
  }
  if (had_range || !d.merge_indices.empty() || kind != VX_TRIANGLES) {
    new_indices = *generate_indices(d.merge_indices, kind, p.vertex_count, count);
    // Alignment 0 asks for no padding, since the new indices extend p's range; a first range
    // starts aligned to 4.
    const uint64_t range = renderer.push_indices(
        d.merge_indices.data(), d.merge_indices.size() * sizeof(uint16_t), had_range ? 0 : 4);
    d.merge_indices.clear();
    if (had_range) {
      p.index_range = make_range(range_offset(p.index_range),
                                 range_size(p.index_range) + range_size(range));
    } else {
      p.index_range = range;
    }
  }
  // The refusals all lie above, so p is never left half merged. The vertex count may grow only
  // after generate_indices has used it as the base.
  p.vertex_range = make_range(range_offset(p.vertex_range),
                              range_size(p.vertex_range) + range_size(vertex_range));
  p.vertex_count += count;
  p.index_count += new_indices;
  renderer.count_merged_draw();
  return true;
}

bool new_draw(uint32_t kind, uint32_t format, uint32_t count, uint64_t vertex_range, Reader& r) {
  // Range 0 and count 0 mark an unindexed draw, which merge_into tests for.
  if (kind == VX_TRIANGLES) return submit_draw(kind, format, count, vertex_range, 0, 0, r);
  DrawState& d = draw_state();
  d.new_indices.clear();
  const uint32_t n = *generate_indices(d.new_indices, kind, 0, count);
  const uint64_t range = gfx::push_indices(d.new_indices.data(), n * sizeof(uint16_t), 4);
  d.new_indices.clear();
  return submit_draw(kind, format, count, vertex_range, range, n, r);
}

bool is_primitive(uint32_t kind) {
  switch (kind) {
    case VX_QUADS:
    case VX_TRIANGLES:
    case VX_TRIANGLESTRIP:
    case VX_TRIANGLEFAN:
    case VX_LINES:
    case VX_LINESTRIP:
    case VX_POINTS: return true;
    default: return false;
  }
}

}  // namespace

std::optional<uint32_t> vertex_size(uint32_t format, std::string* error) {
  VxState& s = state();
  // One size is cached, under its format number; handlers that change the layout reset that
  // number. A failed lookup leaves the cache as it was.
  if (s.vtx_size_cache_fmt == format) return s.vtx_size_cache;
  uint32_t total = 0;
  for (uint32_t attr = VX_VA_PNMTXIDX; attr <= VX_VA_TEX7; ++attr) {
    const auto size = attribute_size(attr, s.vtx_desc[attr], s.vtx_fmts[format & 7][attr], error);
    if (!size) return std::nullopt;
    total += *size;
  }
  s.vtx_size_cache = static_cast<uint16_t>(total);
  s.vtx_size_cache_fmt = format;
  return total;
}

bool decode_draw(uint32_t kind, uint32_t format, uint32_t count, Reader& r, uint32_t opcode_pos) {
  std::string error;
  const auto size = vertex_size(format, &error);
  if (!size) return r.fail("vesper::vx", error);
  // 64 bits, so that the product cannot wrap and pass the check below.
  const uint64_t bytes = static_cast<uint64_t>(*size) * count;
  if (bytes > r.remaining()) {
    const uint32_t begin = opcode_pos >= 16 ? opcode_pos - 16 : 0;
    const uint32_t end = std::min(opcode_pos + 32, r.size());
    kLog.error("  hex dump around draw cmd (pos {}-{}):{}", begin, end,
               hex_dump(r.data(), begin, end, opcode_pos));
    return r.fail(kModule, fmt::format("draw vertex data overrun: need {} bytes at pos {}, have {}",
                                       bytes, r.position(), r.remaining()));
  }
  const uint8_t* vertices = nullptr;
  r.span(static_cast<uint32_t>(bytes), vertices);
  if (!is_primitive(kind)) {
    return r.fail(kModule, fmt::format("unsupported primitive type {}", kind));
  }

  gfx::Renderer& renderer = gfx::renderer();
  DrawState& d = draw_state();
  DrawRecord* previous = nullptr;
  // Merging needs unchanged state and the same vertex format, because a single record then
  // describes both draws; lines and points always start a new one.
  if (state().dirty == 0 && !is_line_kind(kind) && format == d.last_draw_format &&
      d.cache.line_mode == 0) {
    previous = renderer.last_vx_draw();
    if (previous != nullptr && previous->instance_count != 1) previous = nullptr;
  }
  // Alignment 0 lets the vertices land right behind the previous draw's. If the merge is refused,
  // new_draw uses this same range and nothing is uploaded twice.
  const uint64_t vertex_range = renderer.push_verts(vertices, bytes, previous ? 0 : 4);
  if (previous != nullptr && merge_into(renderer, *previous, kind, count, vertex_range)) {
    return true;
  }
  return new_draw(kind, format, count, vertex_range, r);
}

bool decode_sized_draw(Reader& r) {
  uint8_t opcode;
  uint32_t size;
  const uint32_t pos = r.position();
  if (!r.u8(opcode) || !r.u32(size)) return false;
  if (size == 0) return true;
  const uint32_t format = opcode & 7;
  std::string error;
  const auto vertex = vertex_size(format, &error);
  if (!vertex) return r.fail("vesper::vx", error);
  // The zero test comes first, as the remainder would divide by zero. 96 bytes of 16-byte vertices
  // make 6.
  if (*vertex == 0 || size % *vertex != 0) {
    return r.fail(kModule,
                  fmt::format("VX_VESPER_DRAW_SIZED: {} bytes is not a whole number of size-{} vertices",
                              size, *vertex));
  }
  const uint32_t count = size / *vertex;
  // The same limit as the 16-bit count of an ordinary draw.
  if (count > 65535) {
    return r.fail(kModule, fmt::format("VX_VESPER_DRAW_SIZED: too many vertices ({})", count));
  }
  return decode_draw(opcode & 0xF8, format, count, r, pos);
}

bool decode_indexed_draw(Reader& r) {
  uint8_t opcode;
  uint16_t vertex_count;
  uint32_t index_count;
  if (!r.u8(opcode) || !r.u16(vertex_count) || !r.u32(index_count)) return false;
  if ((opcode & 0xF8) != VX_TRIANGLES) {
    return r.fail(kModule, fmt::format("VX_VESPER_DRAW_INDEXED: primitive must be VX_TRIANGLES, got {}",
                                       opcode & 0xF8));
  }
  // In 32 bits an index_count of 0x80000000 would double to 0 and pass the check.
  const uint64_t index_bytes = static_cast<uint64_t>(index_count) * 2;
  if (index_bytes > r.remaining()) {
    return r.fail("vesper::reader", fmt::format("Reader overrun: need {} bytes at offset {}, have {}",
                                                index_bytes, r.position(), r.remaining()));
  }
  const uint8_t* indices = nullptr;
  // Indices come first in the stream, then the vertices, so the two spans must be taken in this
  // order.
  r.span(static_cast<uint32_t>(index_bytes), indices);
  const uint32_t format = opcode & 7;
  std::string error;
  const auto size = vertex_size(format, &error);
  if (!size) return r.fail("vesper::vx", error);
  const uint64_t vertex_bytes = static_cast<uint64_t>(*size) * vertex_count;
  if (vertex_bytes > r.remaining()) {
    return r.fail("vesper::reader", fmt::format("Reader overrun: need {} bytes at offset {}, have {}",
                                                vertex_bytes, r.position(), r.remaining()));
  }
  const uint8_t* vertices = nullptr;
  r.span(static_cast<uint32_t>(vertex_bytes), vertices);
  // Indices travel in host order and go to the GPU as they are; one that
  // points past the draw's vertices is the GPU's to clip, never read here.
  const uint64_t index_range = gfx::push_indices(indices, index_bytes, 4);
  const uint64_t vertex_range = gfx::push_verts(vertices, vertex_bytes, 4);
  // Both blocks had to be consumed all the same, so that the next opcode is found.
  if (index_count == 0) return true;
  return submit_draw(VX_TRIANGLES, format, vertex_count, vertex_range, index_range, index_count, r);
}

}  // namespace vesper::vx::cmd
