// The pseudo-random junk that fills unused areas of the console's discs: a
// lagged Fibonacci generator (xor, lags 32 and 521) that RVZ images store
// as 17-word seeds instead of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesper::dvd::nod {

inline constexpr size_t kJunkSeedSize = 68;  // 17 big-endian words

// The generator's state and read cursor. Cheap to reseed; not thread-safe.
class JunkGenerator {
 public:
  // Loads a seed and moves to byte position of its stream.
  void seed(const uint8_t* seed, uint64_t position);
  void fill(uint8_t* out, size_t length);

 private:
  static constexpr size_t kWords = 521;
  static constexpr size_t kBufferBytes = kWords * 4;  // 2,084 bytes a refresh
  void refresh();

  uint32_t words_[kWords];
  size_t cursor_ = 0;  // output byte position in the current refresh
};

// Writes the junk of a run that begins at logical disc offset `offset`: the
// seed describes the 32 KiB block holding that offset, so generation starts
// at offset mod 0x8000 and continues through the whole run.
void write_junk(const uint8_t* seed, uint64_t offset, uint8_t* out, size_t length);

}  // namespace vesper::dvd::nod
