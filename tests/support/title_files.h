// The title's archives for test discs: the screen folder's "title.szs"
// (the menu, press-start, backdrop and logo layouts with their
// animations), the scene's "user/Bostrin/title/title.szs" (parameter
// texts and logo tables) and the four season backgrounds. Layouts carry
// exactly the panes the title screens look up; every item of the menu has
// two pictures and its two icons.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Three points a group, distinct per table: group g, point i of table t is
// (100 t + 10 g + i, −(100 t + 10 g + i)).
std::string title_coordinates(int table);
// The scene archive with these files in place of the defaults (an empty
// text drops the file).
std::vector<uint8_t> title_scene_archive(const std::vector<std::pair<std::string, std::string>>& replace = {});
std::vector<uint8_t> title_screen_archive();
// Every title file at its disc path.
std::vector<std::pair<std::string, std::vector<uint8_t>>> title_files();

}  // namespace test_support
