// Material blocks (MAT3, MAT2) of Q3D models and material tables. The
// header holds a material count and one offset field per table; a table
// ends where the next table begins (the nearest greater offset), or at
// the block end, and a table sharing its offset with a later field is
// empty.
#include "convert/q3d_blocks.h"

#include <algorithm>

#include <fmt/format.h>

namespace qstl::byteswap::internal {
namespace {

struct MaterialLayout {
  uint64_t header;          // header size; offset fields run from 0x0C to here
  uint64_t entry_size;      // material entry
  uint64_t first_run_end;   // 16-bit values in [8, first_run_end) ...
  uint64_t second_run;      // ... and in [second_run, entry_size)
  uint64_t indirect;        // field offsets of the converted tables
  uint64_t cull_modes;
  uint64_t texture_matrices;
  uint64_t post_texture_matrices;
  uint64_t texture_numbers;
  uint64_t tev_colours;
  uint64_t fog;
  uint64_t nbt_scale;
};

constexpr MaterialLayout kMat3{0x84, 332, 156, 188, 0x18, 0x1C, 0x40, 0x44, 0x48, 0x50, 0x68, 0x80};
constexpr MaterialLayout kMat2{0x78, 312, 136, 168, 0x14, 0x18, 0x34, 0x38, 0x3C, 0x44, 0x5C, 0x74};

// Offset and span of the table at `field`; span 0 for a skipped table.
struct Span {
  uint64_t offset;
  uint64_t length;
};

Span table_span(const Walker& w, const Block& b, const MaterialLayout& layout, uint64_t field) {
  uint64_t offset = field32(w, b, field);
  if (offset == 0) {
    return {0, 0};
  }
  if (offset > b.size) {
    throw ConvertRefused(fmt::format("block {} at 0x{:x}: table offset 0x{:x} in field 0x{:x} lies past the block end (0x{:x})",
                                     tag_text(b.tag), b.start, offset, field, b.size));
  }
  uint64_t end = b.size;
  for (uint64_t other = 0x0C; other < layout.header; other += 4) {
    uint64_t value = field32(w, b, other);
    if (value != 0 && value > offset) {
      end = std::min(end, value);
    }
    if (other > field && value == offset) {
      end = offset;
    }
  }
  return {offset, end - offset};
}

// Entries of `size` bytes filling the span; `convert` swaps one entry.
template <typename ConvertEntry>
void span_entries(const Span& span, const Block& b, uint64_t size, ConvertEntry convert) {
  for (uint64_t i = 0; i < span.length / size; ++i) {
    convert(b.start + span.offset + i * size);
  }
}

void convert_materials(Walker& w, const Block& b, const MaterialLayout& layout) {
  require_header(w, b, layout.header);

  span_entries(table_span(w, b, layout, 0x0C), b, layout.entry_size, [&](uint64_t at) {
    w.swap16_run(at + 8, (layout.first_run_end - 8) / 2);
    w.swap16_run(at + layout.second_run, (layout.entry_size - layout.second_run) / 2);
  });
  table16(w, b, 0x10, field16(w, b, 0x08));
  span_entries(table_span(w, b, layout, layout.indirect), b, 312, [&](uint64_t at) {
    for (uint64_t run : {20, 48, 76}) {
      w.swap32_run(at + run, 6);
    }
  });
  Span cull = table_span(w, b, layout, layout.cull_modes);
  w.swap32_run(b.start + cull.offset, cull.length / 4);
  for (uint64_t field : {layout.texture_matrices, layout.post_texture_matrices}) {
    span_entries(table_span(w, b, layout, field), b, 100, [&](uint64_t at) {
      w.swap16(at + 2);
      w.swap32_run(at + 4, 5);
      w.swap16(at + 24);
      w.swap32_run(at + 28, 18);
    });
  }
  for (uint64_t field : {layout.texture_numbers, layout.tev_colours}) {
    Span values = table_span(w, b, layout, field);
    w.swap16_run(b.start + values.offset, values.length / 2);
  }
  span_entries(table_span(w, b, layout, layout.fog), b, 44, [&](uint64_t at) {
    w.swap16(at + 2);
    w.swap32_run(at + 4, 4);
    w.swap16_run(at + 24, 10);
  });
  span_entries(table_span(w, b, layout, layout.nbt_scale), b, 16,
               [&](uint64_t at) { w.swap32_run(at + 4, 3); });

  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, (layout.header - 0x0C) / 4);
}

}  // namespace

bool convert_material_block(Walker& w, const Block& b) {
  switch (b.tag) {
    case tag_of("MAT3"): convert_materials(w, b, kMat3); return true;
    case tag_of("MAT2"): convert_materials(w, b, kMat2); return true;
    default: return false;
  }
}

}  // namespace qstl::byteswap::internal
