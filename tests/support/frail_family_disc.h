// The enemy families' disc with some families made frail (a lower life,
// no healing) so that an open-loop throwing script kills them within a
// short program run, and the readers of the "hurt tick" lines that show
// their life falling and of the carcass each leaves.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"

namespace test_support {

// The boot disc with the enemy families' files and `cave_info` as the
// caves' "caveinfo.txt", each family of the (folder, parms) pairs reading
// its parms as its "enemyParm.txt" and each family of `colls` (folder,
// text) its text as its "enemyColl.txt"; `skip` names boot files left out
// (for a test to add its own).
DiscImageBuilder enemy_family_disc_builder_with_parms(
    std::string_view cave_info, const std::vector<std::pair<std::string_view, std::string_view>>& parms,
    const std::vector<std::pair<std::string, std::string>>& colls = {}, std::vector<std::string> skip = {});

// The life of `foe` ("type:place", "84:0") on a "hurt tick" line
// (" type:place/life"); -1 when the line does not list it (at its full
// life or gone).
int hurt_life(const std::string& line, const std::string& foe);

// The place over the ground (x, z) of the first carcass (a pellet of kind
// 1, " p1ffffff/X/Y/Z/...") on a world line; false on a line without one.
bool carcass_at(const std::string& line, float* x, float* z);

// The lives of `foe` on a run's "hurt tick" lines, each change once with
// the tick it came on.
std::vector<std::pair<unsigned, int>> hurt_lives(const std::vector<std::string>& hurts, const std::string& foe);

}  // namespace test_support
