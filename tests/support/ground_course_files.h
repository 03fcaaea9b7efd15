// Builds a ground course's map files for synthetic discs: the map archive
// ("arc.szs", or "arc.arc") with "model.bmd", the farm models
// "farm_%d.bmd" and the texture animations "texanm_%d.btk" of the numbers
// given, and "texts.szs" with "grid.bin", "waterbox.txt" and
// "mapcode.bin"; beside them "light.ini" and a route file in the course's
// second folder. `grid_bin` writes a collision grid of one cell over any
// triangles.
//
//   test_support::GroundCourseSpec course;
//   course.farms = {1, 3};
//   for (auto& file : test_support::ground_course_files(course)) disc.push_back(file);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct GridTriangle {
  std::array<float, 3> a, b, c;
};

// "grid.bin": every triangle with its own three corners and the planes the
// game computes (normal (c - a) x (b - a)), one cell over their box.
std::vector<uint8_t> grid_bin(const std::vector<GridTriangle>& triangles);
// The two triangles of the upward floor [x0, x1] x [z0, z1] at height y.
void add_floor(std::vector<GridTriangle>& triangles, float x0, float z0, float x1, float z1, float y);
// The two triangles of the wall x = x over [z0, z1] and [y0, y1], facing -x.
void add_wall_facing_minus_x(std::vector<GridTriangle>& triangles, float x, float z0, float z1, float y0, float y1);

struct GroundCourseSpec {
  // Disc folders, without the leading slash the disc paths get.
  std::string folder = "user/Arvell/map/test";
  std::string tresh_folder = "user/Tresh/map/test";
  bool packed = true;  // "arc.szs", else "arc.arc"
  bool with_archive = true;
  bool model = true;
  std::vector<int> farms;
  std::vector<int> texanims;
  bool with_texts = true;
  std::vector<uint8_t> grid;  // empty: no "grid.bin"
  std::vector<uint8_t> mapcodes;  // one code a triangle; empty: no "mapcode.bin"
  std::string waterbox;  // empty: no "waterbox.txt"
  std::string light;  // empty: no "light.ini"
  std::string route_name;  // the route file in the second folder
  std::string route;
};

std::vector<std::pair<std::string, std::vector<uint8_t>>> ground_course_files(const GroundCourseSpec& spec);

// "mapcode.bin": the count and one byte a triangle.
std::vector<uint8_t> mapcode_bin(const std::vector<uint8_t>& codes);

}  // namespace test_support
