// File: tests/support/audio_writers.h
//
// Writers of the audio engine's big-endian disc formats for tests and fuzz
// seeds: wave banks, instrument banks, stream files, and a small assembler
// for sequence byte-code. Each writes the disc form, so tests go through
// the engine's real readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct WaveSpec {
  std::uint16_t id = 0;
  std::uint8_t format = 3;
  std::uint8_t baseKey = 60;
  float rate = 32028.5f;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t loopFlag = 0;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  std::uint32_t samples = 0;
  std::int16_t history[2] = {0, 0};
};

struct ArchiveSpec {
  std::string name;
  std::vector<WaveSpec> waves;
};

std::vector<std::uint8_t> write_wave_bank(const std::vector<ArchiveSpec>& archives);

struct EnvPoint {
  std::int16_t curve;
  std::int16_t time;
  std::int16_t value;
};

struct OscSpec {
  std::uint8_t target = 0;
  float rate = 1.0f;
  std::vector<EnvPoint> attack;
  std::vector<EnvPoint> release;
  float scale = 1.0f;
  float offset = 0.0f;
};

struct VelSpec {
  std::uint8_t top = 127;
  std::uint16_t wave = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
};

struct KeySpec {
  std::uint8_t top = 127;
  std::vector<VelSpec> velocities{VelSpec{}};
};

struct SenseSpec {
  std::uint8_t target = 0;
  std::uint8_t source = 1;
  std::uint8_t center = 60;
  float low = 1.0f;
  float high = 1.0f;
};

struct InstSpec {
  int program = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  std::vector<OscSpec> oscillators;
  // Use the oscillator records of an earlier instrument (its index in the
  // list) instead of writing new ones.
  int shareOscillatorsOf = -1;
  std::vector<SenseSpec> senses;
  std::vector<KeySpec> keys{KeySpec{}};
};

struct DrumEntrySpec {
  int key = 0;
  float volume = 1.0f;
  float pitch = 1.0f;
  std::uint8_t pan = 64;
  std::uint16_t release = 0;
  std::vector<VelSpec> velocities{VelSpec{}};
};

struct DrumSetSpec {
  int set = 0;
  bool per2 = true;
  std::vector<DrumEntrySpec> entries;
};

std::vector<std::uint8_t> write_bank(std::uint32_t number, const std::vector<InstSpec>& instruments,
                                     const std::vector<DrumSetSpec>& drums = {});

struct StreamSpec {
  std::uint8_t format = 1;  // 0 4-bit ADPCM, 1 16-bit PCM
  std::uint16_t channels = 2;
  std::uint16_t loop = 0;
  std::uint32_t rate = 32000;
  std::uint32_t loopStart = 0;
  std::uint32_t end = 0;
  std::uint8_t volume = 127;
  std::uint32_t blockSize = 288;  // bytes of one channel in one block
  std::uint32_t blocks = 0;
  // 16-bit PCM: every sample of channel c is levels[c] (channels past the
  // list stay silent).
  std::vector<std::int16_t> levels;
};

// The header and `blocks` blocks with stride blockSize: zero samples, or
// the channels' levels.
std::vector<std::uint8_t> write_stream(const StreamSpec& spec);

// Sequence byte-code, assembled big-endian.
class SeqWriter {
 public:
  SeqWriter& bytes(std::initializer_list<int> values);
  SeqWriter& u16(std::uint16_t v);
  SeqWriter& u24(std::uint32_t v);
  // Register 6 (bank << 8 | program) by an arithmetic set with a u16.
  SeqWriter& program(std::uint8_t bank, std::uint8_t program);
  // A timed note in slot 0 with a one-byte length.
  SeqWriter& note(std::uint8_t key, std::uint8_t velocity, std::uint8_t gate, std::uint8_t length);
  SeqWriter& wait(std::uint8_t ticks);
  SeqWriter& waitLong(std::uint16_t ticks);
  // Open child track `index` running the code at `offset` of this data.
  SeqWriter& openTrack(std::uint8_t index, std::uint32_t offset);
  // Jump to `offset`; an interrupt handler at `offset`; back from a handler.
  SeqWriter& jump(std::uint32_t offset);
  SeqWriter& jumpIfZero(std::uint32_t offset);  // when the last register written is 0
  SeqWriter& jumpIfOne(std::uint32_t offset);   // when register 3 is 1
  SeqWriter& jumpIfNotNegative(std::uint32_t offset);  // when register 3 is 0 or more (signed)
  SeqWriter& onInterrupt(std::uint8_t interrupt, std::uint32_t offset);
  SeqWriter& returnFromInterrupt();
  // Register `reg` := value; port `port` := register `reg`.
  SeqWriter& setReg(std::uint8_t reg, std::uint8_t value);
  SeqWriter& portFromReg(std::uint8_t port, std::uint8_t reg);
  SeqWriter& regFromPort(std::uint8_t reg, std::uint8_t port);
  // Register `reg` := a 16-bit value; := register `from`; &= a byte. Each
  // write also sets register 3 (registers 0-2 keep their low byte).
  SeqWriter& setReg16(std::uint8_t reg, std::uint16_t value);
  SeqWriter& copyReg(std::uint8_t reg, std::uint8_t from);
  SeqWriter& andReg(std::uint8_t reg, std::uint8_t mask);
  // Waits as many ticks as register `reg` holds.
  SeqWriter& waitReg(std::uint8_t reg);
  // The game's user command `command`; its answer lands in register 3.
  SeqWriter& userCommand(std::uint16_t command);
  // A note held in `slot` (1-7) until released; the track carries on.
  SeqWriter& holdNote(std::uint8_t key, std::uint8_t velocity, std::uint8_t slot);
  SeqWriter& end();
  std::size_t size() const { return data_.size(); }
  const std::vector<std::uint8_t>& data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace test_support
