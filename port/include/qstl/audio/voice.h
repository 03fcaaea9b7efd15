// File: qstl/audio/voice.h
//
// One voice of the emulated DSP: the 384-byte voice block the kit fills,
// the mixer's decoder and resampler state, and the per-voice steps
// (start, fetch, seek, decode ADPCM/PCM units from auxiliary RAM, linear
// resampling, level/pan or six-send mixing of 80 samples).
//
// Runs on the emulated CPU inside the DSP frame; the blocks are shared with
// the kit without locking because the two never run at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qstl::audio {

inline constexpr int kMaxVoices = 64;
inline constexpr int kSubframeSamples = 80;

struct MixSend {
  std::uint16_t destination;
  std::int16_t target;
  std::int16_t current;  // written by the mixer
  std::uint16_t unused;
};

// The block as the kit writes it; host byte order. Fields named pad_* are
// the kit's own.
struct VoiceBlock {
  std::uint16_t active;       // 0x000
  std::uint16_t finished;     // 0x002, written by the mixer
  std::uint16_t pitch;        // 0x004, 4.12 fixed point
  std::uint16_t pad_006;
  std::uint16_t play;         // 0x008, start request, cleared by the mixer
  std::uint16_t pad_00a;
  std::uint16_t pause;        // 0x00C
  std::uint16_t pad_00e;
  MixSend sends[6];           // 0x010
  std::uint8_t pad_040[16];
  std::uint8_t auto_low;      // 0x050
  std::uint8_t pan;           // 0x051, 0 left .. 127 right
  std::uint16_t pad_052;
  std::uint16_t level_current;  // 0x054, written by the mixer
  std::uint16_t level_target;   // 0x056
  std::uint16_t level_mode;     // 0x058
  std::uint8_t pad_05a[10];
  std::uint16_t samples_per_block;  // 0x064
  std::uint16_t pad_066;
  std::uint32_t start_sample;       // 0x068, used when spb is 1
  std::uint32_t pad_06c;
  std::uint32_t current_address;    // 0x070, owned by the mixer
  std::int32_t samples_left;        // 0x074, owned by the mixer
  std::uint8_t pad_078[0x88];
  std::uint16_t bytes_per_block;    // 0x100, selects the format
  std::uint16_t loop;               // 0x102
  std::int16_t loop_history1;       // 0x104
  std::int16_t loop_history2;       // 0x106
  std::uint16_t pad_108;
  std::uint16_t forced_stop;        // 0x10A
  std::uint32_t pad_10c;
  std::uint32_t loop_start;         // 0x110, samples
  std::uint32_t length;             // 0x114, samples
  std::uint32_t data;               // 0x118, ARAM address of the first block
  std::uint8_t pad_11c[0x64];
};
static_assert(sizeof(VoiceBlock) == 384);
static_assert(offsetof(VoiceBlock, sends) == 0x010);
static_assert(offsetof(VoiceBlock, pan) == 0x051);
static_assert(offsetof(VoiceBlock, level_mode) == 0x058);
static_assert(offsetof(VoiceBlock, samples_per_block) == 0x064);
static_assert(offsetof(VoiceBlock, samples_left) == 0x074);
static_assert(offsetof(VoiceBlock, bytes_per_block) == 0x100);
static_assert(offsetof(VoiceBlock, forced_stop) == 0x10A);
static_assert(offsetof(VoiceBlock, data) == 0x118);

struct VoiceState {
  std::uint8_t started = 0;
  std::int16_t decoded[16] = {};
  std::int32_t block_index = 16;
  std::int32_t decoded_count = 0;
  std::int16_t history1 = 0;
  std::int16_t history2 = 0;
  std::int16_t previous = 0;
  std::int16_t next = 0;
  std::uint32_t fraction = 0;  // 1/65536 of a sample
};

// Sample memory the decoder reads: the ARAM buffer in the program.
struct SampleMemory {
  const std::uint8_t* base = nullptr;
  std::uint32_t size = 0;
};
// The process's ARAM buffer (empty before it is allocated).
SampleMemory aram_sample_memory();

// The four buffers one voice mixes into, each 80 floats.
struct MixBuffers {
  float* left;
  float* right;
  float* aux_a;
  float* aux_b;
};

// Buffer index for a destination id: 0 main left (0x0D00), 1 main right
// (0x0D60), 2 first aux (0x0DC0), 3 second aux (0x0E20); -1 not mixed.
int mix_destination(std::uint16_t id);
std::int32_t clamp_s16(std::int32_t value);
// bpb when spb is 16, else 2 when bpb is 16, else 1.
std::uint32_t bytes_per_block(const VoiceBlock& block);

// Decodes the unit at block.current_address into the state and advances
// the address. Returns false (nothing decoded) when the unit lies outside
// `memory`.
bool decode_block(VoiceBlock& block, VoiceState& state, const SampleMemory& memory);
bool seek_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
                std::uint32_t position);
// The next source sample, or false at the end of the data (or when the
// data lies outside `memory`).
bool next_sample(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
                 std::int16_t& sample);
void start_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory);
// Mixes the samples s[0..79] into the buffers through level/pan or sends.
void voice_mix_send(VoiceBlock& block, const float* samples, const MixBuffers& buffers);
// One sub-frame of one voice (80 output samples).
void mix_voice(VoiceBlock& block, VoiceState& state, const SampleMemory& memory,
               const MixBuffers& buffers);

}  // namespace qstl::audio
