/*
 * Turns lists of triangles and a course spec into the bytes and disc paths of a synthetic map. The
 * floor and wall helpers append triangles whose corner order sets the way they face, grid_bin
 * turns such a list into a collision grid, and the caller puts the result into the spec.
 * ground_course_files then gathers what the spec switches on or fills in as pairs of path and
 * bytes, with archives built on the way.
 */
#include "support/ground_course_files.h"

#include <algorithm>
#include <cmath>

#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"

namespace test_support {

namespace {

using Vec = std::array<float, 3>;

Vec sub(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(Vec a, Vec b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec unit(Vec v) {
  const float l = std::sqrt(dot(v, v));
  // A vector of length zero comes back unchanged, so a triangle without area gets zero normals
  // instead of NaN.
  return l > 0.0f ? Vec{v[0] / l, v[1] / l, v[2] / l} : v;
}
void vec(BeWriter& out, Vec v) { out.f32(v[0]).f32(v[1]).f32(v[2]); }
// The plane is its normal and d = dot(normal, through), so a point p lies on it when dot(normal,
// p) equals d.
void plane(BeWriter& out, Vec normal, Vec through) { vec(out, normal), out.f32(dot(normal, through)); }

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::vector<uint8_t> grid_bin(const std::vector<GridTriangle>& triangles) {
  BeWriter out;
  out.u32(static_cast<uint32_t>(triangles.size() * 3));
  Vec lo = {0.0f, 0.0f, 0.0f}, hi = {0.0f, 0.0f, 0.0f};
  bool first = true;
  for (const GridTriangle& t : triangles) {
    for (const Vec& v : {t.a, t.b, t.c}) {
      vec(out, v);
      for (int i = 0; i < 3; ++i) {
        // The first corner replaces the zero box; otherwise a map lying at x 100 to 200 would keep
        // a low x of 0.
        lo[i] = first ? v[i] : std::min(lo[i], v[i]);
        hi[i] = first ? v[i] : std::max(hi[i], v[i]);
      }
      first = false;
    }
  }
  out.u32(static_cast<uint32_t>(triangles.size()));
  uint32_t index = 0;
  for (const GridTriangle& t : triangles) {
    out.u32(index).u32(index + 1).u32(index + 2);
    index += 3;
    const Vec n = unit(cross(sub(t.c, t.a), sub(t.b, t.a)));
    plane(out, n, t.a);
    const Vec* from[3] = {&t.a, &t.b, &t.c};
    const Vec* to[3] = {&t.b, &t.c, &t.a};
    // An edge plane's normal points out of the triangle: a floor's edge from (0, y, 0) to (10, y,
    // 0), with the triangle on the +z side, gives (0, 0, -1).
    for (int i = 0; i < 3; ++i) plane(out, unit(cross(sub(*from[i], *to[i]), n)), *from[i]);
  }
  vec(out, lo);
  vec(out, hi);
  out.u32(1).u32(1).f32(hi[0] - lo[0]).f32(hi[2] - lo[2]);
  out.u32(static_cast<uint32_t>(triangles.size()));
  for (uint32_t i = 0; i < triangles.size(); ++i) out.u32(i);
  return out.data();
}

void add_floor(std::vector<GridTriangle>& triangles, float x0, float z0, float x1, float z1, float y) {
  // With x1 > x0 and z1 > z0 this corner order makes (c - a) x (b - a) point to +y; swapping two
  // corners would turn the floor over.
  triangles.push_back({{x0, y, z0}, {x1, y, z0}, {x0, y, z1}});
  triangles.push_back({{x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
}

void add_wall_facing_minus_x(std::vector<GridTriangle>& triangles, float x, float z0, float z1, float y0, float y1) {
  triangles.push_back({{x, y0, z0}, {x, y1, z0}, {x, y0, z1}});
  triangles.push_back({{x, y1, z0}, {x, y1, z1}, {x, y0, z1}});
}

std::vector<uint8_t> mapcode_bin(const std::vector<uint8_t>& codes) {
  BeWriter out;
  out.u32(static_cast<uint32_t>(codes.size()));
  for (uint8_t code : codes) out.u8(code);
  return out.data();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> ground_course_files(const GroundCourseSpec& spec) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  const std::string folder = "/" + spec.folder;
  if (spec.with_archive) {
    RarcWriter arc("arc");
    if (spec.model) arc.add("model.bmd", Q3DModelWriter{}.build());
    for (int k : spec.farms) arc.add("farm_" + std::to_string(k) + ".bmd", Q3DModelWriter{}.build());
    for (int k : spec.texanims) arc.add("texanm_" + std::to_string(k) + ".btk", sample_animation("btp1"));
    files.emplace_back(folder + (spec.packed ? "/arc.szs" : "/arc.arc"), arc.build());
  }
  if (spec.with_texts) {
    RarcWriter texts("texts");
    if (!spec.grid.empty()) texts.add("grid.bin", spec.grid);
    if (!spec.waterbox.empty()) texts.add("waterbox.txt", bytes(spec.waterbox));
    if (!spec.mapcodes.empty()) texts.add("mapcode.bin", mapcode_bin(spec.mapcodes));
    files.emplace_back(folder + "/texts.szs", texts.build());
  }
  const std::string tresh = "/" + spec.tresh_folder;
  if (!spec.light.empty()) files.emplace_back(tresh + "/light.ini", bytes(spec.light));
  if (!spec.route_name.empty()) files.emplace_back(tresh + "/" + spec.route_name, bytes(spec.route));
  return files;
}

}  // namespace test_support
