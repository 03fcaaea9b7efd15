// File: Quarto/Q3D/Q3DFifo.cpp
//
// Matrix and texture cache region loads written straight into the command
// FIFO through the graphics layer's raw writers.
#include <cstring>

#include "Quarto/Q3D/Q3DVD.h"
#include "vesper/vx/primitive.h"

namespace {

void fifoFloat(float v) {
  std::uint32_t bits;
  // Copies the bit pattern without converting the value: 1.0f goes out as 0x3F800000.
  std::memcpy(&bits, &v, 4);
  vesper::vx::param1u32(bits);
}

void fifoXF(std::uint16_t words, std::uint16_t address) {
  vesper::vx::cmd1u8(0x10);
  // The command carries the word count less one, so 12 words are sent as 11. Exactly that many
  // words must follow, or the data is read as commands.
  vesper::vx::param1u16(static_cast<std::uint16_t>(words - 1));
  vesper::vx::param1u16(address);
}

void fifoBP(std::uint8_t reg, std::uint32_t value) {
  vesper::vx::cmd1u8(0x61);
  // The mask keeps stray high bits of value out of the register number: register 0x8C with 0x123
  // gives 0x8C000123.
  vesper::vx::param1u32(static_cast<std::uint32_t>(reg) << 24 | (value & 0xFFFFFF));
}

}  // namespace

void Q3DFifoLoadPosMtxImm(const float m[3][4], std::uint32_t id) {
  // An id counts rows of four words, so id 30 starts at word 120, and consecutive matrices are 3
  // ids apart.
  fifoXF(12, static_cast<std::uint16_t>(4 * id));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) fifoFloat(m[r][c]);
  }
}

void Q3DFifoLoadNrmMtxImm(const float m[3][4], std::uint32_t id) {
  // Normal matrices start at 0x400 with three words per row, so id 3 goes to 0x409. The fourth
  // column of m is skipped.
  fifoXF(9, static_cast<std::uint16_t>(0x400 + 3 * id));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) fifoFloat(m[r][c]);
  }
}

void Q3DFifoLoadNrmMtxImm3x3(const float m[3][3], std::uint32_t id) {
  fifoXF(9, static_cast<std::uint16_t>(0x400 + 3 * id));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) fifoFloat(m[r][c]);
  }
}

void Q3DFifoLoadRotMtxImm(const float m[3][4], std::uint32_t id) {
  fifoXF(12, static_cast<std::uint16_t>(4 * id));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) fifoFloat(m[r][c]);
    // A zero replaces the translation, so the slot fills its 12 words but holds rotation alone.
    fifoFloat(0.0f);
  }
}

void Q3DFifoLoadRotMtxImm3x3(const float m[3][3], std::uint32_t id) {
  fifoXF(12, static_cast<std::uint16_t>(4 * id));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) fifoFloat(m[r][c]);
    fifoFloat(0.0f);
  }
}

void Q3DFifoLoadPosMtxIndx(std::uint32_t slot, std::uint16_t index) {
  vesper::vx::cmd1u8(0x20);
  vesper::vx::param1u16(index);
  // slot counts whole matrices here, not rows: slot 1 is address 12, the same as id 3 above. The
  // top four bits are the word count less one, giving 0xB00C.
  vesper::vx::param1u16(static_cast<std::uint16_t>((slot * 12) | 0xB000));
}

void Q3DFifoLoadNrmMtxIndx3x3(std::uint32_t slot, std::uint16_t index) {
  vesper::vx::cmd1u8(0x28);
  vesper::vx::param1u16(index);
  // Nine words per matrix, so slot 1 gives 0x8409, the address that id 3 has in the immediate
  // load.
  vesper::vx::param1u16(static_cast<std::uint16_t>((slot * 9 + 0x400) | 0x8000));
}

void Q3DFifoSetTexCacheRegion(std::uint32_t map, std::uint32_t evenAddress, std::uint32_t evenCode,
                              std::uint32_t oddAddress, std::uint32_t oddCode) {
  map &= 7;
  // The registers come in two groups of four: map 5 uses 0xAD here and 0xB1 for the odd region.
  const auto image1 = static_cast<std::uint8_t>(map < 4 ? 0x8C + map : 0xAC + map - 4);
  const auto image2 = static_cast<std::uint8_t>(map < 4 ? 0x90 + map : 0xB0 + map - 4);
  // Addresses are in units of 32 bytes. Address 0x8000 with code 0 gives 0x400 | 0x18000 | 0xC0000
  // = 0xD8400.
  fifoBP(image1, evenAddress >> 5 | (evenCode + 3) << 15 | (evenCode + 3) << 18);
  // When this fails, the odd register keeps its earlier value.
  if (oddAddress < 0x100000 && oddCode != 3) {
    fifoBP(image2, oddAddress >> 5 | (oddCode + 3) << 15 | (oddCode + 3) << 18);
  }
}
