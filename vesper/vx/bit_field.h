// File: vx/bit_field.h
//
// Replacing one field of a register word.
#pragma once

#include <cstdint>

namespace vesper::vx {

// word with bits shift .. shift + bits - 1 replaced by the low bits of
// value (bits below 32).
inline uint32_t set_field(uint32_t word, uint32_t shift, uint32_t bits, uint32_t value) {
  const uint32_t mask = ((1u << bits) - 1) << shift;
  return (word & ~mask) | ((value << shift) & mask);
}

}  // namespace vesper::vx
