// The files a versus or challenge program run's disc adds to the boot
// disc (game_boot_files_with) for the floor title the load shows while
// the floor is built: the floor-name archive of the English edition
// (support/title_screen_files.h: the letter font, the name screen and the
// versus rule window).
//
//   game_boot_files_with(two_player_title_files());
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> two_player_title_files();

}  // namespace test_support
