/*
 * Puts together a disc image on which one cave unit carries a wall, and reads back what the
 * program traced about jets on it. The shorter builder overload fetches the enemy files, swaps in
 * a model with a mouth joint and hands over to the longer one, which does the assembly: boot
 * files, enemy files, cave info, then the walled unit's texts. The wall itself is made as
 * collision triangles. jet_ticks is independent of the builders and works on a finished run's
 * output alone.
 */
#include "support/tank_wall_disc.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/ground_course_files.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/world_writers.h"

namespace test_support {
namespace {

constexpr const char* kWalledRoomTexts = "/user/Jossi/mapunits/arc/room_a/texts.szs";
constexpr const char* kTankModel = "/enemy/data/Wtank/model.szs";

// The two ends must differ, because their distance is a divisor below.
std::vector<std::uint8_t> walled_room_grid(const RoomWall& wall) {
  std::vector<GridTriangle> triangles;
  add_floor(triangles, -170.0f, -170.0f, 170.0f, 170.0f, 0.0f);
  // Normal (c - a) x (b - a): to the left of the way from the first end.
  // The back face stands 4 behind, facing the other way, so that nothing
  // walks through the wall from behind either.
  const float h = wall.height;
  const float dx = wall.x1 - wall.x0;
  const float dz = wall.z1 - wall.z0;
  const float length = std::sqrt(dx * dx + dz * dz);
  // (dz, -dx) is the wall's direction turned to point away from its front, scaled to 4. For ends
  // (0, -1) and (0, 1), dx is 0, dz and length are 2, so the back face lies at x = 4 while the
  // front faces -x.
  const float bx = dz / length * 4.0f;
  const float bz = -dx / length * 4.0f;
  auto face = [&](float x0, float z0, float x1, float z1) {
    triangles.push_back({{x0, 0.0f, z0}, {x0, h, z0}, {x1, 0.0f, z1}});
    triangles.push_back({{x0, h, z0}, {x1, h, z1}, {x1, 0.0f, z1}});
  };
  face(wall.x0, wall.z0, wall.x1, wall.z1);
  // The ends are passed in swapped order, which reverses the winding and so the normal.
  face(wall.x1 + bx, wall.z1 + bz, wall.x0 + bx, wall.z0 + bz);
  return grid_bin(triangles);
}

std::vector<std::uint8_t> tank_model() {
  Q3DModelWriter model;
  model.joint_names = {"root", "hoppe"};
  model.joints = 2;
  model.joint_translations = {{0.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 15.0f}};
  return RarcWriter("model").add("enemy.bmd", model.build()).build();
}

}  // namespace

DiscImageBuilder tank_wall_disc_builder(std::string_view cave_info, const RoomWall& wall) {
  auto files = enemy_family_files();
  for (auto& [path, bytes] : files) {
    // Only the bytes of an entry already in the list are replaced; a list without this path passes
    // through unchanged.
    if (path == kTankModel) bytes = tank_model();
  }
  return tank_wall_disc_builder(cave_info, wall, std::move(files));
}

DiscImageBuilder tank_wall_disc_builder(std::string_view cave_info, const RoomWall& wall,
                                        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  DiscImageBuilder builder = boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt", kWalledRoomTexts});
  // `files` is taken by value, so moving its contents out leaves the caller's own list intact.
  for (auto& [path, bytes] : files) builder.add_file(path, std::move(bytes));
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(cave_info.begin(), cave_info.end()));
  const std::map<std::string, std::vector<std::uint8_t>> grids = {{"room_a", walled_room_grid(wall)}};
  // The writer produces files for the whole set of units, but only room_a's texts are taken from
  // them.
  for (auto& [path, bytes] : map_unit_files(synthetic_map_units(), "units.txt", grids)) {
    if (path == kWalledRoomTexts) builder.add_file(path, std::move(bytes));
  }
  return builder;
}

std::vector<JetTick> jet_ticks(const std::string& out, int type) {
  std::vector<JetTick> jets;
  // The leading space keeps type 4 from matching inside " 24:".
  const std::string key = " " + std::to_string(type) + ":";
  for (const std::string& line : trace_lines(out, "jet tick ")) {
    const unsigned tick = static_cast<unsigned>(std::strtoul(line.c_str() + 9, nullptr, 10));
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
      JetTick jet{};
      jet.tick = tick;
      int cut = 0;
      if (std::sscanf(line.c_str() + at + key.size(), "%d/%ld/%ld/%ld/%ld/%d", &jet.place, &jet.x, &jet.z,
                      &jet.degrees, &jet.reach, &cut) != 6) {
        // A match that does not hold all six numbers is dropped, and the search goes on behind it.
        continue;
      }
      jet.cut = cut != 0;
      const std::size_t end = line.find(key, at + 1);
      // With no later jet of this type `end` is npos, the largest size_t, so the tuffs are read to
      // the end of the line. A field " t:3/40/2" gives index 3, along 40, state 2.
      for (std::size_t t = line.find(" t:", at + 1); t != std::string::npos && t < end; t = line.find(" t:", t + 1)) {
        JetTuff tuff{};
        if (std::sscanf(line.c_str() + t + 3, "%d/%ld/%d", &tuff.index, &tuff.along, &tuff.state) == 3) {
          jet.tuffs.push_back(tuff);
        }
      }
      jets.push_back(jet);
    }
  }
  return jets;
}

}  // namespace test_support
