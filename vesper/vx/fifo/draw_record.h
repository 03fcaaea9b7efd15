// File: vx/fifo/draw_record.h
//
// One draw as the command processor hands it to the renderer, which keeps
// it as a command of the current render pass. A merge changes the pass's
// last record in place. Processor thread.
#pragma once

#include <array>
#include <cstdint>

namespace vesper::vx::cmd {

// Ranges of blocks in the renderer's per-frame buffers: offset in the low
// 32 bits, byte size in the high 32 bits.
constexpr uint32_t range_offset(uint64_t range) { return static_cast<uint32_t>(range); }
constexpr uint32_t range_size(uint64_t range) { return static_cast<uint32_t>(range >> 32); }
constexpr uint64_t make_range(uint32_t offset, uint32_t size) {
  return static_cast<uint64_t>(size) << 32 | offset;
}

struct DrawRecord {
  uint64_t pipeline = 0;
  uint64_t bind_group = 0;
  uint64_t vertex_range = 0;
  uint64_t index_range = 0;  // 0: no indices
  uint64_t uniform_range = 0;
  // [0] vertex offset, [1] current position matrix, [2] fog-range table
  // offset / 4, [3] 0, [4..15] storage offsets of the indexed arrays of
  // VX_VA_POS to VX_VA_TEX7.
  std::array<uint32_t, 16> storage{};
  uint32_t vertex_count = 0;
  uint32_t index_count = 0;
  uint32_t instance_count = 0;
  int32_t dst_alpha = -1;
};

}  // namespace vesper::vx::cmd
