// File: tests/plugProjectArvellU/CaveFixtures.h
//
// Synthetic cave floors: map units made of floor squares, walls and slopes
// (grid.bin built with the game's own planes and cells), their archives,
// unit lists and the disc that holds them with the water archives. The
// standard floor's units:
//   "square"   (2 x 2 cells): floor y 5 over [0, 340]^2, a wall at x 330
//              facing +x and a slope of normal y 0.5; doors 0 (way point
//              0 at (170, 0, 340), facing +z) and 1 (way point 1 at
//              (170, 0, 0), facing -z); way points 2 (10, 0, 0) and 3
//              (centre) join them.
//   "cap_conc" (1 x 1): floor y 0 over [0, 170]^2; door 0 (way point 0 at
//              (85, 0, 170), facing +z); way point 1 at (10, 0, 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRHeap.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/world_writers.h"
#include "sysCommonU/GridDivider.h"
#include "sysCommonU/MeshFixtures.h"

namespace cave_test {

struct Tri {
  Vector3f a, b, c;
};

struct UnitFiles {
  std::string name;
  std::vector<Tri> triangles;  // none: no grid.bin
  bool mapcode = false;
  std::vector<int> btks;
  std::string waterbox;
  std::string route;
  std::string layout;
  bool model = true;
  // A radar texture "texture.bti" of this size (0: none), I8 format.
  int textureSize = 0;
};

// A texture image header (32 bytes, I8 format 1, one level) and its pixels.
inline std::vector<std::uint8_t> textureBti(int size) {
  std::vector<std::uint8_t> bti(32 + size * size, 0);
  bti[0] = 1;
  bti[2] = static_cast<std::uint8_t>(size >> 8);
  bti[3] = static_cast<std::uint8_t>(size);
  bti[4] = static_cast<std::uint8_t>(size >> 8);
  bti[5] = static_cast<std::uint8_t>(size);
  bti[31] = 32;  // the image right after the header
  return bti;
}

inline void addFloor(std::vector<Tri>& t, float x0, float z0, float x1, float z1, float y) {
  t.push_back({{x0, y, z0}, {x1, y, z0}, {x0, y, z1}});
  t.push_back({{x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
}

// grid.bin of the triangles, cells as the game's grid makes them (needs a
// kit heap).
inline std::vector<std::uint8_t> gridBin(const std::vector<Tri>& tris) {
  common_test::TestMesh mesh(static_cast<int>(tris.size()));
  for (const Tri& t : tris) mesh.add(t.a, t.b, t.c);
  BoundBox box{mesh.vertices.mMin, mesh.vertices.mMax};
  Sys::GridDivider grid;
  grid.create(box, 4, 4, &mesh.vertices, &mesh.triangles);
  common_test::BigEndianWriter out;
  common_test::writeTables(out, mesh);
  out.vec(box.mMin);
  out.vec(box.mMax);
  out.i32(4);
  out.i32(4);
  out.f32(grid.mCellSizeX);
  out.f32(grid.mCellSizeZ);
  for (int c = 0; c < 16; ++c) {
    out.i32(grid.mCells[c].mCount);
    for (int i = 0; i < grid.mCells[c].mCount; ++i) out.i32(grid.mCells[c].mObjects[i]);
  }
  return out.bytes();
}

inline void addUnit(test_support::DiscFiles& disc, const UnitFiles& unit) {
  const std::string folder = "/user/Jossi/mapunits/arc/" + unit.name;
  test_support::RarcWriter arc("arc");
  if (unit.model) arc.add("view.bmd", test_support::Q3DModelWriter{}.build());
  if (unit.textureSize > 0) arc.add("texture.bti", textureBti(unit.textureSize));
  for (int k : unit.btks) arc.add(unit.name + "_" + std::to_string(k) + ".btk", test_support::sample_animation("btp1"));
  disc.push_back({folder + "/arc.szs", arc.build()});
  test_support::RarcWriter texts("texts");
  if (!unit.triangles.empty()) texts.add("grid.bin", gridBin(unit.triangles));
  if (unit.mapcode) {
    common_test::BigEndianWriter codes;
    codes.i32(static_cast<int>(unit.triangles.size()));
    for (std::size_t i = 0; i < unit.triangles.size(); ++i) codes.u8(static_cast<std::uint8_t>(0x10 + i));
    texts.add("mapcode.bin", codes.bytes());
  }
  if (!unit.waterbox.empty()) texts.add("waterbox.txt", test_support::bytes_of(unit.waterbox));
  if (!unit.route.empty()) texts.add("route.txt", test_support::bytes_of(unit.route));
  if (!unit.layout.empty()) texts.add("layout.txt", test_support::bytes_of(unit.layout));
  disc.push_back({folder + "/texts.szs", texts.build()});
}

inline UnitFiles squareUnit() {
  UnitFiles u;
  u.name = "square";
  addFloor(u.triangles, 0, 0, 340, 340, 5);
  u.triangles.push_back({{330, 5, 100}, {330, 5, 240}, {330, 105, 100}});      // wall, normal +x
  u.triangles.push_back({{80, 5, 250}, {80, 5, 300}, {20, 5 + 60 * 1.7320508f, 250}});  // slope, ny 0.5
  u.route = test_support::route_text({{{170, 0, 340}, 20, {3}},
                                      {{170, 0, 0}, 20, {3}},
                                      {{10, 0, 0}, 15, {3}},
                                      {{170, 0, 170}, 30, {0, 1, 2}}});
  u.layout = "2\r\n0 100 0 100 0.5 30 1 2\r\n1 200 0 200 1.5 20 1 1\r\n";
  return u;
}

inline UnitFiles capUnit() {
  UnitFiles u;
  u.name = "cap_conc";
  addFloor(u.triangles, 0, 0, 170, 170, 0);
  u.route = test_support::route_text({{{85, 0, 170}, 25, {1}}, {{10, 0, 0}, 12, {0}}});
  return u;
}

// The unit-list text of the standard floor (entry per unit, doors with a
// link each).
inline std::string standardUnitList() {
  return "2\r\n"
         "# square: format 1 with two extra bytes\r\n"
         "1 square 2 2 1 7 9 2\r\n"
         "  0 0 0 0 1  150.5 1 0\r\n"
         "  1 2 0 1 1  75.25 0 1\r\n"
         "# cap: format 0\r\n"
         "0 cap_conc 1 1 0 1\r\n"
         "  0 0 0 0 0\r\n";
}

inline test_support::DiscFiles standardDisc() {
  test_support::DiscFiles disc = test_support::water_files();
  addUnit(disc, squareUnit());
  addUnit(disc, capUnit());
  disc.push_back({"/user/Jossi/mapunits/units/units.txt", test_support::bytes_of(standardUnitList())});
  return disc;
}

}  // namespace cave_test
