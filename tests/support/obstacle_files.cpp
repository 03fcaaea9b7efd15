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

// An animation of `frames` played once over a model of `joints` joints:
// joint `moving` goes from `fromY` to `toY` over the first `moveFrames`
// and stands there, swaying `sway` along x halfway; every other joint
// stands.
std::vector<uint8_t> jointAnimation(uint16_t frames, uint16_t joints, int moving, uint16_t moveFrames, float fromY,
                                    float toY, float sway) {
  AnimBlock b("ANK1");
  b.u8(8, 0).u8(9, 0).u16(10, frames).u16(12, joints).u16(14, 1).u16(16, 1);
  // Per joint and axis: scale, rotation and translation tracks (count,
  // first value, tangent mode); no keys read the defaults.
  BeWriter tracks;
  for (int joint = 0; joint < joints; ++joint) {
    for (int axis = 0; axis < 3; ++axis) {
      tracks.u16(0).u16(0).u16(0);
      tracks.u16(0).u16(0).u16(0);
      if (joint == moving && axis == 0) {
        tracks.u16(3).u16(0).u16(0);
      } else if (joint == moving && axis == 1) {
        tracks.u16(2).u16(9).u16(0);
      } else {
        tracks.u16(0).u16(0).u16(0);
      }
    }
  }
  const float half = static_cast<float>(moveFrames) * 0.5f;
  b.u16(18, 15);
  b.table(20, tracks).table(24, f32s({1.0f})).table(28, s16s({0}));
  // x: 0, sway, 0 (time, value, tangent); y: fromY to toY.
  b.table(32, f32s({0.0f, 0.0f, 0.0f, half, sway, 0.0f, static_cast<float>(moveFrames), 0.0f, 0.0f, 0.0f, fromY, 0.0f,
                    static_cast<float>(moveFrames), toY, 0.0f}));
  return anim_file("bck1", {b.finish()});
}

// A gate animation over root, move and fix: "move" as above.
std::vector<uint8_t> gateAnimation(uint16_t frames, uint16_t moveFrames, float fromY, float toY, float sway) {
  return jointAnimation(frames, 3, 1, moveFrames, fromY, toY, sway);
}

// An animation list: each entry's label, file and key events (frame and
// type pairs).
struct ListedAnim {
  std::string name;
  std::vector<uint8_t> file;
  std::vector<std::pair<int, int>> events;
};
void addAnimations(RarcWriter& arc, RarcWriter& texts, const char* list, const std::vector<ListedAnim>& anims) {
  std::string text = std::to_string(anims.size()) + "\n";
  for (const ListedAnim& a : anims) {
    arc.add(a.name + ".bck", a.file);
    text += a.name + " " + a.name + ".bck";
    for (const auto& [frame, type] : a.events) text += " " + std::to_string(frame) + " " + std::to_string(type);
    text += " -1\n";
  }
  texts.add(list, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

std::vector<uint8_t> still_animation(uint16_t frames, uint16_t joints) {
  return jointAnimation(frames, joints, 0, 1, 0.0f, 0.0f, 0.0f);
}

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

namespace {

struct V {
  float x, y, z;
};
V sub(V a, V b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
V cross(V a, V b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V unit(V a) {
  const float l = std::sqrt(dot(a, a));
  return l > 0.0f ? V{a.x / l, a.y / l, a.z / l} : a;
}

struct Writer {
  std::vector<uint8_t> bytes;
  void u32(uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  void f32(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  }
  void vec(V v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void plane(V n, float offset) {
    vec(n);
    f32(offset);
  }
};

// A closed box's eight corners (numbered by their x, y, z bits).
std::vector<V> boxCorners(const PlatformBox& b) {
  std::vector<V> corners;
  for (int k = 0; k < 8; ++k) {
    corners.push_back({(k & 1) != 0 ? b.x1 : b.x0, (k & 2) != 0 ? b.y1 : b.y0, (k & 4) != 0 ? b.z1 : b.z0});
  }
  return corners;
}

// The box's twelve triangles facing out (over its corners from `first`
// on in the vertex table), with their planes, and one leaf holding them
// all: the box's faces (+x, +y, +z, -x, -y, -z), centre, axes, extents,
// no split and the bounding sphere.
void writeBox(Writer& w, const PlatformBox& b, uint32_t first) {
  const std::vector<V> corners = boxCorners(b);
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<std::array<int, 3>> triangles;
  const V middle{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, (b.z0 + b.z1) * 0.5f};
  for (const auto& f : faces) {
    for (const std::array<int, 3>& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
      const V a = corners[t[0]], c1 = corners[t[1]], c2 = corners[t[2]];
      // The reader's normal is (c - a) x (b - a): wind each so it points out.
      const V centroid{(a.x + c1.x + c2.x) / 3.0f, (a.y + c1.y + c2.y) / 3.0f, (a.z + c1.z + c2.z) / 3.0f};
      const bool out = dot(cross(sub(c2, a), sub(c1, a)), sub(centroid, middle)) > 0.0f;
      triangles.push_back(out ? t : std::array<int, 3>{t[0], t[2], t[1]});
    }
  }
  w.u32(static_cast<uint32_t>(triangles.size()));
  for (const auto& t : triangles) {
    for (int i : t) w.u32(first + static_cast<uint32_t>(i));
    const V a = corners[t[0]], c1 = corners[t[1]], c2 = corners[t[2]];
    const V n = unit(cross(sub(c2, a), sub(c1, a)));
    w.plane(n, dot(n, a));
    const V from[3] = {a, c1, c2}, to[3] = {c1, c2, a};
    for (int i = 0; i < 3; ++i) {
      const V m = unit(cross(sub(from[i], to[i]), n));
      w.plane(m, dot(m, from[i]));
    }
  }
  w.plane({1, 0, 0}, b.x1);
  w.plane({0, 1, 0}, b.y1);
  w.plane({0, 0, 1}, b.z1);
  w.plane({-1, 0, 0}, -b.x0);
  w.plane({0, -1, 0}, -b.y0);
  w.plane({0, 0, -1}, -b.z0);
  w.vec(middle);
  w.vec({1, 0, 0});
  w.vec({0, 1, 0});
  w.vec({0, 0, 1});
  const float half[3] = {(b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f, (b.z1 - b.z0) * 0.5f};
  for (float e : half) {
    w.f32(-e);
    w.f32(e);
  }
  w.plane({0, 0, 0}, 0.0f);
  w.vec(middle);
  w.f32(std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]));
  w.bytes.push_back(1);
  w.u32(static_cast<uint32_t>(triangles.size()));
  for (uint32_t i = 0; i < triangles.size(); ++i) w.u32(i);
  w.bytes.push_back(0);
}

}  // namespace

std::vector<uint8_t> box_platform(float halfX, float height, float halfZ) {
  return box_platform_at({-halfX, halfX, 0.0f, height, -halfZ, halfZ, 0});
}

std::vector<uint8_t> box_platform_at(const PlatformBox& box) {
  Writer w;
  const std::vector<V> corners = boxCorners(box);
  w.u32(static_cast<uint32_t>(corners.size()));
  for (const V& v : corners) w.vec(v);
  writeBox(w, box, 0);
  return w.bytes;
}

std::vector<uint8_t> box_plat_attacher(const std::vector<PlatformBox>& boxes) {
  Writer w;
  w.u32(static_cast<uint32_t>(boxes.size()));
  for (const PlatformBox& b : boxes) {
    w.bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(b.joint) >> 8));
    w.bytes.push_back(static_cast<uint8_t>(b.joint));
  }
  w.u32(static_cast<uint32_t>(8 * boxes.size()));
  for (const PlatformBox& b : boxes) {
    for (const V& v : boxCorners(b)) w.vec(v);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) writeBox(w, boxes[i], static_cast<uint32_t>(8 * i));
  return w.bytes;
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

std::vector<std::pair<std::string, std::vector<uint8_t>>> bridge_files() { return bridge_files(3); }

std::vector<std::pair<std::string, std::vector<uint8_t>>> bridge_files(int stages) {
  const std::string folder = "/user/Arvell/bridge/s_bridge/";
  // The bridge's own frame: its start 20 behind its place, a stage s > 0
  // ending 32.5 + 20 (s - 1) ahead of it; stage 0 is struck at -30.
  const float fronts[3] = {-30.0f, 32.5f, 52.5f};
  std::vector<std::string> joints = {"root"};
  std::vector<PlatformBox> boxes;
  for (int stage = 0; stage < stages; ++stage) {
    const int wall = 1 + 2 * stage;
    joints.push_back("room0" + std::to_string(2 * stage));
    joints.push_back("room0" + std::to_string(2 * stage + 1));
    boxes.push_back({-75.0f, 75.0f, 0.0f, 30.0f, fronts[stage] - 5.0f, fronts[stage] + 10.0f, wall});
    // The deck a stage leaves reaches the next stage's front.
    boxes.push_back({-75.0f, 75.0f, -10.0f, 0.0f, -35.0f, stage + 1 < stages ? fronts[stage + 1] : 72.5f, wall + 1});
  }
  joints.push_back("final");
  boxes.push_back({-75.0f, 75.0f, -10.0f, 0.0f, -35.0f, 72.5f, 1 + 2 * stages});
  RarcWriter arc("arc");
  arc.add("s_bridge.bmd", model(joints));
  RarcWriter texts("texts");
  texts.add("platform.bin", box_plat_attacher(boxes));
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> barrel_files() {
  const std::string folder = "/user/Arvell/objects/barrel/";
  RarcWriter arc("arc");
  arc.add("model.bmd", model({"root"}));
  RarcWriter texts("texts");
  // Standing, and breaking (its event at frame 10 takes the barrel away).
  addAnimations(arc, texts, "animmgr.txt",
                {{"wait", jointAnimation(10, 1, 0, 1, 0.0f, 0.0f, 0.0f), {}},
                 {"dead", jointAnimation(20, 1, 0, 12, 0.0f, -30.0f, 0.0f), {{10, 2}}}});
  texts.add("coll.txt", text("0 30.0 body ____ 0 0 0 0 0\n"));
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> rock_files() {
  const std::string folder = "/user/Arvell/objects/ojamarock/";
  RarcWriter arc("arc");
  arc.add("rock.bmd", model({"root"}));
  RarcWriter texts("texts");
  // 0-3 stand at a stage, 4-6 a hit at stage 2, 1, 0 (its event 100 puts
  // the stage's own back), 7-9 the fall from stage 0, 1, 2 and 10-12 the
  // regrowth to stage 2, 1, 0 (their events at frame 10 end them).
  std::vector<ListedAnim> anims;
  for (int i = 0; i < 13; ++i) {
    std::vector<std::pair<int, int>> events;
    if (i >= 4 && i <= 6) events = {{6, 100}};
    if (i >= 7) events = {{10, 2}};
    anims.push_back({"rock" + std::to_string(i), jointAnimation(i >= 4 ? 16 : 10, 1, 0, 1, 0.0f, 0.0f, 0.0f), events});
  }
  addAnimations(arc, texts, "animmgr.txt", anims);
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> down_floor_files() {
  const std::string folder = "/user/Arvell/objects/downfloor/";
  RarcWriter arc("arc");
  RarcWriter texts("texts");
  for (const char* name : {"down_floor_1.bmd", "down_floor_2.bmd", "down_floor_3.bmd"}) {
    arc.add(name, model({"root", "move"}));
  }
  // Waiting, the touch's bounce, the sink by 20 and the rise back, their
  // events at their end frames.
  addAnimations(arc, texts, "animmgr.txt",
                {{"wait", jointAnimation(10, 2, 1, 1, 0.0f, 0.0f, 0.0f), {}},
                 {"on", jointAnimation(10, 2, 1, 8, 0.0f, 0.0f, 2.0f), {{8, 2}}},
                 {"down", jointAnimation(20, 2, 1, 12, 0.0f, -20.0f, 0.0f), {{14, 2}}},
                 {"up", jointAnimation(20, 2, 1, 12, -20.0f, 0.0f, 0.0f), {{14, 2}}}});
  // The bag's top at the ground, 75 each way.
  for (const char* name : {"platform.bin", "platform_2.bin", "platform_3.bin"}) {
    texts.add(name, box_platform_at({-75.0f, 75.0f, -20.0f, 0.0f, -75.0f, 75.0f, 0}));
  }
  return {{folder + "arc.szs", arc.build()}, {folder + "texts.szs", texts.build()}};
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
