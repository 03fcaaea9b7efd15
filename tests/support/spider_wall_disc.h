// The disc of the Jigumo's wall runs: the cave families' floor of six
// rooms (two UmiMushi, a ShijimiChou swarm, the BlackMan and a TamagoMushi
// group, and the Jigumo on the fixed spot of "room_a") whose room_a has a
// wall beside that spot, and the reader of the "spider tick" lines the
// program's tick trace prints for the spider's climbs.
#pragma once

#include <string>
#include <vector>

#include "support/disc_image_builder.h"

namespace test_support {

// The synthetic boot disc with the families' files and the floor above:
// room_a's floor (2 x 2 cells: [-170, 170]^2) and the wall x = 10 over
// z [-40, 80], 200 high, facing -x, toward the fixed spot at (-20, 20);
// every other unit is flat.
DiscImageBuilder spider_wall_disc_builder();

// The "spider tick" lines of a run's output, in order.
std::vector<std::string> spider_lines(const std::string& out);

}  // namespace test_support
