/*
 * Builds binary animation files in memory. An AnimBlock starts as a tag and a blank header, takes
 * header fields at fixed offsets and appended tables in any order, and is padded and sized by
 * finish(). The list helpers turn literals into table contents, and sampleBlock uses both to fill
 * one block per kind. anim_file then wraps finished blocks in the file header, so a block must be
 * finished before it is passed on.
 */
#include "support/q3d_anim_writer.h"

#include <stdexcept>
#include <string>

namespace test_support {

const std::string_view kAnimKinds[12] = {"bck1", "bca1", "bpk1", "bpa1", "btp1", "btk1",
                                         "brk1", "bva1", "bla1", "blk1", "bxk1", "bxa1"};

std::string_view anim_block_tag(std::string_view kind) {
  static const std::pair<std::string_view, std::string_view> kTags[] = {
      {"bck1", "ANK1"}, {"bca1", "ANF1"}, {"bpk1", "PAK1"}, {"bpa1", "PAF1"},
      {"btp1", "TPT1"}, {"btk1", "TTK1"}, {"brk1", "TRK1"}, {"bva1", "VAF1"},
      {"bla1", "CLF1"}, {"blk1", "CLK1"}, {"bxk1", "VCK1"}, {"bxa1", "VCF1"}};
  for (const auto& [k, tag] : kTags) {
    if (k == kind) return tag;
  }
  throw std::invalid_argument("no animation kind " + std::string(kind));
}

// The size decides where the first table lands, so it must cover the last field the kind writes.
// For TRK1 the eight value-table offsets start at 56 and end at 56 + 8 * 4 = 88 = 0x58. A tag not
// listed gets 0x20 rather than an error.
size_t AnimBlock::header_size(std::string_view tag) {
  if (tag == "ANK1" || tag == "ANF1") return 0x24;
  if (tag == "PAK1" || tag == "PAF1") return 0x34;
  if (tag == "TPT1") return 0x20;
  if (tag == "TTK1") return 0x60;
  if (tag == "TRK1") return 0x58;
  if (tag == "VAF1") return 0x18;
  if (tag == "CLK1" || tag == "CLF1") return 0x20;
  if (tag == "VCK1" || tag == "VCF1") return 0x40;
  return 0x20;
}

AnimBlock::AnimBlock(std::string_view tag) {
  // The zero at offset 4 reserves the block size, which is known only in finish().
  bytes_.text(tag).u32(0);
  bytes_.pad_to(header_size(tag));
}

AnimBlock& AnimBlock::u8(size_t at, uint8_t v) {
  // at() throws std::out_of_range past the bytes written so far; the setter overwrites and does
  // not grow the block.
  bytes_.data().at(at) = v;
  return *this;
}

AnimBlock& AnimBlock::u16(size_t at, uint16_t v) {
  bytes_.put16(at, v);
  return *this;
}

AnimBlock& AnimBlock::u32(size_t at, uint32_t v) {
  bytes_.put32(at, v);
  return *this;
}

size_t AnimBlock::next_offset() const { return (bytes_.size() + 3) & ~size_t{3}; }

AnimBlock& AnimBlock::table(size_t field, const BeWriter& data, bool wide) {
  // The offset is taken before the padding and the append, while the block still ends where the
  // previous table did. In the ANK1 sample the header ends at 36, the 54 bytes of tracks end at
  // 90, and the next table starts at 92.
  const size_t offset = next_offset();
  bytes_.pad_to(offset);
  bytes_.bytes(data.data());
  if (wide) {
    // The 64-bit offset is big-endian, so its high word comes first and is zero, and the offset
    // itself goes into field + 4.
    bytes_.put32(field, 0);
    bytes_.put32(field + 4, static_cast<uint32_t>(offset));
  } else {
    bytes_.put32(field, static_cast<uint32_t>(offset));
  }
  return *this;
}

std::vector<uint8_t> AnimBlock::finish() const {
  // Works on a copy, so the block can be extended or finished again. The size is written after the
  // padding and therefore includes it: a block of 132 bytes is stored as 160.
  BeWriter out = bytes_;
  out.pad_to((out.size() + 31) & ~size_t{31});
  out.put32(4, static_cast<uint32_t>(out.size()));
  return std::move(out.data());
}

BeWriter f32s(std::initializer_list<float> values) {
  BeWriter w;
  for (float v : values) w.f32(v);
  return w;
}

BeWriter s16s(std::initializer_list<int16_t> values) {
  BeWriter w;
  for (int16_t v : values) w.u16(static_cast<uint16_t>(v));
  return w;
}

BeWriter u16s(std::initializer_list<uint16_t> values) {
  BeWriter w;
  for (uint16_t v : values) w.u16(v);
  return w;
}

BeWriter u8s(std::initializer_list<uint8_t> values) {
  BeWriter w;
  for (uint8_t v : values) w.u8(v);
  return w;
}

BeWriter name_table(std::initializer_list<std::string_view> names) {
  BeWriter w;
  w.u16(static_cast<uint16_t>(names.size())).u16(0xFFFF);
  // Offsets count from the start of the table: 4 bytes of header and 4 per name come before the
  // text. A single name starts at 8; of "mat0" and "mat1" the first starts at 12 and the second at
  // 17.
  size_t offset = 4 + 4 * names.size();
  for (std::string_view n : names) {
    uint32_t h = 0;
    // The signed char cast makes bytes above 0x7F negative whatever the platform's plain char is,
    // and the unsigned sum may wrap. "mat0" gives 4212, or 0x1074.
    for (char c : n) h = h * 3 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    w.u16(static_cast<uint16_t>(h)).u16(static_cast<uint16_t>(offset));
    offset += n.size() + 1;
  }
  for (std::string_view n : names) w.text(n).u8(0);
  return w;
}

std::vector<uint8_t> anim_file(std::string_view kind,
                               std::initializer_list<std::vector<uint8_t>> blocks) {
  return q3d_file("Q3D1", kind, blocks);
}

namespace {

// Key track (count, first, tangent mode) and full track (count, first).
BeWriter& key(BeWriter& w, uint16_t count, uint16_t first, uint16_t mode = 0) {
  return w.u16(count).u16(first).u16(mode);
}
BeWriter& full(BeWriter& w, uint16_t count, uint16_t first) { return w.u16(count).u16(first); }

// Two s16 keys 0 -> 0 at frame 0 and 200 at frame 10, tangent 0.
BeWriter colourKeys() { return s16s({0, 0, 0, 10, 200, 0}); }

std::vector<uint8_t> colourBlock(uint16_t frames, std::string_view material, const int16_t colour[4]) {
  AnimBlock b("TRK1");
  b.u8(8, 2);
  BeWriter constant;
  for (int c = 0; c < 4; ++c) key(constant, 1, 0);
  constant.u8(0).zeros(3);
  BeWriter konst;
  for (int c = 0; c < 4; ++c) key(konst, 2, 0);
  konst.u8(1).zeros(3);
  b.u16(10, frames).u16(12, 1).u16(14, 1);
  // The counts at 16 to 30 give the elements in the tables at 56 to 84, in the same order: 1 for a
  // constant, 6 for two keys of three values.
  for (int i = 0; i < 4; ++i) b.u16(16 + 2 * i, 1);
  for (int i = 4; i < 8; ++i) b.u16(16 + 2 * i, 6);
  b.table(32, constant).table(36, konst).table(40, u16s({0})).table(44, u16s({0}));
  b.table(48, name_table({material})).table(52, name_table({material}));
  for (int i = 0; i < 4; ++i) b.table(56 + 4 * i, s16s({colour[i]}));
  for (int i = 4; i < 8; ++i) b.table(56 + 4 * i, colourKeys());
  return b.finish();
}

std::vector<uint8_t> sampleBlock(std::string_view kind, uint16_t frames, std::string_view material = "mat0") {
  const std::string_view tag = anim_block_tag(kind);
  AnimBlock b(tag);
  b.u8(8, 2);
  if (tag == "ANK1") {
    // One joint: x scale keys, y rotation keys, z translation constant.
    BeWriter joint;
    // Nine tracks in the order scale, rotation, translation for x, then y, then z. A count of 0
    // leaves that track without keys.
    for (int axis = 0; axis < 3; ++axis) {
      key(joint, axis == 0 ? 2 : 0, 0);
      key(joint, axis == 1 ? 2 : 0, 0);
      key(joint, axis == 2 ? 1 : 0, 0);
    }
    b.u8(9, 0).u16(10, frames).u16(12, 1).u16(14, 6).u16(16, 6).u16(18, 1);
    b.table(20, joint).table(24, f32s({0, 1, 0, 20, 2, 0}));
    b.table(28, s16s({0, 0, 0, 20, 0x4000, 0})).table(32, f32s({5}));
  } else if (tag == "ANF1") {
    BeWriter joint;
    // Tracks with one value all point at element 0 and share it; only the y rotation reads three.
    for (int axis = 0; axis < 3; ++axis) {
      full(joint, 1, 0);
      full(joint, axis == 1 ? 3 : 1, 0);
      full(joint, 1, 0);
    }
    b.u16(10, frames).u16(12, 1).u16(14, 1).u16(16, 3).u16(18, 1);
    b.table(20, joint).table(24, f32s({1})).table(28, s16s({0, 100, 200})).table(32, f32s({0}));
  } else if (tag == "PAK1" || tag == "PAF1") {
    const bool k = tag == "PAK1";
    BeWriter tracks;
    for (int c = 0; c < 4; ++c) k ? key(tracks, 2, 0) : full(tracks, 2, 0);
    b.u16(12, frames).u16(14, 1);
    if (k) b.u16(16, 6).u16(18, 6).u16(20, 6).u16(22, 6);
    b.table(24, tracks).table(28, u16s({0})).table(32, name_table({material}));
    for (int c = 0; c < 4; ++c) b.table(36 + 4 * c, k ? colourKeys() : u8s({10, 250}));
  } else if (tag == "TPT1") {
    BeWriter slots;
    full(slots, 3, 0).u32(0);
    b.u16(10, frames).u16(12, 1).u16(14, 3);
    b.table(16, slots).table(20, u16s({4, 5, 6})).table(24, u16s({0})).table(28, name_table({material}));
  } else if (tag == "TTK1") {
    BeWriter tracks;
    for (int t = 0; t < 3; ++t) {
      key(tracks, 1, 0);
      key(tracks, t == 2 ? 1 : 0, 0);
      key(tracks, 1, 0);
    }
    b.u8(9, 1).u16(10, frames).u16(12, 3).u16(14, 1).u16(16, 1).u16(18, 1);
    b.table(20, tracks).table(24, u16s({0})).table(28, name_table({material}));
    b.table(32, u8s({0})).table(36, f32s({0.5f, 0.5f, 0})).table(40, f32s({2}));
    b.table(44, s16s({0x100})).table(48, f32s({0.25f})).u32(92, 1);
  } else if (tag == "TRK1") {
    BeWriter entries;
    for (int c = 0; c < 4; ++c) key(entries, 2, 0);
    entries.u8(1).zeros(3);
    b.u16(10, frames).u16(12, 1).u16(14, 1);
    for (int i = 0; i < 8; ++i) b.u16(16 + 2 * i, 6);
    b.table(32, entries).table(36, entries).table(40, u16s({0})).table(44, u16s({0}));
    b.table(48, name_table({material})).table(52, name_table({material}));
    for (int i = 0; i < 8; ++i) b.table(56 + 4 * i, colourKeys());
  } else if (tag == "VAF1") {
    BeWriter shapes;
    full(shapes, 2, 0);
    b.u16(10, frames).u16(12, 1).u16(14, 2).table(16, shapes).table(20, u8s({1, 0}));
  } else if (tag == "CLK1" || tag == "CLF1") {
    const bool k = tag == "CLK1";
    BeWriter clusters;
    k ? key(clusters, 2, 0) : full(clusters, 2, 0);
    b.u16(10, frames).u16(12, 1).u16(14, k ? 6 : 2);
    // The two 64-bit offsets fill bytes 16 to 31, which is exactly the rest of the 0x20 header.
    b.table(16, clusters, true);
    b.table(24, k ? f32s({0, 0, 0, 10, 1, 0}) : f32s({0.25f, 0.75f}), true);
  } else if (tag == "VCK1" || tag == "VCF1") {
    const bool k = tag == "VCK1";
    BeWriter tracks;
    for (int c = 0; c < 4; ++c) k ? key(tracks, 2, 0) : full(tracks, 2, 0);
    BeWriter records;
    records.u16(2).zeros(6).u32(0).u32(1);  // two indices from element 1
    b.u16(10, frames).u16(12, 1).u16(14, 0);
    // The record starts at element 1, so it selects 3 and 4; the leading 9 shows up if a reader
    // ignores the start.
    b.table(24, tracks).table(32, records).table(40, u16s({9, 3, 4}));
    for (int c = 0; c < 4; ++c) b.table(48 + 4 * c, k ? colourKeys() : u8s({10, 250}));
  }
  return b.finish();
}

}  // namespace

std::vector<uint8_t> sample_animation(std::string_view kind, uint16_t frames) {
  return anim_file(kind, {sampleBlock(kind, frames)});
}

std::vector<uint8_t> sample_animation(std::string_view kind, uint16_t frames, uint8_t mode) {
  std::vector<uint8_t> block = sampleBlock(kind, frames);
  // Byte 8 holds the play mode in every sample block, and changing it after finish() leaves the
  // size and padding valid.
  block[8] = mode;
  return anim_file(kind, {block});
}

std::vector<uint8_t> sample_material_animation(std::string_view kind, uint16_t frames, std::string_view material) {
  return anim_file(kind, {sampleBlock(kind, frames, material)});
}

std::vector<uint8_t> tev_colour_animation(uint16_t frames, std::string_view material, int16_t r, int16_t g,
                                          int16_t b, int16_t a) {
  const int16_t colour[4] = {r, g, b, a};
  return anim_file("brk1", {colourBlock(frames, material, colour)});
}

}  // namespace test_support
