// File: qstl/audio/output.h
//
// The audio output half of the console's audio interface: the enable gate,
// output gains and debug switches the settings set, the DMA entry points
// the kit calls, and the push thread that plays each DMA block on one SDL
// playback stream (16-bit stereo, 32000 Hz) and raises the emulated DMA
// interrupt. Gains and switches are plain values read without locking;
// the DMA entries take the DMA mutex; any thread may call them.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "qstl/os/interrupt.h"

namespace qstl::audio {

// Whether audio runs at all: `audio.enabled` read at the first call and kept
// for the life of the process.
bool is_enabled();

// Gains, each clamped to [0, 1].
void set_master_volume(float gain);
void set_main_gain(float gain);
void set_system_sound_mix(bool on, float gain);
float master_volume();
float main_target_gain();
bool system_sound_mix_on();
float system_sound_target_gain();

void set_debug_flags(bool statistics, bool voice_log);
bool stats_enabled();
bool voice_log_enabled();
// The raw dump path (null stores none); read once, when the push thread
// starts.
void set_dump_path(const char* path);

// Statistics counters, incremented atomically.
struct Counters {
  std::atomic<std::uint32_t> dma_irqs{0};
  std::atomic<std::uint32_t> dsp_frames{0};
  std::atomic<std::uint32_t> dsp_mails{0};
  std::atomic<std::uint32_t> voices_started{0};
};
Counters& counters();

// Audio-interface entry points.
using DmaCallback = void (*)();
void ai_init(void* unused);
void ai_init_dma(const void* block, std::uint32_t length);
// Does nothing when audio is disabled; otherwise opens the stream if there
// is none (a failure is logged and retried at the next call), marks DMA
// running and starts the push thread once.
void ai_start_dma();
void ai_stop_dma();
DmaCallback ai_register_dma_callback(DmaCallback callback);
void ai_set_dsp_sample_rate(int code);
int ai_get_dsp_sample_rate();
// Stops DMA and destroys the stream for good; the push thread ends at its
// next push. Safe when output never started.
void shutdown();
// The exit and restart paths' name for shutdown.
void stop_output();
// Older names of the master volume.
void set_output_gain(float gain);
float output_gain();

// The push thread's body (started detached by the first ai_start_dma):
// waits in 2 ms steps while DMA is stopped, no block is set or no device
// is open; pushes the current block (see push_block), then waits up to
// 30 ms for a new one; ends once shutdown destroyed the stream.
void push_thread_main();

// Runs the kit's DMA callback; raised as a host interrupt.
void dma_interrupt_handler(void* unused);

// --- A headless run: the DMA follows the ticks ---
//
// A headless run does not play in real time, so the output's pace cannot
// come from the device: the push thread is never started and the DSP's
// timing thread raises nothing. Instead each headless tick calls
// step_headless_output with its retraces, on the game thread, after the
// movie's retraces. For each retrace it counts the retrace's share of the
// output rate (32000 Hz, or 48000 Hz for DSP rate code 1) and, for each
// whole DMA block then due, delivers the block as a push does (channel
// exchange, the device's stream unless more than two blocks are queued
// there, the dump), raises the DMA interrupt and runs it at once, then
// hands the DSP's queued sub-frame mails one by one the same way. Does
// nothing while DMA is stopped or audio is disabled; time does not count
// then.
void step_headless_output(int retraces);
// Whether this run's output follows the ticks (a headless run, read at
// the first call).
bool output_follows_ticks();

// --- The push thread's work, one block at a time ---

// 44-byte WAV header for an open-ended 16-bit stereo 32000 Hz stream.
std::array<std::uint8_t, 44> wav_header();
// Opens the dump file named by the dump path and writes the header; null
// when the path is empty or the file cannot be created.
std::FILE* open_dump_file();
// Copies `length` bytes of console DMA words (right channel first) into
// `out` with every left/right pair exchanged; a trailing odd sample is
// copied as it is. `out` grows to length / 2 samples and never shrinks.
void swap_channels(const void* block, std::uint32_t length, std::vector<std::int16_t>& out);

// Where pushed blocks go: the SDL stream in the program.
class OutputSink {
 public:
  virtual ~OutputSink();
  virtual int queued_bytes() = 0;
  virtual void put(const void* data, int bytes) = 0;
};

struct PushState {
  std::vector<std::int16_t> buffer;
  std::FILE* dump = nullptr;
  std::int64_t last_raise_count = -1;
  std::chrono::steady_clock::time_point last_raise{};
  std::chrono::steady_clock::time_point last_stats{};
  void (*raise)(qstl::os::HostInterruptFn, void*) = qstl::os::raise_host_interrupt;
};

enum class PushResult { kPushed, kQueueFull };

// One push: with more than 2 x length bytes queued returns kQueueFull and
// touches nothing; otherwise converts and hands the block to the sink (and
// the dump), then raises the DMA interrupt when `count` is a new block or
// more than 50 ms passed since the last raise.
// Converts the block into state.buffer and hands it to the sink (when not
// null) and the dump (when open).
void deliver_block(PushState& state, OutputSink* sink, const void* block, std::uint32_t length);

// How many whole DMA blocks of `length` bytes (16-bit stereo frames) one
// retrace (1001/60000 s) makes due at `rate` Hz: adds rate x 1001 to
// `carry` (counted in 1/60000 frames) and takes one block's worth out of it
// for each block due. A block shorter than one frame is never due.
int blocks_due_in_retrace(std::uint64_t& carry, int rate, std::uint32_t length);

PushResult push_block(PushState& state, OutputSink& sink, const void* block,
                      std::uint32_t length, std::uint32_t count,
                      std::chrono::steady_clock::time_point now);

// How long the push waits after finding `queued` bytes in a stream of
// 16-bit stereo at `rate` Hz too many for a block of `length`: until the
// stream has played down to two blocks, at least 1 ms and at most 20 ms.
std::chrono::microseconds queue_full_wait(int queued, std::uint32_t length, int rate);

}  // namespace qstl::audio
