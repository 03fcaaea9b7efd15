// Tests of one DSP voice: unit decoding for every format, resampling at
// fixed pitches, the end and loop of the data, level/pan and send mixing,
// and voices whose data lies outside sample memory.

#include "qstl/audio/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/audio/output.h"

namespace {

using namespace qstl::audio;

// Plays tiny hand-made voices held in byte vectors and compares the resulting 80-sample
// sub-frames, decoded units and block fields with values worked out by hand. Pcm16Voice builds a
// big-endian voice, and its mix() hands block, state and memory to mix_voice with fresh buffers.
// Block and state outlive each mix() call while the buffers do not, so consecutive calls return
// consecutive sub-frames. Tests that change block fields before the first mix() rely on the voice
// starting there, because that is when the play request is taken. The remaining tests call the
// decode, seek, start and send steps directly, with no sub-frame around them.
struct Buffers {
  float l[80] = {}, r[80] = {}, a[80] = {}, b[80] = {};
  // The view refers to this object's arrays, so the Buffers must stay alive while the mixer writes
  // and until the test has read the results.
  MixBuffers view() { return {l, r, a, b}; }
};

// A 16-bit PCM voice over `samples`, sent at 0.5 to main left, pitch 1.0.
struct Pcm16Voice {
  std::vector<std::uint8_t> memory;
  VoiceBlock block{};
  VoiceState state{};

  explicit Pcm16Voice(const std::vector<std::int16_t>& samples) {
    // The 16 zero bytes keep the data away from address 0. A reader that ignored block.data would
    // return zeros instead of the first sample.
    memory.assign(16, 0);  // data starts at address 16
    for (std::int16_t s : samples) {
      // High byte first, as the decoder expects: -2 is stored as FF FE. The cast to unsigned makes
      // the right shift a plain bit shift for negative samples too.
      memory.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
      memory.push_back(static_cast<std::uint8_t>(s));
    }
    block.active = 1;
    block.play = 1;
    // Pitch is fixed point with 12 fraction bits: 0x1000 advances one source sample per output
    // sample and 0x0800 advances half a sample.
    block.pitch = 0x1000;
    block.samples_per_block = 1;
    block.bytes_per_block = 16;
    block.data = 16;
    block.length = static_cast<std::uint32_t>(samples.size());
    // The order is destination, target volume, current volume. Target and current are equal, so
    // the gain stays at 0x4000 / 0x8000 = 0.5 from the first output on instead of ramping.
    block.sends[0] = {0x0D00, 0x4000, 0x4000, 0};
  }
  SampleMemory mem() const { return {memory.data(), static_cast<std::uint32_t>(memory.size())}; }
  // One sub-frame; returns left in source units (the send is 0.5).
  std::vector<float> mix() {
    Buffers buf;
    mix_voice(block, state, mem(), buf.view());
    std::vector<float> out(80);
    // Undoes the scaling: a source sample s arrives as s / 32768 * 0.5, and times 65536 gives s
    // again. The factors are powers of two, so tests can compare floats exactly.
    for (int i = 0; i < 80; ++i) out[i] = buf.l[i] * 65536.0f;
    return out;
  }
};

// Source sample n has the value (n + 1) * step, so an output value tells which sample it came
// from. Starting at step rather than 0 keeps the first sample distinct from silence.
std::vector<std::int16_t> ramp_samples(int count, int step) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < count; ++i) s.push_back(static_cast<std::int16_t>((i + 1) * step));
  return s;
}

// Each case starts with a fresh block and state, so both histories are 0 and the expected values
// follow from the unit's own bytes. In an ADPCM header the high nibble is the scale and the low
// nibble the predictor row. The clamp cases use scale 15: 7 << 15 = 229376 becomes 32767, and -8
// << 15 becomes -32768.
TEST(VoiceDecode, FirstSamplesOfEveryFormat) {
  struct Case {
    const char* name;
    std::uint16_t spb, bpb;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int16_t> expect;  // leading decoded samples
    std::uint32_t advance;
  };
  const Case cases[] = {
      // Scale 1, coefficients 0: (7 << 1 << 11) >> 11 = 14; low nibble -8 -> -16.
      {"adpcm4 code", 16, 9, {0x10, 0x78, 0, 0, 0, 0, 0, 0, 0}, {14, -16, 0}, 9},
      // Coefficients (2048, 0) carry history 1 forward: 2, then 2 + 0 = 2.
      {"adpcm4 predictor", 16, 9, {0x11, 0x10, 0, 0, 0, 0, 0, 0, 0}, {2, 2, 2}, 9},
      {"adpcm4 clamps high", 16, 9, {0xF0, 0x70, 0, 0, 0, 0, 0, 0, 0}, {32767, 0}, 9},
      {"adpcm4 clamps low", 16, 9, {0xF0, 0x80, 0, 0, 0, 0, 0, 0, 0}, {-32768, 0}, 9},
      // 2-bit codes 2 (-2), 1, 3 (-1), 0 at scale 0: (-2 << 13) >> 11 = -8.
      {"adpcm2 codes", 16, 5, {0x00, 0b10011100, 0, 0, 0}, {-8, 4, -4, 0}, 5},
      {"pcm8", 1, 8, {0x80, 0x7F}, {-32768}, 1},
      {"pcm8 other bpb", 1, 12, {0x7F}, {32512}, 1},
      {"pcm16 big-endian", 1, 16, {0x12, 0x34}, {0x1234}, 2},
      {"pcm16 negative", 16, 16, {0xFF, 0xFE}, {-2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceBlock block{};
    VoiceState state{};
    block.samples_per_block = c.spb;
    block.bytes_per_block = c.bpb;
    block.current_address = 0;
    // The memory size is the exact length of the case's bytes, so a decoder that asks for more
    // than one unit fails here.
    ASSERT_TRUE(decode_block(block, state, {c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())}));
    for (std::size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(state.decoded[i], c.expect[i]) << i;
    // The address moves by one unit, not by the bytes present: the first pcm8 case holds two bytes
    // and advances by 1.
    EXPECT_EQ(block.current_address, c.advance);
    // The index names the next sample to take from the decoded unit, so a fresh unit begins at 0.
    EXPECT_EQ(state.block_index, 0);
  }
}

// Every predictor row with both histories non-zero and different, so a
// row index cut to fewer bits or swapped history updates change the
// result. Expected values worked out by hand from
//   sample = clamp_s16((c1 * history1 + c2 * history2 + (code << scale << k)) >> 11)
// (k = 11 for 4-bit, 13 for 2-bit codes; >> rounds towards minus infinity),
// then history2 = history1, history1 = sample. For example row 4
// (4096, -2048), histories 1000 and -300, code 3 at scale 2:
// (4096000 + 614400 + 24576) >> 11 = 2312.
TEST(VoiceDecode, EveryPredictorRowUsesBothHistories) {
  // The second and third values of each row depend on the results before them, so a wrong history
  // update shows even where the first value is right. Row 4, 4-bit, second sample: (4096 * 2312 -
  // 2048 * 1000 - 16384) >> 11 = 3616.
  struct Row {
    std::int16_t adpcm4[3];  // histories 1000, -300; codes 3, -2, 5 at scale 2
    std::int16_t adpcm2[3];  // histories -700, 400; codes 1, -2, -1 at scale 3
  };
  const Row rows[16] = {
      {{12, -8, 20}, {32, -64, -32}},
      {{1012, 1004, 1024}, {-668, -732, -764}},
      {{-288, 992, -268}, {432, -764, 400}},
      {{362, 673, 537}, {-118, -473, -328}},
      {{2312, 3616, 4940}, {-1768, -2900, -4064}},
      {{1987, 2719, 3288}, {-1493, -2152, -2679}},
      {{1662, 1985, 2166}, {-1218, -1541, -1735}},
      {{2637, 4675, 7242}, {-2043, -3786, -5997}},
      {{2392, 3799, 5185}, {-1843, -3076, -4318}},
      {{2692, 5178, 9132}, {-2058, -4102, -7335}},
      {{2962, 5897, 10319}, {-2318, -4809, -8578}},
      {{1312, 304, -988}, {-1068, -432, 604}},
      {{662, -177, -400}, {-518, 27, 240}},
      {{-638, 811, -705}, {582, -705, 611}},
      {{-488, 236, -98}, {382, -255, 95}},
      {{-988, 980, -960}, {732, -796, 764}},
  };
  for (int row = 0; row < 16; ++row) {
    SCOPED_TRACE(row);
    // Scale 2 goes in the high nibble and the predictor row in the low one. The bytes 0x3E, 0x50
    // then hold the signed codes 3, -2, 5 and 0.
    const auto header4 = static_cast<std::uint8_t>(0x20 | row);
    const std::vector<std::uint8_t> adpcm4 = {header4, 0x3E, 0x50, 0, 0, 0, 0, 0, 0};
    VoiceBlock block{};
    block.samples_per_block = 16;
    block.bytes_per_block = 9;
    VoiceState state{};
    state.history1 = 1000;
    state.history2 = -300;
    ASSERT_TRUE(decode_block(block, state, {adpcm4.data(), 9}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state.decoded[i], rows[row].adpcm4[i]) << "4-bit " << i;

    const auto header2 = static_cast<std::uint8_t>(0x30 | row);
    // Scale 3 with the row below it. Read from the top bits down, 01 10 11 00 gives the codes 1,
    // -2, -1 and 0.
    const std::vector<std::uint8_t> adpcm2 = {header2, 0b01101100, 0, 0, 0};
    // The first decode moved current_address and changed the histories, so block and state are
    // reset before the 2-bit unit is read from address 0.
    block = VoiceBlock{};
    block.samples_per_block = 16;
    block.bytes_per_block = 5;
    state = VoiceState{};
    state.history1 = -700;
    state.history2 = 400;
    ASSERT_TRUE(decode_block(block, state, {adpcm2.data(), 5}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state.decoded[i], rows[row].adpcm2[i]) << "2-bit " << i;
  }
}

TEST(VoiceDecode, SeekUsesUnitOfTheFormat) {
  VoiceBlock block{};
  block.data = 100;
  block.samples_per_block = 16;
  block.bytes_per_block = 9;
  EXPECT_EQ(bytes_per_block(block), 9u);
  std::vector<std::uint8_t> mem(200, 0);
  VoiceState state{};
  // Sample 35 is 2 * 16 + 3: two whole units are skipped, unit 2 is decoded, and the address ends
  // behind it at 127. The index 3 then selects the wanted sample inside that unit.
  ASSERT_TRUE(seek_voice(block, state, {mem.data(), 200}, 35));
  EXPECT_EQ(block.current_address, 100u + 2 * 9 + 9);  // unit 2 decoded
  EXPECT_EQ(state.block_index, 3);
  // For PCM the field names the width in bits, so 16 gives a unit of 2 bytes and 8 gives 1. For
  // ADPCM the value 9 above is the byte count itself.
  block.samples_per_block = 1;
  block.bytes_per_block = 16;
  EXPECT_EQ(bytes_per_block(block), 2u);
  block.bytes_per_block = 8;
  EXPECT_EQ(bytes_per_block(block), 1u);
}

TEST(VoiceDecode, UnitOutsideMemoryIsRefused) {
  std::vector<std::uint8_t> mem(8, 0);
  VoiceBlock block{};
  VoiceState state{};
  block.samples_per_block = 16;
  block.bytes_per_block = 9;
  block.current_address = 0;  // 9 bytes needed, 8 present
  EXPECT_FALSE(decode_block(block, state, {mem.data(), 8}));
  // Added in 32 bits, 0xFFFFFFFF + 9 wraps to 8, which equals the memory size. An end check done
  // in that width would let this unit through.
  block.current_address = 0xFFFFFFFF;
  EXPECT_FALSE(decode_block(block, state, {mem.data(), 8}));
  EXPECT_FALSE(decode_block(block, state, {}));
}

// Only 80 of the 200 samples are used, so the end of the data plays no part. The mix clears play
// when it takes the start request, while finished stays 0.
TEST(VoiceResample, UnitPitchPlaysSourceSamplesInOrder) {
  Pcm16Voice v(ramp_samples(200, 16));
  const auto out = v.mix();
  for (int i = 0; i < 80; ++i) ASSERT_EQ(out[i], (i + 1) * 16.0f) << i;
  EXPECT_EQ(v.block.play, 0);
  EXPECT_EQ(v.block.finished, 0);
}

// Each output advances half a source sample, so even outputs hit samples and odd ones fall
// halfway: 16, 24, 32. The pitch has to be set before the first mix().
TEST(VoiceResample, HalfPitchInsertsMidpoints) {
  Pcm16Voice v(ramp_samples(200, 16));
  v.block.pitch = 0x0800;
  const auto out = v.mix();
  for (int i = 0; i < 80; ++i) ASSERT_EQ(out[i], 16.0f + i * 8.0f) << i;
}

TEST(VoiceResample, AdpcmVoiceCarriesHistoryAcrossUnits) {
  // Unit 0: scale 1, no prediction, every code 1 -> 2. Unit 1: scale 0,
  // coefficients (2048, 0), every code 1 -> history 1 + 1.
  std::vector<std::uint8_t> mem = {0x10, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                   0x01, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  VoiceBlock block{};
  VoiceState state{};
  block.active = 1;
  block.play = 1;
  block.pitch = 0x1000;
  block.samples_per_block = 16;
  block.bytes_per_block = 9;
  // Two units of 16 samples. The data starts at address 0 and fills the 18 bytes exactly.
  block.length = 32;
  block.sends[0] = {0x0D00, 0x4000, 0x4000, 0};
  Buffers buf;
  mix_voice(block, state, {mem.data(), 18}, buf.view());
  EXPECT_EQ(buf.l[15] * 65536.0f, 2.0f);
  // Output 16 is 2 + 1 = 3, where the 2 is the last result of unit 0, and each later output adds 1
  // up to 18 at output 31. If the histories were reset between units, output 16 would be 1.
  for (int i = 16; i < 32; ++i) EXPECT_EQ(buf.l[i] * 65536.0f, static_cast<float>(i - 13)) << i;
  EXPECT_EQ(buf.l[33], 0.0f);
  // The 32 samples run out within the 80 outputs, so the voice finishes in its first sub-frame.
  EXPECT_EQ(block.finished, 1);
}

TEST(VoiceResample, DataEndFinishesInItsSubframeTowardZero) {
  // 100 samples last one full sub-frame of 80 and 20 outputs of the next, so the end falls at
  // output 20 of the second mix().
  Pcm16Voice v(ramp_samples(100, 16));
  v.mix();
  EXPECT_EQ(v.block.finished, 0);
  const auto out = v.mix();
  EXPECT_EQ(out[19], 100 * 16.0f);  // the last source sample
  EXPECT_EQ(out[20], 0.0f);
  EXPECT_EQ(v.block.finished, 1);
  EXPECT_EQ(v.state.started, 0);
  // Finished: nothing more is mixed.
  const auto after = v.mix();
  EXPECT_EQ(after[0], 0.0f);
}

TEST(VoiceResample, LoopContinuesAtLoopStart) {
  Pcm16Voice v(ramp_samples(100, 16));
  v.block.loop = 1;
  // loop_start counts samples, not bytes. After sample 99 the second sub-frame goes on with
  // samples 10 to 69, so the loop is taken once and a looping voice never sets finished here.
  v.block.loop_start = 10;
  v.mix();
  const auto out = v.mix();
  EXPECT_EQ(out[19], 100 * 16.0f);
  EXPECT_EQ(out[20], 11 * 16.0f);  // source sample 10
  EXPECT_EQ(out[21], 12 * 16.0f);
  EXPECT_EQ(v.block.finished, 0);
}

TEST(VoiceResample, LoopLoadsItsHistories) {
  // One ADPCM unit, coefficients (2048, 0): every sample repeats history 1.
  std::vector<std::uint8_t> mem = {0x01, 0, 0, 0, 0, 0, 0, 0, 0};
  VoiceBlock block{};
  VoiceState state{};
  block.samples_per_block = 16;
  block.bytes_per_block = 9;
  block.length = 16;
  // With nothing left and loop set, the first next_sample call goes straight through the loop
  // path, without playing the data first.
  block.samples_left = 0;
  block.loop = 1;
  // state.history1 is 0, so the expected 1234 can only come from this field being loaded at the
  // loop.
  block.loop_history1 = 1234;
  std::int16_t s = 0;
  ASSERT_TRUE(next_sample(block, state, {mem.data(), 9}, s));
  EXPECT_EQ(s, 1234);
  // The loop restarts at sample 0 with all 16 samples left, and one has just been handed out.
  EXPECT_EQ(block.samples_left, 15);
}

TEST(VoiceResample, DataOutsideMemoryStopsTheVoice) {
  Pcm16Voice v(ramp_samples(10, 16));
  // The sample memory is only 36 bytes long. Together with the length of 1000 this makes sure that
  // the memory bound ends the voice, not the sample count.
  v.block.data = 0x7FFFFFF0;
  v.block.length = 1000;
  const auto out = v.mix();
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(v.block.finished, 1);
}

TEST(VoiceMix, SendVolumesAreSignedAndRampOverTheSubframe) {
  float s[80];
  for (float& x : s) x = 0.5f;
  VoiceBlock block{};
  // Volumes are signed fractions of 0x8000, so -32768 is -1.0 and 0.5 comes out as -0.5 in the
  // right buffer.
  block.sends[0] = {0x0D60, -32768, -32768, 0};  // inverts
  block.sends[1] = {0x0DC0, 0x4000, 0, 0};       // ramps 0 -> 0.5
  block.sends[2] = {0x0CA0, 0x7FFF, 0x7FFF, 0};  // not a mixed buffer
  block.sends[3] = {0x0E20, 0x2000, 0x1000, 0};
  Buffers buf;
  voice_mix_send(block, s, buf.view());
  EXPECT_EQ(buf.r[0], -0.5f);
  EXPECT_EQ(buf.a[0], 0.0f);
  // Halfway through the 80-sample ramp the gain is 0.25, and 0.25 * 0.5 = 0.125.
  EXPECT_EQ(buf.a[40], 0.125f);
  // Left must stay silent: no send names it, and the one with an unmixed destination must not fall
  // back to it.
  for (float x : buf.l) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(block.sends[1].current, 0x4000);
  EXPECT_EQ(block.sends[2].current, 0x7FFF);  // set whatever the destination
  EXPECT_EQ(block.sends[3].current, 0x2000);
  EXPECT_EQ(mix_destination(0x0D00), 0);
  // The four mixed destinations lie 0x60 apart from 0x0D00 to 0x0E20. 0x0E80 is one step past the
  // last and maps to none.
  EXPECT_EQ(mix_destination(0x0E80), -1);
}

// 0x8000 is a gain of 1.0 here, where a signed send volume would read it as -1.0. Pan follows
// cosine and sine over 0 to 127: pan 64 gives 0.7027 and 0.7115, whose squares add up to 1. 0xFFFF
// is 1.99997, close enough to 2.0 for the 1e-4 tolerance.
TEST(VoiceMix, LevelModeIsUnsignedWithConstantPowerPan) {
  struct Case {
    std::uint8_t pan;
    std::uint16_t level;
    float left, right;
  };
  const Case cases[] = {
      {64, 0x8000, 0.7027f, 0.7115f},
      {0, 0x8000, 1.0f, 0.0f},
      {127, 0x8000, 0.0f, 1.0f},
      {255, 0x8000, 0.0f, 1.0f},  // above 127 counts as 127
      {0, 0xFFFF, 2.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    float s[80];
    for (float& x : s) x = 1.0f;
    VoiceBlock block{};
    block.level_mode = 1;
    block.pan = c.pan;
    // Current and target are equal, so the level does not ramp and output 10 stands for the whole
    // sub-frame.
    block.level_current = c.level;
    block.level_target = c.level;
    Buffers buf;
    voice_mix_send(block, s, buf.view());
    EXPECT_NEAR(buf.l[10], c.left, 1e-4);
    EXPECT_NEAR(buf.r[10], c.right, 1e-4);
  }
}

TEST(VoiceLifecycle, StopsAndSilentFormats) {
  Pcm16Voice forced(ramp_samples(200, 16));
  // The play request is still set, so this also shows that a forced stop wins over a start in the
  // same sub-frame.
  forced.block.forced_stop = 1;
  EXPECT_EQ(forced.mix()[0], 0.0f);
  EXPECT_EQ(forced.block.finished, 1);

  Pcm16Voice inactive(ramp_samples(200, 16));
  inactive.mix();
  inactive.block.active = 0;
  inactive.mix();
  EXPECT_EQ(inactive.state.started, 0);
  EXPECT_EQ(inactive.block.finished, 0);  // no fin write for an inactive voice

  Pcm16Voice silent(ramp_samples(200, 16));
  // An unplayable format still takes the start request: play is cleared and started is set, but
  // nothing is heard.
  silent.block.bytes_per_block = 1;
  EXPECT_EQ(silent.mix()[5], 0.0f);
  EXPECT_EQ(silent.block.play, 0);
  EXPECT_EQ(silent.state.started, 1);

  Pcm16Voice paused(ramp_samples(200, 16));
  paused.mix();
  paused.block.pause = 1;
  EXPECT_EQ(paused.mix()[0], 0.0f);
  paused.block.pause = 0;
  // The first mix() used samples 0 to 79, so the voice resumes at sample 80, whose value is 81 *
  // 16.
  EXPECT_EQ(paused.mix()[0], 81 * 16.0f);  // position frozen while paused
}

TEST(VoiceLifecycle, StartPositionAndShortLength) {
  Pcm16Voice v(ramp_samples(200, 16));
  v.block.start_sample = 50;
  EXPECT_EQ(v.mix()[0], 51 * 16.0f);
  Pcm16Voice past(ramp_samples(20, 16));
  // Taken as an unsigned difference, 20 - 30 would wrap to a huge count, so the number of samples
  // left has to stop at 0.
  past.block.start_sample = 30;  // past the end: left 0, nothing plays
  start_voice(past.block, past.state, past.mem());
  EXPECT_EQ(past.block.samples_left, 0);
  EXPECT_EQ(past.state.previous, 0);
  EXPECT_EQ(clamp_s16(40000), 32767);
  EXPECT_EQ(clamp_s16(-40000), -32768);
}

TEST(VoiceLifecycle, VoiceLogLinesAndStartCounter) {
  Pcm16Voice v(ramp_samples(100, 16));
  // The counter is shared by the whole process and other tests raise it too, so only the
  // difference is checked.
  const auto started = counters().voices_started.load();
  set_debug_flags(false, true);
  ::testing::internal::CaptureStderr();
  v.mix();
  v.mix();
  const std::string log = ::testing::internal::GetCapturedStderr();
  // The flags are process-wide, so they are switched off before the checks and later tests log
  // nothing.
  set_debug_flags(false, false);
  // Pitch, data, length and sends are printed in hex: data=10 is address 16 and len=64 is 100
  // samples. spb and bpb are decimal.
  EXPECT_NE(log.find(" spb=1 bpb=16 pitch=1000 data=10 blk=0 len=64 loop=0 ls=0 auto=0 lvl=0 "
                     "m0=d00/4000 m1=0/0\n"),
            std::string::npos)
      << log;
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // log opens with the start line.
  EXPECT_EQ(log.rfind("VSTART ", 0), 0u);
  EXPECT_NE(log.find(" ended\n"), std::string::npos);
  EXPECT_EQ(counters().voices_started.load(), started + 1);
}

}  // namespace
