// The VMF audio decoder: 4-bit adaptive differential PCM in 8-byte units
// (one header byte choosing a predictor pair and a scale, then 14 samples),
// with a second-order predictor per channel.
#include <cstdint>

#include "sysVTU/VMFDecode.h"
#include "sysVTU/VMFFormat.h"

namespace {

struct Channel {
  const std::uint8_t* data;
  const std::uint8_t* coefficients;  // 8 pairs of big-endian 16-bit values
  std::int32_t last;
  std::int32_t beforeLast;
};

std::int16_t big16(const std::uint8_t* p) { return static_cast<std::int16_t>(vmf::readBig16(p)); }

// Writes `count` samples, the i-th to out[first + i * stride].
void decodeChannel(const Channel& channel, std::uint32_t count, std::int16_t* out,
                   std::uint32_t first, std::uint32_t stride) {
  // An empty channel has no data, not even its first header byte.
  if (count == 0) return;
  std::int64_t h1 = channel.last;
  std::int64_t h2 = channel.beforeLast;
  // Nibble position n: byte n / 2, high nibble when n is even; positions
  // 0 and 1 of every 16 are the unit's header byte.
  std::uint32_t n = 2;
  std::uint8_t header = channel.data[0];
  for (std::uint32_t i = 0; i < count; ++i) {
    if (n % 16 == 0) {
      header = channel.data[n / 2];
      n += 2;
    }
    const std::uint8_t byte = channel.data[n / 2];
    int nibble = (n % 2 == 0) ? (byte >> 4) : (byte & 15);
    if (nibble >= 8) nibble -= 16;
    const int pair = (header >> 4) & 7;
    const int scale = header & 15;
    const std::int64_t c1 = big16(channel.coefficients + 4 * pair);
    const std::int64_t c2 = big16(channel.coefficients + 4 * pair + 2);
    // Multiplying keeps the negative nibble's scaling defined.
    const std::int64_t t = (h1 * c1 + h2 * c2) * 32 + static_cast<std::int64_t>(nibble) * (1 << scale) * 65536;
    std::int64_t sample = (t + 0x8000) >> 16;
    if (sample < -32768) sample = -32768;
    if (sample > 32767) sample = 32767;
    out[first + i * stride] = static_cast<std::int16_t>(sample);
    h2 = h1;
    h1 = sample;
    ++n;
  }
}

}  // namespace

std::uint32_t VMFDecodeAudioBlock(std::int16_t* out, const void* blockData, std::uint32_t size,
                                  std::uint32_t maxSamples, int mode) {
  if (out == nullptr || blockData == nullptr) return 0;
  const auto* block = static_cast<const std::uint8_t*>(blockData);
  if (vmf::checkAudioBlock(block, size, maxSamples) != nullptr) return 0;
  const std::uint32_t second = vmf::readBig32(block);
  const std::uint32_t count = vmf::readBig32(block + 4);
  const Channel one{block + vmf::kAudioBlockHeaderBytes, block + 8, big16(block + 72), big16(block + 74)};
  // Mode 0: channel 1 at the odd positions, channel 2 at the even ones.
  // Mode 1: channel 2 from position 0, channel 1 from position count.
  const std::uint32_t firstOne = mode == 0 ? 1 : count;
  const std::uint32_t firstTwo = 0;
  const std::uint32_t stride = mode == 0 ? 2 : 1;
  decodeChannel(one, count, out, firstOne, stride);
  if (second != 0) {
    const Channel two{block + vmf::kAudioBlockHeaderBytes + second, block + 40, big16(block + 76),
                      big16(block + 78)};
    decodeChannel(two, count, out, firstTwo, stride);
  } else {
    for (std::uint32_t i = 0; i < count; ++i) out[firstTwo + i * stride] = out[firstOne + i * stride];
  }
  return count;
}
