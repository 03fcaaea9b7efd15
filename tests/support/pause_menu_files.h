// The pause menu's and the ship's screen archives for the tests, the GPU
// checks and the fuzz seeds, written as "blo2" layouts over the HUD's
// colour textures (support/hud_files.h): every page archive holds its page
// layout, the arrow layout "s_menu_yajirushi_LR.blo", its animations and
// the balloon; the container archive "res_contena.szs" holds the five
// colours' layouts, the capsule and the spot; "res_ufo.szs" the ship menu
// and its tufflet icons; the versus pause page's and the information
// windows' archives "info_window.blo". Panes carry distinct colours so that drawn
// pictures tell rows, icons and digits apart.
//
//   files.emplace_back("/new_screen/eng/res_s_menu_pause.szs", pause_menu_archive("res_s_menu_pause.szs"));
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

// The archive names this file writes.
std::vector<std::string> pause_menu_archive_names();
// The archive of that name (empty for a name it does not write); `without`
// leaves one file out.
std::vector<uint8_t> pause_menu_archive(const std::string& name, const std::string& without = "");

// The layouts by file name, each with its node list.
std::vector<HudNode> pause_menu_nodes(const std::string& layout);

// The pause page's 'map_cent' window (the radar's map window) on the map
// page layout.
inline constexpr float kMapWindowX = 100, kMapWindowY = 100, kMapWindowW = 240, kMapWindowH = 180;
// The radar's map images on the disc, by path: the tutorial's archive with
// "map_tutorial.bti" (kTutorialMapW x kTutorialMapH), the forest's with
// "map_forest.bti" (120 x 88), Yakushima's a file that is no archive; the
// last area's is missing.
inline constexpr uint16_t kTutorialMapW = 256, kTutorialMapH = 192;
std::vector<std::pair<std::string, std::vector<uint8_t>>> map_image_files();
// The files a story disc adds so that its days and cave floors show the
// ground and cave HUDs (support/hud_files.h) and the pause pages open over
// them: both HUD archives, every archive of pause_menu_archive_names() and
// the radar's map images, each at its disc path.
std::vector<std::pair<std::string, std::vector<uint8_t>>> story_pause_files();
// A map-image archive holding `image` (none when empty) at that size.
std::vector<uint8_t> map_image_archive(const std::string& image, uint16_t width, uint16_t height, uint32_t colour);

}  // namespace test_support
