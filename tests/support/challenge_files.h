// The challenge screens' archives for the screen tests and the fuzz
// seeds: "res_challengeSelect.szs" with the select's main layout (thirty
// tiles on a five-column grid, the five seed packets, the two spray
// gauges, the info counters and the fifteen shimmer panes), the
// one-player/two-player window, the rules window, their animations, the
// tile textures and the sphere; "res_challengeResult.szs" with the
// result's main layout (counters, walkers, icon slots, clip window,
// shimmer and loop panes), the ribbon layout and their animations and
// icon textures. Each archive carries the yes/no window, the animated
// texts and the digit fonts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The colours of the tile textures (0 seed, 1 leaf, 2 flower, 3 special
// flower) and of the sphere, 0xRRGGBBAA.
uint32_t challenge_tile_colour(int kind);
inline constexpr uint32_t kChallengeSphereColour = 0x40C0FFFF;

// `without` leaves one file out.
std::vector<uint8_t> challenge_select_archive(const std::string& without = "");
std::vector<uint8_t> challenge_result_archive(const std::string& without = "");

// Both under "/new_screen/eng/".
std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_files(const std::string& without = "");

}  // namespace test_support
