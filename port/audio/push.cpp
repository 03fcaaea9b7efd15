// The push thread's per-block work: channel exchange, the raw dump and
// the rule for when a push raises the DMA interrupt; and how many blocks
// a headless run's retrace makes due.
#include <algorithm>
#include <cstring>

#include "qstl/audio/output.h"

namespace qstl::audio {

// Takes finished blocks of 16-bit stereo from the console side to the host's audio sink.
// push_block first checks how much the sink still holds, then deliver_block swaps the channels
// into the PushState's buffer, which both the sink and the optional dump read from. The interrupt
// is raised last, so the block is handed over before the handler is raised. queue_full_wait turns
// the same two-block limit into a waiting time, and blocks_due_in_retrace keeps its remainder in
// the caller's carry between calls.
OutputSink::~OutputSink() = default;

std::array<std::uint8_t, 44> wav_header() {
  std::array<std::uint8_t, 44> h{};
  auto put32 = [&h](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&h](int at, std::uint16_t v) {
    h[at] = static_cast<std::uint8_t>(v);
    h[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(&h[0], "RIFF", 4);
  put32(4, 0x7FFFFFFF);  // never corrected: the dump has no known end
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 2);
  put32(24, 32000);
  put32(28, 128000);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&h[36], "data", 4);
  put32(40, 0x7FFFFFFF);
  return h;
}

void swap_channels(const void* block, std::uint32_t length, std::vector<std::int16_t>& out) {
  const std::size_t samples = length / 2;
  // The buffer grows but never shrinks, so callers must take the valid size from length, not from
  // out.size().
  if (out.size() < samples) out.resize(samples);
  const auto* in = static_cast<const std::uint8_t*>(block);
  std::size_t k = 0;
  // The console's DMA words hold the right channel first; SDL wants left.
  for (; k + 1 < samples; k += 2) {
    std::memcpy(&out[k], in + 2 * (k + 1), 2);
    std::memcpy(&out[k + 1], in + 2 * k, 2);
  }
  // An odd sample count leaves one without a partner, copied unswapped: 5 samples come out in the
  // order 1, 0, 3, 2, 4.
  if (k < samples) std::memcpy(&out[k], in + 2 * k, 2);
}

void deliver_block(PushState& state, OutputSink* sink, const void* block, std::uint32_t length) {
  swap_channels(block, length, state.buffer);
  // Masking the low bit drops a stray odd byte, so the sink gets whole samples, the same ones the
  // dump writes.
  if (sink != nullptr) sink->put(state.buffer.data(), static_cast<int>(length & ~1u));
  if (state.dump != nullptr) {
    std::fwrite(state.buffer.data(), 2, length / 2, state.dump);
    std::fflush(state.dump);
  }
}

int blocks_due_in_retrace(std::uint64_t& carry, int rate, std::uint32_t length) {
  // A retrace lasts 1001/60000 s, so both sides are scaled by 60000 to stay in whole numbers. At
  // 32000 Hz with 640-byte blocks (160 frames), a block costs 9,600,000 and a retrace adds
  // 32,032,000: 3 blocks are due and 3,232,000 carries over, until the third retrace yields 4.
  const std::uint64_t block = std::uint64_t{length / 4} * 60000;
  if (block == 0 || rate <= 0) return 0;
  carry += static_cast<std::uint64_t>(rate) * 1001;
  int due = 0;
  while (carry >= block) {
    carry -= block;
    ++due;
  }
  return due;
}

PushResult push_block(PushState& state, OutputSink& sink, const void* block,
                      std::uint32_t length, std::uint32_t count,
                      std::chrono::steady_clock::time_point now) {
  if (static_cast<std::int64_t>(sink.queued_bytes()) > 2 * std::int64_t{length}) {
    return PushResult::kQueueFull;
  }
  deliver_block(state, &sink, block, length);
  // The same count within 50 ms still delivers its block but raises nothing. Repeats leave
  // last_raise alone: after a raise at 0 ms, pushes at 20 and 40 ms stay quiet and one at 60 ms
  // raises again.
  const bool repeat = state.last_raise_count == std::int64_t{count} &&
                      now - state.last_raise <= std::chrono::milliseconds(50);
  if (!repeat) {
    state.last_raise_count = count;
    state.last_raise = now;
    state.raise(dma_interrupt_handler, nullptr);
  }
  return PushResult::kPushed;
}

std::chrono::microseconds queue_full_wait(int queued, std::uint32_t length, int rate) {
  const std::int64_t excess = std::int64_t{queued} - 2 * std::int64_t{length};
  // Time for the excess over two blocks to play at 4 bytes a frame. With 2560 bytes queued,
  // 640-byte blocks and 32000 Hz, 1280 bytes take 10,000 us. A rate of zero or less gives 0, which
  // the clamp lifts to 1 ms.
  const std::int64_t us = rate > 0 ? excess * 1'000'000 / (std::int64_t{rate} * 4) : 0;
  return std::chrono::microseconds(std::clamp<std::int64_t>(us, 1000, 20'000));
}

}  // namespace qstl::audio
