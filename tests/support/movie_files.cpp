// The synthetic disc's movies.
#include "support/movie_files.h"

#include "support/vmf_writer.h"

namespace test_support {

std::vector<std::pair<std::string, std::vector<uint8_t>>> opening_movie_files() {
  VmfMovieSpec spec;
  for (int i = 0; i < kOpeningMovieFrames; ++i) {
    spec.pictures.push_back(encode_vmf_picture(gradient_picture(32, 16, i), 50));
  }
  const std::string captions = "0\n";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/vmf/opening1.vmf", write_vmf(spec));
  files.emplace_back("/vmf/opening1.ini", std::vector<uint8_t>(captions.begin(), captions.end()));
  return files;
}

}  // namespace test_support
