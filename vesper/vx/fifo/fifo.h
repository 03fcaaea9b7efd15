// File: vx/fifo/fifo.h
//
// The command FIFO: one growable byte buffer that every VX writer appends
// console command bytes to, and the "Vesper FIFO processor" thread that
// decodes published stretches of it into the emulated VX state and draws.
//
// Threads: the game thread writes, patches and publishes; the processor
// thread reads. They meet in two 64-bit stream offsets:
//   published  release-stored by the writer, acquire-loaded by the processor
//   processed  release-stored by the processor, acquire-loaded by publish
// and wake_count, bumped (then notify_all) to wake the processor. Stream
// offsets only grow; stream offset o lies at buffer byte o - base_offset.
// The FIFO mutex keeps the buffer from moving while it is decoded: the
// processor holds it for a whole run, the slow write only around the
// reallocation, publish and clear_buffer to reset base_offset/write_pos.
//
//   base_offset      processed   published      base_offset + write_pos
//        |---decoded---|---pending---|---unpublished---|....free....|
//        buffer[0]                                          capacity
//
// Every failure here is fatal (module "vesper::vx::fifo").
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

namespace vesper::vx::fifo {

using DrawDoneCallback = void (*)();

struct FifoState {
  // Writer thread's, except where noted.
  uint8_t* buffer = nullptr;  // C heap; moved only under mutex
  // Relaxed: plain loads and stores, atomic only so that the processor's
  // range check under the mutex reads a whole value.
  std::atomic<uint32_t> write_pos{0};
  uint32_t capacity = 0;
  bool dl_mode = false;
  uint8_t* dl_buffer = nullptr;  // not owned
  uint32_t dl_capacity = 0;
  uint32_t dl_length = 0;
  bool immediate = false;
  uint32_t draw_count = 0;
  uint64_t base_offset = 0;  // the processor reads it under mutex

  std::atomic<uint64_t> published{0};
  std::atomic<uint64_t> processed{0};
  std::atomic<uint32_t> wake_count{0};
  std::atomic<DrawDoneCallback> draw_done_callback{nullptr};

  std::jthread thread;  // the processor; not joinable when none runs
  std::mutex mutex;     // the FIFO mutex, separate from every other lock
};

namespace detail {
extern FifoState* const g_fifo;
}
inline FifoState& state() { return *detail::g_fifo; }

// The slow path of a write: grows the buffer (fatal past 0xFFFFFFFF bytes
// or when the allocation fails), then appends.
void write_data(const void* data, uint32_t count);

// Appends count bytes: into the display list while one is recorded (the
// whole write is dropped silently when it does not fit), else into the
// FIFO. The common case is a bounds check and a copy: no lock, no atomic.
inline void write(const void* data, uint32_t count) {
  FifoState& f = state();
  if (f.dl_mode) {
    if (f.dl_capacity - f.dl_length >= count) {
      std::memcpy(f.dl_buffer + f.dl_length, data, count);
      f.dl_length += count;
    }
    return;
  }
  const uint32_t pos = f.write_pos.load(std::memory_order_relaxed);
  if (f.capacity - pos >= count) {
    std::memcpy(f.buffer + pos, data, count);
    f.write_pos.store(pos + count, std::memory_order_relaxed);
    return;
  }
  write_data(data, count);
}

// Big-endian field writers.
inline void write_u8(uint8_t v) { write(&v, 1); }
inline void write_u16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  write(b, 2);
}
inline void write_u32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  write(b, 4);
}
inline void write_u64(uint64_t v) {
  write_u32(static_cast<uint32_t>(v >> 32));
  write_u32(static_cast<uint32_t>(v));
}
inline void write_f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  write_u32(bits);
}

uint32_t write_position();
const uint8_t* buffer_data();
// Overwrites 4 written bytes at a buffer offset, big-endian. Fatal inside a
// display list, outside the written bytes, or below the published mark.
void patch_u32(uint32_t offset, uint32_t value);

bool in_display_list();
void begin_display_list(void* buffer, uint32_t capacity);
// Pads with NOPs to a multiple of 32 (never past the capacity) and returns
// the padded length, at most the bytes actually held.
uint32_t end_display_list();

// Returns when everything written so far has been decoded, then reuses the
// buffer from its start. Returns at once when nothing was written.
void publish();
// In immediate mode and outside a display list: makes what was written
// visible to the processor without waiting (decoding inline: decodes it).
void publish_async();
// After each finished primitive; publishes early in immediate mode.
void note_draw();
void begin_frame();
// Leaves immediate mode and forgets the draw submission's per-frame ranges.
void end_frame();
// Drops unpublished commands; fatal while published ones are pending.
void clear_buffer();

// Where the published commands are decoded: on the processor thread, or
// on the publishing thread itself, each stretch as it is published (as a
// processor that always kept up would have it).
enum class Decoding { kProcessorThread, kInline };

// (Re)starts the FIFO: stops a running processor, allocates 65536 bytes,
// resets every field, starts the processor thread unless decoding inline.
void init(Decoding decoding = Decoding::kProcessorThread);
// Stops the processor after everything published is decoded, and joins it.
// The buffer stays allocated.
void shutdown();
DrawDoneCallback exchange_draw_done_callback(DrawDoneCallback callback);

// The processor's range step, exposed for tests that run it without the
// thread: decodes from processed up to end.
void process_range(uint64_t end);

}  // namespace vesper::vx::fifo
