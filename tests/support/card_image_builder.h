// Builds small card images in memory for tests: a header with valid
// checksums, two identical directory and table copies, and files laid out
// in consecutive blocks from block 5. Everything big-endian, written with
// its own code so that tests do not check the reader against itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct CardImageFileSpec {
  std::string name;
  std::string game_code = "GQTE";
  std::string company = "01";
  uint16_t blocks = 1;
  uint8_t fill = 0;  // data byte i of the file is (fill + i) & 0xFF
};

class CardImageBuilder {
 public:
  explicit CardImageBuilder(uint16_t size_mbit = 4) : size_mbit_(size_mbit) {}

  CardImageBuilder& add_file(CardImageFileSpec file);
  // Update counters of directory copies 0 and 1 (table copies follow).
  CardImageBuilder& counters(uint16_t copy0, uint16_t copy1);
  // Drops the last n blocks of the file (a legacy image lacks 4).
  CardImageBuilder& truncate_blocks(uint32_t n);

  std::vector<uint8_t> build() const;
  // Writes build() to the path; false on failure.
  bool write(const std::filesystem::path& path) const;

  // Byte offsets in an image.
  static constexpr uint32_t kBlock = 8192;
  static constexpr uint32_t kDir0 = 1 * kBlock, kDir1 = 2 * kBlock;
  static constexpr uint32_t kBat0 = 3 * kBlock, kBat1 = 4 * kBlock;

  // The checksum pair as the card stores it, over n big-endian words.
  static void checksum(const uint8_t* p, uint32_t words, uint16_t& sum, uint16_t& inv);
  // Recomputes the checksums of the metadata blocks in an image.
  static void fix_checksums(std::vector<uint8_t>& image);
  static uint16_t be16(const std::vector<uint8_t>& b, uint32_t at);

 private:
  uint16_t size_mbit_;
  std::vector<CardImageFileSpec> files_;
  uint16_t counter0_ = 0;
  uint16_t counter1_ = 0;
  uint32_t truncate_ = 0;
};

}  // namespace test_support
