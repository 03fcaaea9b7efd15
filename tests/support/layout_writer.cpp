// The 2D layout, material table and texture image writers.
#include "support/layout_writer.h"

#include <cstring>

namespace test_support {

// Packs up to eight characters with the last one in the lowest byte, so short tags are
// right-aligned: "bar" becomes 0x626172. Further characters are ignored. The cast to unsigned char
// keeps a high character from filling the upper bytes with ones.
uint64_t tagOf(std::string_view text) {
  uint64_t tag = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) tag = tag << 8 | static_cast<unsigned char>(text[i]);
  return tag;
}

LayoutWriter::LayoutWriter(std::string_view kind, std::string_view magic) {
  // With a four-character magic and kind this makes a 32-byte header; finish() fills in the words
  // at 8 and 12.
  out_.text(magic).text(kind).zeros(24);
}

// Starts a block with a zero size and returns its position, which close() needs to fill the size
// in. The block is counted here, so each open() must be matched by one close().
size_t LayoutWriter::open(std::string_view tag) {
  const size_t start = out_.size();
  out_.text(tag).u32(0);
  ++blocks_;
  return start;
}

void LayoutWriter::close(size_t start) {
  // Pads before measuring, so the stored size covers the tag, the size word and the padding: a
  // block that ends at byte 21 is taken to 24, and the next one starts aligned.
  out_.pad_to((out_.size() + 3) & ~size_t{3});
  out_.put32(start + 4, static_cast<uint32_t>(out_.size() - start));
}

LayoutWriter& LayoutWriter::info(uint16_t width, uint16_t height, uint32_t colour, uint32_t size) {
  const size_t start = open("INF1");
  out_.u16(width).u16(height).u32(colour);
  // Tag, size, dimensions and colour take 16 bytes already; a larger `size` adds zeros up to it.
  out_.zeros(size > 16 ? size - 16 : 0);
  out_.put32(start + 4, size);
  return *this;
}

LayoutWriter& LayoutWriter::begin() { return raw("BGN1", 8); }
LayoutWriter& LayoutWriter::end() { return raw("END1", 8); }
LayoutWriter& LayoutWriter::ext() { return raw("EXT1", 8); }

void LayoutWriter::body(const PaneBody& b) {
  // `count` tells the reader how many fields follow. The first six, from visibility to height, are
  // written in any case, and 7 to 10 add rotation, base, alpha and the inherit flag in turn.
  out_.u8(b.count).u8(b.visible ? 1 : 0).zeros(2);
  // This four-byte tag is left-aligned and filled up with zeros, unlike the right-aligned 64-bit
  // tags from tagOf.
  for (size_t i = 0; i < 4; ++i) out_.u8(i < b.tag.size() ? static_cast<uint8_t>(b.tag[i]) : 0);
  out_.u16(static_cast<uint16_t>(b.x)).u16(static_cast<uint16_t>(b.y));
  out_.u16(static_cast<uint16_t>(b.width)).u16(static_cast<uint16_t>(b.height));
  if (b.count >= 7) out_.u16(b.rotation);
  if (b.count >= 8) out_.u8(b.base);
  if (b.count >= 9) out_.u8(b.alpha);
  if (b.count >= 10) out_.u8(b.inherit ? 1 : 0);
  out_.pad_to((out_.size() + 3) & ~size_t{3});
}

// Writes the 72-byte "PAN2" part that the newer pane blocks carry inside them. open() has counted
// it as a block, so the count is taken back here; pan2(), where the part stands alone, adds it
// again.
void LayoutWriter::bodyEx(const PaneBodyEx& b) {
  const size_t start = open("PAN2");
  --blocks_;  // a sub-block
  out_.zeros(2).u16(b.animation).u8(b.visible ? 1 : 0).u8(b.base).zeros(2);
  // The 64-bit tag and user values go out high word first, which keeps them big-endian.
  out_.u32(static_cast<uint32_t>(b.tag >> 32)).u32(static_cast<uint32_t>(b.tag));
  out_.u32(static_cast<uint32_t>(b.user >> 32)).u32(static_cast<uint32_t>(b.user));
  out_.f32(b.width).f32(b.height).f32(b.scale_x).f32(b.scale_y);
  out_.f32(b.rot_x).f32(b.rot_y).f32(b.rot_z).f32(b.x).f32(b.y).zeros(4);
  close(start);
}

void LayoutWriter::ref(const ResRef& r) {
  // The length is a single byte, so a name can have 255 characters at most.
  out_.u8(r.kind).u8(static_cast<uint8_t>(r.name.size())).text(r.name);
}

LayoutWriter& LayoutWriter::pan1(const PaneBody& b, std::string_view tag) {
  const size_t start = open(tag);
  body(b);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::pan2(const PaneBodyEx& b) {
  const size_t start = out_.size();
  bodyEx(b);
  ++blocks_;
  (void)start;
  return *this;
}

LayoutWriter& LayoutWriter::pic1(const PaneBody& b, const Pic1Fields& f) {
  const size_t start = open("PIC1");
  body(b);
  out_.u8(f.count);
  ref(f.image);
  ref(f.palette);
  out_.u8(f.binding);
  // Counts from 3 to 10 cut the optional fields short, and anything else writes them all. A count
  // of 3 stops after the binding.
  const bool all = f.count < 3 || f.count > 10;
  if (all || f.count >= 4) out_.u8(f.mirror);
  if (all || f.count >= 5) out_.u8(0);
  if (all || f.count >= 6) out_.u32(f.black);
  if (all || f.count >= 7) out_.u32(f.white);
  // The corner colours come one by one: a count of 8 writes one, 10 writes three, and 11 falls
  // under `all` and writes four.
  const int corners = all ? 4 : (f.count >= 8 ? f.count - 7 : 0);
  for (int i = 0; i < corners; ++i) out_.u32(f.corners[i]);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::win1(const PaneBody& b, const Win1Fields& f) {
  const size_t start = open("WIN1");
  body(b);
  out_.u8(f.count);
  for (uint16_t v : f.content) out_.u16(v);
  for (const ResRef& r : f.frames) ref(r);
  ref(f.palette);
  out_.u8(f.mirror);
  for (uint32_t c : f.colours) out_.u32(c);
  // A count of 14 ends the block with the colours, 15 adds the contents reference, 16 adds black
  // as well, and other counts write white too.
  if (f.count != 14) ref(f.contents);
  if (f.count != 14 && f.count != 15) out_.u32(f.black);
  if (f.count != 14 && f.count != 15 && f.count != 16) out_.u32(f.white);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::tbx1(const PaneBody& b, const Tbx1Fields& f) {
  const size_t start = open("TBX1");
  body(b);
  out_.u8(f.count);
  ref(f.font);
  out_.u32(f.colour).u32(f.gradient).u8(f.binding);
  out_.u16(static_cast<uint16_t>(f.spacing)).u16(static_cast<uint16_t>(f.line_spacing));
  out_.u16(f.font_width).u16(f.font_height);
  // The override lets a block declare another length than its text has; 0 means the real length.
  // The text itself is written whole in both cases.
  out_.u16(f.length_override != 0 ? f.length_override : static_cast<uint16_t>(f.text.size()));
  out_.text(f.text);
  // The tail grows with the count as in win1: 10 has none of it, 11 the connect byte, 12 black
  // too, and other counts also white.
  if (f.count != 10) out_.u8(f.connect);
  if (f.count != 10 && f.count != 11) out_.u32(f.black);
  if (f.count != 10 && f.count != 11 && f.count != 12) out_.u32(f.white);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::pic2(const PaneBodyEx& b, const Pic2Fields& f) {
  const size_t start = open("PIC2");
  bodyEx(b);
  out_.zeros(2).u16(f.visibility).u16(f.material).zeros(2);
  for (uint16_t i : f.colour_indices) out_.u16(i);
  for (int16_t c : f.coords) out_.u16(static_cast<uint16_t>(c));
  for (uint32_t c : f.corners) out_.u32(c);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::win2(const PaneBodyEx& b, const Win2Fields& f) {
  const size_t start = open("WIN2");
  bodyEx(b);
  out_.zeros(16);
  for (uint16_t m : f.materials) out_.u16(m);
  out_.u8(f.mirror).zeros(1);
  for (uint16_t v : f.content) out_.u16(v);
  out_.zeros(2).u16(f.contents_material).zeros(2).zeros(8);
  for (uint32_t c : f.colours) out_.u32(c);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::tbx2(const PaneBodyEx& b, const Tbx2Fields& f) {
  const size_t start = open("TBX2");
  bodyEx(b);
  out_.zeros(2).u16(f.visibility).u16(f.material);
  out_.u16(static_cast<uint16_t>(f.spacing)).u16(static_cast<uint16_t>(f.line_spacing));
  out_.u16(f.font_width).u16(f.font_height).u8(f.h_binding).u8(f.v_binding);
  out_.u32(f.colour).u32(f.gradient).u8(f.connect).zeros(3);
  // The exact text length is stored apart from the block size, because close() may add padding
  // behind the text.
  out_.u16(f.buffer_size).u16(static_cast<uint16_t>(f.text.size()));
  out_.text(f.text);
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::list(std::string_view tag, const std::vector<ResRef>& refs) {
  const size_t start = open(tag);
  // The list starts 16 bytes into the block, right after the tag, the size, four zero bytes and
  // this offset.
  out_.zeros(4).u32(16);
  const size_t listStart = out_.size();
  out_.u16(static_cast<uint16_t>(refs.size()));
  const size_t offsets = out_.size();
  out_.zeros(2 * refs.size());
  for (size_t i = 0; i < refs.size(); ++i) {
    // Offsets count from the list's own start and are patched in as each reference is written.
    // With six names the first lies at 2 + 2 * 6 = 14; if that name has nine characters, its
    // reference takes 11 bytes and the second lies at 25.
    out_.put16(offsets + 2 * i, static_cast<uint16_t>(out_.size() - listStart));
    ref(refs[i]);
  }
  close(start);
  return *this;
}

LayoutWriter& LayoutWriter::block(const std::vector<uint8_t>& bytes) {
  // The bytes must bring their own tag and size, as those of material_block do; here they are only
  // appended and counted.
  out_.bytes(bytes);
  ++blocks_;
  return *this;
}

LayoutWriter& LayoutWriter::raw(std::string_view tag, uint32_t size,
                                const std::vector<uint8_t>& payload) {
  // The size is written as given and not derived from the payload, so it has to include the eight
  // bytes of tag and size.
  out_.text(tag).u32(size).bytes(payload);
  ++blocks_;
  return *this;
}

// Has to come last: the total size and block count are taken at this moment, and a block added
// afterwards would be missing from both.
std::vector<uint8_t> LayoutWriter::finish() {
  out_.put32(8, static_cast<uint32_t>(out_.size()));
  out_.put32(12, blocks_);
  return out_.data();
}

// Lays out a header of table offsets, one 232-byte entry a material, an index table, the shared
// sub-tables and the names. Offsets count from the block's start, which is also the buffer's. The
// entries are reserved first and filled at the end. They use one-byte indices with 0xFF for none,
// so a block can hold at most 255 materials.
std::vector<uint8_t> material_block(const std::vector<MaterialSpec>& materials) {
  const uint16_t count = static_cast<uint16_t>(materials.size());
  BeWriter b;
  b.text("MAT1").u32(0).u16(count).zeros(2);
  // The header's offsets begin as zeros, and a table that is not written keeps offset 0.
  b.zeros(104 - b.size());
  auto setOffset = [&](size_t field) { b.put32(field, static_cast<uint32_t>(b.size())); };
  // Entries.
  setOffset(12);
  const size_t entries = b.size();
  b.zeros(232 * count);
  // Index table: entry i for material i.
  setOffset(16);
  for (uint16_t i = 0; i < count; ++i) b.u16(i);
  b.pad_to((b.size() + 3) & ~size_t{3});
  // Sub-tables, one item per material so indices equal material numbers.
  auto table = [&](size_t field, auto writeItem) {
    // The offset is taken before the items are written and the padding comes after them, so the
    // next table starts on a word again.
    setOffset(field);
    for (uint16_t i = 0; i < count; ++i) writeItem(materials[i]);
    b.pad_to((b.size() + 3) & ~size_t{3});
  };
  table(28, [&](const MaterialSpec& m) { b.u32(m.cull < 0 ? 0 : static_cast<uint32_t>(m.cull)); });
  setOffset(32);
  for (const MaterialSpec& m : materials) b.u32(m.colours[0]).u32(m.colours[1]);
  table(36, [&](const MaterialSpec& m) { b.u8(static_cast<uint8_t>(m.channels < 0 ? 0 : m.channels)); });
  setOffset(40);
  b.u8(0).u8(1).zeros(2).u8(0).u8(0).zeros(2);  // control 0: vertex colour; 1: register
  table(44, [&](const MaterialSpec& m) { b.u8(static_cast<uint8_t>(m.tex_gens < 0 ? 0 : m.tex_gens)); });
  table(56, [&](const MaterialSpec& m) {
    // Each material takes eight slots, filled up with zeros, so that texture k of material i is
    // item 8 * i + k.
    for (int k = 0; k < 8; ++k) b.u16(k < static_cast<int>(m.textures.size()) ? m.textures[k] : 0);
  });
  table(60, [&](const MaterialSpec& m) { b.u16(static_cast<uint16_t>(m.font < 0 ? 0 : m.font)); });
  table(68, [&](const MaterialSpec& m) {
    // Two registers a material, written as 16-bit values and later addressed as items 2i and 2i +
    // 1.
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 4; ++c) b.u16(static_cast<uint16_t>(m.registers[r][c]));
    }
  });
  table(72, [&](const MaterialSpec& m) {
    b.u32(0xFFFFFFFF);  // konst 0..2 share item 2i
    b.bytes(std::span(m.konst3, 4));
  });
  table(76, [&](const MaterialSpec& m) { b.u8(static_cast<uint8_t>(m.stages < 0 ? 0 : m.stages)); });
  table(96, [&](const MaterialSpec& m) {
    b.u8(static_cast<uint8_t>(m.blend < 0 ? 1 : m.blend)).u8(m.blend_src).u8(m.blend_dst).u8(5);
  });
  // Name table.
  setOffset(20);
  const size_t names = b.size();
  b.u16(count).zeros(2);
  const size_t records = b.size();
  b.zeros(4 * count);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t hash = 0;
    // The 16-bit hash multiplies by 3 and adds each character, wrapping on overflow: "m0" gives
    // 109 * 3 + 48 = 375.
    for (char c : materials[i].name) hash = static_cast<uint16_t>(hash * 3 + static_cast<signed char>(c));
    b.put16(records + 4 * i, hash);
    // Name offsets count from the name table's start. With two materials the first name lies at 4
    // + 8 = 12, and after "m0" and its zero byte the second lies at 15.
    b.put16(records + 4 * i + 2, static_cast<uint16_t>(b.size() - names));
    b.text(materials[i].name).u8(0);
  }
  b.pad_to((b.size() + 3) & ~size_t{3});
  // Entries point at the per-material items.
  std::vector<uint8_t>& d = b.data();
  auto put16 = [&](size_t at, uint16_t v) { d[at] = static_cast<uint8_t>(v >> 8), d[at + 1] = static_cast<uint8_t>(v); };
  for (uint16_t i = 0; i < count; ++i) {
    const MaterialSpec& m = materials[i];
    const size_t e = entries + 232 * i;
    // All ones means "none", so the lines below need to set only what the material has.
    std::memset(&d[e], 0xFF, 232);
    d[e + 0] = m.mode;
    // A negative setting leaves the index at none. Its sub-table still holds a stand-by item for
    // material i, which keeps the numbering of the later materials.
    d[e + 1] = m.cull < 0 ? 0xFF : static_cast<uint8_t>(i);
    d[e + 2] = m.channels < 0 ? 0xFF : static_cast<uint8_t>(i);
    d[e + 3] = m.tex_gens < 0 ? 0xFF : static_cast<uint8_t>(i);
    d[e + 4] = m.stages < 0 ? 0xFF : static_cast<uint8_t>(i);
    d[e + 5] = 0xFF;
    d[e + 6] = m.vertex_alpha;
    d[e + 7] = 0;
    put16(e + 8, static_cast<uint16_t>(2 * i));
    put16(e + 10, static_cast<uint16_t>(2 * i + 1));
    put16(e + 12, 0);  // colour 0 from the vertex colour
    put16(e + 14, 0);
    put16(e + 16, 1);
    put16(e + 18, 1);
    for (int k = 0; k < 8; ++k) {
      // Unused texture slots refer to nothing, so the zeros that fill up the table are not taken
      // for texture 0.
      put16(e + 56 + 2 * k, k < static_cast<int>(m.textures.size()) ? static_cast<uint16_t>(8 * i + k) : 0xFFFF);
    }
    put16(e + 72, m.font < 0 ? 0xFFFF : i);
    // Sets the last of the four 16-bit indices that start at 74; the three before it stay at
    // 0xFFFF.
    put16(e + 74 + 6, m.has_konst3 ? static_cast<uint16_t>(2 * i + 1) : 0xFFFF);
    for (int k = 0; k < 16; ++k) d[e + 82 + k] = 0x0C, d[e + 98 + k] = 0x1C;
    // Without this flag both indices stay at none, although the register table holds the values
    // all the same.
    if (m.has_registers) {
      put16(e + 146, static_cast<uint16_t>(2 * i));
      put16(e + 148, static_cast<uint16_t>(2 * i + 1));
    }
    put16(e + 228, m.blend < 0 ? 0xFFFF : i);
    d[e + 230] = d[e + 231] = 0;
  }
  // The size can be written only now that all tables are in place.
  b.put32(4, static_cast<uint32_t>(b.size()));
  return b.data();
}

std::vector<uint8_t> timg(uint8_t format, uint16_t width, uint16_t height, uint32_t value,
                          uint8_t wrap) {
  BeWriter b;
  b.u8(format).u8(format == 6 ? 1 : 0).u16(width).u16(height).u8(wrap).u8(wrap);
  b.zeros(32 - b.size());
  // The image data starts right after the 32-byte header.
  b.put32(28, 32);
  b.data()[20] = 1;  // linear filters
  b.data()[21] = 1;
  const size_t texels = static_cast<size_t>(width) * height;
  if (format == 6) {
    // 4x4 tiles: 32 bytes of alpha-red pairs, then 32 of green-blue.
    for (size_t t = 0; t < texels / 16; ++t) {
      // For 0x14E640FF a tile holds sixteen pairs FF 14, alpha and red, and then sixteen pairs E6
      // 40, green and blue.
      for (int i = 0; i < 16; ++i) b.u8(static_cast<uint8_t>(value)).u8(static_cast<uint8_t>(value >> 24));
      for (int i = 0; i < 16; ++i) b.u8(static_cast<uint8_t>(value >> 16)).u8(static_cast<uint8_t>(value >> 8));
    }
  } else {
    // Every other format gets one byte a texel, the lowest byte of `value`.
    for (size_t i = 0; i < texels; ++i) b.u8(static_cast<uint8_t>(value));
  }
  return b.data();
}

}  // namespace test_support
