// File: vx/command_write.h
//
// The three register-write forms of the command stream, appended through
// the FIFO's append rule (into the display list while one is recorded).
// Game thread only.
#pragma once

#include <cstdint>

#include "vx/command_ids.h"
#include "vx/fifo/fifo.h"

namespace vesper::vx {

// XF registers the shadow writes that the register table does not name.
inline constexpr uint16_t kXfError = 0x1000;
inline constexpr uint16_t kXfVtxSpecs = 0x1008;
inline constexpr uint16_t kXfDualTexTran = 0x1012;
inline constexpr uint8_t kBpPerfMode = 0x58;
inline constexpr uint8_t kBpTexModeSync = 0x63;

// A whole BP word: address in bits 24-31, value in bits 0-23.
inline void write_bp_word(uint32_t word) {
  fifo::write_u8(kBpWriteOpcode);
  fifo::write_u32(word);
}
inline void write_bp(uint8_t reg, uint32_t value) {
  write_bp_word(static_cast<uint32_t>(reg) << 24 | (value & kBpMaskAll));
}
inline void write_cp(uint8_t reg, uint32_t value) {
  fifo::write_u8(VX_CMD_LOAD_CP_REG);
  fifo::write_u8(reg);
  fifo::write_u32(value);
}
// One XF register: header with count - 1 = 0 in bits 16-31.
inline void write_xf(uint16_t address, uint32_t value) {
  fifo::write_u8(VX_CMD_LOAD_XF_REG);
  fifo::write_u32(address);
  fifo::write_u32(value);
}
inline void write_escape(uint16_t command) {
  fifo::write_u8(VX_CMD_VESPER);
  fifo::write_u16(command);
}

}  // namespace vesper::vx
