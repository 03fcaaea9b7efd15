// The Delvane screens' files for the screen tests, the drawn checks and
// the fuzz seeds, written as "blo2" layouts over the HUD test files'
// colour textures: the countdown ("count.blo"), the hurry-up ("sund.blo"
// with its white mask "sunh_w.bti"), the five game-over pictures with
// their animations, the yes/no window ("info_window.blo"), a counter
// layout with four digit panes and a pair, and a list of five rows at a
// chosen pitch. `delvane_archive` holds them beside the HUD digit fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

// The layouts by file name, each with its node list.
std::vector<HudNode> delvane_nodes(const std::string& layout);
std::vector<std::string> delvane_layout_names();

// A list of `rows` row panes "row0" ... at y = 100 + i * pitch, each 300
// wide and 30 high, under "Nlist".
std::vector<HudNode> list_nodes(float pitch, int rows = 5);

// The field screens' files (countdown, hurry-up and the mask texture),
// which the ground HUD's archive carries too.
std::vector<std::pair<std::string, std::vector<uint8_t>>> delvane_field_files();

// Every Delvane layout, animation and texture, the colour textures and
// the HUD digit fonts; `without` leaves one file out, `replace` puts other
// bytes under one file's name.
std::vector<uint8_t> delvane_archive(const std::string& without = "",
                                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replace = {});

}  // namespace test_support
