// Model blocks of Q3D model files: hierarchy, vertex formats, envelopes,
// draw matrices, joints, shapes and textures. Materials are in
// q3d_material.cpp.
#include "convert/q3d_blocks.h"

#include <algorithm>
#include <vector>

namespace qstl::byteswap::internal {
namespace {

// Converts a list of `entry_size`-byte entries at block + [field] entry by
// entry: `convert_entry` swaps one entry; the entry whose first value (read
// by `first`) equals `end_value` ends the list after being converted. An
// entry that would reach past the block end is left and ends the scan.
template <typename First, typename ConvertEntry>
void scan_list(Walker& w, const Block& b, uint64_t offset, uint64_t entry_size, uint32_t end_value,
               First first, ConvertEntry convert_entry) {
  if (offset == 0) {
    return;
  }
  for (uint64_t at = b.start + offset; at <= b.end() && entry_size <= b.end() - at;
       at += entry_size) {
    uint32_t value = first(at);
    convert_entry(at);
    if (value == end_value) {
      return;
    }
  }
}

void convert_hierarchy(Walker& w, const Block& b) {
  require_header(w, b, 0x18);
  scan_list(w, b, field32(w, b, 0x14), 4, 0, [&](uint64_t at) { return w.be16(at); },
            [&](uint64_t at) { w.swap16_run(at, 2); });
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 3);
}

void convert_vertex_formats(Walker& w, const Block& b) {
  require_header(w, b, 0x40);
  // Format entries: attribute, component count, component type (32-bit
  // each), then four bytes that stay; attribute 0xFF ends the list.
  scan_list(w, b, field32(w, b, 0x08), 16, 0xFF, [&](uint64_t at) { return w.be32(at); },
            [&](uint64_t at) { w.swap32_run(at, 3); });
  fields32(w, b, 0x08, 14);
}

void convert_envelopes(Walker& w, const Block& b) {
  require_header(w, b, 0x1C);
  uint64_t envelopes = field16(w, b, 0x08);
  uint64_t counts = field32(w, b, 0x0C);
  uint64_t indices = field32(w, b, 0x10);
  // W: the total number of (joint, weight) pairs over all envelopes.
  uint64_t weights = 0;
  if (envelopes != 0 && counts != 0) {
    w.check(b.start + counts, envelopes, w.size(), "envelope sizes");
    for (uint64_t i = 0; i < envelopes; ++i) {
      // Mix count 0 still takes one (joint, weight) pair.
      weights += std::max<uint64_t>(w.u8(b.start + counts + i), 1);
    }
  }
  uint64_t largest_joint = 0;
  bool matrices = indices != 0 && weights != 0;
  if (matrices) {
    w.check(b.start + indices, weights * 2, w.size(), "envelope joint indices");
    for (uint64_t i = 0; i < weights; ++i) {
      largest_joint = std::max<uint64_t>(largest_joint, w.be16(b.start + indices + 2 * i));
    }
  }
  table16(w, b, 0x10, weights);
  table32(w, b, 0x14, weights);
  if (matrices) {
    table32(w, b, 0x18, (largest_joint + 1) * 12);
  }
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 4);
}

void convert_draw_matrices(Walker& w, const Block& b) {
  require_header(w, b, 0x14);
  table16(w, b, 0x10, field16(w, b, 0x08));
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 2);
}

void convert_joints(Walker& w, const Block& b) {
  require_header(w, b, 0x18);
  uint64_t count = field16(w, b, 0x08);
  uint64_t indices = field32(w, b, 0x10);
  if (indices != 0) {
    uint64_t joints = 0;
    w.check(b.start + indices, count * 2, w.size(), "joint indices");
    for (uint64_t i = 0; i < count; ++i) {
      joints = std::max<uint64_t>(joints, uint64_t{w.be16(b.start + indices + 2 * i)} + 1);
    }
    table16(w, b, 0x10, count);
    uint64_t entries = field32(w, b, 0x0C);
    if (entries != 0 && joints != 0) {
      w.check(b.start + entries, joints * 64, w.size(), "joint entries");
      for (uint64_t i = 0; i < joints; ++i) {
        uint64_t at = b.start + entries + 64 * i;
        w.swap16(at);
        w.swap32_run(at + 4, 3);
        w.swap16_run(at + 16, 3);
        w.swap32_run(at + 24, 3);
        w.swap32_run(at + 36, 7);
      }
    }
  }
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 3);
}

void convert_shapes(Walker& w, const Block& b) {
  require_header(w, b, 0x2C);
  uint64_t count = field16(w, b, 0x08);
  uint64_t indices = field32(w, b, 0x10);
  uint64_t shapes = 0;
  if (count != 0 && indices != 0) {
    w.check(b.start + indices, count * 2, w.size(), "shape indices");
    for (uint64_t i = 0; i < count; ++i) {
      shapes = std::max<uint64_t>(shapes, uint64_t{w.be16(b.start + indices + 2 * i)} + 1);
    }
    w.swap16_run(b.start + indices, count);
  }

  // Shape entries: matrix-group count C at 2, attribute-list offset V at
  // 4, first matrix groups A and B at 6 and 8.
  uint64_t groups = 0;
  std::vector<uint16_t> lists;
  std::vector<bool> seen(0x10000, false);
  uint64_t entries = field32(w, b, 0x0C);
  if (shapes != 0 && entries != 0) {
    w.check(b.start + entries, shapes * 40, w.size(), "shape entries");
    for (uint64_t i = 0; i < shapes; ++i) {
      uint64_t at = b.start + entries + 40 * i;
      uint64_t matrix_groups = w.be16(at + 2);
      uint16_t list = w.be16(at + 4);
      uint64_t first = std::max(w.be16(at + 6), w.be16(at + 8));
      groups = std::max(groups, first + matrix_groups);
      if (!seen[list]) {
        seen[list] = true;
        lists.push_back(list);
      }
      w.swap16_run(at + 2, 4);
      w.swap32_run(at + 12, 7);
    }
  }

  // Shapes may share the tail of an attribute list: an entry reached again
  // is converted already, and so is the rest of the list from it. This
  // also keeps the work within one pass over the block.
  uint64_t attributes = field32(w, b, 0x18);
  if (attributes != 0 && !lists.empty()) {
    std::vector<bool> converted(b.size, false);
    for (uint16_t list : lists) {
      uint64_t offset = attributes + list;
      for (uint64_t at = b.start + offset; at <= b.end() && 8 <= b.end() - at; at += 8) {
        if (converted[at - b.start]) {
          break;
        }
        converted[at - b.start] = true;
        uint32_t attribute = w.be32(at);
        w.swap32_run(at, 2);
        if (attribute == 0xFF) {
          break;
        }
      }
    }
  }

  // Matrix groups: a count at 2 and a first index at 4 into the matrix
  // index table; T is the largest end they reach.
  uint64_t matrix_indices = 0;
  uint64_t group_table = field32(w, b, 0x24);
  if (groups != 0 && group_table != 0) {
    w.check(b.start + group_table, groups * 8, w.size(), "shape matrix groups");
    for (uint64_t i = 0; i < groups; ++i) {
      uint64_t at = b.start + group_table + 8 * i;
      matrix_indices = std::max(matrix_indices, uint64_t{w.be16(at + 2)} + w.be32(at + 4));
      w.swap16_run(at, 2);
      w.swap32(at + 4);
    }
  }
  table32(w, b, 0x28, groups * 2);
  table16(w, b, 0x1C, matrix_indices);
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 8);
}

void convert_textures(Walker& w, const Block& b) {
  require_header(w, b, 0x14);
  fields16(w, b, 0x08, 1);
  fields32(w, b, 0x0C, 2);
}

}  // namespace

bool convert_model_block(Walker& w, const Block& b) {
  switch (b.tag) {
    case tag_of("INF1"): convert_hierarchy(w, b); return true;
    case tag_of("VTX1"): convert_vertex_formats(w, b); return true;
    case tag_of("EVP1"): convert_envelopes(w, b); return true;
    case tag_of("DRW1"): convert_draw_matrices(w, b); return true;
    case tag_of("JNT1"): convert_joints(w, b); return true;
    case tag_of("SHP1"): convert_shapes(w, b); return true;
    case tag_of("TEX1"): convert_textures(w, b); return true;
    // Material display lists: the kit reads the header and tables in file
    // order, as it reads the lists themselves.
    case tag_of("MDL3"): return true;
    default: return convert_material_block(w, b);
  }
}

}  // namespace qstl::byteswap::internal
