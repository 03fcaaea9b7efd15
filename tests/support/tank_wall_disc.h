// The disc of the Wtank's wall runs: the hazard families' floor of six
// rooms from `cave_info`, with the Wtank's model given its mouth joint
// "hoppe" (15 ahead of its feet and 20 up, so that its jet starts at its
// mouth and not at the world's origin), and room_a's floor carrying one
// wall across it; every other unit is flat. The reader of the "jet tick"
// lines the program's tick trace prints while a tank breathes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"

namespace test_support {

// A wall standing on room_a's floor from (x0, z0) to (x1, z1) in the
// unit's own frame, `height` high; it faces to the left of the way from
// the first end to the second (from (0, -1) to (0, 1): facing -x).
struct RoomWall {
  float x0, z0, x1, z1;
  float height;
};

DiscImageBuilder tank_wall_disc_builder(std::string_view cave_info, const RoomWall& wall);
// The same floor with the enemies' files `files` as they are (no model
// given a mouth here: the fire kind's Tank model has its own).
DiscImageBuilder tank_wall_disc_builder(std::string_view cave_info, const RoomWall& wall,
                                        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files);

// One tank's jet on a "jet tick" line: the tick, the tank's place in its
// manager, the mouth over the ground, the face direction in degrees, the
// reach, whether a wall cut it, and the live tuffs in its path (index,
// distance along, state id).
struct JetTuff {
  int index;
  long along;
  int state;
};
struct JetTick {
  unsigned tick;
  int place;
  long x, z, degrees, reach;
  bool cut;
  std::vector<JetTuff> tuffs;
};
// The jets of the tanks of enemy type `type` on the run's "jet tick" lines,
// in order.
std::vector<JetTick> jet_ticks(const std::string& out, int type);

}  // namespace test_support
