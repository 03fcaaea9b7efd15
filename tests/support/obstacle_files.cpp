// The gates', obstacles' and ways out's files of a synthetic disc.
#include "support/obstacle_files.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

constexpr float kGateSegmentHeight = 100.0f / 3.0f;

std::vector<uint8_t> text(std::string_view characters) {
  return std::vector<uint8_t>(characters.begin(), characters.end());
}

std::vector<uint8_t> model(const std::vector<std::string>& joints) {
  Q3DModelWriter writer;
  writer.joint_names = joints;
  writer.joints = static_cast<uint16_t>(joints.size());
  return writer.build();
}

// A gate animation of `frames` played once: the "move" joint (joint 1 of
// root, move, fix) goes from `fromY` to `toY` over the first `moveFrames`
// and stands there, swaying `sway` along x halfway; root and fix stand.
std::vector<uint8_t> gateAnimation(uint16_t frames, uint16_t moveFrames, float fromY, float toY, float sway) {
  AnimBlock b("ANK1");
  b.u8(8, 0).u8(9, 0).u16(10, frames).u16(12, 3).u16(14, 1).u16(16, 1);
  // Per joint and axis: scale, rotation and translation tracks (count,
  // first value, tangent mode); no keys read the defaults.
  BeWriter joints;
  for (int joint = 0; joint < 3; ++joint) {
    for (int axis = 0; axis < 3; ++axis) {
      joints.u16(0).u16(0).u16(0);
      joints.u16(0).u16(0).u16(0);
      if (joint == 1 && axis == 0) {
        joints.u16(3).u16(0).u16(0);
      } else if (joint == 1 && axis == 1) {
        joints.u16(2).u16(9).u16(0);
      } else {
        joints.u16(0).u16(0).u16(0);
      }
    }
  }
  const float half = static_cast<float>(moveFrames) * 0.5f;
  b.u16(18, 15);
  b.table(20, joints).table(24, f32s({1.0f})).table(28, s16s({0}));
  // x: 0, sway, 0 (time, value, tangent); y: fromY to toY.
  b.table(32, f32s({0.0f, 0.0f, 0.0f, half, sway, 0.0f, static_cast<float>(moveFrames), 0.0f, 0.0f, 0.0f, fromY, 0.0f,
                    static_cast<float>(moveFrames), toY, 0.0f}));
  return anim_file("bck1", {b.finish()});
}

}  // namespace

std::vector<uint8_t> empty_platform() {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  u32(0);  // vertices
  u32(0);  // triangles
  // The root: six face planes, centre, three axes, three extent pairs,
  // the split plane and the sphere, all zero floats.
  for (int i = 0; i < 6 * 4 + 3 + 9 + 6 + 4 + 4; ++i) u32(0);
  out.push_back(0);  // no triangle list
  out.push_back(0);  // no children
  return out;
}

std::vector<uint8_t> box_platform(float halfX, float height, float halfZ) {
  struct V {
    float x, y, z;
  };
  auto sub = [](V a, V b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto cross = [](V a, V b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  auto dot = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  auto unit = [&](V a) {
    const float l = std::sqrt(dot(a, a));
    return l > 0.0f ? V{a.x / l, a.y / l, a.z / l} : a;
  };
  std::vector<V> corners;
  for (int k = 0; k < 8; ++k) {
    corners.push_back({(k & 1) != 0 ? halfX : -halfX, (k & 2) != 0 ? height : 0.0f, (k & 4) != 0 ? halfZ : -halfZ});
  }
  // Two triangles per face (corner numbers by their x, y, z bits).
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<std::array<int, 3>> triangles;
  const V middle{0.0f, height * 0.5f, 0.0f};
  for (const auto& f : faces) {
    for (const std::array<int, 3>& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
      const V a = corners[t[0]], b = corners[t[1]], c = corners[t[2]];
      // The reader's normal is (c - a) x (b - a): wind each so it points out.
      const V centroid{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
      const bool out = dot(cross(sub(c, a), sub(b, a)), sub(centroid, middle)) > 0.0f;
      triangles.push_back(out ? t : std::array<int, 3>{t[0], t[2], t[1]});
    }
  }
  std::vector<uint8_t> bytes;
  auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  };
  auto f32 = [&](float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  };
  auto vec = [&](V v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  };
  auto plane = [&](V n, float offset) {
    vec(n);
    f32(offset);
  };
  u32(static_cast<uint32_t>(corners.size()));
  for (const V& v : corners) vec(v);
  u32(static_cast<uint32_t>(triangles.size()));
  for (const auto& t : triangles) {
    for (int i : t) u32(static_cast<uint32_t>(i));
    const V a = corners[t[0]], b = corners[t[1]], c = corners[t[2]];
    const V n = unit(cross(sub(c, a), sub(b, a)));
    plane(n, dot(n, a));
    const V from[3] = {a, b, c}, to[3] = {b, c, a};
    for (int i = 0; i < 3; ++i) {
      const V m = unit(cross(sub(from[i], to[i]), n));
      plane(m, dot(m, from[i]));
    }
  }
  // One leaf over every triangle: the box's faces (+x, +y, +z, -x, -y,
  // -z), centre, axes, extents, no split and the bounding sphere.
  plane({1, 0, 0}, halfX);
  plane({0, 1, 0}, height);
  plane({0, 0, 1}, halfZ);
  plane({-1, 0, 0}, halfX);
  plane({0, -1, 0}, 0.0f);
  plane({0, 0, -1}, halfZ);
  vec(middle);
  vec({1, 0, 0});
  vec({0, 1, 0});
  vec({0, 0, 1});
  for (float e : {halfX, height * 0.5f, halfZ}) {
    f32(-e);
    f32(e);
  }
  plane({0, 0, 0}, 0.0f);
  vec(middle);
  f32(std::sqrt(halfX * halfX + height * height * 0.25f + halfZ * halfZ));
  bytes.push_back(1);
  u32(static_cast<uint32_t>(triangles.size()));
  for (uint32_t i = 0; i < triangles.size(); ++i) u32(i);
  bytes.push_back(0);
  return bytes;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> geyser_files() {
  const std::string folder = "/user/Arvell/objects/kanketusen/";
  RarcWriter arc("arc");
  arc.add("kanketusen.bmd", model({"root", "top"}));
  arc.add("wait.bck", sample_animation("bck1", 30));
  arc.add("out.bck", sample_animation("bck1", 40));
  RarcWriter texts("texts");
  texts.add("animmgr.txt", text("2\nwait wait.bck 15 2 -1\nout out.bck 20 2 -1\n"));
  texts.add("platform.bin", empty_platform());
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> gate_files() { return gate_files(empty_platform()); }

std::vector<std::pair<std::string, std::vector<uint8_t>>> gate_files(const std::vector<uint8_t>& centre) {
  const std::string folder = "/user/Arvell/objects/gates/";
  RarcWriter arc("gate-arc");
  arc.add("gate_soft.bmd", model({"root", "move", "fix"}));
  // A segment is a third of the gate's 100 of height. Animations 0-2 (a
  // hit with 0, 1 or 2 segments down) sway the standing part where it
  // stands, ending at frame 12 (their event at 10); 3-5 (the fall of the
  // next segment) sink it by a segment over 12 frames, the segment gone
  // at the event of frame 14.
  std::string list = "6\n";
  for (int i = 0; i < 6; ++i) {
    const std::string name = "gate" + std::to_string(i) + ".bck";
    const int down = i % 3;
    const float from = -kGateSegmentHeight * static_cast<float>(down);
    const bool fall = i >= 3;
    arc.add(name, fall ? gateAnimation(20, 12, from, from - kGateSegmentHeight, 0.0f)
                       : gateAnimation(12, 10, from, from, 4.0f));
    list += "anim" + std::to_string(i) + " " + name + (fall ? " 14 2 -1\n" : " 10 2 -1\n");
  }
  RarcWriter texts("gate-texts");
  // Archive names are stored in lower case (the kit looks them up so).
  texts.add("gateanimmgr.txt", text(list));
  texts.add("cent.pla", centre);
  texts.add("side.pla", empty_platform());
  RarcWriter colours("gate-arc");
  colours.add("gate_soft.brk", sample_animation("brk1", 12));
  return {{folder + "gate-arc.szs", arc.build()},
          {folder + "gate-texts.szs", texts.build()},
          {"/user/Arvell/gates/gate-arc.szs", colours.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_obstacle_files() {
  const std::string floor0 =
      "{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f004} 4 2\r\n{f005} 4 3\r\n{f010} 4 1\r\n"
      "{f008} -1 units.txt\r\n{_eof}\r\n0\r\n0\r\n1\r\ngate 300.0 1\r\n";
  const std::string floor1 =
      "{f000} 4 1\r\n{f001} 4 1\r\n{f002} 4 0\r\n{f005} 4 3\r\n{f007} 4 1\r\n"
      "{f008} -1 units.txt\r\n{_eof}\r\n0\r\n0\r\n0\r\n";
  return {
      {"/user/Ruvel/challenge/stages.txt",
       text("1\r\n2 ch_obstacles.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1 2 0\r\n")},
      {"/user/Jossi/mapunits/caveinfo/ch_obstacles.txt", text("{c000} 4 2\r\n{_eof}\r\n2\r\n" + floor0 + floor1)},
      {"/user/Dresmer/ChallengeBgmList.txt", text("1\n2 caveconc_00_0.cnd cavesoil_00_0.cnd\n")},
  };
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> obstacle_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (auto& file : geyser_files()) files.push_back(std::move(file));
  for (auto& file : gate_files()) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
