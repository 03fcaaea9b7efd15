// What every in-place resource converter reports. The converters turn the
// console's big-endian data files into host order in memory, once; they
// check every count, offset and size against the buffer they are given and
// refuse a malformed resource, leaving its bytes exactly as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qstl::byteswap {

enum class Outcome : uint8_t {
  converted,          // converted now; the resource carries its mark
  already_converted,  // the mark was present: nothing was touched
  not_recognised,     // null, too short for its header, or another format
  refused,            // malformed: the buffer is unchanged, `message` says why
};

struct Result {
  Outcome outcome = Outcome::not_recognised;
  // Why a resource was refused, naming the value and the limit it broke.
  std::string message;
  // One line per block or paragraph left as stored (also printed to stderr).
  std::vector<std::string> notes;

  // False only for a refused resource.
  bool ok() const { return outcome != Outcome::refused; }
};

}  // namespace qstl::byteswap
