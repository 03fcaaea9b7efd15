// Tests of the audio output: the raw dump header, the channel exchange,
// one push of the DMA thread against a fake stream (queue pacing and when
// the DMA interrupt is raised), gains, and the DMA interrupt handler.

#include "qstl/audio/output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/scratch_dir.h"

namespace {

using namespace qstl::audio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int g_raised = 0;
void count_raise(qstl::os::HostInterruptFn fn, void* argument) {
  EXPECT_EQ(fn, &dma_interrupt_handler);
  EXPECT_EQ(argument, nullptr);
  ++g_raised;
}

class FakeSink final : public OutputSink {
 public:
  int queued_bytes() override { return queued; }
  void put(const void* data, int bytes) override {
    const auto* p = static_cast<const std::int16_t*>(data);
    last.assign(p, p + bytes / 2);
    last_bytes = bytes;
    ++puts;
  }
  int queued = 0;
  int puts = 0;
  int last_bytes = 0;
  std::vector<std::int16_t> last;
};

std::vector<std::int16_t> block_of(int samples) {
  std::vector<std::int16_t> b(samples);
  for (int i = 0; i < samples; ++i) b[i] = static_cast<std::int16_t>(i);
  return b;
}

TEST(AudioDump, WavHeaderIsOpenEnded16BitStereo32k) {
  const auto h = wav_header();
  const std::uint8_t expect[44] = {
      'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16,  0,   0,   0,   1,    0,    2,    0,    0x00, 0x7D, 0, 0, 0x00, 0xF4, 0x01, 0,
      4,   0,   16,  0,   'd',  'a',  't',  'a',  0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(std::memcmp(h.data(), expect, 44), 0);
}

TEST(AudioDump, FileGetsHeaderThenSamplesLeftFirst) {
  test_support::ScratchDir dir("audio-dump");
  const auto path = (dir / "out.wav").string();
  set_dump_path(path.c_str());
  PushState state;
  state.raise = count_raise;
  state.dump = open_dump_file();
  ASSERT_NE(state.dump, nullptr);
  FakeSink sink;
  const auto block = block_of(4);
  push_block(state, sink, block.data(), 8, 1, Clock::now());
  std::fclose(state.dump);
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 44u + 8u);
  std::int16_t samples[4];
  std::memcpy(samples, bytes.data() + 44, 8);
  EXPECT_EQ(samples[0], 1);
  EXPECT_EQ(samples[1], 0);
  EXPECT_EQ(samples[3], 2);

  set_dump_path((dir / "missing" / "x.wav").string().c_str());
  EXPECT_EQ(open_dump_file(), nullptr);
  set_dump_path(nullptr);
  EXPECT_EQ(open_dump_file(), nullptr);
}

TEST(AudioPush, ChannelExchange) {
  const struct {
    std::uint32_t bytes;
    std::vector<std::int16_t> expect;
  } cases[] = {
      {8, {1, 0, 3, 2}},
      {6, {1, 0, 2}},  // a lone trailing sample stays as it is
      {7, {1, 0, 2}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto block = block_of(4);
    std::vector<std::int16_t> out;
    swap_channels(block.data(), c.bytes, out);
    EXPECT_EQ(out, c.expect);
  }
  const auto big = block_of(1120);
  std::vector<std::int16_t> out;
  swap_channels(big.data(), 2240, out);
  ASSERT_EQ(out.size(), 1120u);
  EXPECT_EQ(out[1118], 1119);
  EXPECT_EQ(out[1119], 1118);
  // The buffer only grows.
  swap_channels(big.data(), 8, out);
  EXPECT_EQ(out.size(), 1120u);
}

TEST(AudioPush, RaisesForNewBlocksAndRepeatsAtMostEvery50ms) {
  g_raised = 0;
  PushState state;
  state.raise = count_raise;
  FakeSink sink;
  const auto block = block_of(1120);
  const auto t0 = Clock::now();
  // First push always raises: the last-raise count starts at -1.
  EXPECT_EQ(push_block(state, sink, block.data(), 2240, 0, t0), PushResult::kPushed);
  EXPECT_EQ(g_raised, 1);
  EXPECT_EQ(sink.last_bytes, 2240);
  EXPECT_EQ(sink.last[0], 1);
  // The same block repeated: pushed, but no interrupt within 50 ms.
  push_block(state, sink, block.data(), 2240, 0, t0 + 30ms);
  push_block(state, sink, block.data(), 2240, 0, t0 + 50ms);
  EXPECT_EQ(g_raised, 1);
  EXPECT_EQ(sink.puts, 3);
  push_block(state, sink, block.data(), 2240, 0, t0 + 51ms);
  EXPECT_EQ(g_raised, 2);
  // A new block raises at once.
  push_block(state, sink, block.data(), 2240, 1, t0 + 52ms);
  EXPECT_EQ(g_raised, 3);
}

TEST(AudioPush, PacesOnTheStreamQueue) {
  g_raised = 0;
  PushState state;
  state.raise = count_raise;
  FakeSink sink;
  const auto block = block_of(1120);
  sink.queued = 2 * 2240 + 1;
  EXPECT_EQ(push_block(state, sink, block.data(), 2240, 5, Clock::now()), PushResult::kQueueFull);
  EXPECT_EQ(sink.puts, 0);
  EXPECT_EQ(g_raised, 0);
  sink.queued = 2 * 2240;  // two blocks waiting is still room for a third
  EXPECT_EQ(push_block(state, sink, block.data(), 2240, 5, Clock::now()), PushResult::kPushed);
  EXPECT_EQ(g_raised, 1);
  // An odd length hands SDL whole samples only.
  sink.queued = 0;
  push_block(state, sink, block.data(), 7, 6, Clock::now());
  EXPECT_EQ(sink.last_bytes, 6);
}

// A full queue is looked at again once it has played down to two blocks,
// not at every millisecond: the wait is the time its excess plays for.
TEST(AudioPush, AFullQueueWaitsUntilItHasPlayedDownToTwoBlocks) {
  const struct {
    int queued;
    std::uint32_t length;
    int rate;
    long long wait_us;
  } cases[] = {
      {2 * 2240 + 2240, 2240, 32000, 17500},  // a block above: 560 frames at 32 kHz
      {2 * 2240 + 640, 2240, 32000, 5000},
      {2 * 2240 + 640, 2240, 48000, 3333},
      {2 * 2240 + 4, 2240, 32000, 1000},       // one frame: at least 1 ms
      {2 * 2240 + 64000, 2240, 32000, 20000},  // half a second: at most 20 ms
      {4096, 2240, 0, 1000},                   // no rate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(queue_full_wait(c.queued, c.length, c.rate).count(), c.wait_us)
        << c.queued << " bytes queued, blocks of " << c.length << " at " << c.rate << " Hz";
  }
}

// A headless run's retrace makes rate x 1001 / 60000 frames due and a
// block is due once all its frames are: per tick of two retraces, the DMA
// interrupts follow the output rate with an exact carry.
TEST(AudioStep, EachRetraceMakesItsShareOfTheRateDue) {
  const struct {
    int rate;
    std::uint32_t length;  // bytes of 16-bit stereo
    std::vector<int> first_ticks;  // interrupts in each of the first ticks
  } cases[] = {
      // The kit's block: 560 frames. 1066.67 frames a tick at 32 kHz.
      {32000, 2240, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
      // 1601.6 frames a tick at 48 kHz.
      {48000, 2240, {2, 3, 3, 3, 3, 3, 3, 2, 3, 3}},
      // A shorter block of 160 frames: the length sets the count too.
      {32000, 640, {6, 7, 7, 6, 7, 7, 6, 7, 7, 6}},
      {48000, 640, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
  };
  for (const auto& c : cases) {
    const std::uint64_t frames = c.length / 4;
    std::uint64_t carry = 0;
    std::vector<int> first;
    std::uint64_t blocks = 0;
    constexpr int kTicks = 6000;
    for (int tick = 1; tick <= kTicks; ++tick) {
      int raised = 0;
      for (int retrace = 0; retrace < 2; ++retrace) raised += blocks_due_in_retrace(carry, c.rate, c.length);
      if (first.size() < c.first_ticks.size()) first.push_back(raised);
      blocks += static_cast<std::uint64_t>(raised);
      // Never a block early or late: all the frames due so far, less the
      // part of a block still to come.
      const std::uint64_t due = std::uint64_t{2} * tick * static_cast<std::uint64_t>(c.rate) * 1001;
      ASSERT_EQ(blocks, due / (frames * 60000)) << c.rate << " " << c.length << " tick " << tick;
      ASSERT_EQ(carry, due % (frames * 60000));
    }
    EXPECT_EQ(first, c.first_ticks) << c.rate << " " << c.length;
  }
  // A block shorter than a frame, or no rate, is never due.
  std::uint64_t carry = 0;
  EXPECT_EQ(blocks_due_in_retrace(carry, 32000, 3), 0);
  EXPECT_EQ(blocks_due_in_retrace(carry, 0, 2240), 0);
}

TEST(AudioOutput, GainsClampToUnitRange) {
  const struct {
    float in, out;
  } cases[] = {{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}};
  for (const auto& c : cases) {
    set_master_volume(c.in);
    EXPECT_EQ(master_volume(), c.out);
    set_main_gain(c.in);
    EXPECT_EQ(main_target_gain(), c.out);
    set_system_sound_mix(true, c.in);
    EXPECT_EQ(system_sound_target_gain(), c.out);
  }
  EXPECT_TRUE(system_sound_mix_on());
  set_system_sound_mix(false, 1.0f);
  set_main_gain(1.0f);
  set_master_volume(1.0f);
}

int g_callbacks = 0;
void dma_callback() { ++g_callbacks; }

TEST(AudioOutput, DmaInterruptRunsTheKitCallback) {
  g_callbacks = 0;
  const auto before = counters().dma_irqs.load();
  EXPECT_EQ(ai_register_dma_callback(dma_callback), nullptr);
  dma_interrupt_handler(nullptr);
  EXPECT_EQ(g_callbacks, 1);
  EXPECT_EQ(ai_register_dma_callback(nullptr), &dma_callback);
  dma_interrupt_handler(nullptr);  // none installed: only counted
  EXPECT_EQ(g_callbacks, 1);
  EXPECT_EQ(counters().dma_irqs.load(), before + 2);
  ai_set_dsp_sample_rate(1);
  EXPECT_EQ(ai_get_dsp_sample_rate(), 1);
  ai_set_dsp_sample_rate(0);
}

}  // namespace
