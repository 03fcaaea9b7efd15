/*
 * Builds a boot disc whose enemy and cave files are replaced by the caller's text, and parses the
 * program's log lines. hurt_lives() runs hurt_life() over many lines to give a foe's life over
 * time, while carcass_at() reads a position from a single line. The parsers report a missing entry
 * through their return value and do not throw for it.
 */
#include "support/frail_family_disc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/game_boot_files.h"
#include "support/game_run.h"

namespace test_support {

DiscImageBuilder enemy_family_disc_builder_with_parms(
    std::string_view cave_info, const std::vector<std::pair<std::string_view, std::string_view>>& parms,
    const std::vector<std::pair<std::string, std::string>>& colls, std::vector<std::string> skip) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  // add_file() throws on a path added twice, so the boot disc must leave this file out before it
  // is added below.
  skip.push_back(caveInfoPath);
  skip.push_back("/enemy/enemyResList.txt");
  DiscImageBuilder builder = boot_disc_builder(skip);
  for (auto& [path, bytes] : enemy_family_files_with(parms, colls)) builder.add_file(path, std::move(bytes));
  builder.add_file(caveInfoPath, std::vector<std::uint8_t>(cave_info.begin(), cave_info.end()));
  return builder;
}

int hurt_life(const std::string& line, const std::string& foe) {
  // The leading space and trailing slash make the match exact: "4:0" does not match inside "
  // 84:0/30".
  const std::string key = " " + foe + "/";
  const std::size_t at = line.find(key);
  int life = -1;
  if (at != std::string::npos && std::sscanf(line.c_str() + at + key.size(), "%d", &life) != 1) life = -1;
  return life;
}

bool carcass_at(const std::string& line, float* x, float* z) {
  const std::size_t at = line.find(" p1ffffff/");
  unsigned xBits = 0;
  unsigned zBits = 0;
  // The coordinates are float bit patterns in hex, so 3f800000 means 1.0. %*x skips Y and is not
  // counted, hence 2. On failure x and z stay unchanged.
  if (at == std::string::npos || std::sscanf(line.c_str() + at, " p1ffffff/%x/%*x/%x/", &xBits, &zBits) != 2) {
    return false;
  }
  const std::uint32_t xb = xBits;
  const std::uint32_t zb = zBits;
  std::memcpy(x, &xb, sizeof *x);
  std::memcpy(z, &zb, sizeof *z);
  return true;
}

std::vector<std::pair<unsigned, int>> hurt_lives(const std::vector<std::string>& hurts, const std::string& foe) {
  std::vector<std::pair<unsigned, int>> lives;
  for (const std::string& line : hurts) {
    const int life = hurt_life(line, foe);
    // Compares with the last kept life only: lives 30, 30, 20 at ticks 5, 6, 9 give (5, 30) and
    // (9, 20).
    if (life < 0 || (!lives.empty() && lives.back().second == life)) continue;
    unsigned tick = 0;
    std::sscanf(line.c_str(), "hurt tick %u", &tick);
    lives.emplace_back(tick, life);
  }
  return lives;
}

}  // namespace test_support
