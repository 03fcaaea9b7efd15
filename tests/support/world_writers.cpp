/*
 * Writes the synthetic world data a disc needs: cave units, water, nests, the landing spot and
 * honey drops. Text and binary builders give the content of single files, archive functions pack
 * such files with RarcWriter, and the functions returning DiscFiles pair each packed archive with
 * its disc path. The longest path is map_unit_files, where one MapUnitSpec feeds the route, the
 * floor grid, the spawn layout and the unit list; these have to agree on door numbers and sizes.
 * Calls share no state but the constant unit table.
 */
#include "support/world_writers.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "support/obstacle_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"

namespace test_support {

namespace {

// Six significant digits without trailing zeros: 340.0f becomes "340" and 0.5f stays "0.5". Larger
// values lose digits, 1234567 turning into "1.23457e+06".
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

struct Vec {
  float x, y, z;
};
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec v) {
  const float l = std::sqrt(dot(v, v));
  // A vector of length zero comes back as it is, which avoids dividing by zero.
  return l > 0.0f ? Vec{v.x / l, v.y / l, v.z / l} : v;
}
void vec(BeWriter& out, Vec v) { out.f32(v.x).f32(v.y).f32(v.z); }
// Four floats: the normal, then its dot product with a point of the plane. A floor at height 5
// facing up gives 0, 1, 0, 5.
void plane(BeWriter& out, Vec normal, Vec through) { vec(out, normal), out.f32(dot(normal, through)); }

// Where door `d` of a unit sits, from the unit's centre.
Vec door_point(const MapUnitSpec& u, const MapDoorSpec& d) {
  // Half the unit's extent: a cell is 170 wide, so each cell adds 85.
  const float hx = static_cast<float>(u.size_x) * 85.0f;
  const float hz = static_cast<float>(u.size_z) * 85.0f;
  // The middle of the door's cell, measured from the low end of its side. In a 2 x 2 unit, a door
  // with direction 0 and offset 0 has along = 85 and lands at (-85, 0, -170).
  const float along = (static_cast<float>(d.offset) + 0.5f) * 170.0f;
  switch (d.direction) {
    case 0: return {along - hx, 0.0f, -hz};
    case 1: return {hx, 0.0f, along - hz};
    case 2: return {along - hx, 0.0f, hz};
    // Direction 3, and whatever else is not 0 to 2, counts as the low-x side.
    default: return {-hx, 0.0f, along - hz};
  }
}

}  // namespace

// Needs x0 < x1 and z0 < z1, since the corners also serve as the bounds. The order written is
// vertices, triangles with their planes, bounds, then the cell table.
std::vector<uint8_t> flat_floor_grid(float x0, float z0, float x1, float z1, float y) {
  const Vec corners[4] = {{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}};
  // Both triangles wind the same way round, so the cross product below gives an upward normal for
  // each; swapping two indices would turn that one face down.
  const int triangles[2][3] = {{0, 1, 2}, {1, 3, 2}};
  BeWriter out;
  out.u32(4);
  for (const Vec& v : corners) vec(out, v);
  out.u32(2);
  for (const auto& t : triangles) {
    for (int i : t) out.u32(static_cast<uint32_t>(i));
    const Vec a = corners[t[0]], b = corners[t[1]], c = corners[t[2]];
    const Vec n = unit(cross(sub(c, a), sub(b, a)));
    plane(out, n, a);
    const Vec* from[3] = {&a, &b, &c};
    const Vec* to[3] = {&b, &c, &a};
    // The edge planes' normals point out of the triangle: the edge from a to b of the first
    // triangle gets (0, 0, -1) while the triangle lies towards +z. A point over the triangle is
    // thus behind all three.
    for (int i = 0; i < 3; ++i) plane(out, unit(cross(sub(*from[i], *to[i]), n)), *from[i]);
  }
  vec(out, {x0, y, z0});
  vec(out, {x1, y, z1});
  // One cell by one, as large as the whole floor, so every position on it finds the same triangle
  // list.
  out.u32(1).u32(1).f32(x1 - x0).f32(z1 - z0);
  // The cell's list: two triangles, numbers 0 and 1.
  out.u32(2).u32(0).u32(1);
  return out.data();
}

std::string unit_list_text(const std::vector<MapUnitSpec>& units) {
  std::string text = std::to_string(units.size()) + "\r\n";
  for (const MapUnitSpec& u : units) {
    const int doors = static_cast<int>(u.doors.size());
    // The door count closes the entry's first line and has to match the door blocks that follow.
    text += "0 " + u.name + " " + std::to_string(u.size_x) + " " + std::to_string(u.size_z) + " " +
            std::to_string(u.kind) + " " + std::to_string(doors) + "\r\n";
    for (int i = 0; i < doors; ++i) {
      const MapDoorSpec& d = u.doors[static_cast<std::size_t>(i)];
      // The second `i` is the door's way point, which works because map_unit_files puts door way
      // points first in the route, in door order. The last number counts the link lines below; a
      // unit with one door writes 0 and no links.
      text += "  " + std::to_string(i) + " " + std::to_string(d.direction) + " " + std::to_string(d.offset) + " " +
              std::to_string(i) + " " + std::to_string(doors - 1) + "\r\n";
      for (int k = 0; k < doors; ++k) {
        if (k == i) continue;
        // The distance depends on the door reached, not the one left, so the two directions
        // differ. In "room_b" (base 250), door 0 writes "260 1 0" and door 1 writes "250 0 1".
        text += "    " + number(u.link_base + 10.0f * static_cast<float>(k)) + " " + std::to_string(k) + " " +
                (k == 0 ? "1" : "0") + "\r\n";
      }
    }
  }
  return text;
}

DiscFiles map_unit_files(const std::vector<MapUnitSpec>& units, const std::string& list,
                         const std::map<std::string, std::vector<uint8_t>>& grids,
                         const std::map<std::string, std::string>& waters) {
  DiscFiles files;
  for (const MapUnitSpec& u : units) {
    const std::string folder = "/user/Jossi/mapunits/arc/" + u.name;
    files.push_back({folder + "/arc.szs", RarcWriter("arc").add("view.bmd", Q3DModelWriter{}.build()).build()});
    // The same half extents as in door_point, so the default floor ends exactly where the doors
    // stand.
    const float hx = static_cast<float>(u.size_x) * 85.0f;
    const float hz = static_cast<float>(u.size_z) * 85.0f;
    std::vector<WayPointSpec> route;
    std::vector<int> all;
    const int doors = static_cast<int>(u.doors.size());
    for (int i = 0; i < doors; ++i) {
      const Vec at = door_point(u, u.doors[static_cast<std::size_t>(i)]);
      // A door's way point links only to index `doors`, the centre, which is not in the list yet.
      route.push_back({{at.x, at.y, at.z}, 20.0f, {doors}});
      all.push_back(i);
    }
    // Must come after all the doors, as its place gives it the index they link to. For two doors,
    // points 0 and 1 link to 2, and 2 links back to both.
    route.push_back({{0.0f, 0.0f, 0.0f}, 30.0f, all});
    RarcWriter texts("texts");
    const auto grid = grids.find(u.name);
    // Grids and waters are looked up by unit name; an entry that names none of the units has no
    // effect.
    texts.add("grid.bin", grid != grids.end() ? grid->second : flat_floor_grid(-hx, -hz, hx, hz, 0.0f));
    texts.add("route.txt", bytes_of(route_text(route)));
    const auto water = waters.find(u.name);
    if (water != waters.end()) texts.add("waterbox.txt", bytes_of(water->second));
    // A unit without spawns gets no "layout.txt" at all, rather than one with a count of 0.
    if (!u.spawns.empty()) {
      std::string layout = std::to_string(u.spawns.size()) + "\r\n";
      for (const MapSpawnSpec& p : u.spawns) {
        layout += std::to_string(p.type) + " " + number(p.x) + " " + number(p.y) + " " + number(p.z) + " " +
                  number(p.angle) + " " + number(p.radius) + " " + std::to_string(p.min) + " " +
                  std::to_string(p.max) + "\r\n";
      }
      texts.add("layout.txt", bytes_of(layout));
    }
    files.push_back({folder + "/texts.szs", texts.build()});
  }
  files.push_back({"/user/Jossi/mapunits/units/" + list, bytes_of(unit_list_text(units))});
  return files;
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<MapUnitSpec>& synthetic_map_units() {
  // A door's place in its list is its number in the unit list and the route, so reordering doors
  // renumbers them. Offsets must stay below the length of the side in cells.
  static const std::vector<MapUnitSpec> units = {
      {"room_a", 2, 2, 1, 100.0f, {{0, 0}, {1, 1}, {2, 1}, {3, 0}},
       {{7, -40.0f, 0.0f, -40.0f, 0.0f, 0.0f, 1, 1},
        {4, 70.0f, 0.0f, 70.0f, 45.0f, 0.0f, 1, 1},
        {2, 0.0f, 5.0f, 60.0f, 90.0f, 0.0f, 1, 1},
        {0, 50.0f, 0.0f, -50.0f, 0.0f, 40.0f, 2, 4},
        {1, -60.0f, 0.0f, 50.0f, 180.0f, 0.0f, 1, 1},
        {8, 60.0f, 0.0f, 0.0f, 270.0f, 0.0f, 1, 1},
        {6, -20.0f, 0.0f, 20.0f, 30.0f, 0.0f, 1, 1}}},
      {"room_b", 2, 3, 1, 250.0f, {{0, 1}, {2, 0}},
       {{7, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f, 1, 1},
        {4, 0.0f, 0.0f, 160.0f, 0.0f, 0.0f, 1, 1},
        {2, 30.0f, 0.0f, -80.0f, 0.0f, 0.0f, 1, 1},
        {0, -40.0f, 0.0f, 60.0f, 0.0f, 30.0f, 1, 3},
        {1, 40.0f, 0.0f, 60.0f, 0.0f, 0.0f, 1, 1}}},
      {"item_cap", 1, 1, 0, 0.0f, {{0, 0}}, {}},
      {"cap_end", 1, 1, 0, 0.0f, {{0, 0}}, {}},
      {"way_i", 1, 1, 2, 35.0f, {{0, 0}, {2, 0}}, {}},
      {"way_l", 1, 1, 2, 50.0f, {{0, 0}, {1, 0}}, {}},
      {"way_ii", 1, 2, 2, 340.0f, {{0, 0}, {2, 0}}, {}},
      {"way_t", 1, 1, 2, 60.0f, {{0, 0}, {1, 0}, {3, 0}}, {}},
  };
  return units;
}

// Copies the characters as they are, with line ends kept and no terminating zero added.
std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> water_archive(bool two_player) {
  RarcWriter archive("water");
  const std::string stem = two_player ? "2p/2p" : "100x100/mizu100x100";
  archive.add(stem + ".bmd", Q3DModelWriter{}.build());
  archive.add(stem + ".btk", sample_animation("btp1"));
  return archive.build();
}

std::string nest_collision_text(bool withFoot1) {
  // Each line starts with its number of children. The root has three legs and three feet, so 6, or
  // 5 without "fot1"; a wrong count would make a reader nest the lines wrongly.
  std::string text = std::string(withFoot1 ? "6" : "5") + " 60.0 body ____ 0 0 0 -1 0\n";
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    // The leading 1 announces the "top" line that follows. Legs stand at x 30, 60 and 90, the feet
    // below at -30, -60 and -90.
    text += "  1 8.0 leg" + n + " ____ " + std::to_string(30 * i) + " 0 0 -1 0\n";
    text += "    0 6.0 top" + n + " ____ " + std::to_string(30 * i) + " 50 0 -1 0\n";
  }
  for (int i = withFoot1 ? 1 : 2; i <= 3; ++i) {
    text += "  0 5.0 fot" + std::to_string(i) + " ____ " + std::to_string(-30 * i) + " 0 0 -1 0\n";
  }
  return text;
}

std::vector<uint8_t> ship_model(bool goal) {
  Q3DModelWriter model;
  // Names and translations are matched by position, so a joint added to one list needs an entry at
  // the same place in the other.
  model.joint_names = {"root", "in1", "out", "goal", "start1", "pmotion1", "pmotion2", "pmotion3"};
  model.joint_translations = {{0.0f, 0.0f, 0.0f},   {0.0f, 40.0f, 60.0f},  {0.0f, 0.0f, 70.0f},
                              {0.0f, 30.0f, 0.0f},  {0.0f, 0.0f, 135.0f},  {-20.0f, 50.0f, 0.0f},
                              {20.0f, 50.0f, 0.0f}, {0.0f, 20.0f, 0.0f}};
  // Only the name at index 3 changes; the joint keeps its place and the count stays 8, but a
  // search for "goal" finds nothing.
  if (!goal) model.joint_names[3] = "body";
  model.joints = static_cast<uint16_t>(model.joint_names.size());
  return model.build();
}

std::vector<uint8_t> pod_model() {
  Q3DModelWriter model;
  model.joint_names = {"root", "pot_ctr"};
  model.joint_translations = {{0.0f, 0.0f, 0.0f}, {0.0f, 55.0f, 0.0f}};
  model.joints = 2;
  return model.build();
}

DiscFiles nest_files(const std::vector<std::string>& with) {
  // Compares whole names, so "pod" does not bring in "pod_gold".
  auto has = [&](const char* kind) {
    for (const std::string& w : with) {
      if (w == kind) return true;
    }
    return false;
  };
  DiscFiles files;
  RarcWriter onyon("onyon");
  // Only the model depends on `with`: the onyon archive and its texts are made in any case,
  // whereas an unlisted pod or ship gets no file.
  if (has("onyon")) onyon.add("goal.bmd", Q3DModelWriter{}.build());
  onyon.add("onyon.txt", bytes_of("onyon\n"));
  // The five files the list below gives to wait, spit, idle, eat and boot. With 40 frames each,
  // the loop ends at 10 and 20 fall inside them.
  for (const char* name : {"a", "b", "c", "d", "e"}) onyon.add(std::string(name) + ".bck", sample_animation("bck1", 40));
  // The onyons' colours, each of its own length.
  onyon.add("kidou_blue.brk", sample_animation("brk1", 30)).add("kidou_red.brk", sample_animation("brk1", 32));
  onyon.add("kidou_yellow.brk", sample_animation("brk1", 34));
  files.push_back({"/user/Arvell/onyon/arc.szs", onyon.build()});
  // The spit and idle loops: a loop start at frame 0, the loop end (the
  // spit, the idle's end) later.
  const std::string list =
      "5\nwait a.bck -1\nspit b.bck 0 0 10 1 -1\nidle c.bck 0 0 20 1 -1\neat d.bck -1\nboot e.bck -1\n";
  files.push_back({"/user/Arvell/onyon/texts.szs", RarcWriter("texts")
                                                       .add("onyonanimmgr.txt", bytes_of(list))
                                                       .add("onyoncoll.txt", bytes_of(nest_collision_text()))
                                                       .build()});
  for (const char* pod : {"pod", "pod_gold"}) {
    if (!has(pod)) continue;
    files.push_back({std::string("/user/Arvell/") + pod + "/arc.szs",
                     RarcWriter(pod).add("pot.bmd", pod_model()).build()});
  }
  for (const char* ufo : {"ufo", "ufo_gold"}) {
    if (!has(ufo)) continue;
    files.push_back({std::string("/user/Arvell/") + ufo + "/arc.szs", RarcWriter(ufo)
                                                                          .add("ufo.bmd", ship_model())
                                                                          .add("ufo.brk", sample_animation("brk1", 40))
                                                                          .add("ufo_2.brk", sample_animation("brk1", 50))
                                                                          .build()});
  }
  return files;
}

std::vector<uint8_t> onyon_spot_archive() {
  Q3DModelWriter spot;
  spot.vertices = 4;
  spot.positions = {{{-25.0f, 0.5f, -25.0f}}, {{25.0f, 0.5f, -25.0f}}, {{-25.0f, 0.5f, 25.0f}}, {{25.0f, 0.5f, 25.0f}}};
  // The animations below name this same material; they find what to animate by that name, so the
  // two must stay equal.
  spot.material_names = {"onyonspot"};
  // The colour is the TEV stage's register C0 (the colour animation's).
  spot.tev_stage[4] = 2;
  // No culling, so the square shows whichever way its triangles wind.
  spot.cull_mode = 0;
  RarcWriter archive("modeleffect");
  archive.add("onyonspot.bmd", spot.build());
  archive.add("onyonspot.btk", sample_material_animation("btp1", 40, "onyonspot"));
  archive.add("onyonspot_blue.brk", tev_colour_animation(30, "onyonspot", 0, 0, 255));
  archive.add("onyonspot_red.brk", tev_colour_animation(30, "onyonspot", 255, 0, 0));
  archive.add("onyonspot_yellow.brk", tev_colour_animation(30, "onyonspot", 255, 255, 0));
  return archive.build();
}

DiscFiles honey_files(const std::string& material, bool animated) {
  Q3DModelWriter model;
  model.material_names = {material};
  RarcWriter arc("honey");
  arc.add("mitu.bmd", model.build());
  // Without the animations the disc gets the model's archive alone, and no texts archive.
  if (!animated) return {{"/user/Arvell/objects/honey/arc.szs", arc.build()}};
  // Label, frames and key events (frame, type; 0 and 1 start and end a
  // loop).
  struct Anim {
    const char* name;
    uint16_t frames;
    const char* keys;
  };
  // The place in this array is the animation's number, so the unused entries hold 1 and 2 and keep
  // the landing at 3. Key texts begin with a space because they are joined straight onto the file
  // name.
  constexpr Anim kAnims[] = {{"appear", 20, ""},    {"unused1", 20, ""},      {"unused2", 20, ""},
                             {"bound", 16, " 8 2"}, {"wait", 20, " 0 0 19 1"}, {"touch", 20, " 10 2"},
                             {"shrink", 20, " 10 2"}};
  std::string list = std::to_string(std::size(kAnims)) + "\n";
  for (const Anim& a : kAnims) {
    arc.add(std::string(a.name) + ".bck", still_animation(a.frames));
    // The -1 ends the keys: the landing's line reads "bound bound.bck 8 2 -1".
    list += std::string(a.name) + " " + a.name + ".bck" + a.keys + " -1\n";
  }
  return {{"/user/Arvell/objects/honey/arc.szs", arc.build()},
          {"/user/Arvell/objects/honey/texts.szs", RarcWriter("texts").add("honeyanimmgr.txt", bytes_of(list)).build()}};
}

DiscFiles water_files() {
  return {{"/user/Arvell/map/waterbox.szs", water_archive(false)},
          {"/user/Arvell/map/waterbox2p.szs", water_archive(true)}};
}

std::string waterbox_text(const std::vector<WaterBoxSpec>& boxes) {
  std::string text = "0\t# version\r\n" + std::to_string(boxes.size()) + "\t# boxes\r\n";
  for (const WaterBoxSpec& b : boxes) {
    // One line per box, low corner first: (-85, 0, -85) to (85, 20, 85) gives "-85 0 -85 85 20
    // 85".
    text += number(b.min[0]) + " " + number(b.min[1]) + " " + number(b.min[2]) + " " + number(b.max[0]) +
            " " + number(b.max[1]) + " " + number(b.max[2]) + "\r\n";
  }
  return text;
}

// A point's index is its place in `points`, and links are such indices. They are written
// unchecked, so the caller keeps them in range and adds both directions where a path runs both
// ways.
std::string route_text(const std::vector<WayPointSpec>& points) {
  std::string text = std::to_string(points.size()) + "\t# numWayPoints\r\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const WayPointSpec& p = points[i];
    text += "# waypoint " + std::to_string(i) + "\r\n{\r\n\t" + std::to_string(i) + "\t# index\r\n\t" +
            std::to_string(p.links.size()) + "\t# numLinks\r\n";
    for (int link : p.links) text += "\t" + std::to_string(link) + "\t# link\r\n";
    text += "\t" + number(p.position[0]) + " " + number(p.position[1]) + " " + number(p.position[2]) + " " +
            number(p.radius) + "\r\n}\r\n";
  }
  return text;
}

void put_file(DiscFiles& files, const std::string& path, std::vector<uint8_t> bytes) {
  bool replaced = false;
  for (auto& [name, old] : files) {
    if (name != path) continue;
    // Copied, not moved, because the loop goes on to later entries of the same path, which need
    // the bytes too.
    old = bytes;
    replaced = true;
  }
  // Here nothing else needs the bytes, so they can be moved.
  if (!replaced) files.emplace_back(path, std::move(bytes));
}

}  // namespace test_support
