// The movies a synthetic disc carries for program runs: the opening a new
// story game plays before its first course ("/vmf/opening1.vmf", twelve
// silent 32 x 16 pictures at 30 per second, support/vmf_writer.h) with its
// caption file ("/vmf/opening1.ini", no captions).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The number of pictures of the opening movie.
inline constexpr int kOpeningMovieFrames = 12;

std::vector<std::pair<std::string, std::vector<uint8_t>>> opening_movie_files();

}  // namespace test_support
