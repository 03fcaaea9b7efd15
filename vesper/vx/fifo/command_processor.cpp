// The decode loop of the command stream: opcode dispatch, indexed XF
// loads, unrecognised opcodes.
#include "vx/fifo/command_processor.h"

#include <fmt/format.h>

#include <algorithm>

#include "vesper/log.h"
#include "vx/command_ids.h"
#include "vx/fifo/draw.h"
#include "vx/fifo/escape.h"
#include "vx/fifo/registers.h"
#include "vx/state.h"

namespace vesper::vx::cmd {
namespace {

// Walks the command stream one opcode at a time. decode_commands sets a Reader on the bytes and
// calls decode_one until the end, a draw-done write or an error; decode_one reads the operands and
// passes them to the CP, XF and BP register writers, the escape decoder or the draw decoder. A
// failing step returns false with its error held in the Reader, and that ends the loop.
// command_processor wraps this, turning an error into a fatal log entry and the result into one
// 64-bit number.
constexpr Module kLog{"vesper::vx::fifo"};
constexpr const char* kModule = "vesper::vx::fifo";

HostMemoryGuard g_guard = nullptr;  // processor thread; set while idle

bool indexed_load(Reader& r, uint8_t kind) {
  // Load opcodes lie 8 apart, so the quotient counts arrays on from the position matrices.
  const uint32_t array_id = VX_POS_MTX_ARRAY + (kind - VX_CMD_LOAD_INDX_A) / 8;
  uint16_t index, load;
  if (!r.u16(index) || !r.u16(load)) return false;
  // The top four bits hold the word count minus one: 0xB078 loads 12 words to address 0x078.
  const uint32_t n = (load >> 12) + 1;
  const uint16_t address = load & 0xFFF;
  const Array& array = state().arrays[array_id];
  const uint64_t offset = static_cast<uint64_t>(array.stride) * index;
  const uint32_t length = 4 * n;
  if (array.address == 0) {
    return r.fail(kModule, fmt::format("indexed XF load from unmapped array {}", array_id));
  }
  // Testing offset first keeps array.size - offset from wrapping. Size 100 with offset 80 leaves
  // 20 bytes, too few for 12 words.
  if (offset > array.size || array.size - offset < length) {
    return r.fail(kModule,
                  fmt::format("indexed XF load outside array {}: offset={}, size={}, array size={}",
                              array_id, offset, length, array.size));
  }
  if (!host_memory_readable(array.address + offset, length)) {
    return r.fail(kModule, fmt::format("indexed XF load from unreadable memory in array {}",
                                       array_id));
  }
  const auto* words = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(array.address + offset));
  xf_memory_write(address, words, n, array.host_order == 0);
  return true;
}

bool unknown_opcode(Reader& r, uint8_t opcode, uint32_t pos) {
  const uint32_t begin = pos >= 16 ? pos - 16 : 0;
  const uint32_t end = std::min(pos + 17, r.size());
  kLog.error("  hex dump (pos {}-{}):{}", begin, end - 1, hex_dump(r.data(), begin, end, pos));
  return r.fail(kModule,
                fmt::format("command_processor: unknown opcode 0x{:02X} at pos {}", opcode, pos));
}

// One command at the reader's position; false on an error.
bool decode_one(Reader& r, bool& draw_done) {
  const uint32_t pos = r.position();
  uint8_t opcode;
  if (!r.u8(opcode)) return false;
  const uint8_t kind = opcode & 0xF8;
  switch (kind) {
    case VX_CMD_NOP: return true;
    case VX_CMD_LOAD_CP_REG: {
      uint8_t reg;
      uint32_t value;
      if (!r.u8(reg) || !r.u32(value)) return false;
      cp_write(reg, value);
      return true;
    }
    case VX_CMD_LOAD_XF_REG: {
      uint32_t header;
      const uint8_t* words = nullptr;
      if (!r.u32(header)) return false;
      const uint32_t n = (header >> 16) + 1;
      if (!r.span(4 * n, words)) return false;
      xf_write(static_cast<uint16_t>(header & 0xFFFF), words, n);
      return true;
    }
    case VX_CMD_LOAD_INDX_A:
    case VX_CMD_LOAD_INDX_B:
    case VX_CMD_LOAD_INDX_C:
    case VX_CMD_LOAD_INDX_D: return indexed_load(r, kind);
    case VX_CMD_CALL_DL:
      kLog.warn("Ignoring nested VX_CMD_CALL_DL");
      // The operands still have to be skipped, or the next opcode would be read from their bytes.
      return r.skip(8);
    case VX_CMD_INVL_VC:
      for (Array& array : state().arrays) array.uploaded = 0;
      state().dirty |= kDirtyArrays;
      return true;
    case VX_CMD_VESPER: return decode_escape(r);
    case VX_CMD_LOAD_BP_REG: {
      uint32_t word;
      if (!r.u32(word)) return false;
      bp_write(word);
      // Set only after the write has been applied; decode_commands clears the flag before each
      // command.
      draw_done = (word >> 24) == BP_REG_DRAW_DONE_ID;
      return true;
    }
    default: break;
  }
  // Kinds that are no drawable primitive also come this way and are refused in decode_draw.
  if (kind >= 0x80) {
    uint16_t count;
    if (!r.u16(count)) return false;
    return decode_draw(kind, opcode & 7, count, r, pos);
  }
  return unknown_opcode(r, opcode, pos);
}

}  // namespace

void set_host_memory_guard(HostMemoryGuard guard) { g_guard = guard; }
bool has_host_memory_guard() { return g_guard != nullptr; }

bool host_memory_readable(uint64_t address, uint64_t size) {
  return g_guard == nullptr || g_guard(address, size);
}

RunResult decode_commands(const uint8_t* data, uint32_t size) {
  RunResult result;
  Reader r(data, size);
  while (!r.at_end()) {
    bool draw_done = false;
    if (!decode_one(r, draw_done)) {
      // This can lie inside the failing command, past operands already read; the effects of
      // earlier commands stay.
      result.consumed = r.position();
      result.error = r.error();
      return result;
    }
    if (draw_done) {
      result.draw_done = true;
      break;
    }
  }
  result.consumed = r.position();
  return result;
}

uint64_t command_processor(const uint8_t* data, uint32_t size) {
  const RunResult result = decode_commands(data, size);
  if (result.error) {
    const Module module{result.error->module};
    module.fatal("{}", result.error->message);
  }
  // 40 bytes up to a draw-done give 0x100000028. The 1 must be 64 bits wide for the shift by 32.
  return result.consumed | (result.draw_done ? 1ull << 32 : 0);
}

}  // namespace vesper::vx::cmd
