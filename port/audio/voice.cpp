// Per-voice DSP work: decoding ADPCM and PCM units from sample memory,
// linear resampling at the voice's pitch, and mixing 80 samples through
// level and pan or through the six sends.
#include "qstl/audio/voice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qstl/audio/output.h"
#include "vesper/ar/aram.h"

namespace qstl::audio {
namespace {

// ADPCM predictor coefficients (c1, c2), indexed by the low nibble of a
// block's header byte.
constexpr std::int16_t kCoefficients[16][2] = {
    {0, 0},       {2048, 0},     {0, 2048},     {1024, 1024},
    {4096, -2048}, {3584, -1536}, {3072, -1024}, {4608, -2560},
    {4200, -2248}, {4800, -2300}, {5120, -3072}, {2048, -2048},
    {1024, -1024}, {-1024, 1024}, {-1024, 0},    {-2048, 0},
};

// Size in bytes of the unit decode_block reads for this format.
std::uint32_t unit_size(const VoiceBlock& block) {
  if (block.samples_per_block == 16 &&
      (block.bytes_per_block == 9 || block.bytes_per_block == 5)) {
    return block.bytes_per_block;
  }
  // In this case bytes_per_block holds a width in bits: 16 means two bytes a sample, and other
  // values read one byte.
  return block.bytes_per_block == 16 ? 2 : 1;
}

// Adds the scaled code to a weighted sum of the last two outputs, in fixed point with 11 fraction
// bits. Header 0x21 gives scale 2 and c1 2048: with history1 at 100, code 3 and shift 11, the sum
// is 204800 + 24576, and shifting right by 11 gives 112.
std::int16_t predict(VoiceState& state, std::uint8_t header, std::int32_t code, int shift) {
  const int scale = header >> 4;
  const std::int32_t c1 = kCoefficients[header & 0x0F][0];
  const std::int32_t c2 = kCoefficients[header & 0x0F][1];
  // 32-bit two's-complement sum, arithmetic shift right.
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(
      c1 * state.history1 + c2 * state.history2 +
      static_cast<std::int32_t>(static_cast<std::uint32_t>(code) << scale << shift)));
  const auto sample = static_cast<std::int16_t>(clamp_s16(sum >> 11));
  // The older history must be saved before history1 is overwritten, since the next sample needs
  // both.
  state.history2 = state.history1;
  state.history1 = sample;
  return sample;
}

}  // namespace

SampleMemory aram_sample_memory() {
  const auto& aram = vesper::ar::aram();
  // Without a base the size is zero too, and decode_block then refuses to read.
  return {aram.base(), aram.base() ? aram.size() : 0};
}

// Maps a send's destination to its index in voice_mix_send's targets array: left, right, aux_a,
// aux_b. Other ids give -1, and that send is skipped.
int mix_destination(std::uint16_t id) {
  switch (id) {
    case 0x0D00: return 0;
    case 0x0D60: return 1;
    case 0x0DC0: return 2;
    case 0x0E20: return 3;
    default: return -1;
  }
}

std::int32_t clamp_s16(std::int32_t value) { return std::clamp(value, -32768, 32767); }

// The stride seek_voice uses to step over whole units when it turns a sample position into an
// address.
std::uint32_t bytes_per_block(const VoiceBlock& block) {
  if (block.samples_per_block == 16) return block.bytes_per_block;
  return block.bytes_per_block == 16 ? 2 : 1;
}

// Decodes the unit at current_address and moves the address past it, so between calls it points at
// the next unit to read. ADPCM units continue from the histories in state, so they must be decoded
// in order or after the histories are reloaded. On failure the address stays where it was.
bool decode_block(VoiceBlock& block, VoiceState& state, const SampleMemory& memory) {
  const std::uint32_t size = unit_size(block);
  // The sum is 64-bit so that an address near the top of the 32-bit range cannot wrap around and
  // pass the bounds check.
  const std::uint64_t end = std::uint64_t{block.current_address} + size;
  if (memory.base == nullptr || end > memory.size) {
    // Outside sample memory: nothing to play, the voice runs out here.
    state.block_index = 0;
    state.decoded_count = 0;
    return false;
  }
  const std::uint8_t* p = memory.base + block.current_address;
  if (size == 9) {
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t byte = p[1 + i / 2];
      // Two codes a byte, high nibble first, after the header byte. Codes are signed four-bit
      // values, so 13 becomes -3.
      std::int32_t code = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
      if (code >= 8) code -= 16;
      state.decoded[i] = predict(state, p[0], code, 11);
    }
    state.decoded_count = 16;
  } else if (size == 5) {
    for (int i = 0; i < 16; ++i) {
      const std::uint8_t byte = p[1 + i / 4];
      // Four codes a byte, topmost pair first: sample 5 comes from p[2], shifted right by 4.
      // Values 2 and 3 stand for -2 and -1, and the larger shift of 13 weighs a step four times as
      // much as in the nine-byte form.
      std::int32_t code = (byte >> (6 - 2 * (i % 4))) & 0x03;
      if (code >= 2) code -= 4;
      state.decoded[i] = predict(state, p[0], code, 13);
    }
    state.decoded_count = 16;
  } else if (size == 2) {
    // Samples are stored big-endian, so the bytes are joined by hand whatever the host's order.
    state.decoded[0] = static_cast<std::int16_t>((p[0] << 8) | p[1]);
    state.decoded_count = 1;
  } else {
    // An eight-bit signed sample fills the high byte: 0x80 becomes -32768.
    state.decoded[0] = static_cast<std::int16_t>(p[0] << 8);
    state.decoded_count = 1;
  }
  block.current_address += size;
  state.block_index = 0;
  return true;
}

// Goes to a sample position by decoding the unit that holds it and setting the index inside it.
// With 16-sample, 9-byte blocks, position 37 reads at data + 18 and starts at index 5. Histories
// are used as they stand, so callers must set them first.
bool seek_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
                std::uint32_t position) {
  // A zero block size counts as one, which keeps the division and remainder below defined.
  const std::uint32_t unit = block.samples_per_block == 0 ? 1 : block.samples_per_block;
  block.current_address = block.data + bytes_per_block(block) * (position / unit);
  if (!decode_block(block, state, memory)) return false;
  state.block_index = static_cast<std::int32_t>(position % unit);
  return true;
}

// Hands out one source sample, decoding on demand and going back to loop_start when the count runs
// out. False means there is nothing more to play; sample is then left untouched.
bool next_sample(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
                 std::int16_t& sample) {
  if (block.samples_left <= 0) {
    if (block.loop == 0) return false;
    // The loop's histories must be in place before the seek, because seek_voice decodes the whole
    // block around loop_start from them.
    state.history1 = block.loop_history1;
    state.history2 = block.loop_history2;
    if (!seek_voice(block, state, memory, block.loop_start)) return false;
    block.samples_left = static_cast<std::int32_t>(block.length - block.loop_start);
    // A loop_start at or past length leaves nothing to repeat, so the voice ends here instead of
    // counting below zero.
    if (block.samples_left <= 0) return false;
  }
  if (state.block_index >= state.decoded_count) {
    if (!decode_block(block, state, memory)) {
      block.samples_left = 0;
      return false;
    }
  }
  if (state.block_index >= state.decoded_count || state.block_index < 0) {
    block.samples_left = 0;
    return false;
  }
  sample = state.decoded[state.block_index];
  ++state.block_index;
  --block.samples_left;
  return true;
}

void start_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory) {
  counters().voices_started.fetch_add(1, std::memory_order_relaxed);
  if (voice_log_enabled()) {
    std::fprintf(stderr,
                 "VSTART %p spb=%d bpb=%d pitch=%04x data=%x blk=%x len=%x loop=%d ls=%x "
                 "auto=%d lvl=%x m0=%x/%x m1=%x/%x\n",
                 static_cast<void*>(&block), block.samples_per_block, block.bytes_per_block,
                 block.pitch, block.data, block.start_sample, block.length, block.loop,
                 block.loop_start, block.level_mode, block.level_target,
                 block.sends[0].destination, static_cast<std::uint16_t>(block.sends[0].target),
                 block.sends[1].destination, static_cast<std::uint16_t>(block.sends[1].target));
  }
  // Clears the histories, the fraction and the decode position of the last sound before anything
  // is decoded for the new one.
  state = VoiceState{};
  state.started = 1;
  // The start offset counts for formats with one sample per block. Others begin at sample 0, where
  // the zeroed histories apply.
  const std::uint32_t start = block.samples_per_block == 1 ? block.start_sample : 0;
  block.samples_left = block.length < start ? 0 : static_cast<std::int32_t>(block.length - start);
  if (block.bytes_per_block >= 4 && !seek_voice(block, state, memory, start)) {
    block.samples_left = 0;
  }
  std::int16_t first = 0;
  std::int16_t second = 0;
  if (next_sample(block, state, memory, first)) {
    state.previous = first;
    // Fills the pair that mix_voice interpolates between. If the voice holds a single sample, it
    // serves as both ends.
    state.next = next_sample(block, state, memory, second) ? second : first;
  }
  // The request is used up here; left set, it would restart the voice on the next subframe.
  block.play = 0;
}

// Adds 80 samples into the buffers, ramping from the current to the target volume. A nonzero
// level_mode uses one level and the pan; otherwise the sends each ramp into their own bus.
void voice_mix_send(VoiceBlock& block, const float* s, const MixBuffers& buffers) {
  if (block.level_mode != 0) {
    const float old_level = static_cast<float>(block.level_current) / 32768.0f;
    const float new_level = static_cast<float>(block.level_target) / 32768.0f;
    block.level_current = block.level_target;
    // Pan 0 is fully left and 127 or more fully right. Cosine and sine keep the summed power
    // constant: pan 64 gives gains of about 0.70 and 0.71.
    const float angle = std::min(static_cast<float>(block.pan) / 127.0f, 1.0f) * 1.5707963f;
    const float gain_left = std::cos(angle);
    const float gain_right = std::sin(angle);
    for (int i = 0; i < kSubframeSamples; ++i) {
      const float v =
          (static_cast<float>(i) * (new_level - old_level) / 80.0f + old_level) * s[i];
      buffers.left[i] += v * gain_left;
      buffers.right[i] += v * gain_right;
    }
    return;
  }
  float* const targets[4] = {buffers.left, buffers.right, buffers.aux_a, buffers.aux_b};
  for (MixSend& send : block.sends) {
    const float cur = static_cast<float>(send.current) / 32768.0f;
    const float tgt = static_cast<float>(send.target) / 32768.0f;
    // Settled before the skip below, so a send without a known bus does not keep a stale ramp
    // start.
    send.current = send.target;
    const int index = mix_destination(send.destination);
    if (index < 0 || (cur == 0.0f && tgt == 0.0f)) continue;
    float* out = targets[index];
    for (int i = 0; i < kSubframeSamples; ++i) {
      out[i] += (static_cast<float>(i) * (tgt - cur) / 80.0f + cur) * s[i];
    }
  }
}

// Runs one voice for one subframe. Stop conditions come first, then a pending start, then the
// pause test, so a paused voice may be set up but keeps its position and adds nothing.
void mix_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
               const MixBuffers& buffers) {
  const bool log = voice_log_enabled();
  if (block.active == 0 || block.finished != 0) {
    if (log && state.started) {
      std::fprintf(stderr, "VSTOP %p inactive act=%d fin=%d left=%d\n",
                   static_cast<void*>(&block), block.active, block.finished,
                   block.samples_left);
    }
    // Clearing started makes a voice that becomes active again begin afresh through start_voice.
    state.started = 0;
    return;
  }
  if (block.forced_stop != 0) {
    if (log && state.started) {
      std::fprintf(stderr, "VSTOP %p forced left=%d\n", static_cast<void*>(&block),
                   block.samples_left);
    }
    block.finished = 1;
    state.started = 0;
    return;
  }
  if (block.play != 0 || state.started == 0) {
    // Sizes up to 3 have nothing to decode: the voice is marked started and leaves at the test
    // below.
    if (block.bytes_per_block <= 3) {
      block.play = 0;
      state.started = 1;
    } else {
      start_voice(block, state, memory);
    }
  }
  if (block.pause != 0 || block.bytes_per_block < 4) return;

  float s[kSubframeSamples];
  // The position has 16 fraction bits, so pitch 0x1000 gives 65536, one source sample per output
  // sample, and 0x0800 plays at half speed.
  const std::uint32_t step = 16u * block.pitch;
  bool ended = false;
  for (int i = 0; i < kSubframeSamples; ++i) {
    const float frac = static_cast<float>(state.fraction % 65536u);
    // Linear interpolation, scaled to ±1: previous 100, next 200 and fraction 16384 give 125 /
    // 32768.
    s[i] = (frac * static_cast<float>(state.next - state.previous) * (1.0f / 65536.0f) +
            static_cast<float>(state.previous)) *
           (1.0f / 32768.0f);
    state.fraction += step;
    while (state.fraction >= 65536u) {
      state.fraction -= 65536u;
      state.previous = state.next;
      std::int16_t sample = 0;
      // Once the source has run dry it is not asked again in this subframe; a looping voice could
      // otherwise start over after a failed read.
      if (!ended && next_sample(block, state, memory, sample)) {
        state.next = sample;
      } else {
        ended = true;
        // Feeding zeros lets the last sample slide to silence instead of cutting off.
        state.next = 0;
      }
    }
  }
  voice_mix_send(block, s, buffers);
  if (ended) {
    if (log) std::fprintf(stderr, "VSTOP %p ended\n", static_cast<void*>(&block));
    // Set after mixing, so the tail is heard; the next call then takes the inactive branch.
    block.finished = 1;
    state.started = 0;
  }
}

}  // namespace qstl::audio
