// Builds the files of the game world for synthetic discs: the water
// archives every map needs, water files, route files, unit lists and map
// unit archives (arc.szs with its model and texture animations, texts.szs
// with grid.bin, mapcode.bin, waterbox.txt, route.txt and layout.txt).
//
//   disc.push_back({"/user/Arvell/map/waterbox.szs", test_support::water_archive(false)});
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using DiscFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

std::vector<uint8_t> bytes_of(const std::string& text);
// Puts a file into the list: it takes the place of every file of its path
// already there, or goes at the end.
void put_file(DiscFiles& files, const std::string& path, std::vector<uint8_t> bytes);

// The water model archive: "100x100/mizu100x100.bmd" and ".btk" (two-player:
// "2p/2p.bmd" and "2p/2p.btk").
std::vector<uint8_t> water_archive(bool two_player);
// Both water archives at their disc paths.
DiscFiles water_files();
// The honey drops' model archive ("/user/Arvell/objects/honey/arc.szs",
// "mitu.bmd" whose one material is named `material`). `animated` adds the
// drop's seven still animations and "texts.szs" with their list
// ("honeyanimmgr.txt"): 0 the birth (no key), 1 and 2 unused, 3 the landing
// (a key at frame 8), 4 the resting wobble (looping over its 20 frames),
// 5 the touch wobble (a key at 10) and 6 the shrink (a key at 10).
DiscFiles honey_files(const std::string& material = "mitu1", bool animated = false);

struct WaterBoxSpec {
  std::array<float, 3> min;
  std::array<float, 3> max;
};
std::string waterbox_text(const std::vector<WaterBoxSpec>& boxes);

struct WayPointSpec {
  std::array<float, 3> position;
  float radius = 10.0f;
  std::vector<int> links;
};
std::string route_text(const std::vector<WayPointSpec>& points);

// The nests' files: the onyon, pod and ship archives with "goal.bmd",
// "pot.bmd" and "ufo.bmd" (each kind's only when `with` lists it: "onyon",
// "pod", "pod_gold", "ufo", "ufo_gold"), the onyons' colours
// ("kidou_*.brk", 30, 32 and 34 frames) and the ship's ("ufo.brk" of 40,
// "ufo_2.brk" of 50), and the onyon texts with the animation list and a
// collision text of the three legs and feet.
DiscFiles nest_files(const std::vector<std::string>& with);
// The landing spot's "modeleffect.szs": "onyonspot.bmd", a square of side
// 50 half a unit above the ground facing up whose colour is its material
// "onyonspot"'s TEV register C0, its texture scroll "onyonspot.btk" and the
// three colours (blue, red and yellow at full strength).
std::vector<uint8_t> onyon_spot_archive();
// The ship's "ufo.bmd": a root and the joints the ship reads, each at its
// own place in the ship's frame (the ship faces +z): "in1" (0, 40, 60),
// "out" (0, 0, 70), "goal" (0, 30, 0), "start1" (0, 0, 135), "pmotion1"
// to "pmotion3" (-20, 50, 0), (20, 50, 0), (0, 20, 0). Without `goal` the
// ship draws pellets in to its own place.
std::vector<uint8_t> ship_model(bool goal = true);
// The pod's "pot.bmd": a root and its centre joint "pot_ctr" (0, 55, 0).
std::vector<uint8_t> pod_model();
// A map unit of a generated cave floor: `size_x` x `size_z` cells of 170
// units, its floor a flat square at height 0 centred on the unit's origin
// (the generator places a unit by its centre). Door k (facing 0: the low-z
// side, 1: high x, 2: high z, 3: low x, at cell `offset` along that side)
// is way point k of the unit's route; way point `doors.size()` is the
// centre, joined both ways to every door. Each door links to every other
// door k at distance `link_base` + 10 k, the link to door 0 passing
// enemies. Spawn points go to "layout.txt".
struct MapDoorSpec {
  int direction;
  int offset;
};
struct MapSpawnSpec {
  int type;
  float x, y, z;
  float angle;
  float radius;
  int min, max;
};
struct MapUnitSpec {
  std::string name;
  int size_x, size_z;
  int kind;  // 0 cap, 1 room, 2 corridor
  float link_base;
  std::vector<MapDoorSpec> doors;
  std::vector<MapSpawnSpec> spawns;
};
// The unit set the generated floors of the synthetic discs use: "room_a"
// (2 x 2, four doors, spawns of types 7, 4, 2, 0, 1, 8 and 6), "room_b"
// (2 x 3, two doors, types 7, 4, 2, 0 and 1), the caps "item_cap" and
// "cap_end", and the corridors "way_i" (straight), "way_l" (corner),
// "way_ii" (1 x 2 straight) and "way_t" (three-way).
const std::vector<MapUnitSpec>& synthetic_map_units();
// Each unit's "/user/Jossi/mapunits/arc/<name>/arc.szs" (its model) and
// "texts.szs" (grid.bin, route.txt, layout.txt), then the unit list
// "/user/Jossi/mapunits/units/<list>". A unit named in `grids` gets that
// grid.bin in place of its flat floor; one named in `waters` that
// "waterbox.txt" (waterbox_text) among its texts.
DiscFiles map_unit_files(const std::vector<MapUnitSpec>& units, const std::string& list = "units.txt",
                         const std::map<std::string, std::vector<uint8_t>>& grids = {},
                         const std::map<std::string, std::string>& waters = {});
// The unit list's text: one entry (format 0) per unit, its doors and links.
std::string unit_list_text(const std::vector<MapUnitSpec>& units);
// A grid.bin of one cell holding the two triangles of the flat floor
// [x0, x1] x [z0, z1] at height y, facing up.
std::vector<uint8_t> flat_floor_grid(float x0, float z0, float x1, float z1, float y);

// A nest's collision text: a root with "leg1".."leg3" (each with a child)
// and "fot1".."fot3".
std::string nest_collision_text(bool withFoot1 = true);

}  // namespace test_support
