// Builds the files of the game world for synthetic discs: the water
// archives every map needs, water files, route files, unit lists and map
// unit archives (arc.szs with its model and texture animations, texts.szs
// with grid.bin, mapcode.bin, waterbox.txt, route.txt and layout.txt).
//
//   disc.push_back({"/user/Arvell/map/waterbox.szs", test_support::water_archive(false)});
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using DiscFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

std::vector<uint8_t> bytes_of(const std::string& text);

// The water model archive: "100x100/mizu100x100.bmd" and ".btk" (two-player:
// "2p/2p.bmd" and "2p/2p.btk").
std::vector<uint8_t> water_archive(bool two_player);
// Both water archives at their disc paths.
DiscFiles water_files();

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
// "pod", "pod_gold", "ufo", "ufo_gold"), and the onyon texts with the
// animation list and a collision text of the three legs and feet.
DiscFiles nest_files(const std::vector<std::string>& with);
// A nest's collision text: a root with "leg1".."leg3" (each with a child)
// and "fot1".."fot3".
std::string nest_collision_text(bool withFoot1 = true);

}  // namespace test_support
