// Bounded access to a resource being converted in place. Reads come from a
// snapshot of the buffer taken before the walk, so every count and offset
// is read in file byte order whatever was already swapped; swaps go to the
// live buffer. Any access outside the buffer throws ConvertRefused, and so
// does a second swap of the same byte: tables that overlap each other or a
// header would undo their own conversion (and could undo the mark). The
// runner then copies the snapshot back, so a refused resource is unchanged.
// Threads: one walker is used by one thread.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "qstl/convert/result.h"

namespace qstl::byteswap::internal {

// A malformed resource; the message names the value and the limit.
class ConvertRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Walker {
 public:
  explicit Walker(std::span<uint8_t> data);

  uint64_t size() const { return live_.size(); }

  // Throws ConvertRefused unless [offset, offset + length) lies within
  // [0, limit) and the buffer; `what` names the range in the message.
  void check(uint64_t offset, uint64_t length, uint64_t limit, const char* what) const;

  // File-order reads of the unconverted bytes.
  uint8_t u8(uint64_t offset) const;
  uint16_t be16(uint64_t offset) const;
  uint32_t be32(uint64_t offset) const;

  void swap16(uint64_t offset);
  void swap32(uint64_t offset);
  void swap64(uint64_t offset);
  // `count` consecutive values; the whole run is checked first.
  void swap16_run(uint64_t offset, uint64_t count);
  void swap32_run(uint64_t offset, uint64_t count);
  void write(uint64_t offset, const void* bytes, uint64_t length);

  void note(std::string line) { notes_.push_back(std::move(line)); }
  std::vector<std::string>& notes() { return notes_; }

  // Puts the buffer back as it was before the walk.
  void restore();

 private:
  // Refuses the run if one of its bytes was swapped before; marks them.
  void claim(uint64_t offset, uint64_t length);

  std::vector<uint8_t> snapshot_;
  std::span<uint8_t> live_;
  std::vector<bool> swapped_;
  std::vector<std::string> notes_;
};

// The four characters of a tag as stored, for messages.
std::string tag_text(uint32_t tag);

// Runs `walk` on `data`. On ConvertRefused restores the buffer and returns
// a refused result (also printed as one "qstl: convert: " line); otherwise
// prints the notes and returns a converted result.
template <typename Walk>
Result run_walk(std::span<uint8_t> data, const char* family, Walk&& walk);

Result finish(Walker& walker, const char* family, const ConvertRefused* refused);

template <typename Walk>
Result run_walk(std::span<uint8_t> data, const char* family, Walk&& walk) {
  Walker walker(data);
  try {
    walk(walker);
  } catch (const ConvertRefused& refused) {
    return finish(walker, family, &refused);
  }
  return finish(walker, family, nullptr);
}

}  // namespace qstl::byteswap::internal
