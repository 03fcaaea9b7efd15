// The story's between-days files of the synthetic boot disc.
#include "support/story_files.h"

#include "support/game_particle_files.h"
#include "support/result_files.h"

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/user/Bostrin/effect/eff2d_world_map.qpc", game_2d_particle_file());
  files.emplace_back("/new_screen/cmn/result_final_image.szs", final_result_image_archive());
  return files;
}

}  // namespace test_support
