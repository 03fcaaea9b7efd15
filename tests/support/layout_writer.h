// Writes 2D layout files ("SCRN", kinds "blo1" and "blo2") in their disc
// form for the kit's 2D tests and the layout fuzz corpus: the header, the
// information block, nesting blocks, reference lists, every pane block kind
// in both versions, a material table, and raw blocks for malformed cases.
// Sizes are patched when a block closes; the pane bodies are aligned from
// the start of the file as the loader expects.
//
//   test_support::LayoutWriter w("blo1");
//   w.info(640, 480, 0xFFFFFFFF).pan1({.tag = "base"}).begin().pic1(...).end().ext();
//   std::vector<uint8_t> file = w.finish();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/resource_builders.h"

namespace test_support {

// A resource reference record: kind (2 typed, 3 by name, 4 by path), name.
struct ResRef {
  uint8_t kind = 0;
  std::string name = {};
};

// The common pane body; fields beyond `count` are not written.
struct PaneBody {
  uint8_t count = 10;
  bool visible = true;
  std::string_view tag = "\0\0\0\0";
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint16_t rotation = 0;
  uint8_t base = 0;
  uint8_t alpha = 255;
  bool inherit = true;
};

// The extended pane body.
struct PaneBodyEx {
  uint16_t animation = 0xFFFF;
  bool visible = true;
  uint8_t base = 0;
  uint64_t tag = 0;
  uint64_t user = 0;
  float width = 0, height = 0;
  float scale_x = 1, scale_y = 1;
  float rot_x = 0, rot_y = 0, rot_z = 0;
  float x = 0, y = 0;
};

struct Pic1Fields {
  uint8_t count = 10;
  ResRef image = {}, palette = {};
  uint8_t binding = 15, mirror = 0;
  uint32_t black = 0, white = 0xFFFFFFFF;
  uint32_t corners[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

struct Win1Fields {
  uint8_t count = 17;
  uint16_t content[4] = {0, 0, 0, 0};  // left, top, width, height
  ResRef frames[4] = {};
  ResRef palette = {};
  uint8_t mirror = 0;
  uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  ResRef contents = {};
  uint32_t black = 0, white = 0xFFFFFFFF;
};

struct Tbx1Fields {
  uint8_t count = 13;
  ResRef font = {};
  uint32_t colour = 0xFFFFFFFF, gradient = 0xFFFFFFFF;
  uint8_t binding = 0x0A;
  int16_t spacing = 0, line_spacing = 0;
  uint16_t font_width = 0, font_height = 0;
  std::string text = {};
  uint16_t length_override = 0;  // non-zero: written instead of the text length
  uint8_t connect = 0;
  uint32_t black = 0, white = 0xFFFFFFFF;
};

struct Pic2Fields {
  uint16_t material = 0xFFFF;
  uint16_t visibility = 0;            // visibility animation entry
  uint16_t colour_indices[4] = {};    // vertex colour animation indices
  int16_t coords[8] = {0, 0, 256, 0, 0, 256, 256, 256};
  uint32_t corners[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

struct Win2Fields {
  uint16_t materials[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint8_t mirror = 0;
  uint16_t content[4] = {0, 0, 0, 0};
  uint16_t contents_material = 0xFFFF;
  uint32_t colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

struct Tbx2Fields {
  uint16_t material = 0xFFFF;
  uint16_t visibility = 0;  // visibility animation entry
  int16_t spacing = 0, line_spacing = 0;
  uint16_t font_width = 0, font_height = 0;
  uint8_t h_binding = 2, v_binding = 2;
  uint32_t colour = 0xFFFFFFFF, gradient = 0xFFFFFFFF;
  uint8_t connect = 0;
  uint16_t buffer_size = 0xFFFF;
  std::string text = {};
};

// A pane's tag from its name: up to eight characters, the first in the
// most significant used byte ("Nmenu" is 0x4E6D656E75).
uint64_t tagOf(std::string_view text);

class LayoutWriter {
 public:
  explicit LayoutWriter(std::string_view kind = "blo1", std::string_view magic = "SCRN");

  LayoutWriter& info(uint16_t width, uint16_t height, uint32_t colour, uint32_t size = 16);
  LayoutWriter& begin();
  LayoutWriter& end();
  LayoutWriter& ext();
  // A pane block of any tag with the common body ("PAN1", or an unknown
  // tag read as one).
  LayoutWriter& pan1(const PaneBody& body, std::string_view tag = "PAN1");
  LayoutWriter& pan2(const PaneBodyEx& body);
  LayoutWriter& pic1(const PaneBody& body, const Pic1Fields& fields);
  LayoutWriter& win1(const PaneBody& body, const Win1Fields& fields);
  LayoutWriter& tbx1(const PaneBody& body, const Tbx1Fields& fields);
  LayoutWriter& pic2(const PaneBodyEx& body, const Pic2Fields& fields);
  LayoutWriter& win2(const PaneBodyEx& body, const Win2Fields& fields);
  LayoutWriter& tbx2(const PaneBodyEx& body, const Tbx2Fields& fields);
  // "FNT1" or "TEX1" with a list of references.
  LayoutWriter& list(std::string_view tag, const std::vector<ResRef>& refs);
  // A whole block made elsewhere (a material table).
  LayoutWriter& block(const std::vector<uint8_t>& bytes);
  // A block header with a stated size and the given payload, unpatched.
  LayoutWriter& raw(std::string_view tag, uint32_t size, const std::vector<uint8_t>& payload = {});

  // The file; the free header bytes hold the file size and block count.
  std::vector<uint8_t> finish();
  size_t size() const { return out_.size(); }

 private:
  size_t open(std::string_view tag);
  void close(size_t start);
  void body(const PaneBody& body);
  void bodyEx(const PaneBodyEx& body);
  void ref(const ResRef& ref);

  BeWriter out_;
  uint32_t blocks_ = 0;
};

// One material of a material table; fields left at "none" take the
// loader's defaults.
struct MaterialSpec {
  std::string name = {};
  uint8_t mode = 1;
  uint8_t vertex_alpha = 1;
  int cull = -1;                 // -1: no index
  int channels = -1;             // channel count, -1: no index
  uint32_t colours[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  int stages = -1;               // TEV stage count, -1: no index
  int tex_gens = -1;             // texture coordinate generators, -1: no index
  std::vector<uint16_t> textures = {};  // texture numbers (TEX1 list indices)
  int font = -1;                 // font number (FNT1 list index), -1: none
  int16_t registers[2][4] = {{0, 0, 0, 0}, {255, 255, 255, 255}};  // TEV registers 0, 1
  bool has_registers = false;
  uint8_t konst3[4] = {255, 255, 255, 255};
  bool has_konst3 = false;
  int blend = -1;                // -1: no index; else type
  uint8_t blend_src = 4, blend_dst = 5;
};

// A "MAT1" block: header, entries, index table, the sub-tables the specs
// use and the name table.
std::vector<uint8_t> material_block(const std::vector<MaterialSpec>& materials);

// A texture image resource ("TIMG" header + texels): `format` 1 (I8) or 6
// (RGBA8) filled with `value`.
std::vector<uint8_t> timg(uint8_t format, uint16_t width, uint16_t height, uint32_t value,
                          uint8_t wrap = 0);

}  // namespace test_support
