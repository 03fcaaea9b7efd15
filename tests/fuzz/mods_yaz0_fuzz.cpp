// Fuzz target: Yaz0 archives come from the disc image and from mods. The
// mods' decoder must decode a stream or refuse it with an empty output,
// never reading or writing outside its buffers. Claimed sizes above 1 MiB
// (but within the 64 MiB limit) are folded below it to keep runs fast.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qstl/mods/yaz0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stream(data, data + size);
  if (size >= 8) {
    const uint32_t claimed = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    if (claimed > (1u << 20) && claimed <= qstl::mods::kYaz0MaxDecodedSize) {
      const uint32_t folded = claimed & 0xFFFFF;
      for (int i = 0; i < 4; ++i) stream[4 + i] = uint8_t(folded >> (24 - 8 * i));
    }
  }
  std::vector<uint8_t> out;
  std::string reason;
  const bool ok = qstl::mods::decode_yaz0(stream.data(), stream.size(), out, &reason);
  if (ok ? !reason.empty() : (!out.empty() || reason.empty())) std::abort();
  return 0;
}
