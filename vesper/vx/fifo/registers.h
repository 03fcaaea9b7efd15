// File: vx/fifo/registers.h
//
// Register writes of the command stream into the emulated VX state: BP
// writes with their write mask, CP writes, XF register and XF memory
// writes. Each register has a table entry (handler, dirty bits, no-dedupe
// flag); identical re-writes are dropped before any decoding.
// FIFO processor thread, under the FIFO mutex.
#pragma once

#include <cstdint>

namespace vesper::vx::cmd {

// Bits [lo, lo + count) of value.
constexpr uint32_t bits(uint32_t value, unsigned lo, unsigned count) {
  return (value >> lo) & ((1u << count) - 1u);
}

void bp_write(uint32_t word);
void cp_write(uint8_t reg, uint32_t value);
// An XF write command: count big-endian words from data at address.
void xf_write(uint16_t address, const uint8_t* data, uint32_t count);
// Writes XF memory (matrices and lights); false when the address lies in no
// memory block. Words are big-endian when byte_swap is set, else in host
// order. Sets the uniforms dirty bit when any word changed.
bool xf_memory_write(uint16_t address, const uint8_t* data, uint32_t count, bool byte_swap);

}  // namespace vesper::vx::cmd
