// The world map's archive "worldmap.szs" for its tests, drawn check and
// program runs: the map "world_map_varnholt.blo" (a green land, four
// course points 'Npoint0'..'Npoint3' under 'Npoint' with distinct user
// numbers, their waypoints 'Nwait0'..'Nwait3', the land and light panes,
// the flare and the shooting star), the icons "worldmap_icon.blo" and the
// golden "worldmap_gicon.blo" (the ship 'NROCKET' with its flame
// 'Procket', the onions 'NRED', 'NYELLOW', 'NBLUE') and the course panel
// "world_map_info.blo" with the panes its rows, day counter and new-entry
// marks use; every animation the map loads (the reveal runs kRevealFrames
// frames and leaves the panes where the layout puts them).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

inline constexpr int kWorldMapRevealFrames = 901;

// The centre of course i's point and of its waypoint on the 640 x 480
// screen.
struct WorldMapSpot {
  float x, y;
};
WorldMapSpot world_map_point(int course);
WorldMapSpot world_map_waypoint(int course);
// The user number the point and waypoint of course i carry ("080",
// "100", "060", none).
uint64_t world_map_user(int course);

std::vector<HudNode> world_map_nodes();
std::vector<HudNode> world_map_icon_nodes(bool golden);
std::vector<HudNode> world_map_info_nodes();
// `without` leaves one file out.
std::vector<uint8_t> world_map_archive(const std::string& without = "");
// The archive at its disc path, for a story run's disc.
std::pair<std::string, std::vector<uint8_t>> world_map_disc_file();

}  // namespace test_support
