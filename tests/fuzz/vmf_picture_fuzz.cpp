// Fuzz target: the movie picture decoder over arbitrary bytes. The first
// byte picks the plane size (1 to 8 macroblocks a side, in steps of 16 x
// 8, one odd size beside); the rest is the payload, its length bounding
// every segment and bit read. The planes are exactly as large as the size
// needs, so any write past them is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sysVTU/VMFDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::uint32_t width = (data[0] & 7) * 16 + 16 - ((data[0] & 0x80) ? 3 : 0);
  const std::uint32_t height = ((data[0] >> 3) & 7) * 8 + 8 - ((data[0] & 0x40) ? 1 : 0);
  std::vector<std::uint8_t> y(VMFTiledPlaneBytes(width, height));
  std::vector<std::uint8_t> u(VMFTiledPlaneBytes((width + 1) / 2, (height + 1) / 2));
  std::vector<std::uint8_t> v(u.size());
  const std::vector<std::uint8_t> payload(data + 1, data + size);
  VMFDecodePicture(payload.data(), static_cast<std::uint32_t>(payload.size()), y.data(), u.data(), v.data(), width,
                   height);
  return 0;
}
