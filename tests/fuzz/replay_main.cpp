// Runs one fuzz target over every file of the folders or files named on the
// command line, so the corpus and every kept crasher are replayed by the
// ordinary test suite without libFuzzer:
//   fuzz_replay <target> <folder or file>...
//   fuzz_replay --list
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_targets.h"

namespace {

using Entry = int (*)(const uint8_t* data, size_t size);

// libFuzzer hands every input over in a buffer of its own, the empty one
// too, so a target never sees a null pointer; the replay does the same.
void run_bytes(Entry entry, const std::vector<char>& bytes) {
  static const uint8_t kEmpty[1] = {};
  const auto* data = bytes.empty() ? kEmpty : reinterpret_cast<const uint8_t*>(bytes.data());
  entry(data, bytes.size());
}

void run_file(Entry entry, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  run_bytes(entry, std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

Entry find_target(const char* name) {
  for (size_t i = 0; i < kFuzzTargetCount; ++i) {
    if (std::strcmp(kFuzzTargets[i].name, name) == 0) return kFuzzTargets[i].entry;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <target> <folder or file>... | --list\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (size_t i = 0; i < kFuzzTargetCount; ++i) std::printf("%s\n", kFuzzTargets[i].name);
    return 0;
  }
  const Entry entry = find_target(argv[1]);
  if (entry == nullptr) {
    std::fprintf(stderr, "no fuzz target named \"%s\" (--list names them)\n", argv[1]);
    return 2;
  }
  int count = 0;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry_path : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry_path.is_regular_file()) {
          run_file(entry, entry_path.path());
          ++count;
        }
      }
    } else if (std::filesystem::exists(arg)) {
      run_file(entry, arg);
      ++count;
    }
  }
  // An empty input always runs too: every target must accept it.
  run_bytes(entry, {});
  std::printf("replayed %d inputs\n", count + 1);
  return 0;
}
