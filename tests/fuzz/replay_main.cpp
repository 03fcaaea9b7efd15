// Runs a fuzz target over every file of the folders or files named on the
// command line, so the corpus and every kept crasher are replayed by the
// ordinary test suite without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// libFuzzer hands every input over in a buffer of its own, the empty one
// too, so a target never sees a null pointer; the replay does the same.
void run_bytes(const std::vector<char>& bytes) {
  static const uint8_t kEmpty[1] = {};
  const auto* data = bytes.empty() ? kEmpty : reinterpret_cast<const uint8_t*>(bytes.data());
  LLVMFuzzerTestOneInput(data, bytes.size());
}

void run_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  run_bytes(std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) {
          run_file(entry.path());
          ++count;
        }
      }
    } else if (std::filesystem::exists(arg)) {
      run_file(arg);
      ++count;
    }
  }
  // An empty input always runs too: every target must accept it.
  run_bytes({});
  std::printf("replayed %d inputs\n", count + 1);
  return 0;
}
