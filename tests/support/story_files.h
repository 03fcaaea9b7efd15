// The files a story run reads between its days that the synthetic boot
// disc (support/game_boot_files.h) carries too: the world map's particle
// file (the screens' 2D particle file, ids 0 and 1) and the final result's
// image archive (support/result_files.h), so a run reaching the world map
// or the ending does not stop for a missing file; and the map of the stage
// list's one course (support/ground_course_files.h): a flat floor at y 0
// over [-1200, 1200]^2 with a route of two way points; and the opening
// movie a new game plays (support/movie_files.h); the day's result: the crop pictures
// ("/user/Ruvel/resulttex/us/arc.szs": the corpse and the duck every kind
// falls back to), the result pages' archives (support/result_files.h) and
// the mail table with two mails of each of the day's kinds (49 to 55),
// one read once and one that comes again, and their icon.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_files();

// "user/Tresh/stages.txt": the one course and its two folders.
std::string story_stage_list();

}  // namespace test_support
