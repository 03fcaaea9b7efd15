// The body the Yaz0 and Yay0 decode targets share. Compressed files come
// from the user's disc image: the input is a whole stream (its magic forced
// to the decoder's own), decoded into a buffer of exactly the size its
// header claims (at most 1 MiB); a malformed stream must be refused, never
// read or written outside the two buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRDecomp.h"

namespace fuzz_support {

using LzDecoder = int (*)(const std::uint8_t* source, std::uint32_t sourceSize, std::uint8_t* destination,
                          std::uint32_t maxOutput, std::uint32_t offset);

inline int fuzz_lz_decode(const uint8_t* data, size_t size, const char (&magic)[5], LzDecoder decode) {
  if (size < 4 || size > (1u << 20)) return 0;
  std::vector<uint8_t> stream(data, data + size);
  std::memcpy(stream.data(), magic, 4);
  uint32_t expanded = QKRDecomp::getExpandedSize(stream.data(), static_cast<uint32_t>(size));
  if (expanded > (1u << 20)) expanded = 1u << 20;
  std::vector<uint8_t> out(expanded);
  decode(stream.data(), static_cast<uint32_t>(size), out.data(), expanded, 0);
  return 0;
}

}  // namespace fuzz_support
