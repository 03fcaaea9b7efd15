// File: vx/fifo/stream_builder.h
//
// Builds command-stream bytes in memory, one method per command form, for
// fixtures, the fuzz corpus and the decode benchmark. The byte layouts are
// the command processor's; multi-byte fields are big-endian except the raw
// indices of an indexed draw, which are host order. Not thread-safe.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "vx/command_ids.h"

namespace vesper::vx::cmd {

class StreamBuilder {
 public:
  std::vector<uint8_t>& bytes() { return bytes_; }
  const uint8_t* data() const { return bytes_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

  StreamBuilder& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  StreamBuilder& u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
  StreamBuilder& u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v)); }
  StreamBuilder& u64(uint64_t v) { return u32(static_cast<uint32_t>(v >> 32)).u32(static_cast<uint32_t>(v)); }
  StreamBuilder& f32(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return u32(b);
  }
  StreamBuilder& raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }

  StreamBuilder& nop() { return u8(VX_CMD_NOP); }
  StreamBuilder& bp(uint32_t word) { return u8(kBpWriteOpcode).u32(word); }
  StreamBuilder& bp(uint8_t reg, uint32_t value) {
    return bp(static_cast<uint32_t>(reg) << 24 | (value & kBpMaskAll));
  }
  StreamBuilder& cp(uint8_t reg, uint32_t value) { return u8(VX_CMD_LOAD_CP_REG).u8(reg).u32(value); }
  StreamBuilder& xf(uint16_t address, std::initializer_list<uint32_t> words) {
    u8(VX_CMD_LOAD_XF_REG).u32(static_cast<uint32_t>(words.size() - 1) << 16 | address);
    for (uint32_t w : words) u32(w);
    return *this;
  }
  StreamBuilder& xf_floats(uint16_t address, std::initializer_list<float> values) {
    u8(VX_CMD_LOAD_XF_REG).u32(static_cast<uint32_t>(values.size() - 1) << 16 | address);
    for (float v : values) f32(v);
    return *this;
  }
  // kind is one of VX_CMD_LOAD_INDX_A to _D.
  StreamBuilder& indexed_load(uint8_t kind, uint16_t index, uint32_t count, uint16_t address) {
    return u8(kind).u16(index).u16(static_cast<uint16_t>((count - 1) << 12 | (address & 0xFFF)));
  }
  StreamBuilder& escape(uint16_t sub) { return u8(VX_CMD_VESPER).u16(sub); }
  StreamBuilder& array_base(uint32_t array, uint64_t address, uint32_t size, bool host_order) {
    return escape(static_cast<uint16_t>(VX_VESPER_LOAD_ARRAYBASE + array))
        .u64(address).u32(size).u8(host_order ? 1 : 0);
  }
  // A draw: opcode = kind | vertex format, then the count and the vertices.
  StreamBuilder& draw(uint8_t opcode, uint16_t count, const void* vertices, size_t size) {
    return u8(opcode).u16(count).raw(vertices, size);
  }
  StreamBuilder& draw_sized(uint8_t opcode, const void* vertices, uint32_t size) {
    return escape(VX_VESPER_DRAW_SIZED).u8(opcode).u32(size).raw(vertices, size);
  }
  StreamBuilder& draw_indexed(uint8_t opcode, uint16_t vertex_count,
                              const std::vector<uint16_t>& indices, const void* vertices,
                              size_t size) {
    escape(VX_VESPER_DRAW_INDEXED).u8(opcode).u16(vertex_count);
    u32(static_cast<uint32_t>(indices.size()));
    raw(indices.data(), indices.size() * 2);
    return raw(vertices, size);
  }
  StreamBuilder& label(uint16_t sub, std::string_view text) {
    escape(sub).u16(static_cast<uint16_t>(text.size()));
    return raw(text.data(), text.size());
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace vesper::vx::cmd
