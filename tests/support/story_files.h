// The files a story run reads between its days that the synthetic boot
// disc (support/game_boot_files.h) carries too: the world map's particle
// file (the screens' 2D particle file, ids 0 and 1) and the final result's
// image archive (support/result_files.h), so a run reaching the world map
// or the ending does not stop for a missing file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_files();

}  // namespace test_support
