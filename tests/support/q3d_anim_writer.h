// Writes "Q3D1" animation files of all twelve kinds in their disc form
// (big-endian), for the animation loader tests and fuzz corpus. A block
// is its header, filled field by field, and tables appended after it,
// each 4-byte aligned with its offset written into a header field:
//
//   test_support::AnimBlock b("ANK1");
//   b.u8(8, 2).u16(10, 30).u16(12, 1).u16(14, 1).u16(16, 0).u16(18, 0);
//   b.table(20, joint_tracks).table(24, test_support::f32s({1.0f}));
//   auto file = test_support::anim_file("bck1", {b.finish()});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "support/resource_builders.h"

namespace test_support {

class AnimBlock {
 public:
  // The tag and a header of the size its kind reads (zeros).
  explicit AnimBlock(std::string_view tag);
  static size_t header_size(std::string_view tag);

  AnimBlock& u8(size_t at, uint8_t v);
  AnimBlock& u16(size_t at, uint16_t v);
  AnimBlock& u32(size_t at, uint32_t v);
  // Appends `data` and writes its block offset at `field`, as 32 bits or
  // (cluster blocks) 64 bits.
  AnimBlock& table(size_t field, const BeWriter& data, bool wide = false);
  // The block offset the next table will get.
  size_t next_offset() const;
  std::vector<uint8_t> finish() const;

 private:
  BeWriter bytes_;
};

BeWriter f32s(std::initializer_list<float> values);
BeWriter s16s(std::initializer_list<int16_t> values);
BeWriter u16s(std::initializer_list<uint16_t> values);
BeWriter u8s(std::initializer_list<uint8_t> values);
// A big-endian name table: count, then hash and offset per name, then
// the NUL-terminated names.
BeWriter name_table(std::initializer_list<std::string_view> names);

// The file: "Q3D1", the kind, size, block count and the blocks.
std::vector<uint8_t> anim_file(std::string_view kind,
                               std::initializer_list<std::vector<uint8_t>> blocks);

// A small valid file of each kind ("bck1" ... "bxa1"): one animated entry
// whose tracks read real tables, loop mode 2 and 20 frames (or `frames`).
std::vector<uint8_t> sample_animation(std::string_view kind, uint16_t frames = 20);
// The same with the block's play mode byte set (0 plays once, 2 loops).
std::vector<uint8_t> sample_animation(std::string_view kind, uint16_t frames, uint8_t mode);
// The same naming `material` where the kinds that play on materials name
// "mat0".
std::vector<uint8_t> sample_material_animation(std::string_view kind, uint16_t frames, std::string_view material);
// A looping colour animation ("brk1") of `frames` frames that holds TEV
// colour register 0 (the stage input C0) of `material` at one colour; its
// konst register runs the sample's keys.
std::vector<uint8_t> tev_colour_animation(uint16_t frames, std::string_view material, int16_t r, int16_t g,
                                          int16_t b, int16_t a = 255);
// The block tag a kind reads.
std::string_view anim_block_tag(std::string_view kind);
// The twelve kinds.
extern const std::string_view kAnimKinds[12];

}  // namespace test_support
