// The buried sprouts' files of a synthetic disc: the archive with the
// sprout's model (joints "root" and "happajnt3") and its seven motions,
// and the texts archive with their list, whose key events let each growth
// step move on (the sprouting and burying motions end, the growth motion
// raises the head twice before it ends).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> sprout_files();

}  // namespace test_support
