// Tests of the emulated DSP: frames and their mails, the output stage
// (gain ramps, mixer level, soft clip), the sticky system-sound group and
// the timing thread's steps on a fake clock.

#include "qstl/audio/dsp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qstl/audio/output.h"

namespace {

using namespace qstl::audio;
using namespace std::chrono_literals;

int g_raised = 0;
void count_raise(qstl::os::HostInterruptFn, void*) { ++g_raised; }

std::uint64_t g_mask = 0;
std::uint64_t injected_mask() { return g_mask; }

// 16-bit PCM constant 0x4000 (0.5), looping, at 0.5 to main left and right:
// every output sample is 0.25 before the output stage.
std::vector<std::uint8_t> g_memory(64, 0x40);
SampleMemory test_memory() { return {g_memory.data(), 64}; }

VoiceBlock constant_voice() {
  VoiceBlock b{};
  b.active = 1;
  b.play = 1;
  b.pitch = 0x1000;
  b.samples_per_block = 1;
  b.bytes_per_block = 16;
  b.length = 8;  // bytes 0x40 0x40 -> 0x4040; close enough to 0.5 for gain checks
  b.loop = 1;
  b.sends[0] = {0x0D00, 0x4000, 0x4000, 0};
  b.sends[1] = {0x0D60, 0x4000, 0x4000, 0};
  return b;
}

class DspTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_raised = 0;
    g_mask = 0;
    dsp_.raise = count_raise;
    dsp_.memory = test_memory;
    dsp_.system_sounds = injected_mask;
    set_master_volume(1.0f);
    set_main_gain(1.0f);
    set_system_sound_mix(false, 1.0f);
  }
  void TearDown() override {
    set_main_gain(1.0f);
    set_system_sound_mix(false, 1.0f);
  }
  // Delivers every queued mail through timing steps, reading each.
  int drain(Dsp::Clock::time_point now) {
    int mails = 0;
    while (dsp_.timing_step(now, false) == Dsp::TimingStep::kMailRaised) {
      EXPECT_TRUE(dsp_.check_mail());
      EXPECT_EQ(dsp_.read_mail(), kSubframeMail);
      ++mails;
    }
    return mails;
  }
  Dsp dsp_;
};

TEST(SoftClip, CurveRoundingAndLimits) {
  const struct {
    float in;
    int out;
  } cases[] = {
      {30000.0f, 29211}, {-30000.0f, -29211}, {24000.0f, 24000}, {-24000.4f, -24000},
      {1e9f, 32767},     {-1e9f, -32767},     {0.5f, 0},         {1.5f, 2},
      {2.5f, 2},         {-0.5f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(soft_clip(c.in), c.out) << c.in;
  EXPECT_EQ(soft_clip(30000.0f),
            static_cast<int>(std::lrintf(24000.0f + 8767.0f * std::tanh(6000.0f / 8767.0f))));
}

TEST_F(DspTest, FrameOfSevenWritesAllSamplesAndYieldsSevenMails) {
  std::vector<std::int16_t> left(600, 77), right(600, 77);
  const auto frames = counters().dsp_frames.load();
  dsp_.run_frame(7, left.data(), right.data());
  EXPECT_EQ(counters().dsp_frames.load(), frames + 1);
  EXPECT_EQ(left[559], 0);  // no table: silence
  EXPECT_EQ(left[560], 77);
  EXPECT_EQ(dsp_.queued_subframes(), 7);
  const auto now = Dsp::Clock::now();
  // One mail at a time: a pending mail holds back the next.
  ASSERT_EQ(dsp_.timing_step(now, false), Dsp::TimingStep::kMailRaised);
  EXPECT_EQ(dsp_.timing_step(now, false), Dsp::TimingStep::kIdle);
  EXPECT_EQ(dsp_.read_mail(), kSubframeMail);
  EXPECT_EQ(drain(now), 6);
  EXPECT_EQ(g_raised, 7);
  EXPECT_FALSE(dsp_.check_mail());
  EXPECT_EQ(dsp_.read_mail(), kSubframeMail);  // nothing pending: still the mail
  EXPECT_EQ(dsp_.pending_mails(), 0);
}

TEST_F(DspTest, EmptyFrameWritesNothingAndQueuesNothing) {
  std::int16_t sentinel[2] = {5, 5};
  dsp_.run_frame(0, &sentinel[0], &sentinel[1]);
  dsp_.run_frame(-3, &sentinel[0], &sentinel[1]);
  EXPECT_EQ(sentinel[0], 5);
  EXPECT_EQ(dsp_.queued_subframes(), 0);
}

TEST_F(DspTest, MixerLevelScalesAndZeroMeansFullScale) {
  const struct {
    float level;
    float master;
    int expect;  // 0x4040/32768 * 0.5 = 0.25098, times the scale
  } cases[] = {
      {1.0f, 1.0f, 8224}, {0.0f, 1.0f, 8224}, {-2.0f, 1.0f, 8224}, {0.5f, 1.0f, 4112},
      {1.0f, 0.25f, 2056},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Dsp dsp;
    dsp.memory = test_memory;
    dsp.raise = count_raise;
    VoiceBlock voice = constant_voice();
    dsp.set_voice_table(1, &voice);
    dsp.set_mixer_level(c.level);
    set_master_volume(c.master);
    std::vector<std::int16_t> l(80), r(80);
    dsp.run_frame(1, l.data(), r.data());
    EXPECT_EQ(l[10], c.expect);
    EXPECT_EQ(r[10], c.expect);
  }
  set_master_volume(1.0f);
}

TEST_F(DspTest, MainGainFadesLinearlyOver3200Samples) {
  VoiceBlock voice = constant_voice();
  dsp_.set_voice_table(1, &voice);
  std::vector<std::int16_t> l(3200 + 80), r(3200 + 80);
  dsp_.run_frame(1, l.data(), r.data());
  set_main_gain(0.0f);
  dsp_.run_frame(41, l.data(), r.data());
  const float full = 16448.0f / 65536.0f * 32767.0f;
  EXPECT_NEAR(l[0], full * (1.0f - 1.0f / 3200), 1.0f);
  EXPECT_NEAR(l[1599], full * 0.5f, 1.5f);
  EXPECT_EQ(l[3199], 0);
  EXPECT_EQ(l[3250], 0);
  EXPECT_EQ(dsp_.main_gain(), 0.0f);
}

TEST_F(DspTest, SystemSoundGroupIsStickyAndKeepsItsGain) {
  VoiceBlock voices[2] = {constant_voice(), constant_voice()};
  dsp_.set_voice_table(2, voices);
  std::vector<std::int16_t> l(80 * 40), r(80 * 40);

  // Group off: flags stay clear even with a mask.
  g_mask = 0b10;
  dsp_.run_frame(1, l.data(), r.data());
  EXPECT_EQ(dsp_.system_sound_flag(1), 0);

  set_system_sound_mix(true, 1.0f);
  set_main_gain(0.0f);
  dsp_.run_frame(1, l.data(), r.data());
  EXPECT_EQ(dsp_.system_sound_flag(1), 1);
  g_mask = 0;  // the sound no longer lists the voice
  dsp_.run_frame(40, l.data(), r.data());
  EXPECT_EQ(dsp_.system_sound_flag(1), 1);
  EXPECT_EQ(dsp_.system_sound_flag(0), 0);
  // Voice 0 has faded out; voice 1 plays on at full gain.
  EXPECT_EQ(l[80 * 40 - 1], 8224);

  voices[1].finished = 1;
  dsp_.run_frame(1, l.data(), r.data());
  EXPECT_EQ(dsp_.system_sound_flag(1), 0);
  EXPECT_EQ(l[10], 0);
}

TEST_F(DspTest, WatchdogMailAfter150msIdle) {
  std::vector<std::int16_t> l(80), r(80);
  // Before the first frame nothing ever arrives.
  EXPECT_EQ(dsp_.timing_step(Dsp::Clock::now() + 1s, true), Dsp::TimingStep::kIdle);
  dsp_.run_frame(1, l.data(), r.data());
  const auto t0 = Dsp::Clock::now();
  EXPECT_EQ(drain(t0), 1);
  EXPECT_EQ(dsp_.timing_step(t0 + 100ms, true), Dsp::TimingStep::kIdle);
  ASSERT_EQ(dsp_.timing_step(t0 + 200ms, true), Dsp::TimingStep::kMailRaised);
  // Not while that mail is unread.
  EXPECT_EQ(dsp_.timing_step(t0 + 400ms, true), Dsp::TimingStep::kIdle);
  dsp_.read_mail();
  EXPECT_EQ(dsp_.timing_step(t0 + 340ms, true), Dsp::TimingStep::kIdle);
  EXPECT_EQ(dsp_.timing_step(t0 + 351ms, true), Dsp::TimingStep::kMailRaised);
  // A wait that ended on queued work never takes the watchdog path.
  dsp_.read_mail();
  EXPECT_EQ(dsp_.timing_step(t0 + 1s, false), Dsp::TimingStep::kIdle);
}

// A stepped DSP (a headless run) leaves its mails to the caller: the timing
// step raises nothing, not even the idle watchdog, and each taken mail is
// one queued sub-frame, one at a time.
TEST_F(DspTest, ASteppedDspHandsItsMailsOnlyWhenTaken) {
  std::vector<std::int16_t> l(7 * 80), r(7 * 80);
  dsp_.set_stepped(true);
  dsp_.run_frame(7, l.data(), r.data());
  const auto now = Dsp::Clock::now();
  EXPECT_EQ(dsp_.timing_step(now, false), Dsp::TimingStep::kIdle);
  EXPECT_EQ(dsp_.timing_step(now + 1s, true), Dsp::TimingStep::kIdle);
  EXPECT_EQ(dsp_.queued_subframes(), 7);
  int taken = 0;
  while (dsp_.take_stepped_mail()) {
    ++taken;
    EXPECT_EQ(dsp_.pending_mails(), 1);
    EXPECT_FALSE(dsp_.take_stepped_mail()) << "an unread mail holds the next back";
    EXPECT_EQ(dsp_.read_mail(), kSubframeMail);
  }
  EXPECT_EQ(taken, 7);
  EXPECT_EQ(dsp_.queued_subframes(), 0);
  EXPECT_EQ(g_raised, 0);
}

TEST_F(DspTest, VoiceCountIsCutTo64AndNegativeMixesNothing) {
  std::vector<VoiceBlock> voices(70, constant_voice());
  dsp_.set_voice_table(70, voices.data());
  std::vector<std::int16_t> l(80), r(80);
  dsp_.run_frame(1, l.data(), r.data());
  EXPECT_EQ(voices[63].play, 0);
  EXPECT_EQ(voices[64].play, 1);
  dsp_.set_voice_table(-1, voices.data());
  dsp_.run_frame(1, l.data(), r.data());
  EXPECT_EQ(l[10], 0);
}

}  // namespace
