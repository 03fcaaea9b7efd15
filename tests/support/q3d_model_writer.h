// Builds small Q3D model files ("Q3D2", big-endian as on the disc) for the
// model loader's tests and fuzz corpus. The default model is one joint,
// one material and one shape (a triangle of three positions); the fields
// below add envelopes, textures, more joints and materials, other vertex
// arrays or a custom hierarchy.
//
//   test_support::Q3DModelWriter w;
//   w.textures = true;
//   std::vector<uint8_t> file = w.build();
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct Q3DModelWriter {
  std::string kind = "bmd3";
  // "MAT3", "MAT2" or "" (no material block).
  std::string material_block = "MAT3";
  uint16_t info_flags = 0;

  // Joint i is translated by (i, 0, 0) unless `joint_translations` gives
  // one translation per joint; names "joint0", "joint1" ... unless
  // `joint_names` gives one name per joint.
  uint16_t joints = 1;
  std::vector<std::string> joint_names;
  std::vector<std::array<float, 3>> joint_translations;
  // Joint i is turned by (0, 0x1000 * i, 0) (x, y, z; 0x8000 a half turn)
  // unless `joint_rotations` gives one rotation per joint.
  std::vector<std::array<int16_t, 3>> joint_rotations;
  // Hierarchy entries {opcode, value}; empty: joint 0 with material 0 and
  // shape 0, then joints 1.. as its children.
  std::vector<std::pair<uint16_t, uint16_t>> script;

  // Vertex arrays after the positions: normals (f32 or s16), colour 0,
  // texture coordinates 0; each holds `vertices` elements.
  uint32_t vertices = 3;
  // Positions in place of the default (v % 2, v / 2, 0); one per vertex.
  std::vector<std::array<float, 3>> positions;
  bool normals = false;
  bool short_normals = false;
  // Every vertex's normal in the f32 array.
  std::array<float, 3> normal = {0.0f, 0.0f, 1.0f};
  bool colors = false;
  bool tex_coords = false;

  // Envelopes as (joint, weight) mixes; with them DRW1 holds one entry
  // per joint, then one per envelope, then the envelopes' entries again
  // (the draw-matrix count is the entry count minus the envelopes).
  std::vector<std::vector<std::pair<uint16_t, float>>> envelopes;
  // Explicit DRW1 kinds (0 joint, 1 envelope) and indices; empty: as above.
  std::vector<std::pair<uint8_t, uint16_t>> draw_matrices;

  // Shape matrix type (0 plain, 1 billboard, 2 Y billboard, 3 multi).
  uint8_t shape_matrix_type = 0;
  uint16_t shapes = 1;

  // Material entries and the material-index remap (empty: identity over
  // `material_entries`).
  uint16_t material_entries = 1;
  std::vector<uint16_t> material_remap;
  // The MAT3 materials' names, one per remapped material (empty or of
  // another size: "material0", "material1" ...).
  std::vector<std::string> material_names;
  // TEV stage count of every entry, and the stage record they use
  // (colour inputs, op, bias, scale, clamp, output; the same for alpha).
  uint8_t tev_stages = 1;
  std::array<uint8_t, 20> tev_stage = {0xFF, 15, 15, 15, 10, 0, 0, 0, 1, 0,
                                       7,    7,  7,  5,  0,  0, 0, 1, 0, 0xFF};
  // With textures: a TEX1 block with one 4 x 4 I4 texture, used by the
  // first `texture_slots` texture numbers of every entry, and
  // `tex_gen_count` texture generations.
  bool textures = false;
  uint8_t texture_slots = 1;
  uint8_t tex_gen_count = 1;
  // The TEX1 names, one texture each (all the same image); empty: one
  // texture "texture0".
  std::vector<std::string> texture_names;
  // The texture generation every entry uses: type, source, matrix.
  std::array<uint8_t, 3> tex_gen = {1, 4, 60};
  // With a mode: every entry's texture matrix 0, an identity transform of
  // that mode with an identity effect matrix.
  uint8_t tex_matrix_mode = 0;
  // The colour channel of every entry: lighting on, material source,
  // light mask, diffuse and attenuation functions, ambient source.
  std::array<uint8_t, 6> channel = {0, 0, 0, 2, 2, 0};
  // Every entry's material colour (RGBA) and cull mode (0 none, 2 back).
  uint32_t material_colour = 0xFFFFFFFF;
  uint32_t cull_mode = 2;
  // Every entry index "default" (only the material mode is set).
  bool default_entry = false;

  // An MDL3 block (display-list models) with `display_lists` materials:
  // each list a texture-number reference for map 0 (BP 0x94 with texture
  // 0) padded to 64 bytes, its texture-number patch offset 0, matrix words
  // 0x3CF3CF00 + i / 0x00F3CF3C and material mode 1.
  uint16_t display_lists = 0;

  std::vector<uint8_t> build() const;
};

// The name-table hash: h = h * 3 + c over signed characters, low 16 bits.
uint16_t q3d_name_hash(const std::string& name);

}  // namespace test_support
