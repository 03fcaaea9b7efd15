// Bounded reads and swaps over a resource being converted in place.
#include "convert/walker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace qstl::byteswap::internal {

// Converts a buffer in place while remembering which bytes have been swapped. Each swap first runs
// check and then claim, and touches live_ only when both have passed; claim indexes swapped_ with
// no bounds test, so that order must stay. write is checked but not claimed, so bytes it stores
// can still be swapped later. finish ends the walk: it either restores the buffer or hands the
// collected notes to the result.
Walker::Walker(std::span<uint8_t> data)
    : snapshot_(data.begin(), data.end()), live_(data), swapped_(data.size(), false) {}

// Bytes are marked one by one, so a throw can leave part of a run marked, but none of that run has
// been swapped yet. After a swap32 at 0x10, a swap16 at 0x12 throws and names 0x12.
void Walker::claim(uint64_t offset, uint64_t length) {
  for (uint64_t i = offset; i < offset + length; ++i) {
    if (swapped_[i]) {
      throw ConvertRefused(fmt::format("the value at 0x{:x} would be converted twice (overlapping tables)", i));
    }
    swapped_[i] = true;
  }
}

void Walker::check(uint64_t offset, uint64_t length, uint64_t limit, const char* what) const {
  if (limit > live_.size()) {
    limit = live_.size();
  }
  // Comparing length with the room left avoids computing offset + length, which could wrap. With
  // limit 100 and offset 96, a length of 8 is refused because 8 > 4; an empty range at offset 100
  // passes.
  if (offset > limit || length > limit - offset) {
    throw ConvertRefused(fmt::format("{} at 0x{:x} ({} bytes) reaches past 0x{:x}", what, offset,
                                     length, limit));
  }
}

uint8_t Walker::u8(uint64_t offset) const {
  check(offset, 1, size(), "byte");
  return snapshot_[offset];
}

uint16_t Walker::be16(uint64_t offset) const {
  check(offset, 2, size(), "16-bit value");
  return static_cast<uint16_t>(snapshot_[offset] << 8 | snapshot_[offset + 1]);
}

uint32_t Walker::be32(uint64_t offset) const {
  check(offset, 4, size(), "32-bit value");
  // Each byte is widened before shifting, so a top byte of 0x80 or more never lands in the sign
  // bit of an int.
  return uint32_t{snapshot_[offset]} << 24 | uint32_t{snapshot_[offset + 1]} << 16 |
         uint32_t{snapshot_[offset + 2]} << 8 | uint32_t{snapshot_[offset + 3]};
}

void Walker::swap16(uint64_t offset) { swap16_run(offset, 1); }
void Walker::swap32(uint64_t offset) { swap32_run(offset, 1); }

void Walker::swap64(uint64_t offset) {
  check(offset, 8, size(), "64-bit value");
  claim(offset, 8);
  std::reverse(live_.begin() + static_cast<std::ptrdiff_t>(offset),
               live_.begin() + static_cast<std::ptrdiff_t>(offset + 8));
}

void Walker::swap16_run(uint64_t offset, uint64_t count) {
  // Counts come from 16- and 32-bit fields, so count * 2 cannot overflow.
  check(offset, count * 2, size(), "16-bit table");
  claim(offset, count * 2);
  uint8_t* p = live_.data() + offset;
  for (uint64_t i = 0; i < count; ++i, p += 2) {
    std::swap(p[0], p[1]);
  }
}

void Walker::swap32_run(uint64_t offset, uint64_t count) {
  check(offset, count * 4, size(), "32-bit table");
  claim(offset, count * 4);
  uint8_t* p = live_.data() + offset;
  for (uint64_t i = 0; i < count; ++i, p += 4) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
  }
}

void Walker::write(uint64_t offset, const void* bytes, uint64_t length) {
  check(offset, length, size(), "mark");
  std::memcpy(live_.data() + offset, bytes, length);
}

void Walker::restore() { std::memcpy(live_.data(), snapshot_.data(), snapshot_.size()); }

std::string tag_text(uint32_t tag) {
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    auto c = static_cast<char>(tag >> (24 - 8 * i));
    // Bytes outside printable ASCII become '?', so 0x4D415400 reads "MAT?".
    text[static_cast<size_t>(i)] = (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

Result finish(Walker& walker, const char* family, const ConvertRefused* refused) {
  Result result;
  if (refused != nullptr) {
    walker.restore();
    result.outcome = Outcome::refused;
    result.message = fmt::format("{}: {}", family, refused->what());
    std::fprintf(stderr, "qstl: convert: refused, left as stored: %s\n", result.message.c_str());
    return result;
  }
  result.outcome = Outcome::converted;
  // Moving the notes out empties the walker's list; a refused result returns earlier and carries
  // none.
  result.notes = std::move(walker.notes());
  for (const std::string& line : result.notes) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return result;
}

}  // namespace qstl::byteswap::internal
