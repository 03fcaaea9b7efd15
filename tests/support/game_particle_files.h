// Particle files of the synthetic game disc: the game particle file, whose
// resources are the effects a program run shows (the enemy death puff 82
// and landing smoke 83, tinted and culled at radius 30, a hit spark 355 of
// the plant creatures' shared emitters and a single-view resource 999 that
// goes to draw group 0), and the screens' 2D particle file (the cursor ids
// 0 and 1).
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

constexpr uint16_t kDrawnParticleId = 999;

std::vector<uint8_t> game_particle_file();
// The same with one resource more for each of `extra` (tinted and culled
// at radius 30, as the death puff), for a disc that shows those effects.
std::vector<uint8_t> game_particle_file_with(const std::vector<uint16_t>& extra);
std::vector<uint8_t> game_2d_particle_file();
// The file select's own effects, ids 0 to 11.
std::vector<uint8_t> file_select_particle_file();

}  // namespace test_support
