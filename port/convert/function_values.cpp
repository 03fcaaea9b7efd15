// FVB function-value files: blocks of paragraphs whose headers stay
// big-endian and whose bodies are converted by paragraph type.
#include "qstl/convert/function_values.h"

#include <cstring>

#include <fmt/format.h>

#include "convert/walker.h"

namespace qstl::byteswap {
namespace {

using internal::ConvertRefused;
using internal::Walker;

constexpr uint64_t align4(uint64_t value) { return (value + 3) & ~uint64_t{3}; }

// A list of byte strings: a count, then items of a 32-bit length and that
// many bytes padded to 4. The walk stops at the count or where the next
// length field would end past the body.
void convert_string_list(Walker& w, uint64_t body, uint64_t size) {
  if (size < 4) {
    throw ConvertRefused(fmt::format("FVB paragraph at 0x{:x}: a string list of {} bytes has no room for its count",
                                     body, size));
  }
  uint64_t count = w.be32(body);
  w.swap32(body);
  if (count == 0 || size < 8) {
    return;
  }
  uint64_t at = body + 4;
  for (uint64_t i = 0; i < count && at + 4 <= body + size; ++i) {
    uint64_t length = w.be32(at);
    w.swap32(at);
    at += 4 + align4(length);
  }
}

void convert_body(Walker& w, uint64_t body, uint64_t size, uint32_t type) {
  switch (type) {
    case 0x01:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x16: w.swap32_run(body, size / 4); return;
    case 0x10: convert_string_list(w, body, size); return;
    case 0x15:
      if (size < 4) {
        throw ConvertRefused(fmt::format("FVB paragraph at 0x{:x}: type 0x15 needs 4 bytes, has {}", body, size));
      }
      w.swap16_run(body, 2);
      return;
    default:
      w.note(fmt::format("qstl: FVB paragraph type 0x{:x} is not converted for the host", type));
      return;
  }
}

void walk_block(Walker& w, uint64_t start, uint64_t end) {
  uint64_t at = start + 8 + align4(w.be16(start + 6));
  while (at < end) {
    w.check(at, 4, end, "FVB paragraph header");
    uint16_t first = w.be16(at);
    uint64_t size;
    uint32_t type;
    uint64_t body;
    if (first & 0x8000) {
      w.check(at, 8, end, "FVB paragraph header");
      size = uint64_t{first & 0x7FFFu} << 16 | w.be16(at + 2);
      type = w.be32(at + 4);
      body = at + 8;
    } else {
      size = first;
      type = w.be16(at + 2);
      body = at + 4;
    }
    if (type == 0) {
      return;
    }
    w.check(body, size, end, "FVB paragraph body");
    if (size != 0) {
      convert_body(w, body, size, type);
    }
    at = body + align4(size);
  }
}

void walk_function_values(Walker& w) {
  uint32_t blocks = w.be32(12);
  uint64_t start = 16;
  for (uint32_t i = 0; i < blocks; ++i) {
    w.check(start, 8, w.size(), "FVB block head");
    uint64_t size = w.be32(start);
    // A block holds at least its 8-byte head, so the walk always advances.
    if (size < 8) {
      throw ConvertRefused(fmt::format("FVB block at 0x{:x} has size {}, less than its 8-byte head", start, size));
    }
    w.check(start, size, w.size(), "FVB block");
    walk_block(w, start, start + size);
    start += size;
  }
  w.write(8, "T2HC", 4);
}

}  // namespace

Result convert_function_values(std::span<uint8_t> file) {
  Result result;
  if (file.data() == nullptr || file.size() < 6 || std::memcmp(file.data(), "FVB\0", 4) != 0 ||
      file[4] != 0xFE || file[5] != 0xFF) {
    return result;
  }
  if (file.size() >= 12 && std::memcmp(file.data() + 8, "T2HC", 4) == 0) {
    result.outcome = Outcome::already_converted;
    return result;
  }
  return internal::run_walk(file, "FVB file", walk_function_values);
}

}  // namespace qstl::byteswap
