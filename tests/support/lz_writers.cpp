// Greedy Yaz0 and Yay0 compressors for tests and benchmarks.
#include "support/lz_writers.h"

#include <algorithm>

namespace test_support {
namespace {

// The farthest distance that fits: distance - 1 is stored in 12 bits, so at most 4095.
constexpr uint32_t kMaxDistance = 4096;
// The long form stores length - 18 in one byte, so 255 + 18 = 273.
constexpr uint32_t kMaxLength = 273;
constexpr uint32_t kHashBits = 15;
// Limits the candidates tried per position. A longer match further down the chain may be missed,
// which costs size but not correctness.
constexpr int kChainSteps = 32;

// Length 0 means no match; what find() returns otherwise is at least 3 long.
struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

// Finds the longest earlier match at each position through hash chains of
// the three bytes that start it.
class Matcher {
 public:
  // `head_` has the newest position for each hash and `prev_` the next older one for each
  // position; -1 ends a chain. The data is viewed, not copied. Positions are kept as int32_t, so
  // the input must stay below 2 GiB.
  explicit Matcher(std::span<const uint8_t> data)
      : data_(data), head_(1u << kHashBits, -1), prev_(data.size(), -1) {}

  // Call this before inserting `pos` itself; otherwise the position would match itself at distance
  // 0.
  Match find(size_t pos) const {
    Match best;
    // hash() reads three bytes, so the last two positions cannot start a match.
    if (pos + 3 > data_.size()) return best;
    const size_t limit = std::min<size_t>(kMaxLength, data_.size() - pos);
    int32_t candidate = head_[hash(pos)];
    for (int step = 0; step < kChainSteps && candidate >= 0; ++step) {
      const size_t from = static_cast<size_t>(candidate);
      // Chains run from newest to oldest, so every later candidate is farther still.
      if (pos - from > kMaxDistance) break;
      // A match may run past `pos` into the bytes it produces. In "aaaaa", position 1 matches
      // position 0 at distance 1 for length 4.
      size_t length = 0;
      while (length < limit && data_[from + length] == data_[pos + length]) ++length;
      // Strictly longer, so among equal lengths the nearest wins.
      if (length > best.length) {
        best.length = static_cast<uint32_t>(length);
        best.distance = static_cast<uint32_t>(pos - from);
        if (length == limit) break;
      }
      candidate = prev_[from];
    }
    // Different triples can share a hash, so a candidate may agree in fewer than three bytes. Such
    // short matches have no code in either format.
    if (best.length < 3) best = {};
    return best;
  }

  // Positions must be inserted in ascending order for find() to stop correctly at the distance
  // limit.
  void insert(size_t pos) {
    if (pos + 3 > data_.size()) return;
    const uint32_t h = hash(pos);
    prev_[pos] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }

 private:
  uint32_t hash(size_t pos) const {
    const uint32_t v = uint32_t{data_[pos]} << 16 | uint32_t{data_[pos + 1]} << 8 | data_[pos + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const uint8_t> data_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
};

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Overwrites four bytes that must already exist; used for offsets known later.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 24);
  out[at + 1] = static_cast<uint8_t>(v >> 16);
  out[at + 2] = static_cast<uint8_t>(v >> 8);
  out[at + 3] = static_cast<uint8_t>(v);
}

// Walks the data and calls literal(byte) or match(distance, length).
template <typename Literal, typename Reference>
void tokenize(std::span<const uint8_t> data, Literal literal, Reference reference) {
  Matcher matcher(data);
  size_t pos = 0;
  while (pos < data.size()) {
    const Match m = matcher.find(pos);
    if (m.length >= 3) {
      reference(m.distance, m.length);
      // Positions inside the match are inserted too, so later matches can start there.
      for (uint32_t k = 0; k < m.length; ++k) matcher.insert(pos + k);
      pos += m.length;
    } else {
      literal(data[pos]);
      matcher.insert(pos);
      ++pos;
    }
  }
}

}  // namespace

std::vector<uint8_t> yaz0_compress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out = {'Y', 'a', 'z', '0'};
  put32(out, static_cast<uint32_t>(data.size()));
  out.resize(16, 0);
  size_t code_at = 0;
  // Starts full, so the first token opens a code byte. Empty input opens none and gives just the
  // 16-byte header.
  int bits = 8;
  auto next_bit = [&](bool literal) {
    if (bits == 8) {
      // Kept as an index because later push_back calls may move the buffer.
      code_at = out.size();
      out.push_back(0);
      bits = 0;
    }
    // A set bit marks a literal, highest bit first.
    if (literal) out[code_at] |= static_cast<uint8_t>(0x80 >> bits);
    ++bits;
  };
  tokenize(
      data,
      [&](uint8_t byte) {
        // Must come before the byte is written, since it may append the code byte that precedes
        // its group.
        next_bit(true);
        out.push_back(byte);
      },
      [&](uint32_t distance, uint32_t length) {
        next_bit(false);
        const uint32_t d = distance - 1;
        // Distance 300, length 5: d = 299 = 0x12B, giving 0x31 0x2B. Lengths 3 to 17 give a top
        // nibble of 1 to 15; nibble 0 marks the long form.
        if (length <= 17) {
          out.push_back(static_cast<uint8_t>((length - 2) << 4 | d >> 8));
          out.push_back(static_cast<uint8_t>(d));
        } else {
          out.push_back(static_cast<uint8_t>(d >> 8));
          out.push_back(static_cast<uint8_t>(d));
          out.push_back(static_cast<uint8_t>(length - 18));
        }
      });
  return out;
}

std::vector<uint8_t> yay0_compress(std::span<const uint8_t> data) {
  // Codes, links and chunks are gathered apart, because the header offsets depend on their final
  // sizes.
  std::vector<uint32_t> codes;
  std::vector<uint8_t> links;
  std::vector<uint8_t> chunks;
  int bits = 32;
  auto next_bit = [&](bool literal) {
    if (bits == 32) {
      codes.push_back(0);
      bits = 0;
    }
    if (literal) codes.back() |= 0x8000'0000u >> bits;
    ++bits;
  };
  tokenize(
      data,
      [&](uint8_t byte) {
        next_bit(true);
        chunks.push_back(byte);
      },
      [&](uint32_t distance, uint32_t length) {
        next_bit(false);
        const uint32_t d = distance - 1;
        if (length <= 17) {
          links.push_back(static_cast<uint8_t>((length - 2) << 4 | d >> 8));
        } else {
          links.push_back(static_cast<uint8_t>(d >> 8));
          // The extra length byte goes among the literals, in token order, not beside its link.
          chunks.push_back(static_cast<uint8_t>(length - 18));
        }
        links.push_back(static_cast<uint8_t>(d));
      });
  std::vector<uint8_t> out = {'Y', 'a', 'y', '0'};
  put32(out, static_cast<uint32_t>(data.size()));
  out.resize(16, 0);
  for (uint32_t code : codes) put32(out, code);
  // Offset of the links from the start of the output. "aaaaa" has one code word, so 16 + 4 = 20;
  // its two link bytes are padded to 24, where the chunks begin.
  set32(out, 8, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), links.begin(), links.end());
  while (out.size() % 4 != 0) out.push_back(0);
  set32(out, 12, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

}  // namespace test_support
