// File: qstl/audio/dsp.h
//
// The emulated DSP: mixes the kit's voice table into 16-bit stereo frames
// (output gain ramps, soft clipper, a separate gain for the system-sound
// group), keeps the mailbox and turns every mixed sub-frame into one DSP
// interrupt on its timing thread.
//
// `Dsp` is the state; the free functions work on the process's instance.
// Frames, mails and setters run on the emulated CPU (kit audio thread or
// interrupt handler); the timing thread is a host thread and shares only
// the counts under `mutex_` and the atomic pending-mail count.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "qstl/audio/voice.h"
#include "qstl/os/interrupt.h"

namespace qstl::audio {

inline constexpr std::uint32_t kSubframeMail = 0xF355FF00;

// x in 16-bit units; above 24000 in magnitude it bends toward 32767 along
// a tanh curve, then rounds to nearest-even and clamps.
std::int16_t soft_clip(float x);

using DspCallback = void (*)();

class Dsp {
 public:
  using Clock = std::chrono::steady_clock;

  void set_voice_table(int count, VoiceBlock* table);
  void set_mixer_level(float level) { mixer_level_ = level; }
  void register_callback(DspCallback callback) { callback_ = callback; }
  DspCallback callback() const { return callback_; }
  // Mixes n sub-frames of 80 samples into left and right (n x 80 each) and
  // queues n mails. n of 0 or less writes nothing.
  void run_frame(int n, std::int16_t* left, std::int16_t* right);
  bool check_mail() const { return pending_.load() > 0; }
  std::uint32_t read_mail();
  int pending_mails() const { return pending_.load(); }
  int queued_subframes();

  enum class TimingStep { kIdle, kMailRaised };
  // One turn of the timing thread after its wait; `deadline_passed` says
  // the 5 ms wait ended with nothing queued (the watchdog may then queue a
  // sub-frame when the kit has been idle for over 150 ms).
  TimingStep timing_step(Clock::time_point now, bool deadline_passed);
  // Waits up to 5 ms for a queued sub-frame; returns whether the deadline
  // passed with nothing queued.
  bool wait_for_work();

  // A headless run hands the mails from the game thread instead: the
  // timing thread is never started and raises nothing, and the watchdog
  // stays off.
  void set_stepped(bool on) { stepped_ = on; }
  bool stepped() const { return stepped_; }
  // Turns one queued sub-frame into a pending mail; false when none is
  // queued or the last mail is still unread.
  bool take_stepped_mail();

  std::uint8_t system_sound_flag(int voice) const { return flags_[voice]; }
  float main_gain() const { return main_gain_; }
  float system_gain() const { return system_gain_; }
  VoiceState& state(int voice) { return states_[voice]; }

  // Seams: where the samples come from, which voices are system sounds,
  // how interrupts are raised, and whether the first frame starts the
  // timing thread (only the process's instance does).
  SampleMemory (*memory)() = aram_sample_memory;
  std::uint64_t (*system_sounds)() = nullptr;
  void (*raise)(qstl::os::HostInterruptFn, void*) = qstl::os::raise_host_interrupt;
  bool starts_timing_thread = false;

 private:
  void update_group();
  void print_status();

  VoiceBlock* table_ = nullptr;
  int count_ = 0;
  std::array<VoiceState, kMaxVoices> states_{};
  std::array<std::uint8_t, kMaxVoices> flags_{};
  float mixer_level_ = 1.0f;
  float main_gain_ = 1.0f;
  float system_gain_ = 1.0f;
  DspCallback callback_ = nullptr;
  int status_frames_ = 0;
  std::atomic<int> pending_{0};
  std::atomic<bool> stepped_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  int queued_ = 0;                  // guarded by mutex_
  bool started_ = false;            // guarded by mutex_
  Clock::time_point last_frame_{};  // guarded by mutex_
  bool thread_started_ = false;     // guarded by mutex_
};

// The process's instance, created on first use and never destroyed.
Dsp& dsp();

void set_voice_table(int count, void* table, void* unused1, void* unused2);
void set_mixer_level(float level);
void dsp_register_callback(DspCallback callback);
void dsp_run_frame(int n, std::int16_t* left, std::int16_t* right);
bool dsp_check_mail();
std::uint32_t dsp_read_mail();
void dsp_send_mail(std::uint32_t mail);
void dsp_handle_other_mail(std::uint32_t mail);
int pending_mails();
int queued_subframes();
void dsp_interrupt_handler(void* unused);
[[noreturn]] void dsp_timing_thread_main();

// The kit registers how it finds the voices playing sounds of its
// sound-effect category 1 (bit i for voice i); none means no group.
void set_system_sound_source(std::uint64_t (*source)());
// 0 unless audio is enabled and a source is registered.
std::uint64_t collect_system_sound_voices();

}  // namespace qstl::audio
