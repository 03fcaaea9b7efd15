// The title's archives for test discs: the screen folder's "title.szs"
// (the menu, press-start, backdrop and logo layouts with their
// animations), the scene's "user/Bostrin/title/title.szs" (parameter
// texts, logo tables, the Tufflet and creature models and animations) and
// the four season backgrounds, and what the idle demo plays
// (support/movie_files.h). Layouts carry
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
// A season's background archive (0 spring … 3 winter): the floor, the
// background creature and the camera rig with their animations; the rig's
// joint "black_plane" comes down from 3000 to 924 over its 60 frames.
// `drop` leaves that file out.
std::vector<uint8_t> title_background_archive(int season, const std::string& drop = {});
// The colours of the five Tufflet models and of the four seasons' floors
// (RGBA).
extern const uint32_t kTitleTuffletColours[5];
// The title screens' pictures: the backdrop's band, the logo, the press-
// start prompt and the menu's icons, each one solid texture.
enum TitlePicture : int { kTitleBand = 0, kTitleLogo, kTitlePush, kTitleIcon };
extern const char* const kTitleTextures[4];
extern const uint32_t kTitlePictureColours[4];
extern const uint32_t kTitleFloorColours[4];
// Every title file at its disc path, the option and extras archives of
// support/front_end_files.h among them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> title_files();

}  // namespace test_support
