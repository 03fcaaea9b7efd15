// The command FIFO: growth, display-list redirection, publishing and the
// processor thread.
#include "vx/fifo/fifo.h"

#include <cstdlib>

#include "vesper/log.h"
#include "vesper/thread_settings.h"
#include "vx/fifo/command_processor.h"
#include "vx/fifo/draw.h"

namespace vesper::vx::fifo {
namespace {

// Collects command bytes from the writing thread and has them decoded in stream order, on a
// processor thread or on the publishing thread itself. Writes append at write_pos, publishing
// moves the published offset forward, and process_range decodes up to it and advances processed,
// on which publish waits. base_offset ties the growing stream offsets to the buffer, which is
// reused from its start after a full publish. The mutex keeps buffer and base_offset steady while
// a run is decoded.
constexpr Module kLog{"vesper::vx::fifo"};
constexpr uint32_t kInitialCapacity = 0x10000;
// write_pos and capacity are 32-bit, so sizes are computed in 64 bits and held to this limit
// before they are narrowed.
constexpr uint64_t kMaxCapacity = 0xFFFFFFFF;
// In immediate mode every finished primitive is published.
constexpr uint32_t kPublishThreshold = 1;

// Set while a processor thread exists; game thread.
bool g_processor_running = false;
// Set while the FIFO decodes on its publishing thread; game thread.
bool g_inline = false;

// The count changes before the notification, so a waiter holding the older value either sees the
// change or is woken.
void wake_processor(FifoState& f) {
  f.wake_count.fetch_add(1, std::memory_order_acq_rel);
  f.wake_count.notify_all();
}

uint32_t pos_of(const FifoState& f) { return f.write_pos.load(std::memory_order_relaxed); }

void processor_main(std::stop_token stop) {
  apply_thread_settings({"Vesper FIFO processor", 1, 1});
  FifoState& f = state();
  // A stop request wakes a sleeping processor.
  std::stop_callback wake_on_stop(stop, [&f] { wake_processor(f); });
  for (;;) {
    // wake_count first: a publish landing after these loads changes it, so
    // the wait below returns at once and no wake-up is lost.
    const uint32_t w = f.wake_count.load(std::memory_order_acquire);
    const uint64_t p = f.processed.load(std::memory_order_acquire);
    const uint64_t e = f.published.load(std::memory_order_acquire);
    if (p == e) {
      // Only when nothing published remains: shutdown decodes everything.
      if (stop.stop_requested()) break;
      f.wake_count.wait(w, std::memory_order_acquire);
      continue;
    }
    // e is a snapshot. Commands published during the decoding are found on the next turn, before
    // any wait.
    process_range(e);
  }
}

void stop_processor() {
  FifoState& f = state();
  // The join returns only after all published commands are decoded, because the processor leaves
  // its loop only when both offsets are equal. Without a running thread this step is skipped, so
  // repeated calls do nothing more.
  if (f.thread.joinable()) {
    f.thread.request_stop();
    f.thread.join();
  }
  f.thread = std::jthread();
  g_processor_running = false;
}

}  // namespace

namespace detail {
FifoState* const g_fifo = new FifoState;  // one FIFO for the whole run
}

void write_data(const void* data, uint32_t count) {
  FifoState& f = state();
  const uint32_t pos = pos_of(f);
  const uint64_t needed = static_cast<uint64_t>(pos) + count;
  if (needed > kMaxCapacity) kLog.fatal("fifo::write_data: buffer size overflow");
  // Doubling keeps reallocations rare, and a large write gets exactly what it needs. At position
  // 65536 of a full 65536-byte buffer, 4 more bytes give a capacity of 131072, while 200000 more
  // give 265536.
  uint64_t capacity = std::max<uint64_t>(needed, static_cast<uint64_t>(f.capacity) * 2);
  if (capacity > kMaxCapacity) capacity = kMaxCapacity;
  void* grown;
  if (g_processor_running) {
    // The processor decodes in place: never let it see a moved buffer.
    std::lock_guard lock(f.mutex);
    // realloc leaves the old block valid when it fails, so the pointer is replaced only on
    // success.
    grown = std::realloc(f.buffer, capacity);
    if (grown != nullptr) f.buffer = static_cast<uint8_t*>(grown);
  } else {
    grown = std::realloc(f.buffer, capacity);
    if (grown != nullptr) f.buffer = static_cast<uint8_t*>(grown);
  }
  if (grown == nullptr) kLog.fatal("fifo::write_data: failed to allocate {} bytes", capacity);
  // The copy needs no lock: bytes from pos on are not yet published, so the processor does not
  // read them.
  std::memcpy(f.buffer + pos, data, count);
  f.write_pos.store(static_cast<uint32_t>(needed), std::memory_order_relaxed);
  f.capacity = static_cast<uint32_t>(capacity);
}

uint32_t write_position() { return pos_of(state()); }

const uint8_t* buffer_data() { return state().buffer; }

void patch_u32(uint32_t offset, uint32_t value) {
  FifoState& f = state();
  const uint32_t pos = pos_of(f);
  // Testing offset > pos first keeps pos - offset from wrapping. With 10 bytes written, offset 6
  // is the last one accepted.
  if (f.dl_mode || offset > pos || pos - offset < 4) {
    kLog.fatal("fifo::patch_u32: invalid patch offset {} (buffer size {})", offset, pos);
  }
  // published counts from the start of the stream, so base_offset is added first. With base 1000
  // and published 1024, offset 20 means 1020 and is refused, as the processor may already be
  // reading it.
  if (f.base_offset + offset < f.published.load(std::memory_order_acquire)) {
    kLog.fatal("fifo::patch_u32: offset {} is below the published watermark", offset);
  }
  uint8_t* p = f.buffer + offset;
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

bool in_display_list() { return state().dl_mode; }

void begin_display_list(void* buffer, uint32_t capacity) {
  FifoState& f = state();
  f.dl_mode = true;
  f.dl_buffer = static_cast<uint8_t*>(buffer);
  f.dl_capacity = capacity;
  f.dl_length = 0;
}

uint32_t end_display_list() {
  FifoState& f = state();
  f.dl_mode = false;
  // Rounds up to a multiple of 32: 45 becomes 64, and 64 stays. With a capacity of 50 the padding
  // stops at 50. The zeros are stored directly because dl_mode is already off and write would send
  // them to the FIFO.
  const uint32_t padded = (f.dl_length + 31) & ~31u;
  while (f.dl_length < padded && f.dl_length < f.dl_capacity) {
    f.dl_buffer[f.dl_length++] = 0;  // NOP
  }
  // The padded length, or what the capacity allowed.
  const uint32_t length = f.dl_length;
  f.dl_buffer = nullptr;
  f.dl_capacity = 0;
  f.dl_length = 0;
  return length;
}

void publish() {
  FifoState& f = state();
  const uint32_t pos = pos_of(f);
  // publish_async does not rewind write_pos, so zero here means that no earlier asynchronous
  // stretch is still waiting to be decoded.
  if (pos == 0) return;
  const uint64_t end = f.base_offset + pos;
  // The release store makes the command bytes visible to a processor that loads the new offset
  // with acquire.
  f.published.store(end, std::memory_order_release);
  if (g_processor_running) {
    wake_processor(f);
    uint64_t p = f.processed.load(std::memory_order_acquire);
    // processed may advance in several steps, so each wake-up reloads it and tests again.
    while (p < end) {
      f.processed.wait(p, std::memory_order_acquire);
      p = f.processed.load(std::memory_order_acquire);
    }
  } else {
    // No processor thread (decoding inline, before init or after
    // shutdown): waiting would never end, so decode on this thread.
    process_range(end);
  }
  {
    std::lock_guard lock(f.mutex);
    // Stream offset end now lies at buffer byte 0. Both fields change under one lock because
    // process_range checks its range against their sum.
    f.base_offset = end;
    f.write_pos.store(0, std::memory_order_relaxed);
  }
  f.draw_count = 0;
}

void publish_async() {
  FifoState& f = state();
  if (!f.immediate || f.dl_mode) return;
  const uint64_t end = f.base_offset + pos_of(f);
  if (f.published.load(std::memory_order_relaxed) < end) {
    f.draw_count = 0;
    f.published.store(end, std::memory_order_release);
    // After shutdown g_inline is still false, so nothing is decoded here; the next publish does it
    // on its own thread.
    if (g_inline) {
      process_range(end);
    } else {
      wake_processor(f);
    }
  }
}

void note_draw() {
  FifoState& f = state();
  if (!f.immediate || f.dl_mode) return;
  if (++f.draw_count >= kPublishThreshold) publish_async();
}

void begin_frame() { state().immediate = true; }

void end_frame() {
  state().immediate = false;
  // The processor is idle after the frame's synchronous publish; the
  // mutex orders this with any run still finishing.
  std::lock_guard lock(state().mutex);
  cmd::reset_frame_caches();
}

void clear_buffer() {
  FifoState& f = state();
  const uint64_t processed = f.processed.load(std::memory_order_acquire);
  if (processed != f.published.load(std::memory_order_acquire)) {
    kLog.fatal("fifo::clear_buffer: published commands are still pending");
  }
  std::lock_guard lock(f.mutex);
  // Only bytes past the published mark are dropped. With base 900, processed 1000 and write_pos
  // 150, stream bytes 1000 to 1049 go, and the next write starts at 1000 again.
  f.base_offset = processed;
  f.write_pos.store(0, std::memory_order_relaxed);
  f.draw_count = 0;
}

void init(Decoding decoding) {
  // The processor must be gone before its buffer is freed and the offsets are reset.
  stop_processor();
  FifoState& f = state();
  std::free(f.buffer);
  f.buffer = static_cast<uint8_t*>(std::malloc(kInitialCapacity));
  if (f.buffer == nullptr) kLog.fatal("fifo::init: failed to allocate {} bytes", kInitialCapacity);
  f.capacity = kInitialCapacity;
  f.write_pos.store(0, std::memory_order_relaxed);
  f.dl_mode = false;
  f.dl_buffer = nullptr;
  f.dl_capacity = 0;
  f.dl_length = 0;
  f.immediate = false;
  f.draw_count = 0;
  f.base_offset = 0;
  f.published.store(0);
  f.processed.store(0);
  f.wake_count.store(0);
  f.draw_done_callback.store(nullptr);
  g_inline = decoding == Decoding::kInline;
  if (g_inline) return;
  // The thread starts last because it reads the offsets at once and must find them reset.
  f.thread = std::jthread(processor_main);
  g_processor_running = true;
}

void shutdown() { stop_processor(); }

DrawDoneCallback exchange_draw_done_callback(DrawDoneCallback callback) {
  return state().draw_done_callback.exchange(callback, std::memory_order_acq_rel);
}

void process_range(uint64_t end) {
  FifoState& f = state();
  uint64_t p = f.processed.load(std::memory_order_acquire);
  while (p < end) {
    cmd::RunResult run;
    {
      std::lock_guard lock(f.mutex);
      const uint64_t buffered_end = f.base_offset + pos_of(f);
      if (p < f.base_offset || end > buffered_end) {
        kLog.fatal("FIFO processing range [{}, {}) is outside buffered range [{}, {})", p, end,
                   f.base_offset, buffered_end);
      }
      // With base 1000, p 1016 and end 1080, this decodes 64 bytes from buffer byte 16. The check
      // above keeps the length within 32 bits.
      run = cmd::decode_commands(f.buffer + (p - f.base_offset), static_cast<uint32_t>(end - p));
    }
    if (run.error) {
      const Module module{run.error->module};
      module.fatal("{}", run.error->message);
    }
    // Zero progress would repeat this loop forever, and too much would carry processed past end.
    if (run.consumed == 0 || run.consumed > end - p) {
      kLog.fatal("FIFO processor made invalid progress: processed {} of {} remaining bytes",
                 run.consumed, end - p);
    }
    // The callback runs after the lock is released, so it can take the FIFO mutex itself. It also
    // runs before processed advances, so a waiting publish does not return ahead of it.
    if (run.draw_done) {
      if (DrawDoneCallback callback = f.draw_done_callback.load(std::memory_order_acquire)) {
        callback();
      }
    }
    p += run.consumed;
    f.processed.store(p, std::memory_order_release);
    f.processed.notify_all();
  }
}

}  // namespace vesper::vx::fifo
