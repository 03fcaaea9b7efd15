// The emulated DSP: frame mixing with gain ramps and soft clipping, the
// mailbox and the timing thread that delivers one mail per sub-frame.
#include "qstl/audio/dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "qstl/audio/output.h"

namespace qstl::audio {
namespace {

// 1/3200 per sample: a full swing between 0 and 1 takes 100 ms at 32 kHz.
constexpr float kGainStep = 0.0003125f;

// The min and max cut the last step short, so the gain lands exactly on the target instead of
// swinging around it.
float ramp(float current, float target) {
  if (current < target) return std::min(current + kGainStep, target);
  if (current > target) return std::max(current - kGainStep, target);
  return current;
}

std::uint64_t (*g_system_sound_source)() = nullptr;

}  // namespace

// Magnitudes up to 24000 pass through unchanged. Above that, tanh squeezes the excess into the
// remaining 8767, so the result approaches 32767 without a jump at the join. For example, 32767
// has an excess of 8767, tanh(1) is about 0.762, and the result is about 30677. The sign is put
// back afterwards.
std::int16_t soft_clip(float x) {
  float magnitude = std::fabs(x);
  if (magnitude > 24000.0f) {
    magnitude = 24000.0f + 8767.0f * std::tanh((magnitude - 24000.0f) / 8767.0f);
    x = std::copysign(magnitude, x);
  }
  const long rounded = std::lrintf(x);
  return static_cast<std::int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

// The table is not copied: each frame reads it through this pointer, so it must outlive its use
// here. The clamped count bounds every loop over the voices.
void Dsp::set_voice_table(int count, VoiceBlock* table) {
  table_ = table;
  count_ = std::clamp(count, 0, kMaxVoices);
}

// Bit i of the mask stands for voice i. A mask of 4 flags voice 2, which then stays in the group
// even if the next mask is 0, until its block is inactive or finished. Turning the mix off clears
// all flags at once.
void Dsp::update_group() {
  if (!system_sound_mix_on() || table_ == nullptr) {
    flags_.fill(0);
    return;
  }
  const std::uint64_t mask = system_sounds ? system_sounds() : 0;
  for (int i = 0; i < count_; ++i) {
    const VoiceBlock& block = table_[i];
    if (block.active == 0 || block.finished != 0) {
      flags_[i] = 0;
    } else if ((mask >> i) & 1u) {
      flags_[i] = 1;  // sticky until the voice stops
    }
  }
}

// Prints on the first call and every 60th after it. At most four active voices get a line, but all
// are counted. The caller must have checked that table_ is not null.
void Dsp::print_status() {
  const bool print = status_frames_ % 60 == 0;
  ++status_frames_;
  if (!print) return;
  int active = 0;
  for (int i = 0; i < count_; ++i) {
    const VoiceBlock& b = table_[i];
    if (b.active == 0) continue;
    if (active < 4) {
      std::fprintf(stderr,
                   "qstl audio: v%d fin=%d play=%d pitch=%04x spb=%d bpb=%d data=%x cur=%x "
                   "left=%d loop=%d mix0=%x/%x/%x mix1=%x/%x/%x auto=%x/%x\n",
                   i, b.finished, b.play, b.pitch, b.samples_per_block, b.bytes_per_block,
                   b.data, b.current_address, b.samples_left, b.loop, b.sends[0].destination,
                   static_cast<std::uint16_t>(b.sends[0].target),
                   static_cast<std::uint16_t>(b.sends[0].current), b.sends[1].destination,
                   static_cast<std::uint16_t>(b.sends[1].target),
                   static_cast<std::uint16_t>(b.sends[1].current),
                   static_cast<unsigned>(b.auto_low | (b.pan << 8)), b.level_target);
    }
    ++active;
  }
  std::fprintf(stderr, "qstl audio: %d active voices, %d started so far, mixer level %f\n",
               active, static_cast<int>(counters().voices_started.load()),
               static_cast<double>(mixer_level_));
}

void Dsp::run_frame(int n, std::int16_t* left, std::int16_t* right) {
  counters().dsp_frames.fetch_add(1, std::memory_order_relaxed);
  const int frames = std::max(n, 0);
  const std::size_t samples = static_cast<std::size_t>(frames) * kSubframeSamples;
  // Four planes of equal length lie one after another; the output loop below reads the first as
  // left and the second as right.
  std::vector<float> main(4 * samples, 0.0f);

  update_group();
  bool group = false;
  for (int i = 0; i < count_; ++i) group = group || flags_[i] == 1;
  // Stays empty when no voice is flagged; the group test below then keeps every voice in main.
  std::vector<float> sys(group ? 4 * samples : 0, 0.0f);

  if (table_ != nullptr && frames > 0) {
    const SampleMemory mem = memory ? memory() : SampleMemory{};
    for (int s = 0; s < frames; ++s) {
      const std::size_t at = static_cast<std::size_t>(s) * kSubframeSamples;
      for (int j = 0; j < count_; ++j) {
        std::vector<float>& buf = (group && flags_[j] == 1) ? sys : main;
        const MixBuffers target{&buf[at], &buf[samples + at], &buf[2 * samples + at],
                                &buf[3 * samples + at]};
        mix_voice(table_[j], states_[j], mem, target);
      }
    }
  }
  if (stats_enabled() && table_ != nullptr) print_status();

  const float main_target = main_target_gain();
  const float system_target = system_sound_target_gain();
  // Turns mixer floats into 16-bit range: a level of 0.5 gives 16383.5, while zero or a negative
  // level counts as full scale.
  float scale = mixer_level_ > 0.0f ? mixer_level_ * 32767.0f : 32767.0f;
  scale *= master_volume();
  // Targets are read once per call but the gains move per sample, so a changed setting fades in
  // without a click. The system gain advances even with no group, so it keeps following its target
  // between system sounds.
  for (std::size_t i = 0; i < samples; ++i) {
    main_gain_ = ramp(main_gain_, main_target);
    system_gain_ = ramp(system_gain_, system_target);
    float l = main[i] * main_gain_;
    float r = main[samples + i] * main_gain_;
    if (group) {
      l += sys[i] * system_gain_;
      r += sys[samples + i] * system_gain_;
    }
    left[i] = soft_clip(l * scale);
    right[i] = soft_clip(r * scale);
  }

  // The decision is made under the lock, so only one call can start the thread; the thread itself
  // is created after the lock is released.
  bool start_thread = false;
  {
    std::lock_guard lock(mutex_);
    // One mail is owed for each sub-frame mixed: a call with n = 3 adds three.
    queued_ += frames;
    started_ = true;
    last_frame_ = Clock::now();
    if (starts_timing_thread && !thread_started_ && !stepped_) {
      thread_started_ = true;
      start_thread = true;
    }
  }
  // A failure to create the thread throws and ends the process.
  if (start_thread) std::thread(dsp_timing_thread_main).detach();
  wake_.notify_all();
}

// A failed exchange reloads pending, so concurrent readers cannot take the same mail or push the
// count below zero. The returned value is the same when nothing was pending.
std::uint32_t Dsp::read_mail() {
  int pending = pending_.load();
  while (pending > 0 && !pending_.compare_exchange_weak(pending, pending - 1)) {
  }
  return kSubframeMail;
}

int Dsp::queued_subframes() {
  std::lock_guard lock(mutex_);
  return queued_;
}

// Moves one mail from queued to pending, and refuses while an earlier one is unread. With three
// queued, the first call leaves two queued and one pending, and the next answers false until
// read_mail runs. Raising the interrupt is left to the caller.
bool Dsp::take_stepped_mail() {
  std::lock_guard lock(mutex_);
  if (queued_ < 1 || pending_.load() > 0) return false;
  --queued_;
  pending_.fetch_add(1);
  return true;
}

Dsp::TimingStep Dsp::timing_step(Clock::time_point now, bool deadline_passed) {
  if (stepped_) return TimingStep::kIdle;
  {
    std::lock_guard lock(mutex_);
    // Needs an empty queue, no unread mail and 150 ms since the last frame. Resetting last_frame_
    // limits a lasting stall to one such mail per 150 ms.
    if (queued_ < 1 && deadline_passed && pending_.load() == 0 && started_ &&
        now - last_frame_ > std::chrono::milliseconds(150)) {
      // Watchdog: a stalled kit gets one mail so it continues.
      last_frame_ = now;
      queued_ = 1;
    }
    if (queued_ < 1 || pending_.load() > 0) return TimingStep::kIdle;
    --queued_;
  }
  // Counted before the interrupt is raised, so the handler's callback already finds the mail. The
  // mutex is free by now, because run_frame and queued_subframes lock it too.
  pending_.fetch_add(1);
  raise(dsp_interrupt_handler, nullptr);
  return TimingStep::kMailRaised;
}

// True only when 5 ms pass with the queue still empty, which timing_step takes as deadline_passed.
// The predicate also absorbs spurious wake-ups.
bool Dsp::wait_for_work() {
  std::unique_lock lock(mutex_);
  const auto deadline = Clock::now() + std::chrono::milliseconds(5);
  if (queued_ >= 1) return false;
  return !wake_.wait_until(lock, deadline, [this] { return queued_ > 0; });
}

// Never freed, because the detached timing thread may still use it while the process exits.
Dsp& dsp() {
  static Dsp* instance = [] {
    auto* d = new Dsp;
    d->system_sounds = collect_system_sound_voices;
    d->starts_timing_thread = true;
    return d;
  }();
  return *instance;
}

void dsp_timing_thread_main() {
  Dsp& d = dsp();
  for (;;) {
    const bool passed = d.wait_for_work();
    if (d.timing_step(Dsp::Clock::now(), passed) == Dsp::TimingStep::kMailRaised) {
      // The sleeps matter when mails are queued but one is still unread: wait_for_work then
      // returns at once, and without them the loop would spin.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

void set_voice_table(int count, void* table, void*, void*) {
  // The untyped table must really be an array of at least count VoiceBlock entries, since the cast
  // checks nothing.
  dsp().set_voice_table(count, static_cast<VoiceBlock*>(table));
}
void set_mixer_level(float level) { dsp().set_mixer_level(level); }
void dsp_register_callback(DspCallback callback) { dsp().register_callback(callback); }
void dsp_run_frame(int n, std::int16_t* left, std::int16_t* right) {
  dsp().run_frame(n, left, right);
}
bool dsp_check_mail() { return dsp().check_mail(); }
std::uint32_t dsp_read_mail() { return dsp().read_mail(); }
void dsp_send_mail(std::uint32_t) {}
void dsp_handle_other_mail(std::uint32_t) {}
int pending_mails() { return dsp().pending_mails(); }
int queued_subframes() { return dsp().queued_subframes(); }

void dsp_interrupt_handler(void*) {
  // Counts the interrupt even when no callback is registered.
  counters().dsp_mails.fetch_add(1, std::memory_order_relaxed);
  if (DspCallback callback = dsp().callback()) callback();
}

void set_system_sound_source(std::uint64_t (*source)()) { g_system_sound_source = source; }

std::uint64_t collect_system_sound_voices() {
  // A result of 0 adds no voice to the group, but voices already flagged stay in it.
  if (!is_enabled() || g_system_sound_source == nullptr) return 0;
  return g_system_sound_source();
}

}  // namespace qstl::audio
