// Fuzz target: compressed files come from the user's disc image. The input
// is a whole Yaz0 stream, decoded into a buffer of exactly the size its
// header claims (at most 1 MiB); a malformed stream must be refused, never
// read or written outside the two buffers.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  std::vector<uint8_t> stream(data, data + size);
  std::memcpy(stream.data(), "Yaz0", 4);
  uint32_t expanded = QKRDecomp::getExpandedSize(stream.data(), static_cast<uint32_t>(size));
  if (expanded > (1u << 20)) expanded = 1u << 20;
  std::vector<uint8_t> out(expanded);
  QKRDecomp::decodeYaz0(stream.data(), static_cast<uint32_t>(size), out.data(), expanded, 0);
  return 0;
}
