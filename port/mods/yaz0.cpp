// Yaz0: a 16-byte header (magic, decoded size big-endian, 8 reserved bytes)
// and groups of one flag byte, most significant bit first, each bit a
// literal byte (1) or a back-reference of two or three bytes (0).
#include "qstl/mods/yaz0.h"

#include <cstring>

namespace qstl::mods {
namespace {

bool fail(std::vector<uint8_t>& out, std::string* reason, const char* text) {
  out.clear();
  out.shrink_to_fit();
  if (reason != nullptr) *reason = text;
  return false;
}

}  // namespace

bool is_yaz0(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 4 && std::memcmp(data, "Yaz0", 4) == 0;
}

bool decode_yaz0(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string* reason) {
  out.clear();
  if (data == nullptr || size < 16 || std::memcmp(data, "Yaz0", 4) != 0) {
    return fail(out, reason, "not a Yaz0 stream");
  }
  const uint32_t decoded = static_cast<uint32_t>(data[4]) << 24 | static_cast<uint32_t>(data[5]) << 16 |
                           static_cast<uint32_t>(data[6]) << 8 | data[7];
  if (decoded > kYaz0MaxDecodedSize) return fail(out, reason, "decoded size over the limit");
  out.resize(decoded);
  if (decoded == 0) return true;

  uint8_t* const dst = out.data();
  size_t in = 16;
  size_t produced = 0;
  uint8_t group = 0;
  int bits_left = 0;
  while (produced < decoded) {
    if (bits_left == 0) {
      if (in >= size) return fail(out, reason, "stream ends early");
      group = data[in++];
      bits_left = 8;
    }
    const bool literal = (group & 0x80) != 0;
    group = static_cast<uint8_t>(group << 1);
    --bits_left;
    if (literal) {
      if (in >= size) return fail(out, reason, "stream ends early");
      dst[produced++] = data[in++];
      continue;
    }
    if (size - in < 2) return fail(out, reason, "stream ends early");
    const uint8_t b0 = data[in];
    const uint8_t b1 = data[in + 1];
    in += 2;
    const size_t distance = ((static_cast<size_t>(b0) & 0x0F) << 8 | b1) + 1;
    size_t length;
    if ((b0 >> 4) != 0) {
      length = static_cast<size_t>(b0 >> 4) + 2;
    } else {
      if (in >= size) return fail(out, reason, "stream ends early");
      length = static_cast<size_t>(data[in++]) + 18;
    }
    if (distance > produced) return fail(out, reason, "back reference before the start");
    // A copy that passes the decoded size stops there. Overlapping copies
    // repeat what they write, so they go byte by byte unless the source
    // lies a whole copy back.
    if (length > decoded - produced) length = decoded - produced;
    uint8_t* to = dst + produced;
    const uint8_t* from = to - distance;
    if (distance >= length) {
      std::memcpy(to, from, length);
    } else {
      for (size_t k = 0; k < length; ++k) to[k] = from[k];
    }
    produced += length;
  }
  return true;
}

}  // namespace qstl::mods
