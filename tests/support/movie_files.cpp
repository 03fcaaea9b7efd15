// The synthetic disc's movies.
#include "support/movie_files.h"

#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "support/vmf_writer.h"

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> opening_movie_files() {
  VmfMovieSpec spec;
  for (int i = 0; i < kOpeningMovieFrames; ++i) {
    // The frame number goes into the gradient, giving each picture its own input.
    spec.pictures.push_back(encode_vmf_picture(gradient_picture(32, 16, i), 50));
  }
  const std::string captions = "0\n";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/vmf/opening1.vmf", write_vmf(spec));
  // Copied from the string's range, so the file is the two bytes of "0\n" with no NUL after them.
  files.emplace_back("/vmf/opening1.ini", std::vector<uint8_t>(captions.begin(), captions.end()));
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> demo_movie_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int n = 1; n <= 6; ++n) {
    VmfMovieSpec spec;
    for (int i = 0; i < kDemoMovieFrames; ++i) {
      // Movie 1 uses 10 to 15 and movie 2 uses 20 to 25; the ranges stay apart as long as a movie
      // has at most ten pictures.
      spec.pictures.push_back(encode_vmf_picture(gradient_picture(32, 16, 10 * n + i), 50));
    }
    files.emplace_back("/vmf/play" + std::to_string(n) + ".vmf", write_vmf(spec));
  }
  RarcWriter logo("data");
  logo.add("timg/tufflet2_logo.bti", intensity_picture(64, 16, 0xC0));
  files.emplace_back("/user/Gorvath/arc/demoMovieLogo_us.szs", logo.build());
  return files;
}

}  // namespace test_support
