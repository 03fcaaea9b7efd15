// File: vesper/vx/display_list.h
//
// Recording and replay of display lists. Between begin and end every VX
// write goes into the caller's buffer instead of the FIFO; a call copies a
// list's bytes into the current stream, so the processor always decodes
// one self-contained stream. The shadow never learns what a list sets.
// Game thread only.
#pragma once

#include <cstdint>

namespace vesper::vx {

// Flushes dirty state into the FIFO, saves the shadow and sends every
// later write into the buffer. Values that do not fit the remaining
// capacity are dropped silently. Recordings do not nest.
void begin_display_list(void* buffer, uint32_t capacity);
// Flushes dirty state into the list, pads it with no-operation bytes to a
// multiple of 32 (never past the capacity), restores the saved shadow and
// returns the padded length.
uint32_t end_display_list();
// Flushes dirty state, appends the list's bytes unchanged (while
// recording, the whole block is dropped when it does not fit) and
// publishes early in immediate mode.
void call_display_list(const void* list, uint32_t size);

}  // namespace vesper::vx
