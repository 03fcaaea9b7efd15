// A challenge run's pad script that takes captain 0 to the enemy behind
// him on the enemy families' challenge floor, for the program runs on it.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// A challenge run's pad script (challenge_script_builder: seed 7, the first
// course, two captains), `ticks` records: B held over [100, 115) whistles
// the leaves about captain 0 into his squad; the stick forward and to the
// right over [140, 228) walks him toward the "teki A" enemy that seed 7
// puts some 490 units behind his start, to his right, and a touch of the
// stick back over [228, 232) turns him to it, so that his cursor lies on
// it; with `throws`, A held for three ticks every 30 from 253 until
// `throwsUntil` (469 by default) throws a tufflet at his cursor each time.
std::vector<std::uint8_t> challenge_walk_to_enemy_script(unsigned ticks, bool throws, unsigned throwsUntil = 470);

}  // namespace test_support
