// Reads a parameter-style text (blocks of entry lines such as
// "\t{p000} 4 1.5 \t# comment\r\n") through the game's parameter-block
// reader over its text stream, and the same bytes with a plain strtok /
// strtod pass, in MB/s.
//   params_bench [MiB] [rounds]   (default 1 and 20)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sysCommonU/Parameters.h"
#include "sysCommonU/Stream.h"

namespace {

// Builds whole blocks until the text reaches the wanted size, and reports their number through
// blocks. The result can run past the requested bytes, because the last block still gets its end
// key and closing brace.
std::string makeText(std::size_t bytes, int& blocks) {
  std::string text;
  text.reserve(bytes + 256);
  const char* comments[] = {"バッファを使う", "LOD Near：", "speed", "階はじめ"};
  int block = 0;
  while (text.size() < bytes) {
    char line[160];
    std::snprintf(line, sizeof line, "# Block%d\r\n{\r\n", block);
    text += line;
    // The size test can cut the last block short, so it may hold fewer than 40 entries.
    for (int i = 0; i < 40 && text.size() < bytes; ++i) {
      if (i % 2 == 0) {
        // Even entries are ints and odd ones floats, matching the types Block creates. In block 2,
        // entry 4 gets 2 * 7 + 4 = 18 and entry 3 gets 2 * 0.25 + 3 * 0.5 = 2.000000.
        std::snprintf(line, sizeof line, "\t{p%03d} 4 %d \t# %s\r\n", i, block * 7 + i, comments[i % 4]);
      } else {
        std::snprintf(line, sizeof line, "\t{p%03d} 4 %f \t# %s\r\n", i, block * 0.25 + i * 0.5,
                      comments[i % 4]);
      }
      text += line;
    }
    text += "\t{_eof} \r\n}\r\n";
    ++block;
  }
  blocks = block;
  return text;
}

// The 40 entries of a block, ints and floats by turns.
struct Block {
  Block() {
    for (int i = 0; i < 40; ++i) {
      // Four characters and the terminator, p000 to p039, the same keys makeText writes.
      char key[5];
      std::snprintf(key, sizeof key, "p%03d", i);
      const std::uint32_t id = makeFourCharId(*reinterpret_cast<const char(*)[5]>(key));
      if (i % 2 == 0) {
        ints[i / 2] = new Parm<int>(&parameters, id, "int", 0, 0, 1 << 30);
      } else {
        floats[i / 2] = new Parm<float>(&parameters, id, "float", 0.0f, 0.0f, 1e9f);
      }
    }
  }
  // The body of a destructor runs before the members are destroyed, so the entries are deleted
  // while the parameters object they were given still exists.
  ~Block() {
    for (int i = 0; i < 20; ++i) {
      delete ints[i];
      delete floats[i];
    }
  }
  Parameters parameters{nullptr, "Block"};
  Parm<int>* ints[20];
  Parm<float>* floats[20];
};

// Every block through a parameter block's reader, as the game reads its
// parameter files.
double streamPass(std::string& text, int blocks, long& entries) {
  RamStream s(text.data(), static_cast<int>(text.size()));
  s.setTextMode();
  // One set of entries serves the whole text, since the keys repeat in every block; the values are
  // therefore added to the sum after each read, before the next one replaces them.
  Block block;
  double sum = 0.0;
  entries = 0;
  for (int b = 0; b < blocks && !s.hasFailed(); ++b) {
    block.parameters.read(s);
    for (int i = 0; i < 20; ++i) sum += (*block.ints[i])() + (*block.floats[i])();
  }
  // Every entry line holds one key, one size and one value.
  for (char c : text) entries += c == '{' ? 1 : 0;
  // A full block has 42 opening braces: its own, 40 entries and the end key. Taking off two leaves
  // 40; none of the comment strings holds a brace.
  entries -= 2 * blocks;  // the group braces and the end keys
  return sum;
}

double plainPass(const std::string& text, long& entries) {
  // strtok_r writes terminators into its input, so each round works on a fresh copy, and the
  // copying is part of the measured time.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  double sum = 0.0;
  entries = 0;
  char* lineState = nullptr;
  // Lines and fields are split by two nested strtok_r scans, each with its own state pointer;
  // plain strtok keeps a single hidden state and could not nest.
  for (char* line = strtok_r(copy.data(), "\r\n", &lineState); line != nullptr;
       line = strtok_r(nullptr, "\r\n", &lineState)) {
    if (char* hash = std::strchr(line, '#')) *hash = '\0';
    char* state = nullptr;
    char* key = strtok_r(line, " \t{}", &state);
    // Block titles are empty once the comment is cut, and brace lines hold nothing but delimiters,
    // so both give a null key and are skipped.
    if (key == nullptr || std::strcmp(key, "_eof") == 0) continue;
    char* size = strtok_r(nullptr, " \t{}", &state);
    char* value = strtok_r(nullptr, " \t{}", &state);
    if (size == nullptr || value == nullptr) continue;
    // The size field is summed here but not in streamPass, so the two sums are not comparable;
    // main compares entry counts instead.
    sum += std::strtod(size, nullptr);
    sum += std::strtod(value, nullptr);
    ++entries;
  }
  return sum;
}

// Every pass resets entries, which therefore ends as the count of one round, while sum grows over
// all rounds. A 1 MiB text read 20 times in 0.5 s gives 40.
template <typename Pass>
double megabytesPerSecond(Pass pass, std::size_t bytes, int rounds, long& entries, double& sum) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) sum += pass(entries);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(bytes) * rounds / (1024.0 * 1024.0) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const double mib = argc > 1 ? std::atof(argv[1]) : 1.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  // The negated test also refuses NaN. The upper limit of 536,870,912 bytes keeps the text size
  // within the int that streamPass casts it to.
  if (!(mib > 0.0) || mib > 512.0 || rounds < 1) {
    std::fprintf(stderr, "usage: params_bench [MiB (0-512)] [rounds >= 1]\n");
    return 2;
  }
  int blocks = 0;
  std::string text = makeText(static_cast<std::size_t>(mib * 1024 * 1024), blocks);
  long streamEntries = 0;
  long plainEntries = 0;
  double streamSum = 0.0;
  double plainSum = 0.0;
  const double streamRate = megabytesPerSecond(
      [&](long& n) { return streamPass(text, blocks, n); }, text.size(), rounds, streamEntries, streamSum);
  const double plainRate = megabytesPerSecond(
      [&](long& n) { return plainPass(text, n); }, text.size(), rounds, plainEntries, plainSum);
  std::printf("parameter text: %.2f MiB, %ld entries, %d rounds\n", text.size() / (1024.0 * 1024.0),
              streamEntries, rounds);
  std::printf("  stream tokeniser   %8.1f MB/s\n", streamRate);
  std::printf("  strtok + strtod    %8.1f MB/s\n", plainRate);
  if (streamEntries != plainEntries) {
    std::fprintf(stderr, "the two passes disagree: %ld and %ld entries\n", streamEntries, plainEntries);
    return 1;
  }
  return 0;
}
