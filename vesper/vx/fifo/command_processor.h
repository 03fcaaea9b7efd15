// File: vx/fifo/command_processor.h
//
// The command processor: decodes one published stretch of the command
// stream into the emulated VX state and hands draws, copies and passes to
// the renderer and the texture system. It never trusts the stream: every
// field is bounds-checked, and a malformed stream stops decoding with an
// error value (which the FIFO reports as fatal). FIFO processor thread,
// under the FIFO mutex.
#pragma once

#include <cstdint>
#include <optional>

#include "vx/fifo/reader.h"

namespace vesper::vx::cmd {

struct RunResult {
  uint32_t consumed = 0;   // bytes decoded
  bool draw_done = false;  // stopped right after a draw-done token
  std::optional<DecodeError> error;  // set: the stream is malformed here
};

// Decodes from the start of data until the end, a draw-done token or an
// error. A zero size consumes nothing.
RunResult decode_commands(const uint8_t* data, uint32_t size);

// The packed form: consumed bytes in the low 32 bits, bit 32 after a
// draw-done token. Fatal on a malformed stream.
uint64_t command_processor(const uint8_t* data, uint32_t size);

// Host memory that the stream points at (vertex arrays for indexed loads
// and uploads) is read only when the guard accepts the range; no guard
// means the writers' addresses are trusted. The fuzz target installs one.
using HostMemoryGuard = bool (*)(uint64_t address, uint64_t size);
void set_host_memory_guard(HostMemoryGuard guard);
bool host_memory_readable(uint64_t address, uint64_t size);
bool has_host_memory_guard();

}  // namespace vesper::vx::cmd
