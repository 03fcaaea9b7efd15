// File: vx/xf_block.h
//
// XF writes of several consecutive words (matrices, lights, the viewport
// and projection blocks): the XF opcode, a header word with count - 1 in
// bits 16-31 and the first address below, then the words, all big-endian.
// Game thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "vx/command_ids.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {

inline void write_xf_header(uint16_t address, uint32_t count) {
  fifo::write_u8(VX_CMD_LOAD_XF_REG);
  fifo::write_u32((count - 1) << 16 | address);
}

inline uint32_t float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

inline void write_xf_floats(uint16_t address, const float* values, uint32_t count) {
  write_xf_header(address, count);
  for (uint32_t i = 0; i < count; ++i) fifo::write_u32(float_bits(values[i]));
}

}  // namespace vesper::vx
