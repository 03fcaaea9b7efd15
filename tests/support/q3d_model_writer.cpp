// Writes the Q3D model files of q3d_model_writer.h.
#include "support/q3d_model_writer.h"

#include "support/resource_builders.h"

namespace test_support {
namespace {

void align32(BeWriter& b) { b.pad_to((b.size() + 31) & ~size_t{31}); }

// Starts a table at a 32-byte boundary and stores its offset at `field`.
size_t table_at(BeWriter& b, size_t field) {
  align32(b);
  // The offset is taken after the padding, and put32 overwrites a word the header already wrote,
  // so a block must write its whole header before its first table.
  b.put32(field, static_cast<uint32_t>(b.size()));
  return b.size();
}

void name_table(BeWriter& b, const std::vector<std::string>& names) {
  b.u16(static_cast<uint16_t>(names.size())).u16(0xFFFF);
  // Text offsets count from the table's own start, not the block's. The two names "joint0" and
  // "joint1" begin at 12 and 19.
  size_t text = 4 + 4 * names.size();
  for (const std::string& n : names) {
    b.u16(q3d_name_hash(n)).u16(static_cast<uint16_t>(text));
    text += n.size() + 1;
  }
  for (const std::string& n : names) b.text(n).u8(0);
}

std::vector<std::string> numbered(const char* stem, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

std::vector<uint8_t> info_block(const Q3DModelWriter& w,
                                const std::vector<std::pair<uint16_t, uint16_t>>& script) {
  BeWriter b = block_head("INF1");
  b.u16(w.info_flags).u16(0xFFFF).u32(1).u32(w.vertices).u32(0);
  table_at(b, 20);
  for (auto [op, value] : script) b.u16(op).u16(value);
  align32(b);
  return finish_block(b);
}

std::vector<uint8_t> vertex_block(const Q3DModelWriter& w) {
  BeWriter b = block_head("VTX1");
  // Fourteen offset words at 8 to 63. An array that is switched off keeps offset 0.
  for (int i = 0; i < 14; ++i) b.u32(0);
  table_at(b, 8);
  b.u32(9).u32(1).u32(4).u8(0).zeros(3);
  if (w.normals) b.u32(10).u32(0).u32(w.short_normals ? 3 : 4).u8(14).zeros(3);
  if (w.colors) b.u32(11).u32(1).u32(5).u8(0).zeros(3);
  if (w.tex_coords) b.u32(13).u32(1).u32(4).u8(0).zeros(3);
  b.u32(255).u32(0).u32(0).u8(0).zeros(3);
  table_at(b, 12);
  for (uint32_t v = 0; v < w.vertices; ++v) {
    // The fallback works per vertex: with one position given, vertices 1 and 2 still get (1, 0, 0)
    // and (0, 1, 0).
    if (v < w.positions.size()) {
      b.f32(w.positions[v][0]).f32(w.positions[v][1]).f32(w.positions[v][2]);
    } else {
      b.f32(float(v % 2)).f32(float(v / 2)).f32(0.0f);
    }
  }
  if (w.normals) {
    table_at(b, 16);
    for (uint32_t v = 0; v < w.vertices; ++v) {
      if (w.short_normals) {
        // The format entry gives 14 fraction bits, so 0x4000 is 1.0 and the normal is (0, 0, 1);
        // `normal` applies to the float form only.
        b.u16(0).u16(0).u16(0x4000);
      } else {
        b.f32(w.normal[0]).f32(w.normal[1]).f32(w.normal[2]);
      }
    }
  }
  if (w.colors) {
    table_at(b, 24);
    for (uint32_t v = 0; v < w.vertices; ++v) b.u32(0xFF8040FF);
  }
  if (w.tex_coords) {
    table_at(b, 32);
    for (uint32_t v = 0; v < w.vertices; ++v) b.f32(float(v % 2)).f32(float(v / 2));
  }
  // The arrays run to the block end: no padding after the last one.
  return finish_block(b);
}

std::vector<uint8_t> envelope_block(const Q3DModelWriter& w) {
  BeWriter b = block_head("EVP1");
  b.u16(static_cast<uint16_t>(w.envelopes.size())).u16(0xFFFF).u32(0).u32(0).u32(0).u32(0);
  table_at(b, 12);
  for (const auto& e : w.envelopes) b.u8(static_cast<uint8_t>(e.size()));
  table_at(b, 16);
  // An envelope without mixes still holds one pair: joint 0 at weight 1.
  for (const auto& e : w.envelopes) {
    if (e.empty()) b.u16(0);
    for (auto [joint, weight] : e) b.u16(joint);
  }
  table_at(b, 20);
  for (const auto& e : w.envelopes) {
    if (e.empty()) b.f32(1.0f);
    for (auto [joint, weight] : e) b.f32(weight);
  }
  table_at(b, 24);
  for (uint16_t j = 0; j < w.joints; ++j) {
    for (int r = 0; r < 3; ++r) {
      // One 3 x 4 inverse bind matrix per joint, undoing the default translation (j, 0, 0): joint
      // 2 has the first row 1 0 0 -2. Joint rotations and `joint_translations` are not taken into
      // account.
      for (int c = 0; c < 4; ++c) b.f32(r == c ? 1.0f : c == 3 && r == 0 ? -float(j) : 0.0f);
    }
  }
  align32(b);
  return finish_block(b);
}

std::vector<std::pair<uint8_t, uint16_t>> draw_entries(const Q3DModelWriter& w) {
  if (!w.draw_matrices.empty()) return w.draw_matrices;
  std::vector<std::pair<uint8_t, uint16_t>> entries;
  for (uint16_t j = 0; j < w.joints; ++j) entries.push_back({0, j});
  for (size_t e = 0; e < w.envelopes.size(); ++e) entries.push_back({1, uint16_t(e)});
  // The envelopes go in twice. Two joints and one envelope give {0, 0}, {0, 1}, {1, 0}, {1, 0}:
  // four entries, so three draw matrices once the envelope count is subtracted.
  for (size_t e = 0; e < w.envelopes.size(); ++e) entries.push_back({1, uint16_t(e)});
  return entries;
}

std::vector<uint8_t> draw_block(const Q3DModelWriter& w) {
  const auto entries = draw_entries(w);
  BeWriter b = block_head("DRW1");
  b.u16(static_cast<uint16_t>(entries.size())).u16(0xFFFF).u32(0).u32(0);
  table_at(b, 12);
  for (auto [kind, index] : entries) b.u8(kind);
  table_at(b, 16);
  for (auto [kind, index] : entries) b.u16(index);
  align32(b);
  return finish_block(b);
}

std::vector<uint8_t> joint_block(const Q3DModelWriter& w) {
  BeWriter b = block_head("JNT1");
  b.u16(w.joints).u16(0xFFFF).u32(0).u32(0).u32(0);
  table_at(b, 12);
  // Each joint record is 64 bytes: 4 bytes of settings, 12 of scale, 8 of rotation with padding,
  // 12 of translation and 28 of bounds.
  for (uint16_t j = 0; j < w.joints; ++j) {
    b.u8(0).u8(0xFF).u8(j == 0 ? 1 : 0xFF).u8(0xFF);
    b.f32(1.0f).f32(1.0f).f32(1.0f);
    if (j < w.joint_rotations.size()) {
      const std::array<int16_t, 3>& r = w.joint_rotations[j];
      b.u16(static_cast<uint16_t>(r[0])).u16(static_cast<uint16_t>(r[1])).u16(static_cast<uint16_t>(r[2])).u16(0xFFFF);
    } else {
      // The angle wraps at 16 bits, so joint 8 is turned by 0x8000 and joint 16 is back at 0.
      b.u16(0).u16(static_cast<uint16_t>(0x1000 * j)).u16(0).u16(0xFFFF);
    }
    if (j < w.joint_translations.size()) {
      const std::array<float, 3>& t = w.joint_translations[j];
      b.f32(t[0]).f32(t[1]).f32(t[2]);
    } else {
      b.f32(float(j)).f32(0.0f).f32(0.0f);
    }
    b.f32(2.0f).f32(-1.0f).f32(-1.0f).f32(-1.0f).f32(1.0f).f32(1.0f).f32(1.0f);
  }
  table_at(b, 16);
  for (uint16_t j = 0; j < w.joints; ++j) b.u16(j);
  table_at(b, 20);
  name_table(b, w.joint_names.empty() ? numbered("joint", w.joints) : w.joint_names);
  align32(b);
  return finish_block(b);
}

std::vector<uint8_t> shape_block(const Q3DModelWriter& w) {
  BeWriter b = block_head("SHP1");
  b.u16(w.shapes).u16(0xFFFF);
  for (int i = 0; i < 9; ++i) b.u32(0);
  table_at(b, 12);
  for (uint16_t s = 0; s < w.shapes; ++s) {
    // Shape s refers to entry s of the tables at 36 and 40. Those entries are alike for each
    // shape, so all shapes draw the same list.
    b.u8(w.shape_matrix_type).u8(0xFF).u16(1).u16(0).u16(s).u16(s).u16(0xFFFF);
    b.f32(2.0f).f32(0.0f).f32(0.0f).f32(0.0f).f32(1.0f).f32(1.0f).f32(0.0f);
  }
  table_at(b, 16);
  for (uint16_t s = 0; s < w.shapes; ++s) b.u16(s);
  table_at(b, 20);
  name_table(b, numbered("shape", w.shapes));
  table_at(b, 24);
  // Lists the position as the only indexed attribute. The draw list below must match it with one
  // 16-bit index per vertex, even when normals or colours are present.
  b.u32(9).u32(3).u32(255).u32(0);
  table_at(b, 28);
  b.u16(0);
  table_at(b, 32);
  b.u8(0x98).u16(static_cast<uint16_t>(w.vertices));
  for (uint32_t v = 0; v < w.vertices; ++v) b.u16(static_cast<uint16_t>(v));
  align32(b);
  // Must equal the length align32 just produced. The list starts on a boundary, so 3 vertices take
  // 3 + 6 = 9 bytes and round to 32, while 15 take 33 and round to 64.
  const size_t list_bytes = ((3 + 2 * w.vertices) + 31) & ~size_t{31};
  table_at(b, 36);
  for (uint16_t s = 0; s < w.shapes; ++s) b.u16(0).u16(1).u32(0);
  table_at(b, 40);
  for (uint16_t s = 0; s < w.shapes; ++s) b.u32(static_cast<uint32_t>(list_bytes)).u32(0);
  align32(b);
  return finish_block(b);
}

// Entry field offsets of the two material-block versions.
struct MatLayout {
  size_t header, entry, tex_gens, tex_matrices, tex_numbers, tev_orders, tev_stages, swap_modes, alpha_comp;
  // Header fields of the tables the writer fills.
  size_t cull, mat_color, chan_count, channel, tex_gen_count, tex_gen, tex_matrix, tex_number, tev_order,
      stage_count, stage, alpha, z_mode, z_loc, dither;
};
// Values are matched to members by position, and all are size_t, so a swapped pair would still
// compile. The first nine are the sizes and entry offsets, the rest are header fields.
constexpr MatLayout kMat3{132, 332, 40, 72, 132, 188, 228, 260, 326, 28, 32, 36, 40, 52, 56, 64, 72,
                          76, 88, 92, 108, 116, 120, 124};
// Compared with MAT3, an entry is 20 bytes shorter and its fields from the texture generators on
// move up by 20. The header is three offset words shorter, so its fields move by 4 and, after the
// channel field, by 12.
constexpr MatLayout kMat2{120, 312, 20, 52, 112, 168, 208, 240, 306, 24, 28, 32, 36, 40, 44, 52, 60,
                          64, 76, 80, 96, 104, 108, 112};

std::vector<uint8_t> material_block(const Q3DModelWriter& w) {
  const bool v3 = w.material_block == "MAT3";
  const MatLayout& l = v3 ? kMat3 : kMat2;
  std::vector<uint16_t> remap = w.material_remap;
  if (remap.empty()) {
    for (uint16_t i = 0; i < w.material_entries; ++i) remap.push_back(i);
  }
  BeWriter b = block_head(w.material_block);
  // Stores the number of remapped materials, not of records: a remap of {0, 0} over one entry
  // gives a count of 2.
  b.u16(static_cast<uint16_t>(remap.size())).u16(0xFFFF);
  while (b.size() < l.header) b.u32(0);
  table_at(b, 12);
  for (uint16_t e = 0; e < w.material_entries; ++e) {
    // The setters below address fields from this position. The whole record is filled first,
    // because they overwrite existing bytes and cannot extend it.
    const size_t start = b.size();
    // Every index "default" first, then the settings the fixture uses.
    b.u8(1);
    for (int i = 1; i < 8; ++i) b.u8(0xFF);
    while (b.size() < start + l.entry) b.u16(0xFFFF);
    auto put8 = [&](size_t at, uint8_t v) { b.data()[start + at] = v; };
    auto put16 = [&](size_t at, uint16_t v) { b.put16(start + at, v); };
    if (w.default_entry) continue;
    put8(1, 0);  // cull
    put8(2, 0);  // channel count
    put8(4, 0);  // TEV stage count
    put8(5, 0);  // z-compare location
    put8(6, 0);  // z mode
    put8(7, 0);  // dither
    put16(8, 0);   // material colour 0
    put16(12, 0);  // channel 0
    // Order 0 uses no texture. With textures on, the first stage's slot is switched to order 1
    // further down; the slots of later stages stay at the default.
    put16(l.tev_orders, 0);
    for (uint8_t s = 0; s < w.tev_stages; ++s) put16(l.tev_stages + 2 * s, 0);
    put16(l.alpha_comp, 0);
    if (w.textures) {
      put8(3, 0);  // texgen count
      for (uint8_t g = 0; g < w.tex_gen_count; ++g) put16(l.tex_gens + 2 * g, 0);
      for (uint8_t t = 0; t < w.texture_slots; ++t) put16(l.tex_numbers + 2 * t, 0);
      if (w.tex_matrix_mode != 0) put16(l.tex_matrices, 0);
      put16(l.tev_orders, 1);
    }
  }
  table_at(b, 16);
  for (uint16_t r : remap) b.u16(r);
  table_at(b, 20);
  // Given names are used only if there is one for each remapped material; otherwise numbered ones
  // replace the whole list.
  name_table(b, w.material_names.size() == remap.size() ? w.material_names : numbered("material", remap.size()));
  table_at(b, l.cull);
  b.u32(w.cull_mode);
  table_at(b, l.mat_color);
  b.u32(w.material_colour);
  table_at(b, l.chan_count);
  b.u8(1);
  table_at(b, l.channel);
  for (uint8_t v : w.channel) b.u8(v);
  b.u8(0xFF).u8(0xFF);
  table_at(b, l.tex_gen_count);
  b.u8(w.tex_gen_count);
  table_at(b, l.tex_gen);
  b.u8(w.tex_gen[0]).u8(w.tex_gen[1]).u8(w.tex_gen[2]).u8(0xFF);
  if (w.tex_matrix_mode != 0) {
    // Projection, mode, padding; centre; scale, rotation, translation;
    // the effect matrix.
    table_at(b, l.tex_matrix);
    b.u8(0).u8(w.tex_matrix_mode).u8(0xFF).u8(0xFF);
    for (int i = 0; i < 3; ++i) b.f32(0.5f);
    b.f32(1.0f).f32(1.0f).u16(0).u16(0xFFFF).f32(0.0f).f32(0.0f);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) b.f32(r == c ? 1.0f : 0.0f);
    }
  }
  table_at(b, l.tex_number);
  b.u16(0);
  table_at(b, l.tev_order);
  // Two 4-byte orders: the first names no coordinate or map (0xFF), the second uses coordinate 0
  // and map 0.
  b.u8(0xFF).u8(0xFF).u8(4).u8(0xFF).u8(0).u8(0).u8(4).u8(0xFF);
  table_at(b, l.stage_count);
  b.u8(w.tev_stages);
  table_at(b, l.stage);
  b.bytes(w.tev_stage);
  table_at(b, l.alpha);
  b.u8(7).u8(0).u8(0).u8(7).u8(0).u8(0xFF).u8(0xFF).u8(0xFF);
  table_at(b, l.z_mode);
  b.u8(1).u8(3).u8(1).u8(0xFF);
  table_at(b, l.z_loc);
  b.u8(1);
  table_at(b, l.dither);
  b.u8(1);
  align32(b);
  return finish_block(b);
}

std::vector<uint8_t> texture_block(const std::vector<std::string>& given) {
  const std::vector<std::string> names = given.empty() ? std::vector<std::string>{"texture0"} : given;
  const auto count = static_cast<uint16_t>(names.size());
  BeWriter b = block_head("TEX1");
  b.u16(count).u16(0xFFFF).u32(0).u32(0);
  table_at(b, 12);
  // I4, 4 x 4, clamp, no palette, linear filters; every header points at
  // the one image right after the headers.
  for (uint16_t t = 0; t < count; ++t) {
    b.u8(0).u8(0).u16(4).u16(4).u8(0).u8(0).u8(0).u8(0).u16(0).u32(0);
    // The image offset counts from the start of each header. With three textures header 0 stores
    // 96 and header 2 stores 32, and both reach the same image.
    b.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1).u8(0).u8(0).u8(1).u8(0).u16(0).u32(0x20u * (count - t));
  }
  for (int i = 0; i < 8; ++i) b.u8(i % 2 == 0 ? 0xF0 : 0x0F);
  table_at(b, 16);
  name_table(b, names);
  align32(b);
  return finish_block(b);
}

std::vector<uint8_t> display_list_block(const Q3DModelWriter& w) {
  const uint16_t count = w.display_lists;
  BeWriter b = block_head("MDL3");
  b.u16(count).u16(0xFFFF);
  for (int i = 0; i < 6; ++i) b.u32(0);
  table_at(b, 12);
  const size_t entries = b.size();
  for (uint16_t m = 0; m < count; ++m) b.u32(0).u32(64);
  table_at(b, 16);
  for (uint16_t m = 0; m < count; ++m) b.u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
  table_at(b, 20);
  for (uint16_t m = 0; m < count; ++m) b.u32(0x3CF3CF00 + m).u32(0x00F3CF3C);
  table_at(b, 24);
  for (uint16_t m = 0; m < count; ++m) b.u8(1);
  table_at(b, 32);
  name_table(b, numbered("material", count));
  for (uint16_t m = 0; m < count; ++m) {
    align32(b);
    const size_t list = b.size();
    // Fills the zero left in the table, since the position is known only now. The offset counts
    // from the list's own entry: with one material the entry is at 64 and the list at 224, so 160
    // is stored.
    b.put32(entries + 8 * m, static_cast<uint32_t>(list - (entries + 8 * m)));
    b.u8(0x61).u32(0x94000000);  // texture 0 for map 0, to be resolved
    b.pad_to(list + 64);
  }
  return finish_block(b);
}

}  // namespace

uint16_t q3d_name_hash(const std::string& name) {
  // The animation writer's name_table repeats this arithmetic, so a change here must be made there
  // too for a name to hash alike in both files. "joint0" gives 38970, or 0x983A.
  uint32_t h = 0;
  for (char c : name) h = h * 3 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return static_cast<uint16_t>(h);
}

std::vector<uint8_t> Q3DModelWriter::build() const {
  std::vector<std::pair<uint16_t, uint16_t>> hierarchy = script;
  if (hierarchy.empty()) {
    // Opcode 1 opens a level and 2 closes one. Material 0 hangs below joint 0 and shape 0 below
    // the material; then one level is closed, the other joints are added side by side, and the {2,
    // 0} after the loop closes the last level before {0, 0} ends the list.
    hierarchy = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}};
    for (uint16_t j = 1; j < joints; ++j) hierarchy.push_back({0x10, j});
    hierarchy.push_back({2, 0});
    hierarchy.push_back({0, 0});
  }
  std::vector<std::vector<uint8_t>> blocks;
  blocks.push_back(info_block(*this, hierarchy));
  blocks.push_back(vertex_block(*this));
  if (!envelopes.empty()) blocks.push_back(envelope_block(*this));
  blocks.push_back(draw_block(*this));
  blocks.push_back(joint_block(*this));
  blocks.push_back(shape_block(*this));
  // The qualified name is needed: inside this member the plain one means the string field.
  if (!material_block.empty()) blocks.push_back(test_support::material_block(*this));
  if (display_lists != 0) blocks.push_back(display_list_block(*this));
  if (textures) blocks.push_back(texture_block(texture_names));

  // q3d_file takes an initializer list; assemble the same layout here.
  BeWriter file;
  // The header is 32 bytes when `kind` has four characters, and the size word at 8 is patched once
  // all blocks are in.
  file.text("Q3D2").text(kind).u32(0).u32(static_cast<uint32_t>(blocks.size())).zeros(16);
  for (const auto& block : blocks) file.bytes(block);
  file.put32(8, static_cast<uint32_t>(file.size()));
  return file.data();
}

}  // namespace test_support
