// The versus stage select's two archives for the screen tests, the drawn
// checks and the fuzz seeds: "res_vsSelect.szs" with the main, list,
// background, fire, pod and rule-window layouts and their animations, the
// scroll arrow, the yes/no window, the stand-in stage picture
// "timg/tobbo_icon.bti", the haze and light textures and the digit fonts;
// "res_vsSelectTexture.szs" with the icon sheet, the ten stage pictures
// (each its own colour) and the ten portraits.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The colour of stage picture i (0 ... 9) and of portrait e (0 ... 4) of
// side s (0 or 1), 0xRRGGBBAA.
uint32_t vs_stage_colour(int stage);
uint32_t vs_portrait_colour(int side, int expression);

// `without` leaves one file out.
std::vector<uint8_t> vs_select_archive(const std::string& without = "");
std::vector<uint8_t> vs_select_texture_archive(const std::string& without = "");

// Both under "/new_screen/eng/".
std::vector<std::pair<std::string, std::vector<uint8_t>>> vs_select_files(const std::string& without = "");

}  // namespace test_support
