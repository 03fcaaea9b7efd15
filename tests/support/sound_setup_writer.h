// File: tests/support/sound_setup_writer.h
//
// Writers of the sound interface's big-endian start-up data for tests and
// fuzz seeds: the sound info table and the audio setup file whose commands
// point at blocks placed after them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace test_support {

struct SoundInfoSpec {
  std::uint32_t flags = 0;
  std::uint8_t priority = 0;
  std::uint8_t player = 0;
  std::uint16_t dataNumber = 0;
  float pitch = 1.0f;
  std::uint8_t volume = 127;
  std::uint8_t fx = 0;
};

// Rows 0..15 effect categories, 16 sequences, 17 streams; rows are laid out
// one after another in row order.
struct SoundInfoTableSpec {
  std::array<std::uint8_t, 3> tableFlags{};  // effects, sequences, streams
  std::array<std::vector<SoundInfoSpec>, 18> rows;
};

std::vector<std::uint8_t> write_sound_info_table(const SoundInfoTableSpec& spec);

// Builds a setup file: commands in the order added, then an end command
// (unless `finish(false)`), then every block, each 32-byte aligned, at the
// offsets the commands name.
class SetupFileWriter {
 public:
  // Codes 1 and 5..8: (offset, size, 0) of a block.
  void block(std::uint32_t code, std::vector<std::uint8_t> data);
  // Codes 2 and 3: triples (offset of the bank data, word1, word2), then 0.
  struct BankSpec {
    std::vector<std::uint8_t> data;
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
  };
  void bankList(std::uint32_t code, std::vector<BankSpec> banks);
  // Words written as they are (other codes, hand-made malformed commands).
  void raw(std::vector<std::uint32_t> words);
  std::vector<std::uint8_t> finish(bool endCommand = true) const;

 private:
  struct Item {
    std::uint32_t code;  // 0: raw words
    std::vector<std::uint32_t> words;
    std::vector<std::size_t> blobs;  // indices into blobs_
    std::vector<std::array<std::uint32_t, 2>> extra;
  };
  std::vector<Item> items_;
  std::vector<std::vector<std::uint8_t>> blobs_;
};

}  // namespace test_support
