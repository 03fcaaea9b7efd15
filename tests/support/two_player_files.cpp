// The two-player program runs' floor-title files.
#include "support/two_player_files.h"

#include "support/title_screen_files.h"

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> two_player_title_files() {
  return {{"/new_screen/eng/res_floor_name_eng_pal.szs", floor_name_archive()}};
}

}  // namespace test_support
