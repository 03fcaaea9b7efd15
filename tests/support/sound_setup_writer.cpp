/*
 * Lays out big-endian sound start-up data in byte vectors. The table writer sizes its output up
 * front and fills it by offset. The setup writer only queues commands and blocks until finish()
 * measures the commands, places the blocks behind them and writes both, so commands can name
 * offsets of data that follows them.
 */
#include "support/sound_setup_writer.h"

#include <cstring>

namespace test_support {
namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

std::vector<std::uint8_t> write_sound_info_table(const SoundInfoTableSpec& spec) {
  std::size_t total = 0;
  for (const auto& row : spec.rows) total += row.size();
  std::vector<std::uint8_t> out(80 + 16 * total, 0);
  out[0] = spec.tableFlags[0];
  out[1] = spec.tableFlags[1];
  out[2] = spec.tableFlags[2];
  std::size_t start = 0;
  for (std::size_t r = 0; r < spec.rows.size(); ++r) {
    // Each row has a 16-bit count and the index of its first entry, counted across all rows. With
    // 9 entries in row 0, row 1 stores start 9 at byte 12 and its entries begin at 80 + 16 * 9 =
    // 224.
    put16(out, 6 + 4 * r, static_cast<std::uint16_t>(spec.rows[r].size()));
    put16(out, 8 + 4 * r, static_cast<std::uint16_t>(start));
    for (std::size_t n = 0; n < spec.rows[r].size(); ++n) {
      const SoundInfoSpec& e = spec.rows[r][n];
      const std::size_t at = 80 + 16 * (start + n);
      put32(out, at, e.flags);
      out[at + 4] = e.priority;
      out[at + 5] = e.player;
      put16(out, at + 6, e.dataNumber);
      // The float's bit pattern goes through an integer so put32 can order its bytes: 1.0f becomes
      // 3F 80 00 00.
      std::uint32_t bits;
      std::memcpy(&bits, &e.pitch, 4);
      put32(out, at + 8, bits);
      out[at + 12] = e.volume;
      out[at + 13] = e.fx;
    }
    start += spec.rows[r].size();
  }
  return out;
}

// The code must not be 0, 2 or 3, because finish() picks an item's layout from its code alone.
void SetupFileWriter::block(std::uint32_t code, std::vector<std::uint8_t> data) {
  // The index is taken before the push, so it names the blob about to be added.
  Item item{code, {}, {blobs_.size()}, {}};
  blobs_.push_back(std::move(data));
  items_.push_back(std::move(item));
}

void SetupFileWriter::bankList(std::uint32_t code, std::vector<BankSpec> banks) {
  Item item{code, {}, {}, {}};
  for (BankSpec& bank : banks) {
    item.blobs.push_back(blobs_.size());
    item.extra.push_back({bank.word1, bank.word2});
    blobs_.push_back(std::move(bank.data));
  }
  items_.push_back(std::move(item));
}

void SetupFileWriter::raw(std::vector<std::uint32_t> words) {
  items_.push_back(Item{0, std::move(words), {}, {}});
}

std::vector<std::uint8_t> SetupFileWriter::finish(bool endCommand) const {
  // This count must match the words written below exactly, since it fixes both the block offsets
  // and the buffer size.
  std::size_t words = endCommand ? 1 : 0;
  for (const Item& item : items_) {
    if (item.code == 0) {
      words += item.words.size();
    } else if (item.code == 2 || item.code == 3) {
      words += 2 + 3 * item.blobs.size();
    } else {
      words += 4;
    }
  }
  std::vector<std::size_t> offsets;
  // Rounds up to 32: 10 command words take 40 bytes, so the first block starts at 64; if it holds
  // 100 bytes, the next starts at 192.
  std::size_t at = (words * 4 + 31) & ~std::size_t{31};
  for (const auto& blob : blobs_) {
    offsets.push_back(at);
    at = (at + blob.size() + 31) & ~std::size_t{31};
  }
  // Without blocks the file ends right after its commands, unpadded.
  std::vector<std::uint8_t> out(blobs_.empty() ? words * 4 : at, 0);
  std::size_t w = 0;
  auto word = [&](std::uint32_t v) { put32(out, 4 * w++, v); };
  for (const Item& item : items_) {
    if (item.code == 0) {
      for (std::uint32_t v : item.words) word(v);
    } else if (item.code == 2 || item.code == 3) {
      word(item.code);
      for (std::size_t i = 0; i < item.blobs.size(); ++i) {
        word(static_cast<std::uint32_t>(offsets[item.blobs[i]]));
        word(item.extra[i][0]);
        word(item.extra[i][1]);
      }
      word(0);
    } else {
      const std::size_t b = item.blobs[0];
      word(item.code);
      word(static_cast<std::uint32_t>(offsets[b]));
      word(static_cast<std::uint32_t>(blobs_[b].size()));
      word(0);
    }
  }
  if (endCommand) word(0);
  for (std::size_t b = 0; b < blobs_.size(); ++b) {
    std::memcpy(out.data() + offsets[b], blobs_[b].data(), blobs_[b].size());
  }
  return out;
}

}  // namespace test_support
