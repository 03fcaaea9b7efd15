// Animation blocks of Q3D animation files: joint transforms, material and
// TEV colours, texture transforms and patterns, shape visibility.
#include "qstl/convert/q3d.h"

#include "convert/q3d_blocks.h"

namespace qstl::byteswap {
namespace {

using internal::Block;
using internal::tag_of;
using internal::Walker;

// Joint transforms; key frames hold 27 16-bit values per joint, full frames 18.
void convert_joint_anim(Walker& w, const Block& b, uint64_t per_joint) {
  // The tables come first because their counts and offsets are read from the header in stored
  // order; the header fields are swapped last. The other converters here keep the same order.
  internal::require_header(w, b, 0x24);
  // Two joints give 54 values in a key-frame block and 36 in a full-frame one.
  internal::table16(w, b, 0x14, uint64_t{internal::field16(w, b, 0x0C)} * per_joint);
  internal::table32(w, b, 0x18, internal::field16(w, b, 0x0E));
  internal::table16(w, b, 0x1C, internal::field16(w, b, 0x10));
  internal::table32(w, b, 0x20, internal::field16(w, b, 0x12));
  internal::fields16(w, b, 0x0A, 5);
  internal::fields32(w, b, 0x14, 4);
}

// Material colours; key frames carry four 16-bit value tables, full
// frames byte tables that stay.
void convert_colour_anim(Walker& w, const Block& b, bool key_frames) {
  internal::require_header(w, b, 0x34);
  uint64_t materials = internal::field16(w, b, 0x0E);
  // Key frames have twelve 16-bit values per material here, full frames eight.
  internal::table16(w, b, 0x18, materials * (key_frames ? 12 : 8));
  internal::table16(w, b, 0x1C, materials);
  if (key_frames) {
    internal::table16(w, b, 0x24, internal::field16(w, b, 0x10));
    internal::table16(w, b, 0x28, internal::field16(w, b, 0x12));
    internal::table16(w, b, 0x2C, internal::field16(w, b, 0x14));
    internal::table16(w, b, 0x30, internal::field16(w, b, 0x16));
  }
  internal::fields16(w, b, 0x0C, 6);
  // All seven offsets from 0x18 to 0x33 are swapped in both forms, including those whose tables
  // were left as stored.
  internal::fields32(w, b, 0x18, 7);
}

// TEV register colours: two tables of 28-byte entries whose first 24 bytes
// are twelve 16-bit values.
void convert_tev_anim(Walker& w, const Block& b) {
  internal::require_header(w, b, 0x58);
  for (uint64_t field : {0x20, 0x24}) {
    uint64_t count = internal::field16(w, b, field == 0x20 ? 0x0C : 0x0E);
    uint64_t offset = internal::field32(w, b, field);
    if (count != 0 && offset != 0) {
      // The check covers whole 28-byte entries, while the swaps below touch only the first 24
      // bytes of each.
      w.check(b.start + offset, count * 28, w.size(), "TEV colour entries");
      for (uint64_t i = 0; i < count; ++i) {
        w.swap16_run(b.start + offset + i * 28, 12);
      }
    }
  }
  internal::table16(w, b, 0x28, internal::field16(w, b, 0x0C));
  internal::table16(w, b, 0x2C, internal::field16(w, b, 0x0E));
  // Two groups of four tables, each with its own count. For i = 2 the counts are at 0x14 and 0x1C,
  // and the offsets at 0x40 and 0x50.
  for (uint64_t i = 0; i < 4; ++i) {
    internal::table16(w, b, 0x38 + 4 * i, internal::field16(w, b, 0x10 + 2 * i));
    internal::table16(w, b, 0x48 + 4 * i, internal::field16(w, b, 0x18 + 2 * i));
  }
  internal::fields16(w, b, 0x0A, 11);
  internal::fields32(w, b, 0x20, 14);
}

// One of TTK1's two sets of texture transform tables: `counts` is the
// offset of its four counts, `tables` of its table fields.
void convert_texture_set(Walker& w, const Block& b, uint64_t counts, uint64_t tables) {
  uint64_t entries = internal::field16(w, b, counts);
  internal::table16(w, b, tables, entries * 9);
  // One value for every three entries: a count of 6 gives 54 values in the table above and 2 in
  // this one. The offsets at `tables` + 0x08 and + 0x0C are passed over, so what they point at
  // stays as stored.
  internal::table16(w, b, tables + 0x04, entries / 3);
  internal::table32(w, b, tables + 0x10, entries);
  internal::table32(w, b, tables + 0x14, internal::field16(w, b, counts + 2));
  internal::table16(w, b, tables + 0x18, internal::field16(w, b, counts + 4));
  internal::table32(w, b, tables + 0x1C, internal::field16(w, b, counts + 6));
}

void convert_texture_anim(Walker& w, const Block& b) {
  internal::require_header(w, b, 0x60);
  convert_texture_set(w, b, 0x0C, 0x14);
  convert_texture_set(w, b, 0x34, 0x3C);
  // Both sets must be done by now, since they read their counts and offsets from these fields. The
  // counts lie in two separate runs, at 0x0C and 0x34, each followed by its offsets.
  internal::fields16(w, b, 0x0A, 5);
  internal::fields16(w, b, 0x34, 4);
  internal::fields32(w, b, 0x14, 8);
  internal::fields32(w, b, 0x3C, 9);
}

void convert_pattern_anim(Walker& w, const Block& b) {
  internal::require_header(w, b, 0x20);
  uint64_t count = internal::field16(w, b, 0x0C);
  uint64_t offset = internal::field32(w, b, 0x10);
  // A zero count or offset means no table, the same rule that table16 and table32 apply.
  if (count != 0 && offset != 0) {
    w.check(b.start + offset, count * 8, w.size(), "texture pattern entries");
    for (uint64_t i = 0; i < count; ++i) {
      // Only the first four bytes of each 8-byte entry are 16-bit values; the other four are left
      // as stored.
      w.swap16_run(b.start + offset + i * 8, 2);
    }
  }
  internal::table16(w, b, 0x14, internal::field16(w, b, 0x0E));
  internal::table16(w, b, 0x18, count);
  internal::fields16(w, b, 0x0A, 3);
  // The fourth offset, at 0x1C, is swapped although its table is not touched.
  internal::fields32(w, b, 0x10, 4);
}

void convert_visibility_anim(Walker& w, const Block& b) {
  internal::require_header(w, b, 0x18);
  // Two 16-bit values for each one counted at 0x0C. The table behind the second offset, at 0x14,
  // stays as stored.
  internal::table16(w, b, 0x10, uint64_t{internal::field16(w, b, 0x0C)} * 2);
  internal::fields16(w, b, 0x0A, 3);
  internal::fields32(w, b, 0x10, 2);
}

// Returning false makes walk_q3d_blocks note the tag; it then swaps the block's head and goes on,
// leaving the body as stored.
bool convert_animation_block(Walker& w, const Block& b) {
  switch (b.tag) {
    case tag_of("ANK1"): convert_joint_anim(w, b, 27); return true;
    case tag_of("ANF1"): convert_joint_anim(w, b, 18); return true;
    case tag_of("PAK1"): convert_colour_anim(w, b, true); return true;
    case tag_of("PAF1"): convert_colour_anim(w, b, false); return true;
    case tag_of("TRK1"): convert_tev_anim(w, b); return true;
    case tag_of("TTK1"): convert_texture_anim(w, b); return true;
    case tag_of("TPT1"): convert_pattern_anim(w, b); return true;
    case tag_of("VAF1"): convert_visibility_anim(w, b); return true;
    default: return false;
  }
}

}  // namespace

Result convert_animation(std::span<uint8_t> file) {
  Result result;
  // Passing false accepts only the kQ3D1 magic, while convert_model also takes kQ3D2. A file that
  // announces blocks but is too short for a first head still goes on to the walk, whose head check
  // refuses it.
  if (!internal::q3d_should_convert(file, false, result.outcome)) {
    return internal::early_result(file, result.outcome, "Q3D animation");
  }
  return internal::run_walk(file, "Q3D animation", [](Walker& w) {
    internal::walk_q3d_blocks(w, convert_animation_block,
                              "qstl: Q3D animation block {} is not converted for the host yet");
  });
}

Result convert_model(std::span<uint8_t> file) {
  Result result;
  // On false the outcome is already set, and early_result adds a message only when it is a
  // refusal.
  if (!internal::q3d_should_convert(file, true, result.outcome)) {
    return internal::early_result(file, result.outcome, "Q3D model");
  }
  return internal::run_walk(file, "Q3D model", [](Walker& w) {
    internal::walk_q3d_blocks(w, internal::convert_model_block,
                              "qstl: Q3D model block {} is not converted for the host yet");
  });
}

}  // namespace qstl::byteswap
