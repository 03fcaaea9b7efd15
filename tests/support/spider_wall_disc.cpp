/*
 * Builds a disc whose room_a has its own collision grid, a flat floor with one wall, while the
 * cave text puts the Jigumo on that room's fixed spot. It also picks the spider's lines out of a
 * run's output.
 */
#include "support/spider_wall_disc.h"

#include <cstdint>
#include <map>
#include <utility>

#include "support/game_run.h"
#include "support/ground_course_files.h"
#include "support/world_writers.h"

namespace test_support {
namespace {

// The Jigumo on the fixed spot (type 6, weight 1 a member).
constexpr const char* kSpiderWallCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{f016} 4 5.0\r\n{_eof}\r\n5\r\nUmiMushi 20 0\r\nShijimiChou 10 0\r\nBlackMan 10 1\r\n"
    "TamagoMushi 10 0\r\nJigumo 1 6\r\n0\r\n0\r\n";
constexpr const char* kWalledRoomTexts = "/user/Jossi/mapunits/arc/room_a/texts.szs";

std::vector<std::uint8_t> walled_room_grid() {
  std::vector<GridTriangle> triangles;
  add_floor(triangles, -170.0f, -170.0f, 170.0f, 170.0f, 0.0f);
  // The wall spans z -40 to 80, so it is centred on the fixed spot's z of 20 and stands 30 units
  // from it in x.
  add_wall_facing_minus_x(triangles, 10.0f, -40.0f, 80.0f, 0.0f, 200.0f);
  return grid_bin(triangles);
}

}  // namespace

DiscImageBuilder spider_wall_disc_builder() {
  DiscImageBuilder builder = enemy_family_disc_builder(kSpiderWallCaveInfo, {kWalledRoomTexts});
  const std::map<std::string, std::vector<std::uint8_t>> grids = {{"room_a", walled_room_grid()}};
  // The unit files are generated for the whole set, but only room_a's texts archive, the one
  // carrying the grid, is taken from them.
  for (auto& [path, bytes] : map_unit_files(synthetic_map_units(), "units.txt", grids)) {
    if (path == kWalledRoomTexts) builder.add_file(path, std::move(bytes));
  }
  return builder;
}

std::vector<std::string> spider_lines(const std::string& out) { return trace_lines(out, "spider tick "); }

}  // namespace test_support
