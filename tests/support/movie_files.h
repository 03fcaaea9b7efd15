// The movies a synthetic disc carries for program runs: the opening a new
// story game plays before its first course ("/vmf/opening1.vmf", twelve
// silent 32 x 16 pictures at 30 per second, support/vmf_writer.h) with its
// caption file ("/vmf/opening1.ini", no captions), and what the title's
// idle demo plays between its openings: the six movies "/vmf/play1.vmf" to
// "/vmf/play6.vmf" (no captions) and the logo it draws over them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The number of pictures of the opening movie.
inline constexpr int kOpeningMovieFrames = 12;

std::vector<std::pair<std::string, std::vector<uint8_t>>> opening_movie_files();

// The number of pictures of each idle demo movie.
inline constexpr int kDemoMovieFrames = 6;

// "/vmf/play1.vmf" to "/vmf/play6.vmf": movie n's pictures are the
// gradients from 10 n on, so no two movies look alike.
// The logo archive "/user/Gorvath/arc/demoMovieLogo_us.szs" (its root
// "data" holds "timg/tufflet2_logo.bti", a 64 x 16 intensity picture) comes
// with them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> demo_movie_files();

}  // namespace test_support
