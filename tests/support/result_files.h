// The day-end result pages' files for the screen tests, the drawn checks
// and the fuzz seeds, written as "blo2" layouts over the HUD test files'
// colour textures: the title band ("result_title.blo"), the title page
// ("result_title_new.blo"), the items, increase and mail pages with their
// constellation layers and the mail's big icon, every animation the pages
// bind (the window animations 300 frames long) and the large digit font.
// One archive holds them all; it serves every result page's archive name.
//
// The items page: the window 'Nmask' is (100, 150) to (540, 330), the row
// templates 'Nsetp00' and 'Nsetp01' lie at y 150 and 180 (pitch 30), the
// row icons are red, the arrows green, the treasure picture blue.
//
// The cave result ("result_doukutu.blo") has the same window and rows;
// its drop icon is yellow, its completion screen green over (220, 160)
// to (420, 320). The final result ("result_final.blo") shows two category
// columns 70 apart in a window from (40, 120) to (600, 400).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/hud_files.h"

namespace test_support {

// The layouts by file name, each with its node list.
std::vector<HudNode> result_nodes(const std::string& layout);
std::vector<std::string> result_layout_names();

// Every result layout, animation and texture, the colour textures and the
// large digit font; `without` leaves one file out, `replace` puts other
// bytes under one file's name.
std::vector<uint8_t> result_archive(const std::string& without = "",
                                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replace = {});

// The final result's sixteen category pictures
// ("result_final_image00.blo" ... "15.blo", a red 'Pimage' each), the
// archive "/new_screen/cmn/result_final_image.szs".
std::vector<uint8_t> final_result_image_archive();

}  // namespace test_support
