// A story program's disc whose ground course places enemies from its
// generator file: the treasure day's program disc
// (support/story_treasure_disc.h) with the enemy families' files
// (support/game_boot_files.h: each family's model, motions, and in the
// parameter archive its "enemyParm.txt" and "enemyColl.txt") in place of
// the boot disc's enemy files, and the course's "defaultgen.txt" holding
// the ship at the origin and then the records given, in their order.
//
//   auto files = test_support::ground_enemy_course_files(
//       {{-40.0f, 200.0f, test_support::teki_object(1, 1, "{????}")}});
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/story_treasure_disc.h"

namespace test_support {

// A "teki" object of the latest version ("0005"): the enemy type, its
// number, facing +z, all at the generator's point (shape 1), no treasure,
// the default pellets (colour 3, size 1; a plant of pellet colour 0 and
// size 1 carries butterflies), then the settings text (the settings'
// version id and their values, e.g. "{0000} 100.0 500.0 0.4").
std::string teki_object(int type, int num, const std::string& settings, int pellet_colour = 3);

// A group of `count` wild leaf tufflets of `colour` (the tufflet kind's
// object, self-sustaining).
std::string wild_tufflets_object(int colour, int count);

// The course's generator file: the ship, then each record's object at its
// (x, 0, z).
std::vector<uint8_t> ground_course_generators(const std::vector<StoryItemRecord>& records);

// The program's disc files with that generator file.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ground_enemy_course_files(
    const std::vector<StoryItemRecord>& records);

}  // namespace test_support
