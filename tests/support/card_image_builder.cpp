/*
 * Builds a memory card image in one pass: the setters only record what is wanted, and build() lays
 * it all out in a fresh buffer filled with 0xFF. Block 0 is the header, 1 and 2 the directory
 * copies, 3 and 4 the table copies, and file data starts at block 5. Checksums are computed last,
 * over the finished metadata, and only then are blocks cut off the end.
 */
#include "support/card_image_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace test_support {

namespace {

void put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

uint16_t CardImageBuilder::be16(const std::vector<uint8_t>& b, uint32_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// Adds up the words and, separately, their complements; only the low 16 bits of each total count.
// A single word 0x0001 gives 0x0001 and 0xFFFE. A result of 0xFFFF becomes 0, so one zero word
// gives 0 and 0.
void CardImageBuilder::checksum(const uint8_t* p, uint32_t words, uint16_t& sum, uint16_t& inv) {
  uint32_t s = 0;
  uint32_t i = 0;
  for (uint32_t w = 0; w < words; ++w) {
    const uint32_t v = static_cast<uint32_t>(p[2 * w] << 8 | p[2 * w + 1]);
    s += v;
    i += 0xFFFF - v;
  }
  sum = static_cast<uint16_t>(s);
  inv = static_cast<uint16_t>(i);
  if (sum == 0xFFFF) sum = 0;
  if (inv == 0xFFFF) inv = 0;
}

CardImageBuilder& CardImageBuilder::add_file(CardImageFileSpec file) {
  files_.push_back(std::move(file));
  return *this;
}

CardImageBuilder& CardImageBuilder::counters(uint16_t copy0, uint16_t copy1) {
  counter0_ = copy0;
  counter1_ = copy1;
  return *this;
}

CardImageBuilder& CardImageBuilder::truncate_blocks(uint32_t n) {
  truncate_ = n;
  return *this;
}

// Each range leaves out its own checksum pair: the directory keeps it in the last 4 bytes, the
// table in the first 4. Call this again after editing metadata in an image.
void CardImageBuilder::fix_checksums(std::vector<uint8_t>& img) {
  uint16_t s = 0;
  uint16_t i = 0;
  checksum(img.data(), 254, s, i);
  put16(img, 508, s);
  put16(img, 510, i);
  for (uint32_t dir : {kDir0, kDir1}) {
    checksum(img.data() + dir, 4094, s, i);
    put16(img, dir + 8188, s);
    put16(img, dir + 8190, i);
  }
  for (uint32_t bat : {kBat0, kBat1}) {
    checksum(img.data() + bat + 4, 4094, s, i);
    put16(img, bat, s);
    put16(img, bat + 2, i);
  }
}

// The files' blocks must fit in what follows block 4 (59 blocks at 4 Mbit); this is not checked.
std::vector<uint8_t> CardImageBuilder::build() const {
  const uint32_t blocks = size_mbit_ * 16u;
  std::vector<uint8_t> img(static_cast<size_t>(blocks) * kBlock, 0xFF);
  // Header: serial and time zero, bias, then the size; update counter 0xFFFF.
  std::fill(img.begin(), img.begin() + 38, 0);
  img[20] = 0xFF; img[21] = 0xFF; img[22] = 0xFF; img[23] = 0x40;
  put16(img, 34, size_mbit_);
  put16(img, 36, 0);
  // Tables start all zero.
  std::fill(img.begin() + kBat0, img.begin() + kBat0 + kBlock, 0);
  std::fill(img.begin() + kBat1, img.begin() + kBat1 + kBlock, 0);
  uint16_t next = 5;
  uint16_t used = 0;
  for (size_t f = 0; f < files_.size(); ++f) {
    const CardImageFileSpec& file = files_[f];
    for (uint32_t dir : {kDir0, kDir1}) {
      uint8_t* e = img.data() + dir + f * 64;
      std::memset(e, 0, 64);
      std::memcpy(e, file.game_code.data(), std::min<size_t>(4, file.game_code.size()));
      std::memcpy(e + 4, file.company.data(), std::min<size_t>(2, file.company.size()));
      std::memcpy(e + 8, file.name.data(), std::min<size_t>(32, file.name.size()));
      std::memset(e + 44, 0xFF, 4);  // no icons
      e[54] = static_cast<uint8_t>(next >> 8);
      e[55] = static_cast<uint8_t>(next);
      e[56] = static_cast<uint8_t>(file.blocks >> 8);
      e[57] = static_cast<uint8_t>(file.blocks);
    }
    for (uint16_t b = 0; b < file.blocks; ++b) {
      const uint16_t block = static_cast<uint16_t>(next + b);
      // A file of 2 blocks at 5 puts 6 in the entry of block 5 and 0xFFFF, the end mark, in that
      // of block 6.
      const uint16_t link = b + 1 == file.blocks ? 0xFFFF : static_cast<uint16_t>(block + 1);
      for (uint32_t bat : {kBat0, kBat1}) put16(img, bat + 10 + 2 * (block - 5), link);
      for (uint32_t i = 0; i < kBlock; ++i) {
        img[static_cast<size_t>(block) * kBlock + i] =
            static_cast<uint8_t>(file.fill + b * kBlock + i);
      }
    }
    next = static_cast<uint16_t>(next + file.blocks);
    used = static_cast<uint16_t>(used + file.blocks);
  }
  put16(img, kDir0 + 8186, counter0_);
  put16(img, kDir1 + 8186, counter1_);
  for (auto [bat, counter] : {std::pair{kBat0, counter0_}, std::pair{kBat1, counter1_}}) {
    put16(img, bat + 4, counter);
    // With 64 blocks and 3 in use this stores 56 free blocks, then 7 as the last block given out.
    put16(img, bat + 6, static_cast<uint16_t>(blocks - 5 - used));
    put16(img, bat + 8, static_cast<uint16_t>(next - 1));
  }
  fix_checksums(img);
  // The header keeps the full size, so a shortened image disagrees with it.
  img.resize(img.size() - static_cast<size_t>(truncate_) * kBlock);
  return img;
}

bool CardImageBuilder::write(const std::filesystem::path& path) const {
  const std::vector<uint8_t> img = build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
  return static_cast<bool>(out);
}

}  // namespace test_support
