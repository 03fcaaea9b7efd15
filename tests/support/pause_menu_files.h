// The pause menu's and the ship's screen archives for the tests, the GPU
// checks and the fuzz seeds, written as "blo2" layouts over the HUD's
// colour textures (support/hud_files.h): every page archive holds its page
// layout, the arrow layout "s_menu_yajirushi_LR.blo", its animations and
// the balloon; the container archive "res_contena.szs" holds the five
// colours' layouts, the capsule and the spot; "res_ufo.szs" the ship menu
// and its tufflet icons. Panes carry distinct colours so that drawn
// pictures tell rows, icons and digits apart.
//
//   files.emplace_back("/new_screen/eng/res_s_menu_pause.szs", pause_menu_archive("res_s_menu_pause.szs"));
#pragma once

#include <cstdint>
#include <string>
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
// The map page archive's painted maps: the tutorial's "map_tutorial.bti"
// and the forest's "map_forest.bti" (120 x 90).
inline constexpr uint16_t kTutorialMapW = 256, kTutorialMapH = 192;

}  // namespace test_support
