// Audio output: the enable gate, gains and switches, the DMA entry points,
// the push thread that feeds the SDL playback stream and a headless run's
// tick-stepped output.
#include "qstl/audio/output.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_log.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/backend_logs.h"
#include "qstl/audio/dsp.h"
#include "qstl/bindings/game_config.h"
#include "qstl/harness.h"

namespace qstl::audio {
namespace {

// The output stream's rate: 16-bit stereo at 32 kHz.
constexpr int kOutputRate = 32000;

float clamp_gain(float g) { return std::clamp(g, 0.0f, 1.0f); }

struct StepState {
  std::uint64_t carry = 0;
  PushState push;
  bool dump_opened = false;
};

struct Output {
  std::mutex dma_mutex;
  std::condition_variable dma_wake;
  const void* block = nullptr;     // guarded by dma_mutex
  std::uint32_t length = 0;        // guarded by dma_mutex
  std::uint32_t start_count = 0;   // guarded by dma_mutex
  bool running = false;            // guarded by dma_mutex
  bool thread_started = false;     // guarded by dma_mutex

  std::mutex stream_mutex;
  SDL_AudioStream* stream = nullptr;  // guarded by stream_mutex
  bool destroyed = false;             // guarded by stream_mutex
  // Mirrors of the two above for the push thread's wait, so it never takes
  // the stream mutex while it holds the DMA mutex.
  std::atomic<bool> stream_open{false};
  std::atomic<bool> stream_gone{false};

  std::mutex dump_mutex;
  std::string dump_path;  // guarded by dump_mutex

  std::atomic<DmaCallback> callback{nullptr};
  std::atomic<int> sample_rate{0};
  // Written by the settings, read by the mixer and the push thread.
  std::atomic<float> master{1.0f};
  std::atomic<float> main_target{1.0f};
  std::atomic<bool> system_mix{false};
  std::atomic<float> system_target{1.0f};
  std::atomic<bool> stats{false};
  std::atomic<bool> voice_log{false};

  // A headless run's stepped output; the game thread's alone.
  StepState step;
};

// Never destroyed: the push thread may still run while the process exits.
Output& output() {
  static Output* o = new Output;
  return *o;
}

class StreamSink final : public OutputSink {
 public:
  explicit StreamSink(SDL_AudioStream* stream) : stream_(stream) {}
  int queued_bytes() override { return SDL_GetAudioStreamQueued(stream_); }
  void put(const void* data, int bytes) override { SDL_PutAudioStreamData(stream_, data, bytes); }

 private:
  SDL_AudioStream* stream_;
};

void open_stream(Output& o) {
  quiet_backend_logs();
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, kOutputRate};
  SDL_AudioStream* stream =
      SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
  if (stream == nullptr) {
    SDL_Log("qstl: could not open an audio device: %s", SDL_GetError());
    return;
  }
  SDL_ResumeAudioStreamDevice(stream);
  std::lock_guard lock(o.stream_mutex);
  o.stream = stream;
  o.stream_open = true;
}

}  // namespace

void push_thread_main() {
  Output& o = output();
  PushState state;
  state.dump = open_dump_file();
  state.last_raise = std::chrono::steady_clock::now();
  state.last_stats = state.last_raise;
  std::unique_lock dma(o.dma_mutex);
  for (;;) {
    // Stopped, no block yet or no device: wait in 2 ms steps.
    while (!o.running || o.block == nullptr || !o.stream_open) {
      if (o.stream_gone) return;
      o.dma_wake.wait_for(dma, std::chrono::milliseconds(2));
    }
    const void* block = o.block;
    const std::uint32_t length = o.length;
    const std::uint32_t count = o.start_count;
    dma.unlock();
    PushResult result;
    std::chrono::microseconds full_wait{0};
    {
      std::lock_guard stream_lock(o.stream_mutex);
      if (o.destroyed || o.stream == nullptr) return;
      StreamSink sink(o.stream);
      const auto now = std::chrono::steady_clock::now();
      result = push_block(state, sink, block, length, count, now);
      if (result == PushResult::kQueueFull) full_wait = queue_full_wait(sink.queued_bytes(), length, kOutputRate);
      if (result == PushResult::kPushed && o.stats && now - state.last_stats > std::chrono::seconds(1)) {
        std::fprintf(stderr,
                     "qstl audio: dma irqs %d, dsp frames %d, mails %d (queued %d pending %d), "
                     "queued %d\n",
                     static_cast<int>(counters().dma_irqs.load()),
                     static_cast<int>(counters().dsp_frames.load()),
                     static_cast<int>(counters().dsp_mails.load()), queued_subframes(),
                     pending_mails(), SDL_GetAudioStreamQueued(o.stream));
        state.last_stats = now;
      }
    }
    if (result == PushResult::kQueueFull) {
      // Until the stream has room again, not a poll every millisecond.
      std::this_thread::sleep_for(full_wait);
      dma.lock();
      continue;
    }
    dma.lock();
    o.dma_wake.wait_for(dma, std::chrono::milliseconds(30),
                        [&] { return o.start_count != count || !o.running; });
  }
}

bool is_enabled() {
  static const bool enabled = qstl::game_config().audio_enabled;
  return enabled;
}

void set_master_volume(float gain) { output().master = clamp_gain(gain); }
void set_main_gain(float gain) { output().main_target = clamp_gain(gain); }
void set_system_sound_mix(bool on, float gain) {
  output().system_mix = on;
  output().system_target = clamp_gain(gain);
}
float master_volume() { return output().master; }
float main_target_gain() { return output().main_target; }
bool system_sound_mix_on() { return output().system_mix; }
float system_sound_target_gain() { return output().system_target; }

void set_debug_flags(bool statistics, bool voice_log) {
  output().stats = statistics;
  output().voice_log = voice_log;
  // The interrupt raiser's trace follows the same switch.
  qstl::os::set_audio_debug(statistics);
}
bool stats_enabled() { return output().stats; }
bool voice_log_enabled() { return output().voice_log; }

void set_dump_path(const char* path) {
  Output& o = output();
  std::lock_guard lock(o.dump_mutex);
  o.dump_path = path ? path : "";
}

std::FILE* open_dump_file() {
  std::string path;
  {
    Output& o = output();
    std::lock_guard lock(o.dump_mutex);
    path = o.dump_path;
  }
  if (path.empty()) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return nullptr;
  const auto header = wav_header();
  std::fwrite(header.data(), 1, header.size(), file);
  std::fflush(file);
  return file;
}

Counters& counters() {
  static Counters* c = new Counters;
  return *c;
}

void ai_init(void*) {}

void ai_init_dma(const void* block, std::uint32_t length) {
  Output& o = output();
  {
    std::lock_guard lock(o.dma_mutex);
    o.block = block;
    o.length = length;
    ++o.start_count;
  }
  o.dma_wake.notify_all();
}

void ai_start_dma() {
  if (!is_enabled()) return;
  Output& o = output();
  const bool stepped = output_follows_ticks();
  if (stepped) dsp().set_stepped(true);
  {
    std::lock_guard lock(o.dma_mutex);
    if (!o.stream_open && !o.stream_gone) open_stream(o);
    o.running = true;
    if (!o.thread_started && !stepped) {
      // A failure to create the thread throws and ends the process.
      std::thread(push_thread_main).detach();
      o.thread_started = true;
    }
  }
  o.dma_wake.notify_all();
}

void ai_stop_dma() {
  Output& o = output();
  {
    std::lock_guard lock(o.dma_mutex);
    o.running = false;
  }
  o.dma_wake.notify_all();
}

DmaCallback ai_register_dma_callback(DmaCallback callback) {
  return output().callback.exchange(callback);
}

void ai_set_dsp_sample_rate(int code) { output().sample_rate = code; }
int ai_get_dsp_sample_rate() { return output().sample_rate; }

void shutdown() {
  Output& o = output();
  {
    std::lock_guard lock(o.dma_mutex);
    o.running = false;
  }
  std::lock_guard lock(o.stream_mutex);
  o.destroyed = true;
  o.stream_gone = true;
  o.stream_open = false;
  if (o.stream != nullptr) SDL_DestroyAudioStream(o.stream);
  o.stream = nullptr;
}

void stop_output() { shutdown(); }
void set_output_gain(float gain) { set_master_volume(gain); }
float output_gain() { return master_volume(); }

bool output_follows_ticks() {
  static const bool follows = qstl::harness::headless();
  return follows;
}

void step_headless_output(int retraces) {
  Output& o = output();
  StepState& step = o.step;
  // The mix never runs more than three blocks ahead of the output, so a
  // DMA block ends in a few dozen mails; the bound only stops a broken
  // kit from holding the tick.
  constexpr int kMaxMailsPerBlock = 64;
  const auto hand_mails = [] {
    Dsp& d = dsp();
    for (int i = 0; i < kMaxMailsPerBlock && d.take_stepped_mail(); ++i) {
      qstl::os::raise_host_interrupt(dsp_interrupt_handler, nullptr);
      qstl::os::run_pending_interrupts();
    }
  };
  hand_mails();
  for (int r = 0; r < retraces; ++r) {
    const void* block = nullptr;
    std::uint32_t length = 0;
    {
      std::lock_guard lock(o.dma_mutex);
      if (!o.running || o.block == nullptr) return;
      block = o.block;
      length = o.length;
    }
    const int rate = o.sample_rate.load() == 1 ? 48000 : 32000;
    for (int due = blocks_due_in_retrace(step.carry, rate, length); due > 0; --due) {
      if (!step.dump_opened) {
        step.dump_opened = true;
        step.push.dump = open_dump_file();
      }
      {
        std::lock_guard stream_lock(o.stream_mutex);
        std::optional<StreamSink> sink;
        if (!o.destroyed && o.stream != nullptr &&
            static_cast<std::int64_t>(SDL_GetAudioStreamQueued(o.stream)) <= 2 * std::int64_t{length}) {
          sink.emplace(o.stream);
        }
        deliver_block(step.push, sink ? &*sink : nullptr, block, length);
      }
      qstl::os::raise_host_interrupt(dma_interrupt_handler, nullptr);
      qstl::os::run_pending_interrupts();
      hand_mails();
      // The interrupt hands the next block over.
      std::lock_guard lock(o.dma_mutex);
      if (!o.running || o.block == nullptr) return;
      block = o.block;
      length = o.length;
    }
  }
}

void dma_interrupt_handler(void*) {
  counters().dma_irqs.fetch_add(1, std::memory_order_relaxed);
  if (DmaCallback callback = output().callback.load()) callback();
}

}  // namespace qstl::audio
